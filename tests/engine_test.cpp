// The engine's promises to the game: lifecycle order, delayed calls, sequences, contacts,
// camera conversions and the path follower, all driven with a fixed frame time.
#include "platform/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/path_follower.h"

namespace lt {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Writes "name.event" lines into a log that several recorders share by reference, so one
// comparison of the whole vector checks both what ran and in what order across objects.
struct Recorder : Component {
    explicit Recorder(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {
        // Registered by name because Invoke finds the call to make through the string it is given.
        RegisterOperation("Ping", [this] { Note("Ping"); });
    }
    void Note(const std::string& what) { log_.push_back(name_ + "." + what); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        // Off unless a test asks, since two lines a frame would drown the events that tests
        // compare exactly.
        if (logUpdates) Note("Update");
    }
    void LateUpdate() override {
        if (logUpdates) Note("LateUpdate");
    }
    void OnDisable() override { Note("OnDisable"); }
    // Names the object met, so "head.Enter:Spot" says who was told and about whom.
    void OnTriggerEnter2D(Collider2D& other) override { Note("Enter:" + other.Object().Name()); }

    std::vector<std::string>& log_;
    std::string name_;
    bool logUpdates = false;
};

class EngineTest : public ::testing::Test {
protected:
    // The log lines are static and outlive a test. Left in place, an earlier test's lines would
    // satisfy the checks here that something was logged.
    EngineTest() : engine({}) { Log::Clear(); }

    // The builder has run by the time this returns, which is why tests can fill local pointers by
    // reference inside it and use them straight after.
    Scene& Build(SceneBuilder builder) {
        engine.RegisterScene("Test", std::move(builder));
        return *engine.LoadSceneNow("Test");
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kFrame);
    }
    double Now() const { return engine.GetTime().time; }

    Engine engine;
    std::vector<std::string> log;
};

TEST_F(EngineTest, ComponentsAwakeWithTheirDataAndStartInCreationOrder) {
    Build([&](Scene& s) {
        s.CreateObject("A").AddComponent<Recorder>(log, "a");
        GameObject& b = s.CreateObject("B");
        b.AddComponent<Recorder>(log, "b");
        // Switched off while still being built, so B gets neither Awake nor OnEnable when the load
        // ends.
        b.SetActive(false);
        s.CreateObject("C").AddComponent<Recorder>(log, "c");
        EXPECT_TRUE(log.empty()) << "nothing runs while the scene is being built";
    });
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable", "c.Awake", "c.OnEnable"}));
    log.clear();
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a.Start", "c.Start"}));
    log.clear();
    engine.Find("C");  // inactive objects are not found; active ones are
    EXPECT_EQ(engine.Find("B"), nullptr);
    // Looked up through the scene, because the engine's own Find passes over inactive objects.
    // SetActive runs Awake and OnEnable before it returns; Start waits for the next frame.
    engine.ActiveScene()->FindObject("B")->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"b.Awake", "b.OnEnable"}));
    Frames(1);
    EXPECT_EQ(log.back(), "b.Start");
}

TEST_F(EngineTest, FrameRunsUpdatesThenCallsAndSequencesThenLateUpdates) {
    Recorder* r = nullptr;
    Build([&](Scene& s) { r = &s.CreateObject("A").AddComponent<Recorder>(log, "a"); });
    // Uses up Start, so the frame compared below holds nothing but the per-frame order.
    Frames(1);
    r->logUpdates = true;
    r->Invoke("Ping", 0.0f);
    // The recorder comes in as a parameter, not a capture. A coroutine lambda's captures live in
    // the lambda object, a temporary that is gone after this statement, while its parameters are
    // kept in the coroutine's own frame.
    r->StartSequence([](Recorder& self) -> Sequence {
        self.Note("seq1");
        co_await NextFrame();
        self.Note("seq2");
    }(*r));
    // Drops "a.seq1", which was written at once because a sequence runs to its first co_await
    // inside StartSequence. The Ping with no delay has not run yet: it waits for the next frame.
    log.clear();
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a.Update", "a.Ping", "a.seq2", "a.LateUpdate"}));
}

