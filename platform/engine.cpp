/*
 * Runs a game world frame by frame: it moves the clock, calls component hooks in fixed phases, and
 * builds and ends scenes and objects. Step wraps a frame in one preference batch, and StepFrame
 * runs the phases in order. Hooks run while the engine's lists are being walked, so requests to
 * destroy, load or unload are queued until EndFrame, components that go leave null slots, and
 * stopped sequences wait for a sweep. Scenes own the objects; the engine's component, collider and
 * call tables hold plain pointers, which UnregisterComponent must clear before a component is
 * freed. Several loops rely on components being registered in ascending id order.
 */
#include "platform/engine.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "platform/advertising.h"
#include "platform/audio.h"
#include "platform/game_services.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/ui.h"

namespace lt {

namespace {

// Waits and delays compare against accumulated time; this absorbs float rounding so that a
// 0.05 s wait at 60 frames per second always ends on its third frame.
constexpr double kTimeEpsilon = 1e-5;
// The smoothed frame time averages at most this many frames; at 30 frames per second that is a
// little over a quarter of a second.
constexpr size_t kSmoothFrames = 8;

}  // namespace

// --- Sequence / Wait (they need the engine's clock) --------------------------------------

Sequence& Sequence::operator=(Sequence&& other) noexcept {
    // Without this test, assigning a sequence to itself would destroy the coroutine and then keep
    // its dangling handle.
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        // Exactly one Sequence may own a coroutine frame; clearing the source keeps its destructor
        // from destroying the same frame again.
        other.handle_ = {};
    }
    return *this;
}

Sequence::~Sequence() {
    if (handle_) handle_.destroy();
}

// Only records when the sequence may go on; RunSequences does the resuming and asks for both
// conditions. A wait of 0 s met in frame 10 stores the present time and wakeFrame 11, so it goes
// on in frame 11. It reads the clock through the promise's engine pointer, which StartSequence
// must have set before the first resume.
void Wait::await_suspend(Sequence::Handle handle) const {
    Sequence::promise_type& p = handle.promise();
    const Time& t = p.engine->GetTime();
    p.wakeTime = t.time + (seconds > 0.0f ? static_cast<double>(seconds) : 0.0);
    p.wakeFrame = t.frameCount + 1;
}

// --- Engine ------------------------------------------------------------------------------

Engine::Engine(const EngineConfig& config)
    : screenSize_(config.screenSize),
      safeArea_(config.safeArea),
      random_(config.seed),
      prefs_(config.prefs),
      mixer_(config.mixer),
      device_(config.device),
      opener_(config.opener),
      handheld_(config.handheld),
      clipboard_(config.clipboard),
      gameServices_(config.gameServices),
      ads_(config.ads) {
    silence_.SetMixer(mixer_);
    if (gameServices_ == nullptr) {
        noGameServices_ = std::make_unique<UnavailableGameServices>();
        gameServices_ = noGameServices_.get();
    }
    if (ads_ == nullptr) {
        noAds_ = std::make_unique<UnavailableAds>();
        ads_ = noAds_.get();
    }
    if (handheld_ == nullptr) {
        noHandheld_ = std::make_unique<NoHandheld>();
        handheld_ = noHandheld_.get();
    }
    if (clipboard_ == nullptr) {
        ownClipboard_ = std::make_unique<MemoryClipboard>();
        clipboard_ = ownClipboard_.get();
    }
    time_.fixedDeltaTime = config.fixedDeltaTime;
    layerNames_[0] = "Default";
    // The kept scene is never put in scenes_, so SceneCount, FindScene and an unload by name do
    // not see it. It has no builder to wait for and counts as loaded at once.
    keepAlive_ = std::make_unique<Scene>(*this, "KeepAlive", -1);
    keepAlive_->loaded_ = true;
}

Engine::~Engine() {
    // Scenes go first, while the engine's tables are still there for their components.
    for (auto& s : scenes_) s->loaded_ = false;
    scenes_.clear();
    keepAlive_.reset();
    // StopSequences only detaches a sequence from its component, so coroutine frames that no sweep
    // has reached are freed here.
    for (RunningSequence& s : sequences_) {
        if (s.handle) s.handle.destroy();
    }
}

// Needs a configured store; callers that may run without one ask HasPrefs first.
PrefStore& Engine::Prefs() const { return *prefs_; }

