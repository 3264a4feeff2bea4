/*
 * Counts the hints taken per level and marks the levels whose latest completion used one. Open
 * fills the two collections from the hints file or, for a save without a path, from a table shared
 * by the whole program. Use and Completed then change the store's own copy and end in Save, which
 * puts everything back where it came from. An unkept store skips both ends and lives only in its
 * object.
 */
#include "scoring/hint_store.h"

#include <filesystem>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace lt {

namespace {

constexpr size_t kMaxHintFileBytes = 1u << 20;

// Hints of saves that live in memory only, by their store.
struct MemoryHints {
    std::map<std::string, int> used;
    std::set<std::string> helped;
};
std::mutex& MemoryMutex() {
    static std::mutex m;
    return m;
}
// The table is handed out by reference, so a caller must hold MemoryMutex for as long as it uses
// it, as Open and Save do.
std::map<const PrefStore*, MemoryHints>& Memory() {
    static std::map<const PrefStore*, MemoryHints> memory;
    return memory;
}

}  // namespace

std::string HintStore::PathBeside(const std::string& savePath) {
    const std::filesystem::path p(savePath);
    // Only a ".json" ending is dropped: "save.json" gives "save.hints.json", while "save.dat"
    // gives "save.dat.hints.json".
    const std::string stem = p.extension() == ".json" ? p.stem().string() : p.filename().string();
    return (p.parent_path() / (stem + ".hints.json")).string();
}

HintStore HintStore::Unkept() {
    HintStore store;
    store.unkept_ = true;
    return store;
}

HintStore HintStore::Open(const PrefStore& save) {
    HintStore store;
    if (save.Path().empty()) {
        store.memory_ = &save;
        std::lock_guard<std::mutex> lock(MemoryMutex());
        if (const auto it = Memory().find(&save); it != Memory().end()) {
            store.used_ = it->second.used;
            store.helped_ = it->second.helped;
        }
        return store;
    }
    store.path_ = PathBeside(save.Path());
    const FileRead read = ReadSmallFile(store.path_, kMaxHintFileBytes);
    if (read.status == FileStatus::Missing) return store;
    std::string why = read.why;
    if (read.status != FileStatus::Ok || !store.Read(read.text, why)) {
        // A damaged file is kept aside, and the hints start afresh: three a level.
        std::string moveWhy;
        // Only a file that was read but not understood is moved; after a failed read it stays
        // where it is.
        const auto aside = read.status == FileStatus::Ok ? MoveAside(store.path_, "corrupt", moveWhy) : std::nullopt;
        Log::Warning("Hints file " + store.path_ + " could not be read (" + why + ")" +
                     (aside ? "; kept as " + *aside : std::string()));
        // Read fills the collections as it goes, so a bad "helped" list can leave counts from a
        // good "used" behind.
        store.used_.clear();
        store.helped_.clear();
    }
    return store;
}

int HintStore::Left(const std::string& level) const {
    const auto it = used_.find(level);
    return kPerLevel - (it == used_.end() ? 0 : it->second);
}

bool HintStore::Use(const std::string& level) {
    // Refusing at zero keeps a count from passing 3, the most that Read accepts.
    if (Left(level) <= 0) return false;
    ++used_[level];
    Save();
    return true;
}

void HintStore::Completed(const std::string& level) {
    // The count must be looked at before it is erased below. A completion without hints also
    // removes the mark of an earlier, helped one.
    const auto it = used_.find(level);
    if (it != used_.end() && it->second > 0) {
        helped_.insert(level);
    } else {
        helped_.erase(level);
    }
    used_.erase(level);
    Save();
}

std::string HintStore::Text() const {
    nlohmann::json used = nlohmann::json::object();
    for (const auto& [level, n] : used_) used[level] = n;
    nlohmann::json helped = nlohmann::json::array();
    for (const std::string& level : helped_) helped.push_back(level);
    // The fields in the file's own order, two spaces an indent; a line break in a dump is always
    // one of its own lines (a text's is escaped), and each goes one level deeper here.
    const auto nested = [](const nlohmann::json& v) {
        std::string out;
        for (char c : v.dump(2)) {
            out += c;
            if (c == '\n') out += "  ";
        }
        return out;
    };
    // Put together by hand because nlohmann::json sorts an object's keys: one dump would give
    // helped, used, version.
    return "{\n  \"version\": 1,\n  \"used\": " + nested(used) + ",\n  \"helped\": " + nested(helped) + "\n}\n";
}

bool HintStore::Read(const std::string& text, std::string& why) {
    const nlohmann::json j = ParseJsonText(text);
    // The comma sets the reason first and then returns false.
    if (j.is_discarded() || !j.is_object()) return why = "not a JSON object", false;
    const auto used = j.find("used");
    const auto helped = j.find("helped");
    if (used == j.end() || !used->is_object()) return why = "used: an object is wanted", false;
    if (helped == j.end() || !helped->is_array()) return why = "helped: a list is wanted", false;
    for (const auto& [level, n] : used->items()) {
        // The type is tested first, since get throws on a value that is no number.
        if (!n.is_number_integer() || n.get<int64_t>() < 0 || n.get<int64_t>() > kPerLevel) {
            return why = "used[\"" + level + "\"]: a count from 0 to 3 is wanted", false;
        }
        // A zero is accepted but not stored: Left takes a missing level as none used.
        if (n.get<int>() > 0) used_[level] = n.get<int>();
    }
    for (const auto& level : *helped) {
        if (!level.is_string()) return why = "helped: level keys are wanted", false;
        helped_.insert(level.get<std::string>());
    }
    return true;
}

void HintStore::Save() {
    if (unkept_) return;
    if (memory_ != nullptr) {
        std::lock_guard<std::mutex> lock(MemoryMutex());
        Memory()[memory_] = {used_, helped_};
        return;
    }
    std::string why;
    // A failed write is only logged; the counts stay in the store, and the next change writes them
    // all again.
    if (!WriteFileAtomically(path_, Text(), why)) Log::Warning("Hints file " + path_ + " could not be written (" + why + ")");
}

}  // namespace lt
