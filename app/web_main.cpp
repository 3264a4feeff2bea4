// looptrail for the browser: the whole game on the page, saving in the browser's storage. A
// page built for the browser tests (LOOPTRAIL_WEB_TEST_HOOK, the preset web-hooked) has the
// test hook (window.looptrail.call) too; the page that ships has none, and answers every call
// with an error:
//   {"op": "state"}    the active scene, the clock, the frames stepped and drawn, the stored
//                      values, the round (result and shares) and what is on the screen (live
//                      buttons and texts)
//   {"op": "replay", "level": "lvl11.json", "seed": 7, "taps": [[1.3, 0, 2.35], ...]}
//                      plays one level as the headless runner does: a fresh game on a store in
//                      memory, the level alone, a 1/60 s step per frame, each tap (seconds
//                      since the level started, a world point) through the camera
//   {"op": "challenge", "code": "IQDX..."}
//                      plays a challenge code's round as the headless runner does with --code:
//                      a fresh game on a store in memory, the code's level, seed and white's
//                      taps, a 1/60 s step per frame
//   {"op": "advance", "frames": N}
//                      N more fixed steps at once (a replay, or the game in fixed steps)
//   {"op": "fixed", "on": true}
//                      the game itself in fixed steps of 1/60 s per animation frame
//   {"op": "strong", "level": "lvl215.json", "rounds": 6, "table": true}
//                      how long the strong white takes to answer a hint at every white turn
//                      of that many rounds of a random white (app/strong_timing.h), with the
//                      level's table of answers or without
// In a build with LOOPTRAIL_WEB_FAIRNESS_HOOK (the browser benchmark's):
//   {"op": "fairness", "level": "lvl19.json", "sliceMs": 8, "seeds": 400}
//                      starts the check of a player's level (levels/level_fairness.h) on that
//                      shipped level taken as a player's (no table of answers, every shipped
//                      board to be no near-copy of but its own), run in a slice of each frame
//   {"op": "fairnessState"}
//                      the check's progress; once done its figures, the time it took and its
//                      longest slice
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/game.h"
#include "levels/challenge_code.h"
#include "platform/audio.h"
#include "platform/clips.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/web/front_end.h"

#ifdef LOOPTRAIL_WEB_TEST_HOOK
#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/cli.h"
#include "app/offscreen.h"
#include "app/report.h"
#include "app/scripted_finger.h"
#include "app/strong_timing.h"
#include "levels/level_dir.h"
#ifdef LOOPTRAIL_FAIRNESS_HOOK
#include "levels/level_fairness.h"
#endif
#include "levels/level_loader.h"
#include "levels/level_scene.h"
#include "levels/strong_table.h"
#include "platform/camera.h"
#include "platform/json_text.h"
#include "platform/physics.h"
#include "platform/widgets.h"
#include "presentation/demo_script_draw.h"
#include "scoring/score_manager.h"
#endif

namespace lt {
namespace {

#ifdef LOOPTRAIL_WEB_TEST_HOOK
using nlohmann::json;

constexpr float kFixedStep = 1.0f / 60.0f;

double Round6(double v) { return std::round(v * 1e6) / 1e6; }

// A replay's tutorials go on as the headless runner's do: continue 1.5 s after each step shows.
constexpr double kContinueAfter = 1.5;
#endif

class WebGame : public PageApp {
public:
    bool Start();

#ifdef LOOPTRAIL_WEB_TEST_HOOK
    Engine& CurrentEngine() override { return replay_ ? replay_->game->GetEngine() : game_->GetEngine(); }
    bool FixedSteps() const override { return replay_ != nullptr || fixed_; }
    void BeforeStep(Engine& engine, float dt) override {
        if (replay_ && &engine == &replay_->game->GetEngine()) replay_->finger.Feed(engine, dt);
        OpenLinkCode(engine);
#ifdef LOOPTRAIL_FAIRNESS_HOOK
        StepFairness();
#endif
    }
    std::string TestCall(std::string_view request) override;
#else
    Engine& CurrentEngine() override { return game_->GetEngine(); }
    bool FixedSteps() const override { return false; }
    void BeforeStep(Engine& engine, float /*dt*/) override { OpenLinkCode(engine); }
    std::string TestCall(std::string_view /*request*/) override {
        return R"({"error":"this page has no test hook: build it with the preset web-hooked"})";
    }
#endif
    Mixer& GetMixer() { return mixer_; }
    const SoundBank* Sounds() const { return game_ ? game_->Assets().sounds.get() : nullptr; }

private:
    // The code of the link the page was opened with ("#c=CODE"), once the main menu shows; a
    // refused one leaves the player at the menu with its line there and the reason on the console.
    void OpenLinkCode(Engine& engine) {
        if (!linkCode_ || !game_ || &engine != &game_->GetEngine() || engine.ActiveScene() == nullptr ||
            engine.ActiveScene()->Name() != "Main") {
            return;
        }
        std::string error;
        if (!game_->OpenCode(*linkCode_, error)) std::fprintf(stderr, "looptrail: the code is refused: %s\n", error.c_str());
        linkCode_.reset();
    }
#ifdef LOOPTRAIL_WEB_TEST_HOOK
    struct Replay {
        std::unique_ptr<PrefStore> prefs;
        std::unique_ptr<Game> game;
        ScriptedFinger finger;
    };
    ReportJson State();
    ReportJson StartReplay(const json& request);
    ReportJson StartChallenge(const json& request);
    ReportJson Advance(const json& request);
    ReportJson StrongAnswers(const json& request);
#ifdef LOOPTRAIL_FAIRNESS_HOOK
    ReportJson StartFairness(const json& request);
    ReportJson FairnessState() const;
    void StepFairness();