bool Engine::SwitchOn(std::string_view key) const { return prefs_ != nullptr && prefs_->GetInt(key) != 0; }

// An empty text changes neither the last saying nor the count, so it does not make a reader repeat
// the old words.
void Engine::Announce(std::string text) {
    if (text.empty()) return;
    announced_ = std::move(text);
    ++announcements_;
}

// --- frame -------------------------------------------------------------------------------

void Engine::Step(float dt) {
    // Everything the game stores in one frame reaches the save as one write, after the frame;
    // then the frame takes in what other copies of the game wrote.
    if (prefs_ != nullptr) prefs_->BeginBatch();
    StepFrame(dt);
    if (prefs_ != nullptr) {
        prefs_->EndBatch();
        prefs_->FollowOthers();
    }
}

void Engine::StepFrame(float dt) {
    // Taken before any game code of this frame can change the active scene, so BackPressFor
    // compares against the scene the key press was meant for.
    backScene_ = activeScene_;
    time_.frameCount += 1;
    time_.deltaTime = dt;
    time_.time += dt;
    // The new value goes in before dividing, so the divisor is never zero. Early frames average
    // over what there is: after frames of 0.02 s and 0.04 s the result is 0.03 s.
    recentDeltas_.push_back(dt);
    if (recentDeltas_.size() > kSmoothFrames) recentDeltas_.erase(recentDeltas_.begin());
    time_.smoothDeltaTime =
        std::accumulate(recentDeltas_.begin(), recentDeltas_.end(), 0.0f) / static_cast<float>(recentDeltas_.size());

    // With no sound device the mixer follows the game's clock, so sounds still end on time.
    if (mixer_ != nullptr && !mixer_->IsDeviceDriven()) mixer_->Advance(dt);

    // On the main thread, at one known moment of the frame: what the services report
    // reaches the game before any of this frame's steps.
    gameServices_->Deliver(time_.time);
    ads_->Deliver(time_.time);

    RunStarts();
    keyFocus_.Step(*this);

    fixedAccumulator_ += dt;
    // Time left over is carried to the next frame: with a fixed step of 0.02 s, a frame of 0.05 s
    // runs two steps and leaves 0.01 s. The small allowance keeps float rounding from putting off
    // a step that is due. The fixed step must be above zero for this loop to end.
    while (fixedAccumulator_ + 1e-6f >= time_.fixedDeltaTime) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        RunFixedStep();
    }

    ForEachLive([](Component& c) { c.Update(); });
    RunDueCalls();
    RunSequences();
    ForEachLive([](Component& c) { c.LateUpdate(); });

    EndFrame();
}

template <class F>
void Engine::ForEachLive(F&& f) {
    // Components created during the pass wait for the next frame.
    const size_t count = components_.size();
    // Walks by index because a hook may register components and make the vector reallocate. Slots
    // are only nulled during a pass and the vector shrinks only in EndFrame, so the counted
    // indexes stay valid. A component brought to life in mid-frame is skipped until RunStarts has
    // started it.
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c != nullptr && c->started_ && c->IsLive() && !c->Object().GetScene().Held()) f(*c);
    }
}

void Engine::HoldScene(Scene& scene, bool held) {
    // Holding a held scene again must not overwrite heldSince_, or the time already waited would
    // be lost.
    if (scene.held_ == held) return;
    scene.held_ = held;
    Trace("hold", scene.Name() + (held ? " held" : " goes on"));
    if (held) {
        scene.heldSince_ = time_.time;
        return;
    }
    // Due times are moved on release, not while held. A call due at 12 s in a scene held from 10 s
    // to 15 s is moved by 5 s and comes due at 17 s, with the same 2 s still to wait.
    const double later = time_.time - scene.heldSince_;
    for (PendingCall& call : calls_) {
        if (&call.component->Object().GetScene() == &scene) call.due += later;
    }
    for (RunningSequence& s : sequences_) {
        if (s.handle && s.component != nullptr && !s.handle.done() && &s.component->Object().GetScene() == &scene) {
            s.handle.promise().wakeTime += later;
        }
    }
}

void Engine::RunStarts() {
    // A Start may bring further components to life; they start in this frame too.
    for (bool again = true; again;) {
        again = false;
        // The size is read anew on each turn, so components appended by a Start are reached in
        // this same pass. The outer loop repeats for those earlier in the list that a later Start
        // brought to life, and ends after a pass that starts nothing.
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i];
            if (c != nullptr && !c->started_ && c->IsLive() && !c->Object().GetScene().Held()) {
                // Set before the call, so that nothing Start does can lead to a second Start of
                // the same component.
                c->started_ = true;
                c->Start();
                again = true;
            }
        }
    }
}

