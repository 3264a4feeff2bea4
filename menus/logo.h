// The boot scene "LogoFadeR": it loads the main menu at once and stays loaded for the whole
// run, holding what must outlive every other scene.
#pragma once

#include <memory>

#include "platform/component.h"

namespace lt {

class AnimationPlayer;
class Image;
struct SceneLoad;

// Loads "Main" beside the boot scene, asynchronously, and makes it the active scene once it
// is there. It never waits for the logo: the logo's own fade plays once "Main" is active.
class Logo : public Component {
public:
    Logo();

    // The logo's fade-out, played when the main menu has become active (scene data; may be null).
    AnimationPlayer* fade = nullptr;
    // The logo takes the taps under it (its panel takes taps) until it has faded below this:
    // from there the menu shows through and is the player's.
    float coversDownTo = 0.25f;
    // The logo's full-screen backdrop (scene data; may be null): it takes taps as long as the
    // logo does.
    Image* backdrop = nullptr;

    const char* KindName() const override { return "Logo"; }

    // Offered for a binding in the boot scene; writes "w2344" to the debug log.
    void Call();

protected:
    void Start() override;

private:
    Sequence ima();

    std::shared_ptr<SceneLoad> load_;
};

// Keeps its object alive across every later scene load and unload, until the game ends.
class DontDest : public Component {
public:
    const char* KindName() const override { return "DontDest"; }

protected:
    void Start() override;
};

}  // namespace lt
