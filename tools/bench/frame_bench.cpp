// Frame costs of the game drawn offscreen by SDL's software renderer, 540 x 960 output
// pixels for the 1080 x 1920 logical screen:
//   BM_RunningRoundFrame  one frame of a round of lvl13 whose lines are running: the step,
//                         the drawing and the renderer finishing the frame;
//   BM_ClearPresentFrame  a frame that only clears and finishes: the floor under every frame.
//
//   SDL_VIDEODRIVER=dummy ./build/release/tools/bench/looptrail-bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "levels/level_dir.h"
#include "levels/level_loader.h"
#include "levels/level_scene.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/sdl_canvas.h"
#include "platform/synth.h"
#include "presentation/pictures.h"
#include "round/turn_based_place.h"
#include "scoring/score_manager.h"

namespace lt {
namespace {

constexpr Vec2 kLogicalScreen{1080.0f, 1920.0f};
constexpr int kOutputWidth = 540;
constexpr int kOutputHeight = 960;
constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kLevelFileName = "lvl13.json";
// With this seed the computer takes none of white's spots before white does.
constexpr uint64_t kSeed = 2;
// White's three dots, in order.
constexpr const char* kWhiteSpots[] = {"BridgeNorth", "Upper", "South"};
// A player taps this long after the turn comes, and again as long after a tap that missed.
constexpr double kThinkSeconds = 0.5;
// A round whose lines are not running after this much play has gone wrong.
constexpr double kMaxSetupSeconds = 60.0;
const Color kClearColor = Color::FromBytes(24, 26, 34);

// What every round shares, made once: the level files and the synthesised sounds.
struct GameData {
    std::vector<LevelData> levels;
    std::string scene;  // the benchmarked level's scene
    GameAssets assets;
    std::string error;  // why there is nothing to benchmark, when there is not
};

const GameData& Game() {
    static const GameData game = [] {
        GameData g;
        const std::string dir = DefaultLevelDir();
        LevelSetLoad set = LoadLevelDir(dir);
        for (const LevelData& level : set.levels) {
            if (std::filesystem::path(level.file).filename() == kLevelFileName) g.scene = level.scene;
        }
        if (g.scene.empty()) {
            g.error = std::string(kLevelFileName) + " is not a usable level in " + dir;
            for (const LevelError& e : set.errors) g.error += "; " + e.Line();
            return g;
        }
        g.levels = std::move(set.levels);
        g.assets.sounds = std::make_shared<const SoundBank>(SoundBank::Generate());
        RegisterGamePictures();
        return g;
    }();
    return game;
}

// One round of the level, set up as the game does it, from a store that holds only the
// stage 3 introduction as seen (the frames timed are the round's, not the tutorial's). It
// builds the level and plays white's three dots through the camera, as a finger would,
// until the lines run.
class Round {
public:
    explicit Round(const GameData& game) {
        EngineConfig config;
        config.seed = kSeed;
        config.screenSize = kLogicalScreen;
        config.prefs = &prefs_;
        config.mixer = &mixer_;
        prefs_.SetInt("tutot", 1);
        engine_ = std::make_unique<Engine>(config);
        DefineGameLayers(*engine_);
        RegisterLevelScenes(*engine_, game.levels, game.assets);
        scene_ = engine_->LoadSceneNow(game.scene);
        if (scene_ == nullptr) {
            error_ = "the scene " + game.scene + " could not be built";
            return;
        }
        engine_->SetActiveScene(*scene_);
        for (const auto& o : scene_->Objects()) {
            if (auto* r = o->GetComponent<TurnBasedPlace>()) place_ = r;
        }
        if (place_ == nullptr) {
            error_ = game.scene + " has no turn-based round";
            return;
        }
        PlayUntilLinesRun();
    }

    const std::string& Error() const { return error_; }
    Engine& GetEngine() { return *engine_; }

    static bool LinesRunning() {
        const ScoreManager* sm = ScoreManager::sm;
        return sm != nullptr && sm->started && sm->wco + sm->bco > 0;
    }

private:
    // Which of white's dots the round waits for, or -1.
    int AwaitedWhiteDot() const {
        if (!place_->Pressedt()) return 0;
        if (place_->Secondt()) return 1;
        if (place_->Third()) return 2;
        return -1;
    }

