// The player's own levels: those made in the editor and those opened from level codes, each
// with its own progress (which counts toward none of the 72 levels' achievements), and which
// one is being edited. They live in a file of their own beside the save
// (`save.levels.json` beside `save.json`), kept as the save is (platform/kept_file.h): written
// whole and atomically after every step of the editor, under a lock, merged with what another
// copy of the game wrote, a damaged file set aside. A kill in the middle of editing loses at
// most the step being written.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "levels/level_draft.h"
#include "platform/kept_file.h"

namespace lt {

struct MyLevel {
    int id = 0;
    LevelDraft draft;
    bool fromCode = false;  // opened from a level code rather than made here
    int wins = 0;           // rounds won since it was last changed
    bool completed = false; // won as many rounds as it has dots a side
    bool operator==(const MyLevel&) const = default;
};

class MyLevels {
public:
    static constexpr size_t kMaxLevels = 100;

    // In memory only: nothing is read or written.
    MyLevels();
    // Read from the file (a missing or damaged one gives no levels).
    explicit MyLevels(std::string path);
    ~MyLevels();

    static std::string PathBeside(const std::string& savePath);
    // The stored key a level of the player's own plays under ("Own3"); never a shipped level's.
    static std::string KeyOf(int id);

    // Newest first.
    const std::vector<MyLevel>& Levels() const { return levels_; }
    const MyLevel* Find(int id) const;

    // A new level, written at once; nothing when the list is full.
    std::optional<int> Add(const LevelDraft& draft, bool fromCode = false);
    // A step of the editor: the level's draft as it is now, written at once. Its progress
    // starts again, since the level it was won on is no more.
    bool Update(int id, const LevelDraft& draft);
    bool Remove(int id);
    // A round of it won; completed once as many rounds as it has dots a side are (3 on single
    // placement).
    void NoteWin(int id);

    // The level the editor has open, kept so that a run that ends in the middle of editing
    // opens it again.
    std::optional<int> Editing() const { return editing_; }
    void SetEditing(std::optional<int> id);

    // The last write's problem, empty when it went through.
    const std::string& Problem() const { return problem_; }

private:
    bool Save();
    void ReadText(const std::string& text);
    std::string Text() const;
    MyLevel* FindMutable(int id);

    std::unique_ptr<KeptFile> file_;  // none in memory
    std::vector<MyLevel> levels_;
    std::optional<int> editing_;
    bool editingChanged_ = false;
    std::set<int> changed_;  // written by this copy since it last read the file
    std::set<int> created_;  // added by this copy since then
    std::set<int> removed_;
    std::string problem_;
};

}  // namespace lt
