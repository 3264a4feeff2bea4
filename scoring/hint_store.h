// The hints a player has used, kept in a file of their own beside the save
// ("<save>.hints.json"), written whole and atomically at every change: per level, the hints
// used since it was last completed (three a level), and the levels completed with help. A
// store in memory (no save file) keeps them for as long as the program runs.
#pragma once

#include <map>
#include <set>
#include <string>

namespace lt {

class PrefStore;

class HintStore {
public:
    static constexpr int kPerLevel = 3;

    // The hints of the player whose save this is, as they stand now.
    static HintStore Open(const PrefStore& save);
    static std::string PathBeside(const std::string& savePath);
    // The hints of a round played from a code: three as a level's, kept by the round itself
    // and never written, so they never count against the level's own.
    static HintStore Unkept();

    int Left(const std::string& level) const;
    // Whether the level's latest completion was with a hint.
    bool Helped(const std::string& level) const { return helped_.count(level) > 0; }
    // Takes one of the level's hints; false when none is left.
    bool Use(const std::string& level);
    // The level is completed: its hints come back, and it was completed with help if any was
    // used on the way.
    void Completed(const std::string& level);

    // The file's text, and reading it back (what cannot be read is left out, with a reason).
    std::string Text() const;
    bool Read(const std::string& text, std::string& why);

private:
    void Save();

    std::string path_;       // empty: kept in memory
    const PrefStore* memory_ = nullptr;
    bool unkept_ = false;
    std::map<std::string, int> used_;
    std::set<std::string> helped_;
};

}  // namespace lt