void Engine::RunFixedStep() {
    ForEachLive([](Component& c) { c.FixedUpdate(); });
    // Contacts come after the FixedUpdate pass, so they are judged on the positions that the whole
    // step has produced.
    DeliverContacts();
}

// Room for the overlapping pairs of a busy round without growing mid-round.
constexpr size_t kContactsReserved = 256;

// Finds every overlapping pair, compares the pairs with those of the previous step and reports
// only the new ones. Two colliders that stay together are told once; if they part for a step and
// meet again, they are told again. A pair also leaves the remembered set while one of its
// colliders is not live or its scene is held, so it counts as new if it still overlaps afterwards.
void Engine::DeliverContacts() {
    // The lists are the engine's, kept from step to step: a running round's contacts
    // allocate nothing once they have grown.
    std::vector<Collider2D*>& live = contactLive_;
    std::vector<std::pair<uint64_t, uint64_t>>& now = contactNow_;
    std::vector<std::pair<Collider2D*, Collider2D*>>& began = contactBegan_;
    live.clear();
    now.clear();
    began.clear();
    if (live.capacity() < colliders2D_.size()) live.reserve(2 * colliders2D_.size());
    if (now.capacity() < kContactsReserved) {
        now.reserve(kContactsReserved);
        overlaps_.reserve(kContactsReserved);
        began.reserve(kContactsReserved);
    }
    for (Collider2D* c : colliders2D_) {
        if (c->IsLive() && !c->Object().GetScene().Held()) live.push_back(c);
    }
    for (size_t i = 0; i < live.size(); ++i) {
        // Starting at i + 1 tests each pair once: four colliders make six tests. The cost grows
        // with the square of the live colliders.
        for (size_t j = i + 1; j < live.size(); ++j) {
            if (&live[i]->Object() == &live[j]->Object()) continue;
            if (!live[i]->Overlaps(*live[j])) continue;
            // The smaller id comes first because colliders2D_ keeps registration order. A pair
            // thus has the same key in every step, and keys are made in sorted order, which the
            // binary search of the next step needs.
            const std::pair<uint64_t, uint64_t> key{live[i]->id_, live[j]->id_};
            now.push_back(key);
            // overlaps_ still holds the previous step's pairs here; it is replaced only after all
            // pairs are tested. Hooks are put off until then, so none can move or switch off a
            // collider halfway through the test.
            if (!std::binary_search(overlaps_.begin(), overlaps_.end(), key)) began.emplace_back(live[i], live[j]);
        }
    }
    overlaps_.swap(now);  // ids ascend in `live`, so the list is sorted

    for (auto [a, b] : began) {
        for (int side = 0; side < 2; ++side) {
            Collider2D* self = side == 0 ? a : b;
            Collider2D* other = side == 0 ? b : a;
            // An earlier hook may have switched off either collider, and then neither side hears
            // more of this pair. The pointers themselves stay good, since Destroy only queues
            // objects until EndFrame.
            if (!self->IsLive() || !other->IsLive()) break;
            GameObject& object = self->Object();
            // Each component of the object is told, not just the collider. The size is read on
            // each turn because a hook may add components.
            for (size_t k = 0; k < object.Components().size(); ++k) {
                Component& c = *object.Components()[k];
                if (c.IsLive() && other->IsLive()) c.OnTriggerEnter2D(*other);
            }
        }
    }
}

// Runs one call at a time and searches again after each, because a call may schedule or cancel
// others. With calls due at 1.02 s and 1.00 s and the clock at 1.03 s, the one due at 1.00 s runs
// first, whichever was scheduled first.
void Engine::RunDueCalls() {
    const int64_t frame = time_.frameCount;
    for (;;) {
        // The earliest due call that was scheduled before this frame.
        auto best = calls_.end();
        for (auto it = calls_.begin(); it != calls_.end(); ++it) {
            if (it->due > time_.time + kTimeEpsilon) continue;
            if (it->component->Object().GetScene().Held()) continue;
            // This also makes the outer loop end: an operation that schedules itself again with no
            // delay carries the present frame number and is passed over until the next frame.
            if (it->scheduledFrame >= frame) continue;  // never in the frame that scheduled it
            if (best == calls_.end() || it->due < best->due || (it->due == best->due && it->order < best->order)) {
                best = it;
            }
        }
        if (best == calls_.end()) return;
        // Taken out of the list before it runs, since the operation may add or cancel calls, which
        // would invalidate the iterator or the entry.
        PendingCall call = std::move(*best);
        calls_.erase(best);
        Trace("call", std::string(call.component->KindName()) + "." + call.operation);
        call.component->CallOperation(call.operation);
    }
}

