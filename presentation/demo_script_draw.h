// The level camera: fits the background, turns and mirrors the view of a level already
// played, feeds the line trails, and shakes, fades and zooms on request.
#pragma once

#include <optional>
#include <vector>

#include "platform/clips.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/random.h"
#include "presentation/track_lanes.h"

namespace lt {

class AnimatedTrail;
class AudioSource;
class Camera;
class CamFlip;
class GameObject;
class Image;
class SpriteRenderer;
class Transform;

class DemoScriptDraw : public Component {
public:
    DemoScriptDraw();

    std::vector<AnimatedTrail*> AnimatedLines;
    GameObject* bgr = nullptr;
    SpriteRenderer* sr = nullptr;
    bool rendr = false;
    bool res = false;
    Image* lvlpr = nullptr;
    // The spots' drawings: those still untaken fade back when the lines start, so the lines
    // are what the eye follows.
    std::vector<SpriteRenderer*> spotSprites;

    // A view to show instead of a replay's random one, on any level (the headless runner
    // and tests look at every turn this way): 45° steps, and the mirror.
    struct ViewTurn {
        int steps = 0;
        bool mirrored = false;
    };
    std::optional<ViewTurn> forcedView;
    // The level's stored progress (the score manager's `cstv`), handed over by the score
    // manager when it starts, before this starts: 0 on a first play, which keeps the view.
    int cst = 0;
    // The player's "Reduce motion" (read when the level starts): the shake moves nothing, the
    // zoom out of a level left is a fade of the board.
    bool reduceMotion = false;

    const char* KindName() const override { return "DemoScriptDraw"; }

    void StartFlow();
    void EndFlow();
    void DoShake();
    void FocusChanged(bool isFocused);
    void Resize();

    // For reports and tests.
    int Turns() const { return m; }
    bool Mirrored() const;
    bool IsShakeRunning() const { return isShakeRunning; }

protected:
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    Sequence ProcessShake();
    Sequence Fade();
    Sequence FadePreview();
    Sequence FadeSpots();

    CamFlip* cf = nullptr;
    Vec3 OriginalPos;
    float OriginalRot = 0.0f;
    AudioSource* nonfx = nullptr;
    bool isShakeRunning = false;
    // The shake's wobble has numbers of its own: a shake (a tap on a crossed spot) never moves
    // the round's generator, so the computer answers a round's taps the same way whether or
    // not the player tapped where no dot can go, and a challenge of the round plays it again.
    Random shakeRandom_{0x5EA4E};
    float shakeIntensity = 0.12f;
    float shakeDecay = 0.01f;
    bool shakePosition = true;
    // Off: the camera turns about z only here, and the level's view is turned on purpose.
    bool shakeRotation = false;
    int m = 0;
    Camera* ca = nullptr;
    int len = 0;
    Transform* tr = nullptr;

    // The shake puts the camera back through its own local values, so it lands exactly
    // where it was even under a parent.
    Vec3 originalLocalPos_;
    float originalLocalRot_ = 0.0f;
    float zoomFrom_ = 0.0f;  // the camera size when the zoom of a level being left began
    float zoomFaded_ = 0.0f;  // with reduced motion: how much of the zoom's way the fade has gone
    // Lines along the same stretch of track show side by side.
    TrackLanes lanes_;

    void SetSilent(const char* reason, bool silent);
    void ApplyView(bool mirror);
};

// Shows the camera's picture mirrored left to right while enabled. Scenes place it
// disabled; the camera controller enables it for a mirrored replay.
class CamFlip : public Component {
public:
    const char* KindName() const override { return "CamFlip"; }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Camera* cam = nullptr;
};

// Hides its own object 0.5 s after the object is shown.
class BlinkScript : public Component {
public:
    BlinkScript();
    const char* KindName() const override { return "BlinkScript"; }

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace lt
