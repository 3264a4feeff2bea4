// Frame costs of the game in a 540 x 960 window, with the renderer the window gets (OpenGL
// where a display exists), as process CPU time per frame at the game's own rate, against a
// bare window that only clears and presents at the same size and rate; and the time from
// launch to the first presented frame of the game and of the bare window. Without a
// display these are skipped with a note.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/sdl/front_end.h"
#include "presentation/palette.h"
#include "tools/bench/bench_support.h"
#include "tools/bench/first_pixel.h"

extern char** environ;

namespace lt {
namespace {

double MonotonicSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Times the frames the moment asks for, from the start of one frame to the start of the
// next: the input, the step, the drawing, the present and the sleep until the next frame.
class FrameMeter : public WindowWatcher {
public:
    FrameMeter(benchmark::State& state, Moment* moment) : state_(state), moment_(moment) {}

    void Opened(const std::string& videoDriver, const std::string& renderer) override {
        label_ = "540x960 " + renderer + " on " + videoDriver;
    }

    // The frames presented while measuring, and what each sent.
    void Presented(const Sent& sent) override {
        if (measuring_) {
            ++presented_;
            calls_ += sent.geometryCalls - sent_.geometryCalls;
            triangles_ += sent.triangles - sent_.triangles;
            textLines_ += sent.textLines - sent_.textLines;
        }
        sent_ = sent;
    }

    bool BeforeFrame(Engine* engine) override {
        const double now = ProcessCpuSeconds();
        if (measuring_) {
            const double used = now - last_;
            state_.SetIterationTime(used);
            total_ += used;
            ++frames_;
            measuring_ = false;
        }
        if (moment_ != nullptr && engine != nullptr) {
            const bool measure = moment_->Frame(*engine);
            if (!moment_->Error().empty()) {
                error_ = moment_->Error();
                return false;
            }
            if (!measure) return true;
        }
        if (!state_.KeepRunning()) {
            finished_ = true;
            return false;
        }
        measuring_ = true;
        last_ = ProcessCpuSeconds();
        return true;
    }