void Engine::RunSequences() {
    // Sequences started during this phase lie beyond the count; StartSequence has already run
    // their first step.
    const size_t count = sequences_.size();
    for (size_t i = 0; i < count && i < sequences_.size(); ++i) {
        RunningSequence& s = sequences_[i];
        if (!s.handle || s.component == nullptr || s.handle.done()) continue;
        if (s.component->Object().GetScene().Held()) continue;
        const Sequence::promise_type& p = s.handle.promise();
        if (time_.frameCount < p.wakeFrame || time_.time + kTimeEpsilon < p.wakeTime) continue;
        // The reference s may dangle after this call, as a sequence that starts another can make
        // the vector grow. It must not be used again in this turn.
        Resume(s);
    }
    // Drop the finished and the stopped.
    for (auto it = sequences_.begin(); it != sequences_.end();) {
        if (!it->handle || it->component == nullptr || it->handle.done()) {
            if (it->handle) it->handle.destroy();
            it = sequences_.erase(it);
        } else {
            ++it;
        }
    }
}

void Engine::Resume(RunningSequence& sequence) {
    // The vector may grow while the sequence runs; resume through a copy of the handle.
    Sequence::Handle handle = sequence.handle;
    handle.resume();
}

void Engine::EndFrame() {
    // Destroy, then unload, then load: a scene swap in one frame ends the old scene's
    // objects before the new scene's objects awake.
    std::vector<GameObject*> destroys;
    // Each queue is emptied into a local list before it is worked through. What hooks and builders
    // ask for meanwhile lands in the member queue without disturbing the loop.
    destroys.swap(pendingDestroys_);
    // An object whose ancestor is queued too goes with that ancestor.
    std::vector<GameObject*> tops;
    for (GameObject* o : destroys) {
        bool covered = false;
        // Climbs the whole chain of parents, not just the first. With a parent and its grandchild
        // both queued, only the parent stays in tops; destroying it frees the grandchild, and a
        // second DestroyNow would touch freed memory.
        for (const Transform* t = o->transform_.parent_; t != nullptr && !covered; t = t->parent_) {
            covered = t->Object().pendingDestroy_;
        }
        if (!covered) tops.push_back(o);
    }
    for (GameObject* o : tops) DestroyNow(*o);

    std::vector<std::string> unloads;
    unloads.swap(pendingUnloads_);
    for (const std::string& name : unloads) {
        // A name that is not loaded is passed over. With two loaded scenes of one name, each
        // request ends the earliest one still there.
        if (Scene* s = FindScene(name)) UnloadNow(*s);
    }

    std::vector<std::string> loads;
    loads.swap(pendingLoads_);
    for (const std::string& name : loads) BuildScene(name);

    auto asyncs = std::move(pendingAsyncLoads_);
    pendingAsyncLoads_.clear();
    for (auto& [name, load] : asyncs) {
        // A load asked for during frame 10 gets to 0.5 at the end of that frame, is put back in
        // the queue, and is built at the end of frame 11. isDone is set after BuildScene, so
        // whoever sees it true finds the scene in place.
        if (load->progress < 0.5f) {
            load->progress = 0.5f;  // a load takes a frame to read its data
            pendingAsyncLoads_.emplace_back(name, load);
        } else {
            BuildScene(name);
            load->progress = 1.0f;
            load->isDone = true;
        }
    }

    // Compact the component table now and then.
    if (components_.size() > 64) {
        const auto nulls = std::count(components_.begin(), components_.end(), nullptr);
        // Compacts when more than half the slots are null: of 100 slots, 51 nulls are enough and
        // 50 are not. It is done here because the phases walk the table by index, and moving
        // entries during a pass would skip components. std::remove keeps the creation order of the
        // rest.
        if (nulls * 2 > static_cast<long>(components_.size())) {
            components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
        }
    }
    input_.EndFrame();
}

