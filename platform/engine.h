// The engine: scenes and objects, the frame loop, time, delayed calls, sequences, contacts,
// input and the services the game reaches (random numbers, stored preferences, audio).
//
// One frame, Step(dt), in this order:
//   1. time advances by dt (the smoothed frame time follows); the platform services (game
//      services, then advertising) deliver the completions and events that are due;
//   2. Start of every component that is live and not yet started, in creation order;
//   3. fixed steps: while a whole fixed step of time is pending, FixedUpdate of every live
//      component, then that step's trigger contacts (see physics.h);
//   4. Update of every live component, in creation order (path followers move here);
//   5. delayed calls that are due, in the order of their due times (ties: scheduling order),
//      then the sequences whose wait is over, in the order they were started;
//   6. LateUpdate of every live component;
//   7. end of frame: objects destroyed during the frame are removed, scenes asked to unload
//      are unloaded, scenes asked to load are built and added (their objects awake), and the
//      per-frame input is cleared.
// The frame's back-key press belongs to the scene that was active when the step began (when
// its input was read), even when a swap makes another scene active during the frame; an
// overlay of the boot scene may take it first (Input::TakeBack).
// Drawing comes after Step, by the front end. Work scheduled during a phase for "now"
// (a delayed call of 0 s, a wait of 0 s) runs in the next frame, never in the same phase.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/camera.h"
#include "platform/clipboard.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/key_focus.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/screen_fit.h"
#include "platform/sequence.h"
#include "platform/silence.h"

namespace lt {

class AdPlatform;
class GameServices;
class Mixer;
class PrefStore;

struct Time {
    double time = 0.0;             // seconds since the engine started
    float deltaTime = 0.0f;        // length of this frame
    float smoothDeltaTime = 0.0f;  // deltaTime averaged over the last frames
    float fixedDeltaTime = 0.02f;
    int64_t frameCount = 0;
    int targetFrameRate = 30;
};

// One line of the timed event log: what happened when, for reports and tests.
struct TraceEvent {
    double time = 0.0;
    int64_t frame = 0;
    std::string kind;
    std::string text;
};

struct EngineConfig {
    uint64_t seed = 1;
    Vec2 screenSize{1080.0f, 1920.0f};  // logical pixels
    SafeArea safeArea;                   // the screen's insets, logical pixels
    float fixedDeltaTime = 0.02f;
    PrefStore* prefs = nullptr;          // required by the game
    Mixer* mixer = nullptr;              // optional: no sound without it
    Device device;                       // what the device reports about itself
    // Optional: without them the game is never signed in and no ad ever loads.
    GameServices* gameServices = nullptr;
    AdPlatform* ads = nullptr;
    // Optional: without it an address the game opens is only logged.
    AddressOpener* opener = nullptr;
    // Optional: without it the device neither vibrates nor keeps its screen on.
    Handheld* handheld = nullptr;
    // Optional: without it the engine keeps a clipboard in memory.
    Clipboard* clipboard = nullptr;
};

class Engine {
public:
    explicit Engine(const EngineConfig& config);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // --- frame ---
    // One frame; the preference store's writes in it are committed together at its end.
    void Step(float dt);
    Input& GetInput() { return input_; }
    KeyFocus& GetKeyFocus() { return keyFocus_; }
    const KeyFocus& GetKeyFocus() const { return keyFocus_; }
    // Whether this frame's back-key press is the scene's: pressed, not taken by an overlay,
    // and the scene was the active one when the frame began.
    bool BackPressFor(const Scene& scene) const { return input_.backDown && &scene == backScene_; }
    const Time& GetTime() const { return time_; }
    void SetTargetFrameRate(int fps) { time_.targetFrameRate = fps; }
    // A run whose frames follow a script, not the wall clock (offscreen): work in the
    // background then goes a fixed amount a frame, for the run to come out alike anywhere.
    void SetScriptedClock(bool scripted) { scriptedClock_ = scripted; }
    bool ScriptedClock() const { return scriptedClock_; }
    // The application is paused (minimised, hidden) or resumed: holds or releases the
    // silence's pause reason, then tells every live component. Telling it what it already
    // is changes nothing.
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    // --- screen ---
    Vec2 ScreenSize() const { return screenSize_; }
    // The screen with its insets: where the design column and its edges sit.
    ScreenFit Fit() const { return {screenSize_, safeArea_}; }
    // A new size or new insets move every widget anchored to an edge (ScreenAnchor); the
    // same ones again change nothing.
    void SetScreenSize(Vec2 size);
    void SetSafeArea(SafeArea safe);
    // The first live camera tagged "MainCamera", the active scene's first.
    Camera* MainCamera() const;

