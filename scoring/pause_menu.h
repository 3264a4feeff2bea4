// The pause panel of a level: the pause control in the level's top band opens it (on a phone
// without a back key, the only way out of a round). It holds the level's scene still (the
// round's clock stands, its lines and calls wait) and silent through the one mute, and
// offers to resume, to restart the level, or to go back to the level menu. The back key
// closes it, and a back press that closes it is used up there. It lives in the boot scene,
// over every scene, like the other overlays.
#pragma once

#include <vector>

#include "platform/component.h"

namespace lt {

class Button;
class GameObject;
class Scene;
class Text;

class PauseMenu : public Component {
public:
    PauseMenu();

    // Made by AddPauseMenu.
    GameObject* panel = nullptr;
    Text* title = nullptr;
    Button* resume = nullptr;
    Button* restart = nullptr;
    Button* levels = nullptr;

    const char* KindName() const override { return "PauseMenu"; }

    // Opens over the current level (ScoreManager::sm) unless it is already being left.
    void Pause();
    void Resume();
    // A round not yet decided starts a new run ("From" 1, "RRow" 0, "csb" 0): a restart
    // neither dodges a loss nor keeps a streak. A decided one plays the next round, as the
    // round-over panel's control does.
    void Restart();
    void Levels();
    bool IsOpen() const { return held_ != nullptr; }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    // Lets the held level go on and closes the panel; the level, or null when none was held.
    Scene* Close();

    Scene* held_ = nullptr;
};

// The level's pause control, shown while a round is undecided and the level is not being
// left (the panels that end a round offer their own ways out). On the control's parent.
class PauseControl : public Component {
public:
    GameObject* control = nullptr;
    const char* KindName() const override { return "PauseControl"; }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    // What covers the board while it teaches (the tutorial, a mechanic's card): nothing runs
    // to be paused then, and the control would only stand in the way of its continue control.
    std::vector<const GameObject*> covers_;
};

// The panel, hidden, in the boot scene.
void AddPauseMenu(Scene& boot);

}  // namespace lt