void Engine::SetPaused(bool paused) {
    // Platforms tell the same thing more than once (a window minimised is also hidden): the
    // components hear of each change once.
    if (paused == paused_) return;
    paused_ = paused;
    if (paused) silence_.Hold(Silence::kPause);
    else silence_.Release(Silence::kPause);
    const size_t count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c != nullptr && c->IsLive()) c->OnApplicationPause(paused);
    }
}

// The one order of looking things up: the active scene, the other loaded scenes in load
// order, then the objects kept alive.
template <class F>
auto Engine::SearchScenes(F&& search) const -> decltype(search(std::declval<const Scene&>())) {
    // The search must return something that tests false when nothing is found; the first hit wins.
    // The active scene is skipped in the loop below because it has been searched already.
    if (activeScene_ != nullptr) {
        if (auto found = search(*activeScene_)) return found;
    }
    for (const auto& s : scenes_) {
        if (s.get() == activeScene_) continue;
        if (auto found = search(*s)) return found;
    }
    return search(*keepAlive_);
}

Camera* Engine::MainCamera() const {
    auto search = [](const Scene& scene) -> Camera* {
        for (const auto& o : scene.Objects()) {
            // A tagged object without an enabled camera does not end the search; later objects and
            // scenes are still tried.
            if (o->IsDestroyed() || o->tag != "MainCamera" || !o->ActiveInHierarchy()) continue;
            if (auto* cam = o->GetComponent<Camera>(); cam != nullptr && cam->Enabled()) return cam;
        }
        return nullptr;
    };
    return SearchScenes(search);
}

// --- layers ------------------------------------------------------------------------------

void Engine::DefineLayer(int number, std::string name) {
    if (number >= 0 && number < 32) layerNames_[number] = std::move(name);
}

int Engine::NameToLayer(std::string_view name) const {
    for (int i = 0; i < 32; ++i) {
        // Layers without a name never match, so asking for an empty name gives -1. If two layers
        // share a name, the lower number is returned.
        if (!layerNames_[i].empty() && layerNames_[i] == name) return i;
    }
    return -1;
}

std::string Engine::LayerToName(int number) const {
    return number >= 0 && number < 32 ? layerNames_[number] : std::string();
}

// --- scenes ------------------------------------------------------------------------------

void Engine::RegisterScene(std::string name, SceneBuilder builder) { builders_[std::move(name)] = std::move(builder); }

bool Engine::HasScene(std::string_view name) const { return builders_.find(name) != builders_.end(); }

void Engine::LoadScene(std::string_view name) {
    // Unknown names are refused at the request, because BuildScene looks the builder up with at(),
    // which throws when there is none.
    if (!HasScene(name)) {
        Log::Error("No scene named \"" + std::string(name) + "\" to load");
        return;
    }
    pendingLoads_.emplace_back(name);
}

std::shared_ptr<SceneLoad> Engine::LoadSceneAsync(std::string_view name) {
    auto load = std::make_shared<SceneLoad>();
    load->name = std::string(name);
    if (!HasScene(name)) {
        Log::Error("No scene named \"" + std::string(name) + "\" to load");
        return load;  // never done
    }
    pendingAsyncLoads_.emplace_back(std::string(name), load);
    return load;
}

void Engine::UnloadScene(std::string_view name) { pendingUnloads_.emplace_back(name); }

Scene* Engine::LoadSceneNow(std::string_view name) {
    if (!HasScene(name)) {
        Log::Error("No scene named \"" + std::string(name) + "\" to load");
        return nullptr;
    }
    return &BuildScene(std::string(name));
}

Scene& Engine::BuildScene(const std::string& name) {
    auto scene = std::make_unique<Scene>(*this, name, nextBuildIndex_++);
    // The scene lives on the heap, so this reference holds even if scenes_ grows while the builder
    // or an Awake loads another scene.
    Scene& ref = *scene;
    scenes_.push_back(std::move(scene));
    builders_.at(name)(ref);
    // Scene data are in place: now the objects awake, in creation order.
    ref.loaded_ = true;
    // Chosen before the objects awake, so that an Awake in the first scene already finds an active
    // scene. Later loads leave the active scene as it is.
    if (activeScene_ == nullptr) activeScene_ = &ref;
    // A copy: an Awake may keep its object alive, which moves it out of this scene.
    const std::vector<Transform*> roots = ref.roots_;
    for (Transform* t : roots) t->Object().RefreshLive();
    return ref;
}