    // --- services ---
    Random& GetRandom() { return random_; }
    PrefStore& Prefs() const;
    bool HasPrefs() const { return prefs_ != nullptr; }
    // A stored switch (1 on) of the player's, read where the engine has a store: off where not.
    bool SwitchOn(std::string_view key) const;
    // What the game says aloud for a screen reader (whose turn it is, a result, a message, the
    // control the keys reached): the web page's live region reads the newest out. Each saying
    // is counted, so the same words said again are read again.
    void Announce(std::string text);
    const std::string& Announced() const { return announced_; }
    uint64_t Announcements() const { return announcements_; }
    Mixer* GetMixer() const { return mixer_; }
    void SetMixer(Mixer* mixer) {
        mixer_ = mixer;
        silence_.SetMixer(mixer);
    }
    Silence& GetSilence() { return silence_; }
    const Silence& GetSilence() const { return silence_; }
    const Device& GetDevice() const { return device_; }
    // Hands an address to the device's opener (traced as "open"); an address that is not a
    // plain web, mail or store link is refused with a log line, and one opened less than
    // RepeatedOpenGuard::kSeconds ago on the game's clock is not opened again.
    void OpenAddress(const std::string& address);
    // Vibration and the screen kept on, where the device has them.
    Handheld& GetHandheld() const { return *handheld_; }
    // The clipboard and the share sheet ("Copy", "Share", "Enter a code").
    Clipboard& GetClipboard() const { return *clipboard_; }
    // The screen stays on while anything holds it (each hold let go once): a level leaving as
    // the next one comes keeps it on. Traced as "awake" "on" and "off" when that changes.
    void HoldScreenOn();
    void LetScreenOff();
    GameServices& Services() const { return *gameServices_; }
    AdPlatform& Ads() const { return *ads_; }

    // --- layers (numbers 0 to 31, named by the game) ---
    void DefineLayer(int number, std::string name);
    int NameToLayer(std::string_view name) const;  // -1 when there is no such layer
    std::string LayerToName(int number) const;

    // --- scenes ---
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(std::string_view name) const;
    // Additive load: the scene is built and added at the end of this frame.
    void LoadScene(std::string_view name);
    // Additive load that completes at the end of the next frame; poll isDone.
    std::shared_ptr<SceneLoad> LoadSceneAsync(std::string_view name);
    // Unloads at the end of this frame; ends everything the scene owns.
    void UnloadScene(std::string_view name);
    // Builds and adds a scene now (start-up and tests).
    Scene* LoadSceneNow(std::string_view name);
    Scene* ActiveScene() const { return activeScene_; }
    void SetActiveScene(Scene& scene) { activeScene_ = &scene; }
    int SceneCount() const { return static_cast<int>(scenes_.size()); }
    Scene& SceneAt(int index) const { return *scenes_.at(index); }
    Scene* FindScene(std::string_view name) const;
    // Holds a scene still (a paused round) or lets it go on: while held, none of its
    // components starts or steps, none of its colliders touches, and its delayed calls and
    // sequences wait; let go, they are due as much later as it was held. Traced as "hold".
    void HoldScene(Scene& scene, bool held);
    // The scene of objects kept alive across scene unloads.
    Scene& KeepAliveScene() { return *keepAlive_; }
    const Scene& KeepAliveScene() const { return *keepAlive_; }
    void KeepAlive(GameObject& object);

    // --- objects ---
    GameObject* Find(std::string_view name) const;  // live objects of loaded scenes
    GameObject& Instantiate(const Prefab& prefab, Scene& scene, std::string name,
                            Transform* parent = nullptr);
    void Destroy(GameObject& object);
    // In `first` (the asking object's scene) before the active scene and the rest.
    const Path* FindPath(std::string_view name, const Scene* first = nullptr) const;

    // --- physics ---
    Collider2D* OverlapPoint(Vec2 point, int layerMask) const;
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance, int layerMask) const;

    // --- timed event log ---
    void Trace(std::string kind, std::string text);
    const std::vector<TraceEvent>& TraceEvents() const { return trace_; }
    // Keeps at most about this many of the newest events (0: all of them, the default). A
    // window played for hours records a scheduled call or two every frame, and keeps only
    // the recent ones; reports and tests read a run's whole trace.
    void LimitTrace(size_t events) { traceLimit_ = events; }
    // Every event traced since the start, those the limit dropped included.
    uint64_t TraceCount() const { return traceDropped_ + trace_.size(); }
    // Where in TraceEvents() the events after the first `read` of them begin (the oldest kept
    // one when some of them were dropped), and `read` moved on to every event traced so far:
    // a reader that keeps its count finds each new event once, however the log was trimmed.
    size_t TraceFrom(uint64_t& read) const;
    // The fixed steps count from the start of this frame: a round started so has its physics
    // steps at the same moments from its start wherever it is played, whenever it began.
    void RestartFixedSteps() { fixedAccumulator_ = 0.0f; }