    // A check of a level run in slices of the frames, as the level editor runs it.
    struct Fairness {
        std::vector<LevelData> shipped;
        std::unique_ptr<FairnessCheck> check;
        std::chrono::microseconds slice{8000};
        std::chrono::steady_clock::time_point start;
        double seconds = 0.0;
        double longestSlice = 0.0;
        int slices = 0;
    };
    std::unique_ptr<Fairness> fairness_;
#endif  // LOOPTRAIL_FAIRNESS_HOOK
#endif  // LOOPTRAIL_WEB_TEST_HOOK

    Mixer mixer_;
    std::unique_ptr<PrefStore> prefs_;
    std::unique_ptr<AddressOpener> opener_ = PageAddressOpener();
    std::unique_ptr<Handheld> handheld_ = PageHandheld();
    std::unique_ptr<Clipboard> clipboard_ = PageClipboard();
    std::unique_ptr<Game> game_;
#ifdef LOOPTRAIL_WEB_TEST_HOOK
    std::unique_ptr<Replay> replay_;
    bool fixed_ = false;
#endif
    std::optional<std::string> linkCode_;
};

bool WebGame::Start() {
    Log::SetEcho(true);
    prefs_ = std::make_unique<PrefStore>(OpenSaveFolder() + "/prefs.json");
    // A player who asked the system for less motion finds "Reduce motion" on; their own
    // choice in the options, once made, is kept.
    if (!prefs_->Has(kReduceMotionKey) && PrefersReducedMotion()) prefs_->SetInt(kReduceMotionKey, 1);
    GameConfig config;
    config.prefs = prefs_.get();
    config.mixer = &mixer_;
    config.opener = opener_.get();
    config.handheld = handheld_.get();
    config.clipboard = clipboard_.get();
    config.seed = PageSeed();
    config.device = BrowserDevice();
    std::string error;
    game_ = Game::Create(config, error);
    if (!game_) {
        std::fprintf(stderr, "looptrail: %s\n", error.c_str());
        return false;
    }
    game_->Boot();
    linkCode_ = CodeOfLinkFragment(PageAddressFragment());
    return true;
}

#ifdef LOOPTRAIL_WEB_TEST_HOOK
ReportJson WebGame::State() {
    Engine& engine = CurrentEngine();
    ReportJson state;
    state["scene"] = engine.ActiveScene() != nullptr ? engine.ActiveScene()->Name() : "";
    state["time"] = Round6(engine.GetTime().time);
    state["frame"] = engine.GetTime().frameCount;
    state["framesDrawn"] = PageFramesDrawn();
    state["frameRate"] = engine.GetTime().targetFrameRate;
    state["fixedSteps"] = FixedSteps();
    state["replay"] = replay_ != nullptr;
    // The control the keys' focus holds, when the ring shows.
    const FocusItem* focused = engine.GetKeyFocus().Focused();
    state["focus"] = focused != nullptr ? focused->name : "";
    state["prefs"] = StoredValues(engine.Prefs(), Round6);
    std::string result = "none";
    double resultTime = -1.0;
    for (const TraceEvent& e : engine.TraceEvents()) {
        if (e.kind != "result") continue;
        for (const char* side : {"white", "black", "draw"}) {
            if (e.text.rfind(side, 0) == 0) result = side;
        }
        resultTime = Round6(e.time);
        break;
    }
    ReportJson round = nullptr;
    if (const ScoreManager* sm = ScoreManager::sm) {
        double w = 0.0;
        double b = 0.0;
        if (sm->ims.size() >= 2 && sm->ims[0] != nullptr && sm->ims[1] != nullptr) {
            w = sm->ims[0]->fillAmount;
            b = sm->ims[1]->fillAmount;
        }
        round = {{"result", result}, {"resultTime", resultTime}, {"shares", {{"white", Round6(w)}, {"black", Round6(b)}}}};
    }
    state["round"] = round;
    state["screen"] = ScreenContents(engine, nullptr);
    // The logical screen the page is laid out on: 1080 across its shorter side.
    state["screenSize"] = ReportJson::array({engine.ScreenSize().x, engine.ScreenSize().y});
    // The spots a finger could take now, where they are on the logical screen.
    ReportJson spots = ReportJson::array();
    const Camera* camera = engine.MainCamera();
    if (engine.ActiveScene() != nullptr && camera != nullptr) {
        for (const auto& o : engine.ActiveScene()->Objects()) {
            if (!o->ActiveInHierarchy() || o->GetComponent<Collider2D>() == nullptr || o->tag == "NonPlable") continue;
            if (o->layer != kLayerFloor && o->layer != kLayerFloor2) continue;
            const Vec2 at = camera->WorldToScreen(o->GetTransform().Position().Xy());
            spots.push_back({{"name", o->Name()}, {"at", {Round6(at.x), Round6(at.y)}}});
        }
    }
    state["spots"] = spots;
    return state;
}

ReportJson WebGame::StartReplay(const json& request) {
    const std::string name = request.value("level", "");
    // Only the shipped level files, by their names.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
        return {{"error", "replay: \"level\" must name a file of the level folder, like \"lvl11.json\""}};
    }
    const LevelLoad load = LoadLevelFile(DefaultLevelDir() + "/" + name);
    if (load.error) return {{"error", "replay: " + load.error->Line()}};
    const json seed = request.value("seed", json(1));
    if (!seed.is_number_unsigned()) return {{"error", "replay: \"seed\" must be a whole number from 0"}};
    std::vector<cli::Tap> taps;
    for (const json& t : request.value("taps", json::array())) {
        if (!t.is_array() || t.size() != 3 || !t[0].is_number() || !t[1].is_number() || !t[2].is_number()) {
            return {{"error", "replay: each tap is [seconds, x, y]"}};
        }
        const double time = t[0].get<double>();
        const float x = t[1].get<float>();
        const float y = t[2].get<float>();
        const auto limit = static_cast<float>(cli::kMaxWorldCoordinate);
        if (!(time >= 0.0 && time <= cli::kMaxSeconds) || !(std::fabs(x) <= limit) || !(std::fabs(y) <= limit)) {
            return {{"error", "replay: tap times lie from 0 to 600 s and points from -50 to 50"}};
        }
        taps.push_back({time, {x, y}});
    }

