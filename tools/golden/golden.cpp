// looptrail-golden: the golden record of rounds. Plays every shipped level with five seeds
// and each automatic player (white's first, random and best against the game's black; white's
// best against black's first and random on one device) in this one process, and writes what
// each round came to (its result, both shares to 1e-6, every placement), one round a line;
// or plays them again and compares with a record, naming every round that drifted and how.
//
//   looptrail-golden write FILE
//   looptrail-golden check FILE [--part I/N]     (the rounds I, I+N, I+2N, ... only)
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/cli.h"
#include "app/sim.h"
#include "levels/level_dir.h"
#include "levels/level_loader.h"

namespace lt {
namespace {

using nlohmann::ordered_json;

// Seeds run from 1 to this number. With the five players below a level makes 5 x 5 = 25 rounds,
// and a record written under another count fails the size comparison in Check.
constexpr int kSeeds = 5;
constexpr double kShareTolerance = 1e-6;

// The name becomes part of a round's key, so a renamed player no longer finds its recorded rounds.
// An empty `black` goes with one player, a policy with two.
struct Player {
    const char* name;
    int players;
    AutoPolicy white;
    std::optional<AutoPolicy> black;
};

const Player kPlayers[] = {
    {"white first", 1, AutoPolicy::First, std::nullopt},
    {"white random", 1, AutoPolicy::Random, std::nullopt},
    {"white best", 1, AutoPolicy::Best, std::nullopt},
    {"white best, black first", 2, AutoPolicy::Best, AutoPolicy::First},
    {"white best, black random", 2, AutoPolicy::Best, AutoPolicy::Random},
};

// Points into the level list and kPlayers without owning them, so the list must stay alive and
// unmoved while rounds are in use. Key() joins a played round to its recorded line: "K seed 3,
// white best" for a level with key K.
struct Round {
    const LevelData* level;
    int seed;
    const Player* player;
    std::string Key() const { return level->key + " seed " + std::to_string(seed) + ", " + player->name; }
};

// Rounds go by level, then seed, then player: the third level's seed 2 with "white best" sits at 2
// x 25 + 1 x 5 + 2 = 57. Check picks its part by this index.
std::vector<Round> AllRounds(const std::vector<LevelData>& levels) {
    std::vector<Round> rounds;
    for (const LevelData& level : levels) {
        for (int seed = 1; seed <= kSeeds; ++seed) {
            for (const Player& p : kPlayers) rounds.push_back({&level, seed, &p});
        }
    }
    return rounds;
}

// What the record keeps of a round.
ordered_json Play(const Round& r) {
    SimOptions o;
    o.levelFile = r.level->file;
    o.seed = static_cast<uint64_t>(r.seed);
    o.players = r.player->players;
    o.autoWhite = r.player->white;
    o.autoBlack = r.player->black;
    const SimResult result = RunSimLevel(o, *r.level);
    ordered_json line;
    line["round"] = r.Key();
    // A round that fails is still recorded, with its error in place of the result, shares and
    // placements, so a check can tell a changed error from an unchanged one.
    if (result.exitCode != 0) {
        line["error"] = result.error;
        return line;
    }
    const ordered_json& rep = result.report;
    line["result"] = rep["result"];
    line["shares"] = {rep["shares"]["white"], rep["shares"]["black"]};
    ordered_json placements = ordered_json::array();
    // Three-element lists in the fixed order slot, spot, time; Placements reads them back by
    // position.
    for (const ordered_json& p : rep["placements"]) placements.push_back({p["slot"], p["spot"], p["time"]});
    line["placements"] = placements;
    return line;
}

std::string Placements(const ordered_json& list) {
    std::string out;
    for (const ordered_json& p : list) {
        if (!out.empty()) out += ", ";
        out += p[0].get<std::string>() + " " + p[1].get<std::string>() + " at " + p[2].dump();
    }
    return out.empty() ? "none" : out;
}

// How a round differs from its record; empty when it does not.
std::string Drift(const ordered_json& was, const ordered_json& now) {
    // The fallbacks let a line with an error be compared with one that has a result: missing
    // fields read as empty, so the text names the error and the fields that appeared or vanished.
    std::string out;
    auto say = [&out](const std::string& what) { out += (out.empty() ? "" : "; ") + what; };
    if (was.value("error", "") != now.value("error", "")) {
        say("error " + was.value("error", "none") + " -> " + now.value("error", "none"));
    }
    if (was.value("result", ordered_json()) != now.value("result", ordered_json())) {
        say("result " + was.value("result", ordered_json()).dump() + " -> " + now.value("result", ordered_json()).dump());
    }
    const ordered_json a = was.value("shares", ordered_json::array());
    const ordered_json b = now.value("shares", ordered_json::array());
    bool sharesMoved = a.size() != b.size();
    for (size_t i = 0; !sharesMoved && i < a.size(); ++i) {
        sharesMoved = std::fabs(a[i].get<double>() - b[i].get<double>()) > kShareTolerance;
    }
    if (sharesMoved) say("shares " + a.dump() + " -> " + b.dump());
    const ordered_json pa = was.value("placements", ordered_json::array());
    const ordered_json pb = now.value("placements", ordered_json::array());
    // Placements must match exactly, the times too; the share tolerance does not apply.
    if (pa != pb) say("placements " + Placements(pa) + " -> " + Placements(pb));
    return out;
}

int Write(const std::vector<Round>& rounds, const std::string& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "looptrail-golden: %s: cannot be written\n", file.c_str());
        return 1;
    }
    for (const Round& r : rounds) out << Play(r).dump() << '\n';
    // Closing flushes what is still buffered, so the test after it also catches a write that fails
    // at the very end.
    out.close();
    if (!out) {
        std::fprintf(stderr, "looptrail-golden: %s: writing failed\n", file.c_str());
        return 1;
    }
    std::printf("looptrail-golden: %zu rounds written to %s\n", rounds.size(), file.c_str());
    return 0;
}