TEST_F(EngineTest, DelayedCallsRunOnTheFirstFrameAtOrAfterTheirDueTime) {
    Recorder* r = nullptr;
    Build([&](Scene& s) { r = &s.CreateObject("A").AddComponent<Recorder>(log, "a"); });
    Frames(1);
    const double t0 = Now();
    r->Invoke("Ping", 1.0f);
    r->Invoke("Nope", 0.5f);  // unknown: logged, never a crash
    // Checked before any frame has passed, so the unknown name is reported when Invoke is called
    // and not when the half second is up.
    EXPECT_FALSE(Log::Lines().empty());
    double ranAt = -1;
    // Gives up after 120 frames, two seconds, so a call that never comes leaves ranAt at -1 and
    // fails the check instead of hanging the test.
    for (int i = 0; i < 120 && ranAt < 0; ++i) {
        Frames(1);
        if (!log.empty() && log.back() == "a.Ping") ranAt = Now();
    }
    // The tolerance is far below a frame's 0.0167 s, so a call one frame early or late fails.
    EXPECT_NEAR(ranAt - t0, 1.0, 1e-4);

    r->Invoke("Ping", 0.2f);
    r->CancelInvoke();
    log.clear();
    // Thirty frames are half a second, well past the 0.2 s at which the cancelled call was due.
    Frames(30);
    EXPECT_TRUE(log.empty());
}

// Notes the time at each of its five steps, four in the loop and one after it. The wait is taken
// by reference so that a test can change it while the sequence is suspended; what is referred to
// must outlive the sequence.
Sequence Reveal(std::vector<double>& times, Engine& engine, float& wait) {
    for (int i = 0; i < 4; ++i) {
        times.push_back(engine.GetTime().time);
        co_await Wait(wait);
    }
    times.push_back(engine.GetTime().time);
}

TEST_F(EngineTest, AWaitKeepsTheLengthItBeganWith) {
    Recorder* r = nullptr;
    Build([&](Scene& s) { r = &s.CreateObject("A").AddComponent<Recorder>(log, "a"); });
    Frames(1);
    std::vector<double> times;
    float wait = 0.05f;
    r->StartSequence(Reveal(times, engine, wait));
    ASSERT_EQ(times.size(), 1u) << "the first step runs at once";
    Frames(1);
    // The first wait of 0.05 s is three frames long and one has passed. It still ends on the
    // third, then the zero waits end on frames four, five and six, so the eleven frames run here
    // are enough for all five times.
    wait = 0.0f;  // a tap: later waits are one frame, the running one is not shortened
    Frames(10);
    ASSERT_EQ(times.size(), 5u);
    EXPECT_NEAR(times[1] - times[0], 0.05, 1e-4);
    EXPECT_NEAR(times[2] - times[1], kFrame, 1e-4);
    EXPECT_NEAR(times[3] - times[2], kFrame, 1e-4);
}

TEST_F(EngineTest, DeactivatingOrUnloadingEndsSequencesAndCalls) {
    Recorder* r = nullptr;
    Build([&](Scene& s) { r = &s.CreateObject("A").AddComponent<Recorder>(log, "a"); });
    Frames(1);
    int steps = 0;
    // Never ends by itself, so a count that stands still can come only from the engine stopping
    // it.
    r->StartSequence([](int& n) -> Sequence {
        for (;;) {
            ++n;
            co_await NextFrame();
        }
    }(steps));
    Frames(3);
    // One step at once when started, then one for each of the three frames.
    EXPECT_EQ(steps, 4);
    r->Object().SetActive(false);
    Frames(3);
    EXPECT_EQ(steps, 4);

    r->Object().SetActive(true);
    // Due in six frames. The scene goes before the first of them, and the twenty frames after it
    // run well past the due time.
    r->Invoke("Ping", 0.1f);
    engine.UnloadScene("Test");
    Frames(20);
    EXPECT_EQ(engine.FindScene("Test"), nullptr);
    // Searches for the one line instead of expecting an empty log, which also holds the lines from
    // the start, the switching off and on, and the unload.
    EXPECT_TRUE(std::find(log.begin(), log.end(), "a.Ping") == log.end());
}