    auto replay = std::make_unique<Replay>(Replay{std::make_unique<PrefStore>(), nullptr, ScriptedFinger(taps)});
    GameConfig config;
    config.prefs = replay->prefs.get();
    config.seed = seed.get<uint64_t>();
    config.device = BrowserDevice();
    std::string error;
    // The old replay's scenes end before the new game's start.
    replay_.reset();
    replay->game = Game::Create(config, error);
    if (!replay->game) return {{"error", "replay: " + error}};
    if (!replay->game->StartLevel(*load.level)) return {{"error", "replay: the level scene could not be built"}};
    if (const Scene* scene = replay->game->GetEngine().ActiveScene()) {
        for (const auto& o : scene->Objects()) {
            if (const auto* b = o->GetComponent<Button>(); b != nullptr && b->operation == "CloseTutoria") {
                replay->finger.SetContinue(b, kContinueAfter);
            }
        }
    }
    replay_ = std::move(replay);
    return State();
}

ReportJson WebGame::StartChallenge(const json& request) {
    const std::string code = request.value("code", "");
    auto replay = std::make_unique<Replay>(Replay{std::make_unique<PrefStore>(), nullptr, ScriptedFinger()});
    GameConfig config;
    config.prefs = replay->prefs.get();
    config.device = BrowserDevice();
    std::string error;
    replay_.reset();
    replay->game = Game::Create(config, error);
    if (!replay->game) return {{"error", "challenge: " + error}};
    if (!replay->game->OpenCode(code, error)) return {{"error", "challenge: " + error}};
    const Game::CodeRound& round = *replay->game->OpenedRound();
    const LevelData& level = *replay->game->OpenedLevel();
    if (round.challenge) {
        // A tap of frame F goes down in the step that starts at F/60 s: the finger presses in
        // the first frame whose end reaches its time.
        std::vector<cli::Tap> taps;
        for (const ChallengeTap& t : round.challenge->taps) {
            taps.push_back({(t.frame + 1) / 60.0, level.spots[static_cast<size_t>(t.spot)].position.Xy()});
        }
        replay->finger = ScriptedFinger(taps);
    }
    replay_ = std::move(replay);
    return State();
}

ReportJson WebGame::Advance(const json& request) {
    const json frames = request.value("frames", json(1));
    if (!frames.is_number_unsigned() || frames.get<uint64_t>() > 60 * 600) {
        return {{"error", "advance: \"frames\" must be a whole number from 0 to 36000"}};
    }
    if (!FixedSteps()) return {{"error", "advance: only a replay or the game in fixed steps advances by frames"}};
    Engine& engine = CurrentEngine();
    for (uint64_t i = 0; i < frames.get<uint64_t>(); ++i) {
        BeforeStep(engine, kFixedStep);
        engine.Step(kFixedStep);
    }
    return State();
}

ReportJson WebGame::StrongAnswers(const json& request) {
    const std::string name = request.value("level", "");
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
        return {{"error", "strong: \"level\" must name a file of the level folder, like \"lvl11.json\""}};
    }
    const LevelLoad load = LoadLevelFile(DefaultLevelDir() + "/" + name);
    if (load.error) return {{"error", "strong: " + load.error->Line()}};
    const json rounds = request.value("rounds", json(6));
    if (!rounds.is_number_unsigned() || rounds.get<uint64_t>() < 1 || rounds.get<uint64_t>() > 50) {
        return {{"error", "strong: \"rounds\" must be a whole number from 1 to 50"}};
    }
    std::optional<StrongTable> table;
    if (request.value("table", true)) {
        StrongTableLoad t = LoadStrongTable(*load.level);
        if (!t.table) return {{"error", "strong: " + t.error}};
        table = std::move(t.table);
    }
    const StrongTiming timing = TimeStrongAnswers(*load.level, table ? &*table : nullptr, static_cast<int>(rounds.get<uint64_t>()));
    return {{"level", load.level->key},
            {"positions", timing.positions},
            {"worstMs", Round6(timing.worst * 1000.0)},
            {"meanMs", Round6(timing.mean * 1000.0)},
            {"worstByTurnMs", {Round6(timing.worstByTurn[0] * 1000.0), Round6(timing.worstByTurn[1] * 1000.0),
                               Round6(timing.worstByTurn[2] * 1000.0)}},
            {"worstAt", timing.worstAt}};
}

