// The memory of a window left to random play: the game in its 540 x 960 window as the player
// starts it, a finger tapping anywhere on the screen at a player's pace (and the back key now
// and then, outside the main menu), and the resident memory printed every minute beside a
// bare window's of the same size. Run by `looptrail-bench --random-play=MINUTES`; see the
// README.
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/sdl/front_end.h"
#include "tools/bench/bench_support.h"

extern char** environ;

namespace lt {
namespace {

constexpr double kMinute = 60.0;

double WallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Resident memory of this process in MB (0 when /proc cannot tell).
double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    if (!(statm >> pages >> resident)) return 0.0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A bare window's resident memory once it has shown frames for a few seconds.
class BareResident : public WindowWatcher {
public:
    bool BeforeFrame(Engine*) override {
        if (++frames_ < kFrames) return true;
        std::printf("%.3f\n", ResidentMb());
        std::fflush(stdout);
        return false;
    }

private:
    static constexpr int kFrames = 90;  // three seconds at 30 frames a second
    int frames_ = 0;
};

// The bare window launched anew, so that nothing of this process counts in its figure.
double BareWindowResidentMb() {
    int out[2];
    if (pipe(out) != 0) return 0.0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char self[] = "/proc/self/exe";
    char arg[] = "--bare-resident";
    std::vector<char*> argv = {self, arg, nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return 0.0;
    }
    std::string text;
    char buffer[128];
    ssize_t n = 0;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr);
}

// Taps at random points of the whole screen, one every 0.2 to 1.5 s, each held for a frame
// or a few (a short drag now and then as the finger moves while down); about one tap in
// forty is the back key instead, in a round only and never twice within ten seconds (on the
// menus, and twice in a row in a round, it closes the game).
class RandomPlayer : public WindowWatcher {
public:
    RandomPlayer(double minutes, uint64_t seed) : minutes_(minutes), random_(seed) {}

    bool BeforeFrame(Engine* engine) override {
        const double now = WallSeconds();
        if (start_ == 0.0) {
            start_ = now;
            nextTap_ = now + 1.0;
        }
        const double elapsed = now - start_;
        if (elapsed >= static_cast<double>(minute_ + 1) * kMinute) {
            ++minute_;
            const double rss = ResidentMb();
            resident_.push_back(rss);
            const double heap = static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
            std::printf("minute %3d  RSS %7.1f MB  heap in use %6.1f MB", minute_, rss, heap);
            if (bare_ > 0.0) std::printf("  (%+.1f MB over the bare window)", rss - bare_);
            std::printf("\n");
            std::fflush(stdout);
        }
        if (elapsed >= minutes_ * kMinute) {
            finished_ = true;
            return false;
        }
        if (engine == nullptr) return true;
        Input& input = engine->GetInput();
        if (heldFrames_ > 0) {
            if (--heldFrames_ == 0) {
                input.Release();
            } else {
                const Vec2 size = engine->ScreenSize();
                at_ = {std::clamp(at_.x + (random_.Value() - 0.5f) * 60.0f, 0.0f, size.x - 1.0f),
                       std::clamp(at_.y + (random_.Value() - 0.5f) * 60.0f, 0.0f, size.y - 1.0f)};
                input.pointerPosition = at_;
            }
            return true;
        }
        if (now < nextTap_) return true;
        nextTap_ = now + 0.2 + 1.3 * static_cast<double>(random_.Value());
        const Scene* scene = engine->ActiveScene();
        const bool onMenu = scene == nullptr || scene->Name() == "Main" || scene->Name() == "MenuLvls" ||
                            scene->Name() == "LogoFadeR";
        if (!onMenu && now - lastBack_ >= 10.0 && random_.Range(0, 40) == 0) {
            input.backDown = true;
            lastBack_ = now;
            ++backs_;
            return true;
        }
        const Vec2 size = engine->ScreenSize();
        at_ = {random_.Value() * (size.x - 1.0f), random_.Value() * (size.y - 1.0f)};
        input.Press(at_);
        heldFrames_ = random_.Range(0, 4) == 0 ? random_.Range(2, 12) : 1;
        ++taps_;
        return true;
    }

    void SetBare(double mb) { bare_ = mb; }
    bool Finished() const { return finished_; }
    const std::vector<double>& Resident() const { return resident_; }
    long Taps() const { return taps_; }
    long Backs() const { return backs_; }

private:
    double minutes_;
    Random random_;
    double start_ = 0.0;
    double nextTap_ = 0.0;
    double lastBack_ = -1e9;
    double bare_ = 0.0;
    int minute_ = 0;
    int heldFrames_ = 0;
    Vec2 at_;
    long taps_ = 0;
    long backs_ = 0;
    bool finished_ = false;
    std::vector<double> resident_;
};

}  // namespace

int BareResidentChild() {
    BareResident watcher;
    WindowOptions options;
    options.watcher = &watcher;
    return RunBareWindow(options, 30);
}

int RandomPlay(double minutes) {
    std::string why;
    if (!HasDisplay(&why)) {
        std::fprintf(stderr, "looptrail-bench: random play needs a display: %s\n", why.c_str());
        return 1;
    }
    const double bare = BareWindowResidentMb();
    std::printf("bare window, 540x960: RSS %.1f MB\n", bare);
    BenchGame game;
    if (!game.Error().empty()) {
        std::fprintf(stderr, "looptrail-bench: %s\n", game.Error().c_str());
        return 1;
    }
    game.Get().Boot();
    RandomPlayer player(minutes, ClockSeed());
    player.SetBare(bare);
    WindowOptions options;
    options.watcher = &player;
    options.sounds = game.Get().Assets().sounds.get();
    OneEngineApp app(game.GetEngine());
    RunWindow(app, game.GetMixer(), options);
    if (!player.Finished()) {
        std::fprintf(stderr, "looptrail-bench: the game's window closed after %d minutes of random play\n",
                     static_cast<int>(player.Resident().size()));
        return 1;
    }
    std::printf("%ld taps, %ld back presses\n", player.Taps(), player.Backs());
    const std::vector<double>& rss = player.Resident();
    // Flat from minute 5 on: the spread of the figures from then to the end.
    constexpr size_t kSettled = 5;
    if (rss.size() > kSettled) {
        const auto [lo, hi] = std::minmax_element(rss.begin() + kSettled - 1, rss.end());
        std::printf("%-44s %9.1f MB %12s %8s\n", "RSS spread, minute 5 to the end", *hi - *lo, "", "2 MB");
        if (bare > 0.0) {
            std::printf("%-44s %9.1f MB %9.1f MB %8s\n", "RSS at the end over the bare window", rss.back() - bare,
                        bare, "25 MB");
        }
    }
    return 0;
}

}  // namespace lt