TEST_F(EngineTest, ContactsBeginOnceAndAgainAfterReactivation) {
    GameObject* head = nullptr;
    GameObject* spot = nullptr;
    Build([&](Scene& s) {
        head = &s.CreateObject("Head");
        head->AddComponent<Collider2D>().shape = ColliderShape::Circle;
        head->AddComponent<Recorder>(log, "head");
        spot = &s.CreateObject("Spot");
        spot->GetTransform().localPosition = {3, 0, 0};
        spot->AddComponent<Collider2D>();
        spot->AddComponent<Recorder>(log, "spot");
    });
    Frames(3);
    EXPECT_TRUE(log.size() == 6u);  // awake, enable, start for both; no contact yet
    log.clear();
    // Brings the centres from 3 units apart to 0.3. The colliders then overlap for five frames,
    // yet each side is told once.
    head->GetTransform().localPosition = {2.7f, 0, 0};
    Frames(5);
    EXPECT_EQ(log, (std::vector<std::string>{"head.Enter:Spot", "spot.Enter:Head"}));
    log.clear();
    // The head stays where it is. Two frames without the spot end the old contact, so its return
    // counts as a beginning although nothing moved.
    spot->SetActive(false);
    Frames(2);
    spot->SetActive(true);  // activated onto the head: a new contact
    // Removes the lines that switching the spot off and on wrote, leaving the contact alone to
    // compare.
    log.clear();
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"head.Enter:Spot", "spot.Enter:Head"}));
}

// A window left running for hours keeps only the recent part of its trace; a run that reads
// its trace (a report, a test) keeps all of it.
std::string Tick(size_t i) {
    // The number in the text lets a test tell exactly which events were kept.
    std::string text = "Tick ";
    text += std::to_string(i);
    return text;
}

TEST_F(EngineTest, ALimitedTraceKeepsTheNewestEventsAndAnUnlimitedOneKeepsAll) {
    for (size_t i = 0; i < 5000; ++i) engine.Trace("call", Tick(i));
    EXPECT_EQ(engine.TraceEvents().size(), 5000u);
    engine.LimitTrace(100);
    for (size_t i = 5000; i < 10000; ++i) engine.Trace("call", Tick(i));
    EXPECT_LE(engine.TraceEvents().size(), 100u);
    // A trim may cut deeper than the limit so that it need not happen at each new event, but at
    // least half must stay.
    EXPECT_GE(engine.TraceEvents().size(), 50u);
    EXPECT_EQ(engine.TraceEvents().back().text, "Tick 9999");
    for (size_t i = 1; i < engine.TraceEvents().size(); ++i) {
        // What is left must be an unbroken run ending at 9999. With 50 events kept, the first has
        // to be 10000 - 50 + 1 - 1 = 9950.
        EXPECT_EQ(engine.TraceEvents()[i - 1].text, Tick(10000 - engine.TraceEvents().size() + i - 1));
    }
}

// A reader that keeps its count finds every new event once, in order, while the limit trims
// the log under it; one that starts late finds only what came after it started.
TEST_F(EngineTest, AReaderOfTheTraceFindsEachNewEventOnceThroughTrimming) {
    engine.LimitTrace(64);  // trimmed to the newest 32 whenever it reaches 64
    for (size_t i = 0; i < 10; ++i) engine.Trace("call", Tick(i));
    // A running count of events, not an index into the log, so it keeps its meaning when older
    // events are trimmed away.
    uint64_t read = engine.TraceCount();  // starts here: the ten before are not its
    size_t next = 10;
    auto batch = [&](size_t n) {
        std::vector<std::string> seen;
        for (size_t i = 0; i < n; ++i) engine.Trace("call", Tick(next++));
        // TraceFrom turns the count into an index and moves the count on to the newest event,
        // which is why nothing else here updates it. The index holds until the next Trace, which
        // may trim and shift the log.
        for (size_t i = engine.TraceFrom(read); i < engine.TraceEvents().size(); ++i) seen.push_back(engine.TraceEvents()[i].text);
        return seen;
    };
    // Read between trims, then across them: every event once, in order.
    for (size_t n : {1u, 7u, 31u, 20u, 5u, 30u, 30u, 30u}) {
        // Taken before the batch moves next on. No batch is larger than 31 and a trim leaves 32,
        // so none can push out its own unread events. In the batch of 20 the log goes from 49 to
        // 64, is cut to 32 and ends at 37.
        const size_t first = next;
        const std::vector<std::string> seen = batch(n);
        ASSERT_EQ(seen.size(), n) << "a batch of " << n << " from " << first;
        for (size_t i = 0; i < n; ++i) EXPECT_EQ(seen[i], Tick(first + i));
    }
    // More than the log keeps between two reads: the newest that are kept, and on from there.
    const std::vector<std::string> flood = batch(100);
    ASSERT_FALSE(flood.empty());
    EXPECT_LE(flood.size(), 64u);
    EXPECT_EQ(flood.back(), Tick(next - 1));
    // The events lost in the flood are skipped for good: the count has caught up, so this read
    // gives just the three new ones.
    const std::vector<std::string> after = batch(3);
    EXPECT_EQ(after, (std::vector<std::string>{Tick(next - 3), Tick(next - 2), Tick(next - 1)}));
    EXPECT_EQ(engine.TraceFrom(read), engine.TraceEvents().size()) << "nothing new";
}