void Engine::UnloadNow(Scene& scene) {
    scene.loaded_ = false;
    // Everything is marked before the first hook runs, so a hook that looks at another object of
    // the scene can already see that it is ending.
    for (auto& o : scene.objects_) {
        o->destroyed_ = true;
        for (auto& c : o->components_) c->destroyed_ = true;
    }
    // Index loops: a hook may still create objects or add components; they end too.
    for (size_t i = 0; i < scene.objects_.size(); ++i) {
        GameObject& o = *scene.objects_[i];
        for (size_t k = 0; k < o.components_.size(); ++k) {
            Component& c = *o.components_[k];
            c.destroyed_ = true;
            // OnDisable goes only to components that had been told they were live, and the flag is
            // cleared first so it is told once. OnDestroy goes to every component.
            if (c.liveNotified_) {
                c.liveNotified_ = false;
                c.OnDisable();
            }
            c.OnDestroy();
        }
    }
    if (activeScene_ == &scene) activeScene_ = nullptr;
    // Hooks may have queued objects of this scene for destruction; the queue must not keep
    // pointers to objects that the erase below frees.
    pendingDestroys_.erase(std::remove_if(pendingDestroys_.begin(), pendingDestroys_.end(),
                                          [&](GameObject* g) { return &g->GetScene() == &scene; }),
                           pendingDestroys_.end());
    const auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == &scene; });
    if (it != scenes_.end()) scenes_.erase(it);
    // The earliest loaded scene that remains takes over. With none left there is no active scene,
    // and the next one built becomes it.
    if (activeScene_ == nullptr && !scenes_.empty()) activeScene_ = scenes_.front().get();
}

Scene* Engine::FindScene(std::string_view name) const {
    for (const auto& s : scenes_) {
        if (s->Name() == name) return s.get();
    }
    return nullptr;
}

void Engine::KeepAlive(GameObject& object) {
    // Only a root object can be moved; the call does nothing for a child or for an object already
    // kept.
    if (object.transform_.parent_ != nullptr || &object.GetScene() == keepAlive_.get()) return;
    Scene& from = object.GetScene();
    // The subtree is listed first, because each object is owned by its scene's flat list and has
    // to be moved by itself. Only the owning pointers change hands, so addresses and parent links
    // stay valid.
    std::vector<GameObject*> moving;
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        moving.push_back(o);
        for (Transform* t : o->transform_.children_) stack.push_back(&t->Object());
    }
    from.ReleaseObject(object);
    for (GameObject* o : moving) {
        auto it = std::find_if(from.objects_.begin(), from.objects_.end(), [&](const auto& p) { return p.get() == o; });
        if (it == from.objects_.end()) continue;
        std::unique_ptr<GameObject> owned = std::move(*it);
        from.objects_.erase(it);
        owned->scene_ = keepAlive_.get();
        if (o == &object) {
            keepAlive_->AdoptObject(std::move(owned));
        } else {
            keepAlive_->objects_.push_back(std::move(owned));
        }
    }
}

// --- objects -----------------------------------------------------------------------------

GameObject* Engine::Find(std::string_view name) const {
    auto search = [&](const Scene& s) -> GameObject* {
        for (const auto& o : s.Objects()) {
            if (o->Name() == name && o->ActiveInHierarchy()) return o.get();
        }
        return nullptr;
    };
    return SearchScenes(search);
}

GameObject& Engine::Instantiate(const Prefab& prefab, Scene& scene, std::string name, Transform* parent) {
    // Its components awake once the template has filled in their data.
    GameObject& object = scene.CreateObject(std::move(name), parent);
    object.building_ = true;
    if (prefab) prefab(object);
    object.building_ = false;
    object.RefreshLive();
    return object;
}

void Engine::Destroy(GameObject& object) {
    // Both flags matter: an object is queued at most once, and hooks run by DestroyNow or
    // UnloadNow cannot queue an object already marked as ending, whose memory is about to go.
    if (object.destroyed_ || object.pendingDestroy_) return;
    object.pendingDestroy_ = true;
    pendingDestroys_.push_back(&object);
}

