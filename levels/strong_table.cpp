/*
 * Turns a strong white's worked-out answers into compact JSON and back, and checks that a table
 * fits its level before handing it over. BoardKey gives the string under which an answer is
 * stored; StrongTableText splits those keys into spot indices, and ParseStrongTable joins the
 * indices into the same keys. LoadStrongTable finds the file through StrongTablePath, parses it,
 * then compares its level key and fingerprint with the level at hand. A failure comes back as an
 * error line with no table, so a caller tests the table before using it.
 */
#include "levels/strong_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "platform/json_text.h"

namespace lt {

namespace {

// 4u << 20 is 4 MiB, or 4194304 bytes; the table's limit below is four times that.
constexpr size_t kMaxLevelBytes = 4u << 20;
constexpr size_t kMaxTableBytes = 16u << 20;

}  // namespace

// The bar is written even when a side has no dots, so an empty board's key is "|". Spots keep the
// order given: S1,S4 and S4,S1 make different keys. A spot name must hold neither a comma nor a
// bar, since StrongTableText cuts the keys at both.
std::string BoardKey(const WhiteTurn& turn) {
    std::string key;
    for (size_t i = 0; i < turn.black.size(); ++i) key += (i > 0 ? "," : "") + turn.black[i];
    key += "|";
    for (size_t i = 0; i < turn.white.size(); ++i) key += (i > 0 ? "," : "") + turn.white[i];
    return key;
}

std::string LevelFingerprint(const std::string& levelFile) {
    const FileRead read = ReadSmallFile(levelFile, kMaxLevelBytes);
    if (read.status != FileStatus::Ok) return "";
    uint64_t hash = 14695981039346656037ull;
    for (const char c : read.text) {
        // Plain char may be signed: without the cast a byte such as 0xE9 would be sign-extended
        // and flip the upper 56 bits of the hash too, giving another fingerprint on such a
        // platform.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    // Sixteen digits and the terminating zero; the zero padding keeps small hashes at full width.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string StrongTablePath(const std::string& levelFile) {
    const std::filesystem::path file(levelFile);
    return (file.parent_path() / "strong" / file.filename()).string();
}

// The file: the spots the table names, once, then one line for each placing of black's dots:
// their spots, and for each placing of white's dots on that board the strong white's spot,
// the round's expected result and its chance of a win, in ten-thousandths. Spots are indices
// into the table's list of spots:
//   "spots": ["R1", "R2", "R3"],
//   "answers": [
//     [[0], [[[], 1, 7500, 5000], [[2], 1, 10000, 10000]]]
//   ]
std::string StrongTableText(const StrongTable& table) {
    std::vector<std::string> spots;
    std::map<std::string, size_t> index;
    const auto note = [&](const std::string& spot) {
        // emplace refuses a spot already noted, so each name enters the list once.
        if (index.emplace(spot, spots.size()).second) spots.push_back(spot);
    };
    // Boards by black's placing, in the order the keys sort.
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, const StrongAnswer*>>>> boards;
    for (const auto& [board, a] : table.answers) {
        const size_t bar = board.find('|');
        const std::string black = board.substr(0, bar);
        const std::string white = bar == std::string::npos ? "" : board.substr(bar + 1);
        // The map is sorted, so keys sharing the text before the bar are neighbours; comparing
        // with the last group alone is enough to gather them.
        if (boards.empty() || boards.back().first != black) boards.push_back({black, {}});
        boards.back().second.push_back({white, &a});
    }
    // An empty list gives no spots rather than one empty name. For "S1,S4" the first cut is at 2,
    // the next search starts at 3, finds no comma and takes the rest up to the size, 5.
    const auto split = [](const std::string& list) {
        std::vector<std::string> out;
        for (size_t at = 0; at < list.size();) {
            const size_t comma = std::min(list.find(',', at), list.size());
            out.push_back(list.substr(at, comma - at));
            at = comma + 1;
        }
        return out;
    };
    for (const auto& [black, whites] : boards) {
        for (const std::string& s : split(black)) note(s);
        for (const auto& [white, a] : whites) {
            for (const std::string& s : split(white)) note(s);
            note(a->spot);
        }
    }
    // The numbers given while noting follow the order of first meeting, so they are renumbered
    // after the sort. This must come before any call of indices. The order is that of plain
    // strings: R10 comes before R2.
    std::sort(spots.begin(), spots.end());
    for (size_t i = 0; i < spots.size(); ++i) index[spots[i]] = i;
    const auto indices = [&](const std::string& list) {
        nlohmann::json out = nlohmann::json::array();
        for (const std::string& s : split(list)) out.push_back(index.at(s));
        return out;
    };
    // Rounds to the nearest step instead of cutting off: 0.66667 becomes 6667. Rounding keeps
    // order, so a win no greater than its value stays so in the file, as the parser demands.
    const auto tenThousandths = [](double v) { return static_cast<int>(std::lround(v * 10000.0)); };
    std::string text = "{\n  \"level\": " + nlohmann::json(table.level).dump() +
                       ",\n  \"fingerprint\": " + nlohmann::json(table.fingerprint).dump() +
                       ",\n  \"spots\": " + nlohmann::json(spots).dump() + ",\n  \"answers\": [";
    bool first = true;
    for (const auto& [black, whites] : boards) {
        nlohmann::json line = nlohmann::json::array();
        for (const auto& [white, a] : whites) {
            line.push_back({indices(white), index.at(a->spot), tenThousandths(a->value), tenThousandths(a->win)});
        }
        // One dumped line per placing of black's dots; the comma goes before every line but the
        // first, as JSON allows none after the last.
        text += std::string(first ? "" : ",") + "\n    " + nlohmann::json::array({indices(black), line}).dump();
        first = false;
    }
    text += "\n  ]\n}\n";
    return text;
}

namespace {

// A list of spots given as indices into the table's spots, joined as a board key's half.
bool SpotList(const nlohmann::json& j, const std::vector<std::string>& spots, std::string& out) {
    if (!j.is_array()) return false;
    out.clear();
    for (size_t i = 0; i < j.size(); ++i) {
        // Negative and fractional numbers are refused by type before the range check, so the index
        // below stays within spots. On a refusal, out may hold the names joined so far; the caller
        // drops it.
        if (!j[i].is_number_unsigned() || j[i].get<uint64_t>() >= spots.size()) return false;
        out += (i > 0 ? "," : "") + spots[j[i].get<size_t>()];
    }
    return true;
}

bool TenThousandths(const nlohmann::json& j, double& out) {
    if (!j.is_number_unsigned() || j.get<uint64_t>() > 10000) return false;
    out = static_cast<double>(j.get<uint64_t>()) / 10000.0;
    return true;
}

}  // namespace

// Answers gather in a local table that moves into the result only at the end, so a refused file
// never yields a half-filled table. Each refusal sets the error and returns load through the comma
// operator.
StrongTableLoad ParseStrongTable(const std::string& text, const std::string& file) {
    StrongTableLoad load;
    const nlohmann::json j = ParseJsonText(text);
    if (j.is_discarded() || !j.is_object()) return load.error = file + ": not a JSON object", load;
    StrongTable table;
    const auto level = j.find("level");
    if (level == j.end() || !level->is_string()) return load.error = file + ": level: a level key is wanted", load;
    table.level = level->get<std::string>();
    const auto fingerprint = j.find("fingerprint");
    if (fingerprint == j.end() || !fingerprint->is_string()) {
        return load.error = file + ": fingerprint: the level file's fingerprint is wanted", load;
    }
    table.fingerprint = fingerprint->get<std::string>();
    const auto spotsAt = j.find("spots");
    std::vector<std::string> spots;
    if (spotsAt != j.end() && spotsAt->is_array()) {
        for (const auto& s : *spotsAt) {
            if (!s.is_string() || s.get<std::string>().empty()) break;
            spots.push_back(s.get<std::string>());
        }
    }
    // The loop above stops at the first entry that is not a non-empty string, so a shorter count
    // here means a bad entry.
    if (spotsAt == j.end() || !spotsAt->is_array() || spots.size() != spotsAt->size()) {
        return load.error = file + ": spots: a list of spot names is wanted", load;
    }
    const auto answers = j.find("answers");
    if (answers == j.end() || !answers->is_array()) return load.error = file + ": answers: a list is wanted", load;
    for (size_t i = 0; i < answers->size(); ++i) {
        const nlohmann::json& line = (*answers)[i];
        const std::string field = file + ": answers[" + std::to_string(i) + "]";
        std::string black;
        if (!line.is_array() || line.size() != 2 || !SpotList(line[0], spots, black) || !line[1].is_array()) {
            return load.error = field + ": [black's spots, [white's answers]] is wanted", load;
        }
        for (size_t k = 0; k < line[1].size(); ++k) {
            const nlohmann::json& a = line[1][k];
            std::string white;
            StrongAnswer answer;
            // The order matters: the array and size tests come before the indexing. A win counts 1
            // and a draw one half, so the win chance cannot exceed the value: 7500 and 5000 fit
            // half the rounds won and half drawn, 0.5 + 0.25.
            const bool good = a.is_array() && a.size() == 4 && SpotList(a[0], spots, white) &&
                              a[1].is_number_unsigned() && a[1].get<uint64_t>() < spots.size() &&
                              TenThousandths(a[2], answer.value) && TenThousandths(a[3], answer.win) &&
                              answer.win <= answer.value;
            const std::string at = field + "[1][" + std::to_string(k) + "]";
            if (!good) return load.error = at + ": [white's spots, spot, value, win] is wanted", load;
            answer.spot = spots[a[1].get<size_t>()];
            // With spots R1, R2, R3, black [0] and white [2] give the key "R1|R3", the form
            // BoardKey makes. A failed emplace means the board was already answered.
            if (!table.answers.emplace(black + "|" + white, answer).second) {
                return load.error = at + ": the board " + black + "|" + white + " is answered twice", load;
            }
        }
    }
    load.table = std::move(table);
    return load;
}

StrongTableLoad LoadStrongTable(const LevelData& level) {
    StrongTableLoad load;
    const std::string path = StrongTablePath(level.file);
    const FileRead read = ReadSmallFile(path, kMaxTableBytes);
    if (read.status != FileStatus::Ok) return load.error = path + ": " + read.why, load;
    load = ParseStrongTable(read.text, path);
    if (!load.table) return load;
    if (load.table->level != level.key) {
        load.error = path + ": level: the table is " + load.table->level + "'s, not " + level.key + "'s";
        // Compared only once the level key agrees, so the level file is not read and hashed for
        // another level's table.
        load.table.reset();
    } else if (load.table->fingerprint != LevelFingerprint(level.file)) {
        load.error = path + ": fingerprint: worked out from another version of " + level.file;
        load.table.reset();
    }
    return load;
}

bool StrongTableArriving(const LevelData& level) { return FileArriving(StrongTablePath(level.file)); }

}  // namespace lt