    // --- used by components and objects ---
    void ScheduleCall(Component& component, std::string operation, float delay);
    void CancelCalls(const Component& component);
    void CancelCalls(const Component& component, std::string_view operation);
    bool HasCalls(const Component& component) const;
    void StartSequence(Component& component, Sequence sequence);
    void StopSequences(const Component& component);
    void RegisterComponent(Component& component);
    void UnregisterComponent(Component& component);
    uint64_t NextObjectId() { return nextObjectId_++; }

private:
    void StepFrame(float dt);

    struct PendingCall {
        double due;
        uint64_t order;
        int64_t scheduledFrame;
        Component* component;
        std::string operation;
    };
    struct RunningSequence {
        uint64_t order;
        Component* component;
        Sequence::Handle handle;
    };

    Scene& BuildScene(const std::string& name);
    void RunStarts();
    void RunFixedStep();
    void DeliverContacts();
    void RunDueCalls();
    void RunSequences();
    void EndFrame();
    void DestroyNow(GameObject& object);
    void UnloadNow(Scene& scene);
    void Resume(RunningSequence& sequence);
    template <class F>
    void ForEachLive(F&& f);
    template <class F>
    auto SearchScenes(F&& search) const -> decltype(search(std::declval<const Scene&>()));

    Time time_;
    Input input_;
    KeyFocus keyFocus_;
    Vec2 screenSize_;
    SafeArea safeArea_;
    void ApplyFit();
    Random random_;
    PrefStore* prefs_;
    std::string announced_;
    uint64_t announcements_ = 0;
    Mixer* mixer_;
    Silence silence_;
    Device device_;
    bool scriptedClock_ = false;
    AddressOpener* opener_;
    RepeatedOpenGuard openGuard_;
    std::unique_ptr<Handheld> noHandheld_;
    Handheld* handheld_;
    std::unique_ptr<Clipboard> ownClipboard_;
    Clipboard* clipboard_;
    int screenHolds_ = 0;
    bool paused_ = false;
    std::unique_ptr<GameServices> noGameServices_;
    std::unique_ptr<AdPlatform> noAds_;
    GameServices* gameServices_;
    AdPlatform* ads_;
    bool quitRequested_ = false;
    float fixedAccumulator_ = 0.0f;
    std::vector<float> recentDeltas_;

    std::map<std::string, SceneBuilder, std::less<>> builders_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> keepAlive_;
    Scene* activeScene_ = nullptr;
    const Scene* backScene_ = nullptr;  // the scene active when this frame's input was read
    std::vector<std::string> pendingLoads_;
    std::vector<std::pair<std::string, std::shared_ptr<SceneLoad>>> pendingAsyncLoads_;
    std::vector<std::string> pendingUnloads_;
    std::vector<GameObject*> pendingDestroys_;
    int nextBuildIndex_ = 0;

    std::vector<Component*> components_;  // creation order; null once gone
    std::vector<Collider2D*> colliders2D_;  // creation order, the live and the not live
    std::vector<Collider3D*> colliders3D_;
    uint64_t nextComponentId_ = 1;
    uint64_t nextObjectId_ = 1;
    std::vector<PendingCall> calls_;
    uint64_t nextCallOrder_ = 0;
    std::vector<RunningSequence> sequences_;
    uint64_t nextSequenceOrder_ = 0;
    std::vector<std::pair<uint64_t, uint64_t>> overlaps_;  // collider ids, sorted
    std::vector<Collider2D*> contactLive_;                  // scratch of DeliverContacts
    std::vector<std::pair<uint64_t, uint64_t>> contactNow_;
    std::vector<std::pair<Collider2D*, Collider2D*>> contactBegan_;

    std::string layerNames_[32];
    std::vector<TraceEvent> trace_;
    size_t traceLimit_ = 0;
    uint64_t traceDropped_ = 0;
};

// Every object active in the hierarchy, each loaded scene's in scene order and then the kept
// scene's, each parent before its children: what the screen can show and the keys can reach.
template <class F>
void ForEachLiveObject(const Engine& engine, F&& f) {
    auto visit = [&](auto&& self, const Transform& t) -> void {
        if (!t.Object().ActiveInHierarchy()) return;
        f(t.Object());
        for (const Transform* child : t.Children()) self(self, *child);
    };
    for (int i = 0; i < engine.SceneCount(); ++i) {
        for (const GameObject* root : engine.SceneAt(i).RootObjects()) visit(visit, root->GetTransform());
    }
    for (const GameObject* root : engine.KeepAliveScene().RootObjects()) visit(visit, root->GetTransform());
}

}  // namespace lt