void Engine::DestroyNow(GameObject& root) {
    // The whole subtree first hears that it ends, parents before children, while every
    // object of it is still whole; only then is any of it freed.
    std::vector<GameObject*> subtree;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        subtree.push_back(o);
        // Children are pushed in reverse because the stack gives back the last one first. For
        // children A and B, A and all below it are listed before B.
        for (auto it = o->transform_.children_.rbegin(); it != o->transform_.children_.rend(); ++it) {
            stack.push_back(&(*it)->Object());
        }
    }
    for (GameObject* o : subtree) {
        o->destroyed_ = true;
        for (auto& c : o->components_) c->destroyed_ = true;
    }
    for (GameObject* o : subtree) {
        for (size_t i = 0; i < o->components_.size(); ++i) {  // a hook may add components
            Component& c = *o->components_[i];
            c.destroyed_ = true;
            if (c.liveNotified_) {
                c.liveNotified_ = false;
                c.OnDisable();
            }
            c.OnDestroy();
        }
    }
    Scene& scene = root.GetScene();
    // Only the top of the subtree needs unlinking, as the links below it go with the objects. It
    // must happen before the erase, while root can still be read.
    if (Transform* parent = root.transform_.parent_) {
        auto& siblings = parent->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &root.transform_), siblings.end());
    } else {
        scene.ReleaseObject(root);
    }
    auto& objects = scene.objects_;
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [&](const auto& p) { return std::find(subtree.begin(), subtree.end(), p.get()) != subtree.end(); }),
                  objects.end());
}

const Path* Engine::FindPath(std::string_view name, const Scene* first) const {
    if (first != nullptr) {
        if (const Path* p = first->FindPath(name)) return p;
    }
    // The first scene may be searched a second time here, which costs time but cannot change the
    // result.
    return SearchScenes([&](const Scene& scene) { return scene.FindPath(name); });
}

// --- physics queries ---------------------------------------------------------------------

Collider2D* Engine::OverlapPoint(Vec2 point, int layerMask) const {
    // Returns the first match in registration order, not the nearest or topmost one.
    for (Collider2D* col : colliders2D_) {
        if (!col->IsLive() || (LayerBit(col->Object().layer) & layerMask) == 0) continue;
        if (col->OverlapsPoint(point)) return col;
    }
    return nullptr;
}

std::optional<RaycastHit> Engine::Raycast(const Ray& ray, float maxDistance, int layerMask) const {
    std::optional<RaycastHit> best;
    for (Collider3D* col : colliders3D_) {
        if (!col->IsLive() || (LayerBit(col->Object().layer) & layerMask) == 0) continue;
        // Keeps the nearest hit. The strict comparison means that at equal distances the collider
        // registered earlier stays.
        if (auto d = col->Raycast(ray.origin, ray.direction, maxDistance); d && (!best || *d < best->distance)) {
            best = RaycastHit{col, *d};
        }
    }
    return best;
}

// --- timed event log ---------------------------------------------------------------------

void Engine::HoldScreenOn() {
    if (screenHolds_++ > 0) return;
    Trace("awake", "on");
    handheld_->KeepScreenOn(true);
}

void Engine::LetScreenOff() {
    // Two holds need two releases: the first lowers the count to 1 and returns, the second reaches
    // 0 and switches off. A release with no hold is ignored, so the count never goes below zero.
    if (screenHolds_ == 0 || --screenHolds_ > 0) return;
    Trace("awake", "off");
    handheld_->KeepScreenOn(false);
}

void Engine::OpenAddress(const std::string& address) {
    if (!IsOpenableAddress(address)) {
        Log::Error("Refused to open an address that is not a web, mail or store link");
        return;
    }
    // The guard sees only addresses that passed the check above, and a repeat it turns down leaves
    // no trace event.
    if (!openGuard_.Allow(address, time_.time)) return;
    Trace("open", address);
    if (opener_ != nullptr) opener_->Open(address);
    else Log::Warning("No way to open addresses here: " + address);
}

void Engine::Trace(std::string kind, std::string text) {
    // The older half goes at once, so that trimming costs little per event.
    if (traceLimit_ > 0 && trace_.size() >= traceLimit_) {
        // With a limit of 100, the 101st event first drops 50, so the next trim comes 50 events
        // later. Dropped events are counted to keep TraceCount rising steadily.
        const size_t dropped = trace_.size() - traceLimit_ / 2;
        trace_.erase(trace_.begin(), trace_.begin() + static_cast<std::ptrdiff_t>(dropped));
        traceDropped_ += dropped;
    }
    trace_.push_back({time_.time, time_.frameCount, std::move(kind), std::move(text)});
}

