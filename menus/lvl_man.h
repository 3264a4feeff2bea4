// The level menu's current pack: its tab lit, its marker shown and its label ("package 2",
// or "more" for the fourth page); the label announcing a completed pack; and the strip at
// the top of each pack page that shows how far the pack has come.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"

namespace lt {

class GameObject;
class Image;
class Slider;
class Text;

class LvlMan : public Component {
public:
    LvlMan();

    std::vector<GameObject*> Packs;  // per page: what is shown only while it is the current pack
    Text* pacText = nullptr;
    std::vector<Image*> packImgs;    // per page: its tab

    const char* KindName() const override { return "LvlMan"; }
    // Makes page ss the current pack and stores it under "s".
    void Pack(int ss);
    // The same without storing it: a page the pager settled on after a swipe.
    void ShowPack(int ss);
    int CurrentPack() const { return current_; }

protected:
    void Start() override;

private:
    GameObject* curPack = nullptr;
    Image* curImg = nullptr;
    int current_ = 0;
};

// "package N completed", or "paket N tamamlandı" in Turkish, set when it starts.
class langtr : public Component {
public:
    Text* lvlcot = nullptr;
    int packn = 1;

    const char* KindName() const override { return "langtr"; }

protected:
    void Start() override;

private:
    int lang = 0;
};

// The top of a pack page: once the pack's last level (its 24th) is completed, the
// `completed` ribbon (with its langtr label); until then `progress`, the share of the
// pack's levels completed as a bar and "n / count".
class PackStrip : public Component {
public:
    std::vector<std::string> keys;  // the level keys of the pack, in menu order
    GameObject* completed = nullptr;
    GameObject* progress = nullptr;
    Slider* bar = nullptr;
    Text* count = nullptr;

    const char* KindName() const override { return "PackStrip"; }

protected:
    void Start() override;
};

}  // namespace lt