#ifdef LOOPTRAIL_FAIRNESS_HOOK
ReportJson WebGame::StartFairness(const json& request) {
    const std::string name = request.value("level", "");
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
        return {{"error", "fairness: \"level\" must name a file of the level folder, like \"lvl19.json\""}};
    }
    const json slice = request.value("sliceMs", json(8));
    const json seeds = request.value("seeds", json(400));
    if (!slice.is_number_unsigned() || slice.get<uint64_t>() < 1 || slice.get<uint64_t>() > 1000) {
        return {{"error", "fairness: \"sliceMs\" must be a whole number from 1 to 1000"}};
    }
    if (!seeds.is_number_unsigned() || seeds.get<uint64_t>() < 1 || seeds.get<uint64_t>() > 2000) {
        return {{"error", "fairness: \"seeds\" must be a whole number from 1 to 2000"}};
    }
    auto f = std::make_unique<Fairness>();
    LevelSetLoad set = LoadLevelDir(DefaultLevelDir());
    f->shipped = std::move(set.levels);
    const auto it = std::find_if(f->shipped.begin(), f->shipped.end(), [&](const LevelData& l) {
        return l.file.size() >= name.size() && l.file.compare(l.file.size() - name.size(), name.size(), name) == 0;
    });
    if (it == f->shipped.end()) return {{"error", "fairness: no level file " + name}};
    // As a player's level: a file of its own, so no table of answers belongs to it.
    LevelData level = *it;
    level.file = "my-level.json";
    FairnessOptions options;
    options.seeds = static_cast<int>(seeds.get<uint64_t>());
    for (const LevelData& other : f->shipped) {
        if (&other != &*it) options.shipped.push_back(&other);
    }
    f->slice = std::chrono::microseconds(slice.get<uint64_t>() * 1000);
    f->start = std::chrono::steady_clock::now();
    f->check = std::make_unique<FairnessCheck>(level, std::move(options));
    fairness_ = std::move(f);
    return FairnessState();
}