    void PlayUntilLinesRun() {
        Engine& engine = *engine_;
        int awaited = -1;
        double tapAt = 0.0;
        bool release = false;
        while (!LinesRunning()) {
            const double now = engine.GetTime().time;
            if (now > kMaxSetupSeconds) {
                error_ = "the lines of " + scene_->Name() + " were not running after " +
                         std::to_string(static_cast<int>(kMaxSetupSeconds)) + " s of play";
                return;
            }
            Input& input = engine.GetInput();
            if (release) {
                input.Release();
                release = false;
            }
            const int dot = AwaitedWhiteDot();
            if (dot != awaited) {
                awaited = dot;
                tapAt = now + kThinkSeconds;
            }
            if (dot >= 0 && now >= tapAt) {
                const GameObject* spot = scene_->FindObject(kWhiteSpots[dot]);
                const Camera* camera = engine.MainCamera();
                if (spot == nullptr || camera == nullptr) {
                    error_ = spot == nullptr ? std::string("no spot named ") + kWhiteSpots[dot] + " in " + scene_->Name()
                                             : "no main camera in " + scene_->Name();
                    return;
                }
                input.Press(camera->WorldToScreen(spot->GetTransform().Position().Xy()));
                release = true;
                tapAt = now + kThinkSeconds;
            }
            engine.Step(kFrame);
        }
        if (release) engine.GetInput().Release();
    }

    // Both outlive the engine, as the front end's do.
    PrefStore prefs_;  // in memory: benchmarks never touch a save
    Mixer mixer_;
    std::unique_ptr<Engine> engine_;
    Scene* scene_ = nullptr;
    TurnBasedPlace* place_ = nullptr;
    std::string error_;
};

// The offscreen picture at the output size, and the game's canvas on it.
struct Screen {
    OffscreenTarget target{kOutputWidth, kOutputHeight};
    std::unique_ptr<SdlCanvas> canvas;

    Screen() {
        if (target.Ok()) canvas = std::make_unique<SdlCanvas>(target.Renderer(), kLogicalScreen);
    }
    std::string Error() const { return target.Ok() ? std::string() : target.Error(); }
    std::string Label() const {
        std::string label = std::to_string(kOutputWidth) + "x" + std::to_string(kOutputHeight) + " software";
        if (canvas != nullptr && !canvas->HasFonts()) label += ", no text: " + canvas->FontError();
        return label;
    }
    // The software renderer draws queued commands only when asked; this lands them all.
    void Finish() { benchmark::DoNotOptimize(target.Resolve()); }
};

void ReportRate(benchmark::State& state) {
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RunningRoundFrame(benchmark::State& state) {
    const GameData& game = Game();
    if (!game.error.empty()) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    Screen screen;
    if (!screen.Error().empty()) {
        state.SkipWithError(screen.Error().c_str());
        return;
    }
    auto round = std::make_unique<Round>(game);
    std::string error = round->Error();
    int rounds = 1;
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        if (!Round::LinesRunning()) {
            state.PauseTiming();
            // The old round ends first: its score manager lets go of ScoreManager::sm.
            round.reset();
            Log::Clear();
            round = std::make_unique<Round>(game);
            ++rounds;
            error = round->Error();
            state.ResumeTiming();
            if (!error.empty()) {
                state.SkipWithError(error.c_str());
                break;
            }
        }
        Engine& engine = round->GetEngine();
        engine.Step(kFrame);
        screen.canvas->BeginFrame();
        Renderer::Draw(engine, *screen.canvas);
        screen.Finish();
    }
    state.SetLabel(screen.Label());
    state.counters["rounds"] = rounds;
    ReportRate(state);
}

void BM_ClearPresentFrame(benchmark::State& state) {
    Screen screen;
    if (!screen.Error().empty()) {
        state.SkipWithError(screen.Error().c_str());
        return;
    }
    for (auto _ : state) {
        screen.canvas->BeginFrame();
        screen.canvas->Clear(kClearColor);
        screen.Finish();
    }
    state.SetLabel(screen.Label());
    ReportRate(state);
}

// Wall-clock time: a frame has to fit into the display's frame, whatever the CPU counts.
// A running frame is slow enough that the default half second would hold only a few.
BENCHMARK(BM_RunningRoundFrame)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_ClearPresentFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace lt

BENCHMARK_MAIN();