    // Call after the loop: a skip with the reason when the frames were not all measured.
    void Finish(const std::string& key) {
        if (!finished_) {
            const std::string why = error_.empty() ? "the window closed before the frames were measured" : error_;
            RecordNote(key, why);
            state_.SkipWithError(why.c_str());
            return;
        }
        RecordFrames(key, total_, frames_);
        state_.SetLabel(label_);
        const double presented = static_cast<double>(std::max<int64_t>(1, presented_));
        state_.counters["drawn"] = static_cast<double>(presented_) / static_cast<double>(std::max<int64_t>(1, frames_));
        state_.counters["calls"] = static_cast<double>(calls_) / presented;
        state_.counters["triangles"] = static_cast<double>(triangles_) / presented;
        state_.counters["text lines"] = static_cast<double>(textLines_) / presented;
    }

private:
    benchmark::State& state_;
    Moment* moment_;
    std::string label_;
    std::string error_;
    double last_ = 0.0;
    double total_ = 0.0;
    int64_t frames_ = 0;
    int64_t presented_ = 0;
    int64_t calls_ = 0;
    int64_t triangles_ = 0;
    int64_t textLines_ = 0;
    Sent sent_;
    bool measuring_ = false;
    bool finished_ = false;
};

bool SkipWithoutDisplay(benchmark::State& state, const std::string& key) {
    std::string why;
    if (HasDisplay(&why)) return false;
    RecordNote(key, "skipped: " + why, false);
    state.SkipWithError(("skipped: " + why).c_str());
    return true;
}

void BM_WindowFrame(benchmark::State& state, MomentKind kind) {
    const std::string key = std::string("window/") + MomentName(kind);
    if (SkipWithoutDisplay(state, key)) return;
    BenchGame game;
    std::unique_ptr<Moment> moment = MakeMoment(kind);
    if (!game.Error().empty() || !moment->Begin(game)) {
        const std::string why = game.Error().empty() ? moment->Error() : game.Error();
        RecordNote(key, why);
        state.SkipWithError(why.c_str());
        return;
    }
    FrameMeter meter(state, moment.get());
    WindowOptions options;
    options.watcher = &meter;
    options.sounds = game.Get().Assets().sounds.get();
    OneEngineApp app(game.GetEngine());
    RunWindow(app, game.GetMixer(), options);
    meter.Finish(key);
    Log::Clear();
}

void BM_WindowFloor(benchmark::State& state, int frameRate) {
    const std::string key = "window/floor " + std::to_string(frameRate);
    if (SkipWithoutDisplay(state, key)) return;
    FrameMeter meter(state, nullptr);
    WindowOptions options;
    options.watcher = &meter;
    RunBareWindow(options, frameRate);
    meter.Finish(key);
}

// The first frame of a launch: the child prints the monotonic clock when it has presented.
class FirstPresent : public WindowWatcher {
public:
    void Presented(const Sent&) override {
        std::printf("%.9f\n", MonotonicSeconds());
        std::fflush(stdout);
        // Nothing after the first frame is measured, the way down included.
        std::_Exit(0);
    }
};

// Launches this program anew to show its first frame; the wall time from the launch to it.
bool TimeLaunch(const char* what, double* seconds, std::string* error) {
    int out[2];
    if (pipe(out) != 0) {
        *error = "no pipe to the launched program";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string arg = std::string("--first-frame=") + what;
    char self[] = "/proc/self/exe";
    std::vector<char*> argv = {self, const_cast<char*>(arg.c_str()), nullptr};
    pid_t pid = 0;
    const double start = MonotonicSeconds();
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        *error = "cannot launch the benchmark anew";
        return false;
    }
    std::string text;
    char buffer[128];
    ssize_t n = 0;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (text.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = std::string("the launched ") + what + " window showed no frame";
        return false;
    }
    *seconds = std::strtod(text.c_str(), nullptr) - start;
    return true;
}

void BM_FirstFrame(benchmark::State& state, const char* what) {
    const std::string key = std::string("first frame/") + what;
    if (SkipWithoutDisplay(state, key)) return;
    for (auto _ : state) {
        double seconds = 0.0;
        std::string error;
        if (!TimeLaunch(what, &seconds, &error)) {
            RecordNote(key, error);
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(seconds);
        RecordLaunch(key, seconds);
    }
}

#if defined(LOOPTRAIL_BENCH_XLIB)
void BM_FirstPixel(benchmark::State& state, const char* what) {
    const std::string key = std::string("first pixel/") + what;
    if (SkipWithoutDisplay(state, key)) return;
    // LOOPTRAIL_BENCH_GAME names another build's looptrail to time against the same floor.
    const char* other = std::getenv("LOOPTRAIL_BENCH_GAME");
    const bool game = std::string(what) == "game";
    const std::string program =
        game ? (other != nullptr && other[0] != '\0' ? other : LOOPTRAIL_GAME_PROGRAM) : LOOPTRAIL_BARE_PROGRAM;
    char scratch[] = "/tmp/looptrail-bench-XXXXXX";
    const char* dir = mkdtemp(scratch);
    if (dir == nullptr) {
        RecordNote(key, "no scratch folder for the save");
        state.SkipWithError("no scratch folder for the save");
        return;
    }
    const std::string save = std::string(dir) + "/save.json";
    for (auto _ : state) {
        std::vector<std::string> command = {program};
        // Never the player's save: a new one each launch, as a first start has.
        if (game) command.insert(command.end(), {"--prefs", save});
        double seconds = 0.0;
        std::string error;
        std::remove(save.c_str());
        if (!TimeFirstPixel(command, &seconds, &error)) {
            RecordNote(key, error);
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(seconds);
        RecordLaunch(key, seconds);
    }
    std::remove(save.c_str());
    rmdir(dir);
}
#endif

}  // namespace

void RegisterWindowBenchmarks(int frames, int launches) {
    for (const MomentKind kind : kMoments) {
        benchmark::RegisterBenchmark((std::string("BM_WindowFrame/") + MomentTag(kind)).c_str(), BM_WindowFrame, kind)
            ->Unit(benchmark::kMicrosecond)
            ->UseManualTime()
            ->Iterations(frames);
    }
    for (const int rate : {60, 30}) {
        benchmark::RegisterBenchmark(("BM_WindowFloor/" + std::to_string(rate)).c_str(), BM_WindowFloor, rate)
            ->Unit(benchmark::kMicrosecond)
            ->UseManualTime()
            ->Iterations(frames);
    }
    for (const char* what : {"game", "bare"}) {
        benchmark::RegisterBenchmark((std::string("BM_FirstFrame/") + what).c_str(), BM_FirstFrame, what)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(launches);
    }
#if defined(LOOPTRAIL_BENCH_XLIB)
    for (const char* what : {"game", "bare"}) {
        benchmark::RegisterBenchmark((std::string("BM_FirstPixel/") + what).c_str(), BM_FirstPixel, what)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(launches);
    }
#endif
}

// The launched program of BM_FirstFrame: the game as its window starts (the same start-up,
// the same window loop), or the bare window.
int FirstFrameChild(const std::string& what) {
    FirstPresent watcher;
    WindowOptions options;
    options.watcher = &watcher;
    if (what == "bare") return RunBareWindow(options, 30);
    if (what != "game") return 2;
    Log::SetEcho(true);
    // The same start-up as the game's window: the window shows its opening colour, then the
    // game is built.
    Mixer mixer;
    options.openingColor = palette::kBoardDeep;
    PrefStore prefs;  // in memory: never the player's save
    std::unique_ptr<Game> game;
    std::unique_ptr<OneEngineApp> app;
    return RunWindow(
        [&]() {
            WindowStart start;
            GameConfig config;
            config.prefs = &prefs;
            config.mixer = &mixer;
            config.seed = ClockSeed();
            config.device = DesktopDevice();
            game = Game::Create(config, start.error);
            if (!game) return start;
            game->Boot();
            app = std::make_unique<OneEngineApp>(game->GetEngine());
            start.app = app.get();
            start.sounds = game->Assets().sounds.get();
            return start;
        },
        mixer, options);
}

}  // namespace lt
