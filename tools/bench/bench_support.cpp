#include "tools/bench/bench_support.h"

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include "levels/level_data.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/widgets.h"
#include "round/turn_based_place.h"
#include "scoring/score_manager.h"

namespace lt {

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

BenchGame::BenchGame() {
    // The stage 3 introduction is seen: the frames timed are the round's, not the tutorial's.
    prefs_.SetInt("tutot", 1);
    GameConfig config;
    config.prefs = &prefs_;
    config.mixer = &mixer_;
    // With this seed the computer takes none of white's spots in the running round before
    // white does.
    config.seed = 2;
    config.device = {"bench", "bench", "en"};
    game_ = Game::Create(config, error_);
    if (!game_ && error_.empty()) error_ = "the game did not start";
}

Engine& BenchGame::GetEngine() { return game_->GetEngine(); }

namespace {

// "Festival": three dots a side, a flower, a pond, upstairs spots and stars.
constexpr const char* kLevelFileName = "lvl121.json";
// White's three dots in the running round, in order.
constexpr const char* kWhiteSpots[] = {"R1", "R2", "R4"};
// A player taps this long after the turn comes, and again as long after a tap that missed.
constexpr double kThinkSeconds = 0.5;
// A moment not reached after this much play has gone wrong.
constexpr double kMaxSetupSeconds = 60.0;
// Time for what a scene shows when it starts (a reveal, a blink, a fade) to end.
constexpr double kSettleSeconds = 2.0;

const LevelData* FindLevel(Game& game, const std::string& fileName) {
    for (const LevelData& level : game.Levels()) {
        if (std::filesystem::path(level.file).filename() == fileName) return &level;
    }
    return nullptr;
}

TurnBasedPlace* FindRound(const Engine& engine) {
    const Scene* scene = engine.ActiveScene();
    if (scene == nullptr) return nullptr;
    for (const auto& o : scene->Objects()) {
        if (auto* r = o->GetComponent<TurnBasedPlace>()) return r;
    }
    return nullptr;
}

// A level of its own, started as a screenshot of one level starts it; again when asked.
class LevelMoment : public Moment {
protected:
    bool StartLevel(BenchGame& game) {
        game_ = &game;
        level_ = FindLevel(game.Get(), kLevelFileName);
        if (level_ == nullptr) {
            error_ = std::string(kLevelFileName) + " is not a usable level of the game";
            return false;
        }
        return Restart();
    }

    bool Restart() {
        Engine& engine = game_->GetEngine();
        if (engine.FindScene(level_->scene) != nullptr) {
            // Asked to go at the end of this frame; the new round is built in the next.
            engine.UnloadScene(level_->scene);
            restartPending_ = true;
            return true;
        }
        restartPending_ = false;
        if (!game_->Get().StartLevel(*level_)) {
            error_ = "the scene " + level_->scene + " could not be built";
            return false;
        }
        round_ = FindRound(engine);
        startedAt_ = engine.GetTime().time;
        if (round_ == nullptr) error_ = level_->scene + " has no turn-based round";
        return round_ != nullptr;
    }

    // Which of white's dots the round waits for, or -1.
    int AwaitedWhiteDot() const {
        if (!round_->Pressedt()) return 0;
        if (round_->Secondt()) return 1;
        if (round_->Third()) return 2;
        return -1;
    }

    bool TimedOut(const Engine& engine) {
        if (engine.GetTime().time - startedAt_ <= kMaxSetupSeconds) return false;
        error_ = "the moment was not reached after " + std::to_string(static_cast<int>(kMaxSetupSeconds)) +
                 " s of play in " + level_->scene;
        return true;
    }

    BenchGame* game_ = nullptr;
    const LevelData* level_ = nullptr;
    TurnBasedPlace* round_ = nullptr;
    double startedAt_ = 0.0;
    bool restartPending_ = false;
};

// A round of lvl121 whose lines are running: white's three dots tapped through the camera
// as a finger would; when the lines have all stopped, the level starts again (the next
// round of the run, its view turned as a replay's is).
class RunningRound : public LevelMoment {
public:
    bool Begin(BenchGame& game) override { return StartLevel(game); }
    int FrameRate() const override { return 60; }