TEST_F(EngineTest, ScreenAndWorldConvertBothWaysUnderTurnAndMirror) {
    Camera* cam = nullptr;
    Build([&](Scene& s) {
        GameObject& o = s.CreateObject("Cam");
        // The tag is how the engine finds its main camera, checked at the end.
        o.tag = "MainCamera";
        cam = &o.AddComponent<Camera>();
    });
    struct Case {
        float rotation;
        bool mirrored;
    };
    for (const Case c : {Case{0, false}, Case{135, false}, Case{-90, true}, Case{45, true}}) {
        cam->GetTransform().localRotation = c.rotation;
        // Away from the origin, so a conversion that forgot the camera's position in one direction
        // would not come back to the same point.
        cam->GetTransform().localPosition = {0.5f, -1.0f, -10.0f};
        cam->mirrored = c.mirrored;
        const Vec2 world{1.25f, 2.5f};
        const Vec2 screen = cam->WorldToScreen(world);
        const Vec2 back = cam->ScreenToWorld(screen);
        EXPECT_NEAR(back.x, world.x, 1e-4);
        EXPECT_NEAR(back.y, world.y, 1e-4);
    }
    // A round trip also passes if both directions ignore the mirror. This plain view pins the
    // side: +x would fall right of the middle without it.
    cam->GetTransform().localRotation = 0;
    cam->GetTransform().localPosition = {};
    cam->mirrored = true;
    const Vec2 right = cam->WorldToScreen({1, 0});
    EXPECT_LT(right.x, engine.ScreenSize().x / 2) << "a mirrored view shows +x on the left";
    EXPECT_EQ(engine.MainCamera(), cam);
}

