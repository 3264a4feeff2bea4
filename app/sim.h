// The headless runner: plays one round of a level with scripted taps and automatic
// players, and reports it as one JSON object. Same arguments, same report, byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/cli.h"
#include "app/report.h"
#include "levels/challenge_code.h"
#include "levels/level_data.h"

namespace lt {

enum class AutoPolicy { First, Random, Best };

// The local game services of a headless run: a profile signed in from the start, one that
// is signed out (nothing signs it in: no level menu runs), or no platform at all.
enum class ServicesMode { SignedIn, SignedOut, Failing };
// The advertising of a headless run: the house interstitial that loads, fails with a
// message or never loads, or no ad manager in the boot scene.
enum class AdsMode { Loads, Fails, Never, None };

struct SimOptions {
    std::string levelFile;
    // --code: a level code or a challenge code instead of a level file. A challenge plays its
    // seed and white's taps, one player at the standard speed.
    std::optional<std::string> code;
    std::string levelDir;  // where a challenge's level is found; empty: the shipped levels
    // --daily: the daily round of that UTC day (days since 1970-01-01), one player at the
    // standard speed, storing nothing; the seed is the day's.
    std::optional<int64_t> daily;
    std::vector<ChallengeTap> challengeTaps;  // white's taps by spot and frame
    std::string levelCode;  // the level came from this level code: its challenges carry it
    uint64_t seed = 1;
    std::optional<int> players;  // 1 or 2; unset keeps the stored "Multi"
    std::optional<int> speed;    // 1 or 2; unset keeps the stored "SpeedState"
    std::optional<std::string> prefsFile;
    std::vector<std::pair<std::string, std::string>> sets;  // KEY=VALUE, in order
    std::vector<cli::Tap> taps;
    std::optional<AutoPolicy> autoWhite;
    std::optional<AutoPolicy> autoBlack;  // two-player mode: taps for the second player
    std::optional<int> turn;  // degrees, a multiple of 45: the view a replay would show
    bool mirror = false;       // and mirrored
    ServicesMode services = ServicesMode::SignedIn;
    AdsMode ads = AdsMode::Loads;
    bool noads = false;          // the no-ads control was pressed before the level
    double closeAdAfter = 2.5;   // the player taps the card's close control this long after it opens
    double continueAfter = 1.5;  // and a tutorial's continue control this long after it shows
    int fps = 60;
    double maxSeconds = 120.0;
    double thinkSeconds = 0.5;  // an automatic player taps this long after its turn comes
};

struct SimResult {
    int exitCode = 0;   // 0 decided; 2 bad arguments; 3 bad level file; 4 no result in time; 5 store
    std::string error;  // one line, when exitCode is not 0
    ReportJson report;
};

// Parses the command line (without the program name).
bool ParseSimArgs(const std::vector<std::string>& args, SimOptions& options, std::string& error);
std::string SimUsage();

SimResult RunSim(const SimOptions& options);
// The same round on a level already read and checked (options.levelFile is not read).
SimResult RunSimLevel(const SimOptions& options, const LevelData& level);

}  // namespace lt