size_t Engine::TraceFrom(uint64_t& read) const {
    const uint64_t total = TraceCount();
    // With 120 events traced and the newest 50 kept, a reader at 90 has 30 fresh ones and gets
    // index 20. A reader at 40 has missed some and gets index 0. One that is up to date gets the
    // list's size, so its loop runs over nothing.
    const uint64_t fresh = read < total ? std::min<uint64_t>(total - read, trace_.size()) : 0;
    read = total;
    return trace_.size() - static_cast<size_t>(fresh);
}

// --- component services ------------------------------------------------------------------

void Engine::RegisterComponent(Component& component) {
    // Ids rise in the order the collider lists are filled, which DeliverContacts relies on. The
    // casts below need a fully constructed component; during a base constructor they would not
    // recognise a collider.
    component.id_ = nextComponentId_++;
    components_.push_back(&component);
    if (auto* c = dynamic_cast<Collider2D*>(&component)) colliders2D_.push_back(c);
    if (auto* c = dynamic_cast<Collider3D*>(&component)) colliders3D_.push_back(c);
}

void Engine::UnregisterComponent(Component& component) {
    CancelCalls(component);
    StopSequences(component);
    const auto it = std::find(components_.begin(), components_.end(), &component);
    // The slot is nulled and not erased, so a pass that is walking the table keeps its place.
    if (it != components_.end()) *it = nullptr;
    colliders2D_.erase(std::remove(colliders2D_.begin(), colliders2D_.end(), &component), colliders2D_.end());
    colliders3D_.erase(std::remove(colliders3D_.begin(), colliders3D_.end(), &component), colliders3D_.end());
}

void Engine::ScheduleCall(Component& component, std::string operation, float delay) {
    // A zero or negative delay is due at once, though RunDueCalls still leaves it to the next
    // frame.
    const double due = time_.time + (delay > 0.0f ? static_cast<double>(delay) : 0.0);
    calls_.push_back({due, nextCallOrder_++, time_.frameCount, &component, std::move(operation)});
}

void Engine::CancelCalls(const Component& component) {
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [&](const PendingCall& c) { return c.component == &component; }),
                 calls_.end());
}

void Engine::CancelCalls(const Component& component, std::string_view operation) {
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(),
                                [&](const PendingCall& c) { return c.component == &component && c.operation == operation; }),
                 calls_.end());
}

bool Engine::HasCalls(const Component& component) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const PendingCall& c) { return c.component == &component; });
}

void Engine::StartSequence(Component& component, Sequence sequence) {
    // A refused sequence is still owned by the parameter, whose destructor frees the coroutine on
    // return.
    if (!component.IsLive()) {
        Log::Warning(std::string(component.KindName()) + " on \"" + component.Object().Name() +
                     "\" cannot begin a sequence while inactive");
        return;
    }
    Sequence::Handle handle = sequence.Release();
    if (!handle) return;
    handle.promise().engine = this;
    // Listed before its first step runs, so a StopSequences made in that step finds it. The resume
    // goes through the local handle because that step may start more sequences and make the vector
    // grow.
    sequences_.push_back({nextSequenceOrder_++, &component, handle});
    handle.resume();  // the first step runs now; one that ends there is dropped after the phase
}

// Only detaches, so a sequence may stop its own component's sequences: its code runs on to the
// next suspension point and is not resumed after that.
void Engine::StopSequences(const Component& component) {
    for (RunningSequence& s : sequences_) {
        if (s.component == &component) s.component = nullptr;  // destroyed at the end of the phase
    }
}


void Engine::SetScreenSize(Vec2 size) {
    if (size.x == screenSize_.x && size.y == screenSize_.y) return;
    screenSize_ = size;
    ApplyFit();
}

void Engine::SetSafeArea(SafeArea safe) {
    if (safe.top == safeArea_.top && safe.bottom == safeArea_.bottom) return;
    safeArea_ = safe;
    ApplyFit();
}

void Engine::ApplyFit() {
    const ScreenFit fit = Fit();
    for (Component* c : components_) {
        // Null slots need no test of their own, since dynamic_cast of a null pointer gives null.
        // Anchors that are not live are moved too, so they are in place when they are shown.
        if (auto* anchor = dynamic_cast<ScreenAnchor*>(c); anchor != nullptr) anchor->Apply(fit);
    }
}

}  // namespace lt