int Check(const std::vector<Round>& rounds, const std::string& file, int64_t part, int64_t parts) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "looptrail-golden: %s: cannot be opened\n", file.c_str());
        return 1;
    }
    // The whole record is read before a round is played, so a malformed line, a blank one
    // included, ends the check early.
    std::map<std::string, ordered_json> record;
    std::string text;
    for (int lineNo = 1; std::getline(in, text); ++lineNo) {
        ordered_json line = ordered_json::parse(text, nullptr, false);
        if (line.is_discarded() || !line.is_object() || !line.contains("round") || !line["round"].is_string()) {
            std::fprintf(stderr, "looptrail-golden: %s:%d: not a round of the record\n", file.c_str(), lineNo);
            return 1;
        }
        // Copied out before the line is moved into the map. When two lines share a key the later
        // one stays, and the map then counts one fewer.
        const std::string key = line["round"].get<std::string>();
        record[key] = std::move(line);
    }
    int drifted = 0;
    size_t checked = 0;
    // Parts count from 1, indexes from 0: part 2 of 3 over 7 rounds takes indexes 1 and 4.
    for (size_t i = static_cast<size_t>(part - 1); i < rounds.size(); i += static_cast<size_t>(parts)) {
        const Round& r = rounds[i];
        ++checked;
        const auto found = record.find(r.Key());
        if (found == record.end()) {
            std::printf("%s: not in the record (a new level? regenerate it)\n", r.Key().c_str());
            ++drifted;
            continue;
        }
        const std::string drift = Drift(found->second, Play(r));
        if (!drift.empty()) {
            std::printf("%s: %s\n", r.Key().c_str(), drift.c_str());
            ++drifted;
        }
    }
    // The full sizes are compared even in a partial check. This notices recorded rounds that no
    // level makes any more, and it adds one to the drift count however large the gap.
    if (record.size() != rounds.size()) {
        std::printf("the record holds %zu rounds, the shipped levels make %zu\n", record.size(), rounds.size());
        ++drifted;
    }
    if (drifted > 0) {
        std::printf("looptrail-golden: %d of %zu rounds drifted from %s; if the change is meant, "
                    "bash tools/golden/regenerate.sh BUILD_DIR\n",
                    drifted, checked, file.c_str());
        return 1;
    }
    std::printf("looptrail-golden: %zu rounds as recorded\n", checked);
    return 0;
}

int Usage() {
    std::fprintf(stderr, "usage: looptrail-golden write FILE\n       looptrail-golden check FILE [--part I/N]\n");
    return 2;
}

}  // namespace
}  // namespace lt

// Exit codes: 0 for written or matching, 1 for drift or a file that cannot be used, 2 for bad
// arguments, 3 for a level that fails to load.
int main(int argc, char** argv) {
    using namespace lt;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2 || (args[0] != "write" && args[0] != "check")) return Usage();
    int64_t part = 1, parts = 1;
    if (args[0] == "check" && args.size() == 4 && args[2] == "--part") {
        const size_t slash = args[3].find('/');
        std::string error;
        // N is parsed first because it is the upper limit for I: "3/8" sets parts to 8, then
        // accepts 3 as within 1 to 8.
        if (slash == std::string::npos ||
            !cli::ParseWholeNumber("--part", args[3].substr(slash + 1), 1, 64, parts, error) ||
            !cli::ParseWholeNumber("--part", args[3].substr(0, slash), 1, parts, part, error)) {
            std::fprintf(stderr, "looptrail-golden: --part needs I/N, I from 1 to N and N from 1 to 64 (got %s)\n",
                         args[3].c_str());
            return 2;
        }
    } else if (args.size() != 2) {
        return Usage();
    }
    const LevelSetLoad set = LoadLevelDir(DefaultLevelDir());
    // The first level error ends the run, so neither a record nor a check is made from an
    // incomplete set of levels.
    for (const LevelError& e : set.errors) {
        std::fprintf(stderr, "looptrail-golden: %s\n", e.Line().c_str());
        return 3;
    }
    const std::vector<Round> rounds = AllRounds(set.levels);
    return args[0] == "write" ? Write(rounds, args[1]) : Check(rounds, args[1], part, parts);
}
