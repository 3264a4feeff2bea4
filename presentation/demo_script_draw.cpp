#include "presentation/demo_script_draw.h"

#include <algorithm>
#include <utility>

#include "platform/audio.h"
#include "platform/audio_source.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/trail.h"
#include "platform/widgets.h"
#include "platform/world_sprites.h"

namespace lt {

namespace {

constexpr float kTurnStep = 45.0f;        // degrees per step of the view's turn
constexpr float kZoomSpeed = 4.0f;        // world units of orthographic size per second
constexpr float kZoomFloor = 0.3f;        // the zoom stops at this part of the size it began from
constexpr float kFadeStep = 0.1f;
constexpr float kFadeInterval = 0.04f;
constexpr float kPreviewFade = 0.4f;
constexpr float kUntakenSpotAlpha = 0.35f;
constexpr float kBlinkTime = 0.5f;
constexpr float kRadToDeg = 180.0f / kPi;

}  // namespace

DemoScriptDraw::DemoScriptDraw() = default;

// --- start-up ------------------------------------------------------------------------------

void DemoScriptDraw::Start() {
    rendr = false;
    tr = &GetTransform();
    nonfx = Object().GetComponent<AudioSource>();
    ca = Object().GetComponent<Camera>();
    reduceMotion = GetEngine().Prefs().GetInt(kReduceMotionKey) != 0;
    Resize();

    cf = Object().GetComponent<CamFlip>();

    // A level played before is shown turned, and half of the time mirrored, so a replay
    // does not look the same as the last round.
    if (forcedView) {
        m = forcedView->steps;
        ApplyView(forcedView->mirrored);
    } else if (cst != 0) {
        Random& random = GetEngine().GetRandom();
        if (cst == 1) {
            m = random.Range(2, 7);
        } else if (cst > 1) {
            m = random.Range(-2, 6);
        }
        ApplyView(random.Value() > 0.5f);
    }
    len = static_cast<int>(AnimatedLines.size());
}

void DemoScriptDraw::ApplyView(bool mirror) {
    const float turn = kTurnStep * static_cast<float>(m);
    Transform* bgt = bgr != nullptr ? &bgr->GetTransform() : nullptr;
    Transform* prt = lvlpr != nullptr ? &lvlpr->GetTransform() : nullptr;
    if (mirror && cf != nullptr) {
        cf->SetEnabled(true);
        if (bgt != nullptr) bgt->localScale = {-bgt->localScale.x, bgt->localScale.y, 1.0f};
        if (prt != nullptr) prt->localScale = {-prt->localScale.x, prt->localScale.y, 1.0f};
        // The mirror reverses the sense of the turn, so all three turn the same way.
        tr->SetRotation(-turn);
        if (bgt != nullptr) bgt->SetRotation(-turn);
        if (prt != nullptr) prt->SetRotation(-turn);
    } else {
        // The background turns with the camera and so stays square to the screen; the
        // preview, drawn on the screen, turns the other way to match the level's look.
        tr->SetRotation(turn);
        if (bgt != nullptr) bgt->SetRotation(turn);
        if (prt != nullptr) prt->SetRotation(-turn);
    }
    GetEngine().Trace("camera", "turned " + std::to_string(static_cast<int>(turn)) + (Mirrored() ? " mirrored" : ""));
}

bool DemoScriptDraw::Mirrored() const { return cf != nullptr && cf->Enabled(); }

void DemoScriptDraw::Resize() {
    if (sr == nullptr) {
        Log::Info("null");
        return;
    }
    const Camera* main = GetEngine().MainCamera();
    if (bgr == nullptr || main == nullptr) {
        Log::Warning("DemoScriptDraw: no background or no main camera to fit it to");
        return;
    }
    const float w = sr->size.x;
    const float h = sr->size.y;
    const Vec2 screen = GetEngine().ScreenSize();
    if (w <= 0.0f || h <= 0.0f || screen.y <= 0.0f) {
        Log::Warning("DemoScriptDraw: the background has no size to fit");
        return;
    }
    Transform& t = bgr->GetTransform();
    t.localScale = {1.0f, 1.0f, 1.0f};
    // The orthographic size spans the design column's 1920; the screen may be taller or
    // wider than the column, and the background covers all of it.
    const float height = 2.0f * main->orthographicSize * GetEngine().Fit().Design().y / kDesignScreen.y;
    const float width = height / screen.y * screen.x;
    // Stretched to cover the screen exactly, independently in x and y.
    t.localScale.x = width / w;
    t.localScale.y = height / h;
}

// --- every frame ---------------------------------------------------------------------------

void DemoScriptDraw::Update() {
    if (rendr && len >= 1) {
        const size_t n = std::min(static_cast<size_t>(len), AnimatedLines.size());
        for (size_t i = 0; i < n; ++i) {
            AnimatedTrail* trail = AnimatedLines[i];
            if (trail == nullptr) continue;
            trail->AddPoint(trail->Object().GetTransform().Position(), trail->secondsPerSegment);
        }
        lanes_.Update(AnimatedLines);
    }
    if (res && ca != nullptr) {
        // Held at a part of the size it began from: the longest wait before the next scene
        // would otherwise zoom through zero and turn the view inside out.
        if (zoomFrom_ <= 0.0f) zoomFrom_ = ca->orthographicSize;
        const float floor = zoomFrom_ * kZoomFloor;
        const float step = kZoomSpeed * GetEngine().GetTime().smoothDeltaTime;
        if (reduceMotion) {
            // No zoom: the board fades out in the time the zoom would have taken.
            zoomFaded_ = std::min(zoomFrom_ - floor, zoomFaded_ + step);
            if (sr != nullptr) sr->color.a = 1.0f - zoomFaded_ / std::max(1e-6f, zoomFrom_ - floor);
        } else {
            ca->orthographicSize = std::max(floor, ca->orthographicSize - step);
        }
    }
}

// --- requests from the level ---------------------------------------------------------------

void DemoScriptDraw::StartFlow() {
    GetEngine().Trace("call", "DemoScriptDraw.StartFlow");
    rendr = true;
    if (lvlpr != nullptr) StartSequence(FadePreview());
    if (!spotSprites.empty()) StartSequence(FadeSpots());
}

void DemoScriptDraw::EndFlow() {
    GetEngine().Trace("call", "DemoScriptDraw.EndFlow");
    if (sr == nullptr) {
        Log::Warning("DemoScriptDraw: no background to fade");
        return;
    }
    StartSequence(Fade());
}

void DemoScriptDraw::DoShake() {
    GetEngine().Trace("call", "DemoScriptDraw.DoShake");
    // A shake already running ignores the request; checked here so the sequence never
    // ends in its first step.
    if (isShakeRunning || tr == nullptr) return;
    StartSequence(ProcessShake());
}

Sequence DemoScriptDraw::ProcessShake() {
    if (isShakeRunning || tr == nullptr) co_return;
    OriginalPos = tr->Position();
    OriginalRot = tr->Rotation();
    originalLocalPos_ = tr->localPosition;
    originalLocalRot_ = tr->localRotation;
    isShakeRunning = true;
    if (nonfx != nullptr) nonfx->Play();

    Random& random = shakeRandom_;
    float c = shakeIntensity;
    while (c > 0.0f) {
        // With reduced motion the shake is heard and keeps its time, and nothing moves.
        const Vec3 offset = random.InsideUnitSphere() * c;
        if (shakePosition && !reduceMotion) tr->SetPosition(OriginalPos + offset);
        if (shakeRotation) {
            // Rotation here is about z only: a wobble of up to c × 0.2 on a quaternion
            // component is about twice that in radians of turn.
            const float wobble = (random.Value() * 2.0f - 1.0f) * c * 0.2f;
            if (!reduceMotion) tr->SetRotation(OriginalRot + 2.0f * wobble * kRadToDeg);
        }
        c -= shakeDecay;
        co_await NextFrame();
    }
    tr->localPosition = originalLocalPos_;
    tr->localRotation = originalLocalRot_;
    isShakeRunning = false;
}

Sequence DemoScriptDraw::Fade() {
    if (sr == nullptr) co_return;
    float f = 1.0f;
    do {
        // The last step lands a hair below zero in single precision; show it as clear.
        sr->color = sr->color.WithAlpha(std::max(f, 0.0f));
        co_await Wait(kFadeInterval);
        f -= kFadeStep;
    } while (f >= -kFadeStep);
}

Sequence DemoScriptDraw::FadePreview() {
    Engine& engine = GetEngine();
    const float from = lvlpr->color.a;
    const double begin = engine.GetTime().time;
    for (;;) {
        const float t = static_cast<float>(engine.GetTime().time - begin) / kPreviewFade;
        if (t >= 1.0f) break;
        lvlpr->color = lvlpr->color.WithAlpha(from * (1.0f - t));
        co_await NextFrame();
    }
    lvlpr->color = lvlpr->color.WithAlpha(0.0f);
}

Sequence DemoScriptDraw::FadeSpots() {
    Engine& engine = GetEngine();
    std::vector<std::pair<SpriteRenderer*, float>> fading;
    for (SpriteRenderer* s : spotSprites) {
        if (s != nullptr && s->Object().ActiveInHierarchy()) fading.emplace_back(s, s->color.a);
    }
    const double begin = engine.GetTime().time;
    for (;;) {
        const float t = std::min(1.0f, static_cast<float>(engine.GetTime().time - begin) / kPreviewFade);
        for (auto& [sprite, from] : fading) sprite->color.a = from + (kUntakenSpotAlpha * from - from) * t;
        if (t >= 1.0f) break;
        co_await NextFrame();
    }
}

// --- sound while away ----------------------------------------------------------------------

// Both go through the game's one mute, so the end of a pause never unmutes a silence that
// something else holds (a tutorial, an advertisement).
void DemoScriptDraw::FocusChanged(bool isFocused) { SetSilent("focus", !isFocused); }

void DemoScriptDraw::OnApplicationPause(bool paused) { SetSilent(Silence::kPause, paused); }

void DemoScriptDraw::SetSilent(const char* reason, bool silent) {
    GetEngine().Trace("audio", silent ? "listener muted" : "listener on");
    Silence& silence = GetEngine().GetSilence();
    if (silent) silence.Hold(reason);
    else silence.Release(reason);
}

// --- CamFlip -------------------------------------------------------------------------------

void CamFlip::Start() {
    if (cam == nullptr) cam = Object().GetComponent<Camera>();
}

void CamFlip::OnEnable() {
    // Enabled by the camera controller's start-up, which may come before this one's.
    if (cam == nullptr) cam = Object().GetComponent<Camera>();
    if (cam != nullptr) cam->mirrored = true;
}

void CamFlip::OnDisable() {
    if (cam != nullptr) cam->mirrored = false;
}

// --- BlinkScript ---------------------------------------------------------------------------

BlinkScript::BlinkScript() {
    RegisterOperation("Destroy", [this] { Object().SetActive(false); });
}

void BlinkScript::OnEnable() { Invoke("Destroy", kBlinkTime); }

void BlinkScript::OnDisable() { CancelInvoke(); }

}  // namespace lt
