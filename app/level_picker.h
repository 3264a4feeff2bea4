// The window's list of levels, shown as the "MenuLvls" scene: one button per level with
// its title and a mark once completed. Choosing a level starts a new run of it, as the
// level menu does. The full level menu (packs, settings) replaces this list.
#pragma once

#include <string>
#include <vector>

#include "levels/level_data.h"
#include "platform/component.h"

namespace lt {

class Engine;
class Text;

class LevelPicker : public Component {
public:
    LevelPicker();
    const char* KindName() const override { return "LevelPicker"; }
    void Choose(std::string_view scene);

    Text* hint = nullptr;  // "press again to quit"

protected:
    void Update() override;

private:
    Sequence Swap(std::string scene);
    bool leaving_ = false;
    double hintUntil_ = -1.0;
};

void RegisterLevelPicker(Engine& engine, const std::vector<LevelData>& levels);

}  // namespace lt