TEST_F(EngineTest, PathFollowerLoopsAtExactSpeedInBothDirections) {
    GameObject* fwd = nullptr;
    GameObject* back = nullptr;
    Build([&](Scene& s) {
        // A closed path four units round: the last corner joins the first, which the backward
        // follower crosses at the start.
        s.AddPath({"Square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}});
        fwd = &s.CreateObject("F");
        back = &s.CreateObject("B");
    });
    Frames(1);
    PathFollower::Follow(fwd->GetTransform(), "Square", 1.5f, true);
    PathFollower::Follow(back->GetTransform(), "Square", 1.5f, false);
    Frames(60);  // 1.5 units: past the first corner
    Vec3 f = fwd->GetTransform().Position();
    Vec3 b = back->GetTransform().Position();
    EXPECT_NEAR(f.x, 1.0f, 1e-4);
    EXPECT_NEAR(f.y, 0.5f, 1e-4);
    EXPECT_NEAR(b.x, 0.5f, 1e-4);  // backward: up the left side, then along the top
    EXPECT_NEAR(b.y, 1.0f, 1e-4);
    PathFollower::Stop(fwd->GetTransform());
    // Asked while it is still following the square: the unknown name must end that run too. Had it
    // gone on for another 1.5 units, it would stand at x = 1, and the stopped one at y = 1.
    PathFollower::Follow(back->GetTransform(), "Missing", 1.0f, true);
    Frames(60);
    EXPECT_NEAR(fwd->GetTransform().Position().y, 0.5f, 1e-4);
    EXPECT_NEAR(back->GetTransform().Position().x, 0.5f, 1e-4) << "an unknown path leaves it still";
    EXPECT_FALSE(Log::Lines().empty());
}

TEST_F(EngineTest, ScenesLoadAdditivelyAndKeptObjectsOutliveTheirScene) {
    engine.RegisterScene("Boot", [&](Scene& s) {
        s.CreateObject("Keeper").AddComponent<Recorder>(log, "keeper").logUpdates = true;
        s.CreateObject("Logo");
    });
    engine.RegisterScene("Menu", [&](Scene& s) { s.CreateObject("Title"); });
    Scene* boot = engine.LoadSceneNow("Boot");
    // Must come before the unload. It takes the object out of its scene's roots, so just the logo
    // is left there.
    engine.KeepAlive(*boot->FindObject("Keeper"));
    EXPECT_EQ(boot->RootObjects().size(), 1u);

    const auto load = engine.LoadSceneAsync("Menu");
    Frames(1);
    EXPECT_FALSE(load->isDone) << "an asynchronous load takes a frame";
    Frames(1);
    ASSERT_TRUE(load->isDone);
    // Boot and Menu. The kept object adds no scene to the count, so the last index is the one just
    // loaded.
    ASSERT_EQ(engine.SceneCount(), 2);
    engine.SetActiveScene(engine.SceneAt(engine.SceneCount() - 1));
    EXPECT_EQ(engine.ActiveScene()->Name(), "Menu");

    engine.UnloadScene("Boot");
    Frames(1);
    EXPECT_EQ(engine.FindScene("Boot"), nullptr);
    ASSERT_NE(engine.Find("Keeper"), nullptr);
    log.clear();
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"keeper.Update", "keeper.LateUpdate"}));

    // A template builds the object first; its components awake with their data in place.
    GameObject& copy = engine.Instantiate(
        [&](GameObject& o) {
            o.AddComponent<Recorder>(log, "copy");
            EXPECT_EQ(std::find(log.begin(), log.end(), "copy.Awake"), log.end()) << "not while being built";
        },
        *engine.ActiveScene(), "Copy");
    EXPECT_EQ(copy.Name(), "Copy");
    EXPECT_NE(std::find(log.begin(), log.end(), "copy.Awake"), log.end());
    // The reference stays usable until the frame ends, since destruction is put off until then.
    engine.Destroy(copy);
    EXPECT_NE(engine.Find("Copy"), nullptr) << "destruction waits for the end of the frame";
    Frames(1);
    EXPECT_EQ(engine.Find("Copy"), nullptr);
    EXPECT_NE(std::find(log.begin(), log.end(), "copy.OnDisable"), log.end());
}

// A parent that looks at its child while it ends.
struct Watcher : Component {
    explicit Watcher(std::vector<std::string>& log) : log_(log) {}
    // Needs a child to be there: front() on an empty list is undefined. It therefore relies on the
    // child not being taken away before the parent has been told.
    void OnDisable() override { log_.push_back("parent sees " + GetTransform().Children().front()->Object().Name()); }
    std::vector<std::string>& log_;
};

TEST_F(EngineTest, DestroyingAParentAndItsChildTwiceInOneFrameEndsEachOnce) {
    GameObject* parent = nullptr;
    GameObject* child = nullptr;
    Build([&](Scene& s) {
        parent = &s.CreateObject("Parent");
        parent->AddComponent<Watcher>(log);
        child = &s.CreateObject("Child", &parent->GetTransform());
        child->AddComponent<Recorder>(log, "child");
    });
    Frames(1);
    log.clear();
    // The child is asked for first, the harder order: the parent must still find it when its own
    // end comes. The child is then reached twice, by its own request and through its parent, and
    // must end once.
    engine.Destroy(*child);
    engine.Destroy(*parent);
    engine.Destroy(*parent);
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"parent sees Child", "child.OnDisable"}));
    EXPECT_EQ(engine.ActiveScene()->Objects().size(), 0u);
}

