#include "levels/strong_table.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/files.h"

namespace lt {

namespace {

constexpr size_t kMaxLevelBytes = 4u << 20;
constexpr size_t kMaxTableBytes = 16u << 20;

double Rounded(double v) { return std::round(v * 10000.0) / 10000.0; }

}  // namespace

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
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string StrongTablePath(const std::string& levelFile) {
    const std::filesystem::path file(levelFile);
    return (file.parent_path() / "strong" / file.filename()).string();
}

std::string StrongTableText(const StrongTable& table) {
    nlohmann::ordered_json j;
    j["level"] = table.level;
    j["fingerprint"] = table.fingerprint;
    nlohmann::ordered_json answers = nlohmann::ordered_json::object();
    for (const auto& [board, a] : table.answers) answers[board] = {a.spot, Rounded(a.value), Rounded(a.win)};
    j["answers"] = answers;
    // One answer a line: the tables stay readable and their changes small.
    std::string text = "{\n  \"level\": " + j["level"].dump() + ",\n  \"fingerprint\": " + j["fingerprint"].dump() +
                       ",\n  \"answers\": {";
    bool first = true;
    for (const auto& [board, a] : answers.items()) {
        text += std::string(first ? "" : ",") + "\n    " + nlohmann::ordered_json(board).dump() + ": " + a.dump();
        first = false;
    }
    text += "\n  }\n}\n";
    return text;
}

StrongTableLoad ParseStrongTable(const std::string& text, const std::string& file) {
    StrongTableLoad load;
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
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
    const auto answers = j.find("answers");
    if (answers == j.end() || !answers->is_object()) return load.error = file + ": answers: an object is wanted", load;
    for (const auto& [board, a] : answers->items()) {
        const bool good = a.is_array() && a.size() == 3 && a[0].is_string() && a[1].is_number() && a[2].is_number() &&
                          a[1].get<double>() >= 0.0 && a[1].get<double>() <= 1.0 && a[2].get<double>() >= 0.0 &&
                          a[2].get<double>() <= a[1].get<double>() + 1e-9;
        if (!good) return load.error = file + ": answers[\"" + board + "\"]: [spot, value, win] is wanted", load;
        table.answers[board] = {a[0].get<std::string>(), a[1].get<double>(), a[2].get<double>()};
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
        load.table.reset();
    } else if (load.table->fingerprint != LevelFingerprint(level.file)) {
        load.error = path + ": fingerprint: worked out from another version of " + level.file;
        load.table.reset();
    }
    return load;
}

}  // namespace lt