    bool Frame(Engine& engine) override {
        Input& input = engine.GetInput();
        if (release_) {
            input.Release();
            release_ = false;
        }
        if (restartPending_) {
            if (!Restart()) return false;
            awaited_ = -1;
            ran_ = false;
        }
        if (round_ == nullptr || !error_.empty()) return false;
        const ScoreManager* sm = ScoreManager::sm;
        const bool running = sm != nullptr && sm->started && sm->wco + sm->bco > 0;
        if (running) {
            ran_ = true;
            return true;
        }
        if (ran_) {
            Restart();
            return false;
        }
        if (TimedOut(engine)) return false;
        const double now = engine.GetTime().time;
        const int dot = AwaitedWhiteDot();
        if (dot != awaited_) {
            awaited_ = dot;
            tapAt_ = now + kThinkSeconds;
        }
        if (dot >= 0 && now >= tapAt_) {
            const GameObject* spot = FreeSpot(engine, dot);
            const Camera* camera = engine.MainCamera();
            if (spot == nullptr || camera == nullptr) {
                error_ = spot == nullptr ? "no free spot for white's dot" : "no main camera";
                return false;
            }
            input.Press(camera->WorldToScreen(spot->GetTransform().Position().Xy()));
            release_ = true;
            tapAt_ = now + kThinkSeconds;
        }
        return false;
    }

private:
    // White's spot for the dot: the one planned for it, or, when black has taken that one in
    // a later round (the draws go on from round to round), the first free spot.
    const GameObject* FreeSpot(const Engine& engine, int dot) const {
        const GameObject* planned = engine.ActiveScene()->FindObject(kWhiteSpots[dot]);
        if (planned != nullptr && planned->ActiveInHierarchy()) return planned;
        for (const GameObject* spot : round_->StarPosit) {
            if (spot != nullptr && spot->ActiveInHierarchy() && spot->tag != "NonPlable") return spot;
        }
        return nullptr;
    }

    int awaited_ = -1;
    double tapAt_ = 0.0;
    bool release_ = false;
    bool ran_ = false;
};

// The same level waiting for white's first dot, once the spots are revealed and black's
// first dot is down.
class PlacementWait : public LevelMoment {
public:
    bool Begin(BenchGame& game) override { return StartLevel(game); }
    int FrameRate() const override { return 30; }

    bool Frame(Engine& engine) override {
        if (round_ == nullptr || !error_.empty()) return false;
        const double now = engine.GetTime().time;
        if (AwaitedWhiteDot() != 0) {
            awaitedSince_ = -1.0;
            TimedOut(engine);
            return false;
        }
        if (awaitedSince_ < 0.0) awaitedSince_ = now;
        return now - awaitedSince_ >= kSettleSeconds;
    }

private:
    double awaitedSince_ = -1.0;
};

// A menu reached from the boot scene and left alone once its opening is over: the main
// menu (at rest but for its idle decoration, whose dots hop for 1.5 s every 10 s), or the
// level menu (the main menu's start control pressed), whose mark on the next level to play
// beats three times when the menu opens and then rests.
class MenuMoment : public Moment {
public:
    explicit MenuMoment(std::string scene) : scene_(std::move(scene)) {}

    bool Begin(BenchGame& game) override {
        game.Get().Boot();
        return true;
    }
    int FrameRate() const override { return 30; }

    bool Frame(Engine& engine) override {
        Input& input = engine.GetInput();
        if (release_) {
            input.Release();
            release_ = false;
        }
        const double now = engine.GetTime().time;
        const Scene* active = engine.ActiveScene();
        if (active != nullptr && active->Name() == scene_) {
            if (menuSince_ < 0.0) menuSince_ = now;
            return now - menuSince_ >= kMenuSettleSeconds;
        }
        if (now > kMaxSetupSeconds) {
            error_ = "the menu " + scene_ + " did not open";
            return false;
        }
        if (scene_ != "Main" && !pressed_ && now >= 1.0) {
            if (const Button* start = FindLiveButton(engine, "Start")) {
                input.Press(ScreenRectOf(start->GetTransform(), start->size, engine.Fit()).center);
                release_ = true;
                pressed_ = true;
            }
        }
        return false;
    }

private:
    static const Button* FindLiveButton(const Engine& engine, const std::string& name) {
        for (int i = 0; i < engine.SceneCount(); ++i) {
            for (const auto& o : engine.SceneAt(i).Objects()) {
                if (o->Name() != name || !o->ActiveInHierarchy()) continue;
                if (const Button* b = o->GetComponent<Button>(); b != nullptr && b->IsLive()) return b;
            }
        }
        return nullptr;
    }

    // Past the opening of the menu (its title and controls appearing).
    static constexpr double kMenuSettleSeconds = 5.0;

