// looptrail-monkey: plays the whole game offscreen the way a child plays a phone, with random
// taps, drags, turns of the wheel and back presses (with presses of the game's buttons by name
// among them, and a picture now and then, so that the drawing runs too), each run from its own seed on a save of its own. A run passes when the
// game ends with exit code 0, says nothing of the sanitizers on stderr, writes a report that
// reads as JSON and leaves a save that reads back whole. Built with the address and
// undefined-behaviour sanitizers it is the test command's monkey (a few runs); with more runs
// it is scripts/fuzz.sh's long one.
//
//   looptrail-monkey LOOPTRAIL [--runs N] [--first-seed N] [--seconds S] [--keep DIR]
//
// A failed run prints its seed and leaves its command line, report, save, pictures and stderr
// in DIR/seed-N (DIR defaults to a new folder under the system's temporary folder; with --keep
// every run is left there); the same seed gives the same command line, so a run can be played
// again by hand.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/cli.h"
#include "platform/prefs.h"
#include "platform/random.h"

namespace lt {
namespace {

namespace fs = std::filesystem;

std::string Number(double v) {
    std::ostringstream out;
    out.precision(3);
    out << std::fixed << v;
    return out.str();
}

constexpr double kScreenWidth = 1080.0;
constexpr double kScreenHeight = 1920.0;

std::string Point(double x, double y) { return Number(x) + "," + Number(y); }

// The whole command line of one run after the program's name.
std::vector<std::string> MonkeyArgs(uint64_t seed, double seconds, const fs::path& dir) {
    Random random(seed * 2654435761u + 97u);
    const auto uniform = [&](double a, double b) { return a + (b - a) * static_cast<double>(random.Value()); };
    const auto pick = [&](std::initializer_list<const char*> list) {
        return std::string(list.begin()[random.Range(0, static_cast<int>(list.size()))]);
    };
    std::vector<std::string> args = {"--offscreen", "--seed", std::to_string(seed), "--until", Number(seconds),
                                     "--size", "180x320", "--prefs", (dir / "prefs.json").string(),
                                     "--report", (dir / "report.json").string(),
                                     "--lang", pick({"en", "tr"}),
                                     "--game-services", pick({"signed-in", "signed-in", "signed-out", "failing"}),
                                     "--ads", pick({"loads", "loads", "fails", "never"})};
    const auto add = [&](const char* flag, std::string value) {
        args.emplace_back(flag);
        args.push_back(std::move(value));
    };
    double lastBack = -10.0;
    int shots = 0;
    for (double t = uniform(0.2, 1.0); t < seconds; t += uniform(0.08, 0.9)) {
        // Every point lies on the logical screen (1080 x 1920 at the monkey's 9:16 size): a
        // finger cannot touch beyond the glass, and the runner refuses points that would.
        const double x = uniform(0.0, kScreenWidth);
        const double y = uniform(0.0, kScreenHeight);
        const int kind = random.Range(0, 100);
        if (kind < 48) {
            add("--tap", Number(t) + ":" + Point(x, y));
        } else if (kind < 62) {
            // A finger that finds the buttons now and then, so that the monkey gets into the
            // levels and the menus' corners, not only where random taps land.
            add("--press", Number(t) + ":" +
                               pick({"Start", "Level1", "Level1", "Level1", "Level2", "Level3", "Continue", "Continue", "Continue", "Back",
                                     "Options", "Achievements", "Tab1", "Tab2", "Tab3", "TabMore", "NextPage",
                                     "PreviousPage", "LanguageButton", "SpeedButton", "EmailUs", "FollowUs", "PromoA",
                                     "Credits"}));
        } else if (kind < 80) {
            // A flick or a slow drag, mostly sideways (the pages) or up and down (the lists).
            const double length = uniform(20.0, 700.0);
            const bool sideways = random.Range(0, 2) == 0;
            const double sign = random.Range(0, 2) == 0 ? -1.0 : 1.0;
            const double ex = std::clamp(sideways ? x + sign * length : x + uniform(-60.0, 60.0), 0.0, kScreenWidth);
            const double ey = std::clamp(sideways ? y + uniform(-60.0, 60.0) : y + sign * length, 0.0, kScreenHeight);
            const double end = t + uniform(0.04, 0.9);
            add("--drag", Number(t) + ":" + Point(x, y) + ":" + Number(end) + ":" + Point(ex, ey));
            t = end;
        } else if (kind < 90) {
            add("--wheel", Number(t) + ":" + Point(x, y) + ":" + Number(uniform(-6.0, 6.0)));
        } else if (kind < 96) {
            // Two back presses within two seconds leave the game: the monkey waits longer.
            if (t - lastBack > 2.5) {
                add("--back", Number(t));
                lastBack = t;
            }
        } else if (shots < 12) {
            add("--shot", Number(t) + ":" + (dir / ("shot-" + std::to_string(shots++) + ".png")).string());
        }
    }
    return args;
}

struct RunEnd {
    int exitCode = -1;
    bool hung = false;
    std::string err;
};

// Runs the game; one that has not ended after `killAfter` seconds hangs, and is killed.
RunEnd RunGame(const std::string& game, const std::vector<std::string>& args, const fs::path& errFile,
               double killAfter) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open("/dev/null", O_WRONLY);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<std::string> copy = args;
        std::string path = game;
        std::vector<char*> argv = {path.data()};
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::execv(path.c_str(), argv.data());
        ::_exit(127);
    }
    RunEnd end;
    if (child < 0) return end;
    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    bool hung = false;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > killAfter) {
            hung = true;
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    end.hung = hung;
    std::ifstream in(errFile, std::ios::binary);
    end.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return end;
}