TEST_F(EngineTest, PointQueriesAndRaysRespectLayers) {
    Build([&](Scene& s) {
        GameObject& a = s.CreateObject("Floor");
        // Both floors lie at the same place, so the layer mask alone decides which one a query
        // finds.
        a.layer = 8;
        a.AddComponent<Collider2D>();
        GameObject& b = s.CreateObject("Floor2");
        b.layer = 9;
        b.AddComponent<Collider2D>();
        GameObject& c = s.CreateObject("Dot3D");
        c.layer = 10;
        c.GetTransform().localPosition = {0, 0, 1};
        c.AddComponent<Collider3D>();
    });
    Frames(1);
    ASSERT_NE(engine.OverlapPoint({0.2f, 0.2f}, LayerBit(9)), nullptr);
    EXPECT_EQ(engine.OverlapPoint({0.2f, 0.2f}, LayerBit(9))->Object().Name(), "Floor2");
    EXPECT_EQ(engine.OverlapPoint({2, 2}, LayerBit(8) | LayerBit(9)), nullptr);
    const auto hit = engine.Raycast({{0.1f, 0.1f, -10}, {0, 0, 1}}, 100, LayerBit(10));
    ASSERT_TRUE(hit.has_value());
    // The centre is 11 units from the ray's start, and the near face lies half a unit before it.
    EXPECT_NEAR(hit->distance, 10.5f, 1e-4);
    // The same ray with the other mask passes the 3D collider, and Floor, a 2D collider on that
    // layer, does not stop it either.
    EXPECT_FALSE(engine.Raycast({{0.1f, 0.1f, -10}, {0, 0, 1}}, 100, LayerBit(8)).has_value());
}

// A player tapping a link again and again: the device opens each address once in two
// seconds of the game's clock, and a different address at once.
TEST(EngineAddresses, TheSameAddressAskedAgainWithinTwoSecondsOpensOnce) {
    // Stands in for the device and keeps the addresses that got through to it. Declared before the
    // engine, which holds a pointer to it, so it is destroyed after.
    struct Kept : AddressOpener {
        void Open(const std::string& address) override { opened.push_back(address); }
        std::vector<std::string> opened;
    } kept;
    EngineConfig config;
    config.opener = &kept;
    Engine engine(config);
    const std::string mail = "mailto:someone@studio.test";
    const std::string page = "https://studio.test/";
    // Twenty taps from 0 to 0.95 s, leaving the clock at 1 s when the page is opened.
    for (int tap = 0; tap < 20; ++tap) {
        engine.OpenAddress(mail);
        engine.Step(0.05f);
    }
    engine.OpenAddress(page);
    EXPECT_EQ(kept.opened, (std::vector<std::string>{mail, page}));
    while (engine.GetTime().time < 2.01) engine.Step(0.05f);
    // Allowed because the two seconds run from the opening at 0 s. If refused taps restarted them,
    // the one at 0.95 s would hold this back until 2.95 s.
    engine.OpenAddress(mail);
    engine.OpenAddress(page);
    EXPECT_EQ(kept.opened, (std::vector<std::string>{mail, page, mail})) << "the page was opened 1 s ago";
    int traced = 0;
    for (const TraceEvent& e : engine.TraceEvents()) traced += e.kind == "open";
    // Three events for 23 requests.
    EXPECT_EQ(traced, 3) << "what is not opened is not reported as opened";
}

// The guard is handed the time by its caller, so the edges can be tested without running a clock.
TEST(RepeatedOpenGuard, LetsAnAddressThroughAgainOnlyAfterItsMoment) {
    RepeatedOpenGuard guard;
    EXPECT_TRUE(guard.Allow("https://a.test/", 10.0));
    EXPECT_FALSE(guard.Allow("https://a.test/", 10.0));
    EXPECT_FALSE(guard.Allow("https://a.test/", 11.99));
    EXPECT_TRUE(guard.Allow("https://b.test/", 11.99));
    // Exactly two seconds is enough. Neither the refusals in between nor the other address's
    // opening has moved this address's time.
    EXPECT_TRUE(guard.Allow("https://a.test/", 12.0)) << "two seconds after its last opening";
    EXPECT_FALSE(guard.Allow("https://a.test/", 13.0)) << "counted from the last opening, not the first";
}

}  // namespace
}  // namespace lt