void WebGame::StepFairness() {
    if (!fairness_ || fairness_->check->Done()) return;
    const auto start = std::chrono::steady_clock::now();
    const bool done = fairness_->check->Step(fairness_->slice);
    const auto end = std::chrono::steady_clock::now();
    ++fairness_->slices;
    fairness_->longestSlice = std::max(fairness_->longestSlice, std::chrono::duration<double>(end - start).count());
    if (done) fairness_->seconds = std::chrono::duration<double>(end - fairness_->start).count();
}

ReportJson WebGame::FairnessState() const {
    if (!fairness_) return {{"error", "fairnessState: no check was started"}};
    const FairnessCheck& check = *fairness_->check;
    ReportJson state = {{"progress", Round6(check.Progress())}, {"done", check.Done()}, {"slices", fairness_->slices},
                          {"longestSliceMs", Round6(fairness_->longestSlice * 1000.0)}};
    if (!check.Done()) return state;
    const FairnessReport& r = check.Report();
    state["seconds"] = Round6(fairness_->seconds);
    state["rounds"] = r.roundsPlayed;
    state["endStates"] = r.endStates;
    state["strong"] = {{"win", Round6(r.strong.win)}, {"draw", Round6(r.strong.draw)}, {"rounds", r.strong.rounds}};
    state["random"] = {{"win", Round6(r.random.win)}, {"draw", Round6(r.random.draw)}};
    ReportJson misses = ReportJson::array();
    for (const FairnessMiss& m : r.misses) misses.push_back({{"bar", m.bar}, {"line", m.line}, {"text", m.text.Say(Language::English)}});
    state["misses"] = misses;
    ReportJson problems = ReportJson::array();
    for (const FairnessProblem& p : r.problems) problems.push_back(p.Line());
    state["problems"] = problems;
    state["nearest"] = {{"key", r.nearestKey}, {"distance", Round6(r.nearestDistance)}};
    state["shareable"] = r.shareable;
    ReportJson phases = ReportJson::array();
    for (const FairnessPhaseTime& p : r.phases) {
        phases.push_back({{"phase", p.phase}, {"seconds", Round6(p.seconds)}, {"steps", p.steps}, {"longestMs", Round6(p.longest * 1000.0)}});
    }
    state["phases"] = phases;
    return state;
}
#endif

std::string WebGame::TestCall(std::string_view text) {
    const json request = ParseJsonText(text);
    ReportJson answer;
    if (!request.is_object() || !request.contains("op") || !request["op"].is_string()) {
        answer = {{"error", "a test call is a JSON object with an \"op\""}};
    } else {
        const std::string op = request["op"].get<std::string>();
        if (op == "state") answer = State();
        else if (op == "replay") answer = StartReplay(request);
        else if (op == "challenge") answer = StartChallenge(request);
        else if (op == "advance") answer = Advance(request);
        else if (op == "strong") answer = StrongAnswers(request);
#ifdef LOOPTRAIL_FAIRNESS_HOOK
        else if (op == "fairness") answer = StartFairness(request);
        else if (op == "fairnessState") answer = FairnessState();
#endif
        else if (op == "fixed") {
            fixed_ = request.value("on", true);
            answer = State();
        } else answer = {{"error", "unknown op \"" + op + "\""}};
    }
    return answer.dump(-1, ' ', false, ReportJson::error_handler_t::replace);
}
#endif  // LOOPTRAIL_WEB_TEST_HOOK

}  // namespace
}  // namespace lt

int main() {
    // The game lives as long as the page: the frame loop goes on after main returns.
    static lt::WebGame game;
    if (!game.Start()) return 3;
    lt::PageOptions options;
    options.sounds = game.Sounds();
    return lt::RunPage(game, game.GetMixer(), options);
}