// What is wrong with a finished run; empty when nothing is.
std::string Check(const RunEnd& end, const fs::path& dir, double seconds) {
    if (end.hung) return "the game did not end, and was killed";
    if (end.exitCode != 0) return "exit code " + std::to_string(end.exitCode);
    for (const char* sign : {"Sanitizer", "runtime error"}) {
        if (end.err.find(sign) != std::string::npos) return std::string("the sanitizers spoke (") + sign + ")";
    }
    std::ifstream reportIn(dir / "report.json", std::ios::binary);
    const nlohmann::json report = nlohmann::json::parse(reportIn, nullptr, false);
    if (report.is_discarded() || !report.is_object()) return "the report is not JSON";
    const bool quit = report.value("quit", false);
    if (!quit && report.value("endTime", 0.0) + 0.1 < seconds) return "the report ends early";
    std::error_code ec;
    const fs::path save = dir / "prefs.json";
    if (fs::exists(save, ec)) {
        std::ifstream saveIn(save, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(saveIn)), std::istreambuf_iterator<char>());
        const PrefsText parsed = ParsePrefsText(text);
        if (parsed.unreadable) return "the save does not read back: " + *parsed.unreadable;
        if (!parsed.skipped.empty()) return "the save holds an entry that cannot be used: " + parsed.skipped[0].first;
    }
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        // Beside the save live its lock and the files of the game's own (hints, codes); only a
        // copy set aside as damaged or with skipped entries means the save went wrong.
        if (name.rfind("prefs.json.corrupt-", 0) == 0 || name.rfind("prefs.json.skipped-", 0) == 0) {
            return "the game kept a save aside: " + name;
        }
    }
    return "";
}

int Main(const std::vector<std::string>& args) {
    const char* usage = "usage: looptrail-monkey LOOPTRAIL [--runs N] [--first-seed N] [--seconds S] [--keep DIR]";
    std::string game;
    int64_t runs = 3;
    int64_t firstSeed = 1;
    double seconds = 240.0;
    std::string keep;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string error;
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (args[i] == "--runs" && hasValue) ok = cli::ParseWholeNumber("--runs", args[++i], 1, 1000000, runs, error);
        else if (args[i] == "--first-seed" && hasValue) {
            ok = cli::ParseWholeNumber("--first-seed", args[++i], 0, INT64_MAX / 2, firstSeed, error);
        } else if (args[i] == "--seconds" && hasValue) ok = cli::ParseTimeLimit("--seconds", args[++i], seconds, error);
        else if (args[i] == "--keep" && hasValue) keep = args[++i];
        else if (game.empty() && args[i].rfind("--", 0) != 0) game = args[i];
        else ok = false;
        if (!ok) {
            std::fprintf(stderr, "looptrail-monkey: %s\n", error.empty() ? usage : error.c_str());
            return 2;
        }
    }
    if (game.empty()) {
        std::fprintf(stderr, "%s\n", usage);
        return 2;
    }
    const fs::path base = !keep.empty() ? fs::path(keep)
                                        : fs::temp_directory_path() / ("looptrail-monkey-" + std::to_string(::getpid()));
    int failed = 0;
    for (int64_t seed = firstSeed; seed < firstSeed + runs; ++seed) {
        const fs::path dir = base / ("seed-" + std::to_string(seed));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::vector<std::string> gameArgs = MonkeyArgs(static_cast<uint64_t>(seed), seconds, dir);
        {
            std::ofstream line(dir / "command.txt");
            line << game;
            for (const std::string& a : gameArgs) line << " '" << a << "'";
            line << "\n";
        }
        // Far longer than a sanitized run of the game takes (a few seconds for four minutes).
        const RunEnd end = RunGame(game, gameArgs, dir / "stderr.txt", std::max(300.0, 2.0 * seconds));
        const std::string problem = Check(end, dir, seconds);
        if (problem.empty()) {
            if (keep.empty()) fs::remove_all(dir);
            continue;
        }
        ++failed;
        std::fprintf(stderr, "looptrail-monkey: seed %lld: %s; the run is kept in %s\n%s", static_cast<long long>(seed),
                     problem.c_str(), dir.c_str(), end.err.c_str());
    }
    std::error_code ec;
    if (failed == 0 && keep.empty()) fs::remove_all(base, ec);
    std::printf("looptrail-monkey: %lld runs of %.0f s from seed %lld, %d failed\n", static_cast<long long>(runs), seconds,
                static_cast<long long>(firstSeed), failed);
    return failed == 0 ? 0 : 1;
}

}  // namespace
}  // namespace lt

int main(int argc, char** argv) { return lt::Main(std::vector<std::string>(argv + 1, argv + argc)); }
