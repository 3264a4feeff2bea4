/*
 * Keeps a list of level drafts with their wins in memory and in one JSON file that another running
 * copy may write too. A change edits levels_ first, notes the id in changed_, created_ or
 * removed_, and then calls Save, which writes the whole list. When the file is no longer as this
 * copy left it, Save first merges the two lists, and those notes tell whose version of a level
 * counts. Reading at the start and merging both go through LevelsOf, so the same checks hold for
 * both.
 */
#include "levels/my_levels.h"

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/json_text.h"
#include "platform/log.h"

namespace lt {

using nlohmann::json;

namespace {

// A hundred levels of a few kilobytes each, with room to spare.
constexpr size_t kMaxFileSize = 2 * 1024 * 1024;
constexpr int kMaxId = 1000000;

// Only a root that is no JSON object counts as damage; a bad entry inside does not, since LevelsOf
// leaves it out by itself.
std::optional<std::string> LevelsDamage(std::string_view text) {
    const json root = ParseJsonText(text);
    if (root.is_discarded() || !root.is_object()) return std::string("is not a file of levels");
    return std::nullopt;
}

// The levels of a file's text; entries that are not levels are left out, one by one.
std::vector<MyLevel> LevelsOf(const json& root) {
    std::vector<MyLevel> out;
    const auto list = root.find("levels");
    if (list == root.end() || !list->is_array()) return out;
    for (const json& e : *list) {
        if (out.size() >= MyLevels::kMaxLevels) break;
        if (!e.is_object() || !e.contains("id") || !e["id"].is_number_integer() || !e.contains("draft") ||
            !e["draft"].is_object()) {
            continue;
        }
        const int id = e["id"].get<int>();
        if (id <= 0 || id > kMaxId) continue;
        // The first of two entries with one id wins, so Find and the merge in Save can count on
        // unique ids.
        if (std::any_of(out.begin(), out.end(), [&](const MyLevel& l) { return l.id == id; })) continue;
        std::string why;
        const std::optional<LevelDraft> draft = DraftFromJson(e["draft"].dump(), why);
        if (!draft) {
            Log::Warning("Levels file: level " + std::to_string(id) + " left out: " + why);
            continue;
        }
        MyLevel level;
        level.id = id;
        level.draft = *draft;
        // These three fields are optional: one that is absent or of the wrong type keeps its
        // default and does not cost the level its place.
        if (e.contains("fromCode") && e["fromCode"].is_boolean()) level.fromCode = e["fromCode"].get<bool>();
        if (e.contains("wins") && e["wins"].is_number_integer()) level.wins = std::clamp(e["wins"].get<int>(), 0, 1000000);
        if (e.contains("completed") && e["completed"].is_boolean()) level.completed = e["completed"].get<bool>();
        out.push_back(std::move(level));
    }
    return out;
}

}  // namespace

MyLevels::MyLevels() = default;

MyLevels::MyLevels(std::string path)
    : file_(std::make_unique<KeptFile>(std::move(path), "Levels file", kMaxFileSize, &LevelsDamage)) {
    if (const std::optional<std::string> text = file_->Open()) ReadText(*text);
}

MyLevels::~MyLevels() = default;

// "saves/a.json" gives "saves/a.levels.json"; any other extension stays in the name, so
// "saves/a.dat" gives "saves/a.dat.levels.json".
std::string MyLevels::PathBeside(const std::string& savePath) {
    const std::filesystem::path p(savePath);
    const std::string stem = p.extension() == ".json" ? p.stem().string() : p.filename().string();
    return (p.parent_path() / (stem + ".levels.json")).string();
}

std::string MyLevels::KeyOf(int id) { return "Own" + std::to_string(id); }

void MyLevels::ReadText(const std::string& text) {
    const json root = ParseJsonText(text);
    if (!root.is_object()) return;
    levels_ = LevelsOf(root);
    editing_.reset();
    if (const auto e = root.find("editing"); e != root.end() && e->is_number_integer()) {
        const int id = e->get<int>();
        // levels_ must be filled by now: an id whose level was left out then counts as nothing
        // being edited.
        if (Find(id) != nullptr) editing_ = id;
    }
}

std::string MyLevels::Text() const {
    json list = json::array();
    for (const MyLevel& l : levels_) {
        // The draft's text is parsed again so that it is nested as an object; LevelsOf skips an
        // entry whose draft is a string.
        list.push_back({{"id", l.id},
                        {"fromCode", l.fromCode},
                        {"wins", l.wins},
                        {"completed", l.completed},
                        {"draft", ParseJsonText(DraftJson(l.draft))}});
    }
    json root = {{"format", 1}, {"levels", list}};
    if (editing_) root["editing"] = *editing_;
    return root.dump(1) + "\n";
}

// The pointer leads into levels_, which Add, Remove and a merge in Save rearrange, so do not hold
// it across a change.
const MyLevel* MyLevels::Find(int id) const {
    for (const MyLevel& l : levels_) {
        if (l.id == id) return &l;
    }
    return nullptr;
}

MyLevel* MyLevels::FindMutable(int id) { return const_cast<MyLevel*>(Find(id)); }

std::optional<int> MyLevels::Add(const LevelDraft& draft, bool fromCode) {
    if (levels_.size() >= kMaxLevels) return std::nullopt;
    // One above the highest id held: with 3 and 7 the new level gets 8, in an empty list 1.
    int id = 1;
    for (const MyLevel& l : levels_) id = std::max(id, l.id + 1);
    MyLevel level;
    level.id = id;
    level.draft = draft;
    level.fromCode = fromCode;
    levels_.insert(levels_.begin(), level);
    changed_.insert(id);
    created_.insert(id);
    Save();
    return id;
}

bool MyLevels::Update(int id, const LevelDraft& draft) {
    MyLevel* level = FindMutable(id);
    if (level == nullptr) return false;
    // An equal draft keeps its wins and skips the write. A different one starts again from zero,
    // so wins count only for the draft they were made on.
    if (level->draft == draft) return true;
    level->draft = draft;
    level->wins = 0;
    level->completed = false;
    changed_.insert(id);
    return Save();
}

// False means an unknown id or a failed write; in the second case the level is gone from levels_
// all the same.
bool MyLevels::Remove(int id) {
    const auto it = std::find_if(levels_.begin(), levels_.end(), [&](const MyLevel& l) { return l.id == id; });
    if (it == levels_.end()) return false;
    levels_.erase(it);
    removed_.insert(id);
    changed_.erase(id);
    if (editing_ == id) {
        editing_.reset();
        editingChanged_ = true;
    }
    return Save();
}

void MyLevels::NoteWin(int id) {
    MyLevel* level = FindMutable(id);
    if (level == nullptr) return;
    ++level->wins;
    // A draft with 5 dots is completed at its fifth win, one with 0 dots at its third.
    const int needed = level->draft.dots == 0 ? 3 : level->draft.dots;
    if (level->wins >= needed) level->completed = true;
    changed_.insert(id);
    Save();
}

void MyLevels::SetEditing(std::optional<int> id) {
    if (id && Find(*id) == nullptr) id.reset();
    if (editing_ == id) return;
    editing_ = id;
    editingChanged_ = true;
    Save();
}

bool MyLevels::Save() {
    // Without a file, as after the default constructor, the levels live in memory only and saving
    // counts as a success.
    if (file_ == nullptr) return true;
    std::string why;
    SaveProblem problem = SaveProblem::None;
    const bool written = file_->Write(
        [this](const KeptFile::OnDisk& current) {
            // Another copy's levels join ours: what this copy changed or removed since it last
            // met the file is ours, everything else the file's.
            if (!current.asLeft && current.text) {
                const json root = ParseJsonText(*current.text);
                if (root.is_object()) {
                    // The file's list is the base, so a level that the other copy removed
                    // disappears here too, unless this copy has changed it.
                    std::vector<MyLevel> merged = LevelsOf(root);
                    std::erase_if(merged, [&](const MyLevel& l) { return removed_.count(l.id) > 0; });
                    // Must lie above the ids of both lists, or a renumbered level could land on an
                    // id already taken.
                    int next = 1;
                    for (const MyLevel& l : merged) next = std::max(next, l.id + 1);
                    for (const MyLevel& l : levels_) next = std::max(next, l.id + 1);
                    std::vector<MyLevel> ours;
                    for (const MyLevel& l : levels_) {
                        if (changed_.count(l.id)) ours.push_back(l);
                    }
                    for (MyLevel& l : ours) {
                        // Looked up afresh for each level, since an insert into `merged`
                        // invalidates earlier iterators.
                        const auto there = std::find_if(merged.begin(), merged.end(), [&](const MyLevel& m) { return m.id == l.id; });
                        if (there == merged.end()) {
                            merged.insert(merged.begin(), l);
                        } else if (!created_.count(l.id)) {
                            *there = l;
                        } else {
                            // Both copies made a level under one number: ours takes the next.
                            if (editing_ == l.id) editing_ = next;
                            // If both copies held 1 to 3 and each made a 4, the file's 4 stays and
                            // ours becomes 5.
                            l.id = next++;
                            merged.insert(merged.begin(), l);
                        }
                    }
                    // New levels go in at the front, so the cut falls on the end of the list.
                    if (merged.size() > kMaxLevels) merged.resize(kMaxLevels);
                    levels_ = std::move(merged);
                    if (!editingChanged_ && root.contains("editing") && root["editing"].is_number_integer()) {
                        editing_ = root["editing"].get<int>();
                    }
                    // Find searches levels_, so this check has to come after the merged list has
                    // moved in.
                    if (editing_ && Find(*editing_) == nullptr) editing_.reset();
                }
            }
            // Built after the merge, so the text written holds the levels of both copies.
            return Text();
        },
        why, problem);
    if (written) {
        // The notes are dropped only once the file is written; after a failure they stay for the
        // next Save.
        changed_.clear();
        created_.clear();
        removed_.clear();
        editingChanged_ = false;
        problem_.clear();
    } else {
        problem_ = why;
        Log::Warning("Levels file: " + why);
    }
    return written;
}

}  // namespace lt