    std::string scene_;
    double menuSince_ = -1.0;
    bool pressed_ = false;
    bool release_ = false;
};

struct Figure {
    double seconds = 0.0;
    int64_t frames = 0;
    std::vector<double> launches;
    std::string note;
};

std::map<std::string, Figure>& Figures() {
    static std::map<std::string, Figure> figures;
    return figures;
}

}  // namespace

std::unique_ptr<Moment> MakeMoment(MomentKind kind) {
    switch (kind) {
        case MomentKind::RunningRound: return std::make_unique<RunningRound>();
        case MomentKind::PlacementWait: return std::make_unique<PlacementWait>();
        case MomentKind::MainMenuAtRest: return std::make_unique<MenuMoment>("Main");
        case MomentKind::LevelMenu: return std::make_unique<MenuMoment>("MenuLvls");
    }
    return nullptr;
}

const char* MomentName(MomentKind kind) {
    switch (kind) {
        case MomentKind::RunningRound: return "running round";
        case MomentKind::PlacementWait: return "placement wait";
        case MomentKind::MainMenuAtRest: return "main menu, idle";
        case MomentKind::LevelMenu: return "level menu, idle";
    }
    return "";
}

const char* MomentTag(MomentKind kind) {
    switch (kind) {
        case MomentKind::RunningRound: return "RunningRound";
        case MomentKind::PlacementWait: return "PlacementWait";
        case MomentKind::MainMenuAtRest: return "MainMenuAtRest";
        case MomentKind::LevelMenu: return "LevelMenu";
    }
    return "";
}

void RecordFrames(const std::string& key, double cpuSeconds, int64_t frames) {
    Figure& f = Figures()[key];
    f.seconds += cpuSeconds;
    f.frames += frames;
}

void RecordLaunch(const std::string& key, double seconds) { Figures()[key].launches.push_back(seconds); }

namespace {
bool failed = false;
}

void RecordNote(const std::string& key, const std::string& note, bool failure) {
    Figures()[key].note = note;
    failed = failed || failure;
}

bool AnyFailure() { return failed; }

void PrintSummary() {
    const auto& figures = Figures();
    auto perFrameMs = [&](const std::string& key) -> double {
        const auto it = figures.find(key);
        if (it == figures.end()) return -1.0;
        if (!it->second.launches.empty()) {
            std::vector<double> sorted = it->second.launches;
            std::sort(sorted.begin(), sorted.end());
            const size_t n = sorted.size();
            return (n % 2 == 1 ? sorted[n / 2] : 0.5 * (sorted[n / 2 - 1] + sorted[n / 2])) * 1000.0;
        }
        if (it->second.frames == 0) return -1.0;
        return it->second.seconds / static_cast<double>(it->second.frames) * 1000.0;
    };
    struct Row {
        const char* label;
        std::string ours;
        std::string floor;
        const char* target;
    };
    // The rasteriser's threads (Mesa's software one reads LP_NUM_THREADS): one thread has its
    // own target.
    const char* threads = std::getenv("LP_NUM_THREADS");
    const bool oneThread = threads != nullptr && std::string(threads) == "1";
    const std::vector<Row> rows = {
        {oneThread ? "window: running round, 60 frames/s, 1 thread" : "window: running round, 60 frames/s",
         "window/running round", "window/floor 60", oneThread ? "5x" : "2x"},
        {"window: placement wait, 30 frames/s", "window/placement wait", "window/floor 30", "1.2x"},
        {"window: main menu, idle, 30 frames/s", "window/main menu, idle", "window/floor 30", "1.2x"},
        {"window: level menu, idle, 30 frames/s", "window/level menu, idle", "window/floor 30", "1.2x"},
        {"offscreen: running round", "offscreen/running round", "offscreen/floor", "8x"},
        {"offscreen: placement wait", "offscreen/placement wait", "offscreen/floor", ""},
        {"offscreen: main menu, idle", "offscreen/main menu, idle", "offscreen/floor", ""},
        {"offscreen: level menu, idle", "offscreen/level menu, idle", "offscreen/floor", ""},
        {"first pixel on the screen (bare SDL program)", "first pixel/game", "first pixel/bare", "1.2x"},
        {"start to first presented frame (bench window)", "first frame/game", "first frame/bare", ""},
    };
    std::printf("\n%-44s %12s %12s %8s %8s\n", "CPU per frame; first frame: median wall time", "game", "floor", "ratio",
                "target");
    for (const Row& row : rows) {
        const double ours = perFrameMs(row.ours);
        const double floor = perFrameMs(row.floor);
        if (ours < 0.0 || floor < 0.0) {
            std::string note;
            for (const std::string& key : {row.ours, row.floor}) {
                const auto it = figures.find(key);
                if (it != figures.end() && !it->second.note.empty()) note = it->second.note;
            }
            std::printf("%-44s %s\n", row.label, note.empty() ? "not measured in this run" : note.c_str());
            continue;
        }
        std::printf("%-44s %9.3f ms %9.3f ms %7.2fx %8s\n", row.label, ours, floor, ours / floor, row.target);
    }
}

}  // namespace lt
