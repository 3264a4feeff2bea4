// The preference store: every setting and all the progress the game keeps between runs.
//
// A store is either in memory only (tests, trial rounds of the headless runner) or bound to
// one file (a kept file: see platform/kept_file.h for how it is read, set aside when damaged,
// locked and written). A bound store writes the whole file whenever a change is committed,
// always atomically, so a crash or a kill leaves either the old save or the new one.
//
// Writes commit one by one, except within a batch (PrefBatch, and every frame of an engine):
// all the writes of a batch go to the file as one save, so a kill leaves all of them or none.
//
// Other copies of the game may write the same save (a window and a headless run, two browser
// tabs). Each commit reads the save again under the lock and merges: a key this copy changed
// takes this copy's value, every other key the file's, except for the keys the game marks
// (SetMergeRule): those never go backwards whoever wrote last. Between commits, FollowOthers
// takes in what other copies wrote.
//
// Nothing here throws: a save that is not a save is set aside and the store starts from
// defaults; a save that cannot be opened is left where it is and the run keeps its changes in
// memory; entries of the wrong type are skipped and the file as it was is kept beside the
// first write; a save that cannot be written is reported once in the log, Problem() says why
// until a write works again, and the game goes on with the values in memory. A save that is
// a symbolic link stays one: writes replace the file it leads to.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/kept_file.h"

namespace lt {

// A stored value: each key holds either a 32-bit integer or a 32-bit float.
using PrefValue = std::variant<int32_t, float>;

// A value typed on a command line: a whole number within 32 bits, or a finite 32-bit float.
// Nothing on anything else.
std::optional<PrefValue> ParsePrefText(std::string_view text, bool asFloat);

// A save's text, read: the values, and the entries that could not be used with the reason
// for each; or, when the text is not a save at all, why.
struct PrefsText {
    std::map<std::string, PrefValue, std::less<>> values;
    std::vector<std::pair<std::string, std::string>> skipped;
    std::optional<std::string> unreadable;
};
PrefsText ParsePrefsText(std::string_view text);
// The text of a save holding `values`, as the store writes it.
std::string PrefsSaveText(const std::map<std::string, PrefValue, std::less<>>& values);

// How a key merges with the save another copy of the game wrote.
enum class PrefMerge {
    LastWriter,  // a key this copy changed takes its value; any other, the file's
    Maximum,     // the larger of the two, whoever changed it
    Count,       // a count of events: the file's count plus this copy's own since it last read
    Completion,  // a level's progress: a value of 3 or more (completed) is never lost to a
                 // smaller one; otherwise as LastWriter
};
using PrefMergeRule = std::function<PrefMerge(std::string_view key)>;
using PrefMap = std::map<std::string, PrefValue, std::less<>>;

// The merge of one key: `disk` the file's value now, `base` the file's value when this copy
// last read or wrote it, `mine` this copy's, `changedHere` whether this copy wrote it since.
PrefValue MergePrefValue(PrefMerge rule, const PrefValue* disk, const PrefValue* base, const PrefValue& mine,
                         bool changedHere);

class PrefStore {
public:
    using Value = PrefValue;

    // In memory only: nothing is read or written.
    PrefStore();
    // Bound to `path`: loads it now (a missing file is a fresh installation) and writes it on
    // every change. The directory is created when the first write needs it.
    explicit PrefStore(std::string path);
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;
    ~PrefStore();

    // $XDG_DATA_HOME/looptrail/prefs.json, with XDG_DATA_HOME defaulting to ~/.local/share.
    static std::string DefaultPath();

    // A key never written, or written with the other type, reads as 0.
    int32_t GetInt(std::string_view key) const;
    float GetFloat(std::string_view key) const;
    // A write replaces whatever the key held, of either type.
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void Set(std::string_view key, Value value);

    bool Has(std::string_view key) const;
    // Every stored key with its value, sorted by key.
    std::vector<std::pair<std::string, Value>> Entries() const;

    // Writes out anything a failed write left unsaved; a no-op when all is on disk.
    void Flush();

    // Writes made between BeginBatch and the matching EndBatch are committed together by the
    // outermost EndBatch. Batches nest.
    void BeginBatch() { ++batchDepth_; }
    void EndBatch();

    // Takes in what another copy of the game wrote to the save since this one last read or
    // wrote it (a cheap look at the file when nothing changed).
    void FollowOthers();

    // How keys merge with other copies' writes; LastWriter for every key until it is set.
    void SetMergeRule(PrefMergeRule rule) { rule_ = std::move(rule); }

    // Why the last commit did not reach the file; None while saving works.
    SaveProblem Problem() const { return problem_; }

    // The bound file; empty for an in-memory store.
    const std::string& Path() const { return path_; }

private:
    void Load();
    void OpenFailed(std::string_view why) noexcept;
    void Commit() noexcept;
    void Save();
    PrefMap Merged(const PrefMap& disk) const;
    void ReportWriteFailure(std::string_view why) noexcept;

    std::string path_;
    std::unique_ptr<KeptFile> file_;
    PrefMap values_;
    PrefMap base_;                 // the file as this copy last read or wrote it
    std::set<std::string, std::less<>> changed_;  // keys written here that the file does not have yet
    PrefMergeRule rule_;
    int batchDepth_ = 0;
    bool warnedWrite_ = false;
    SaveProblem problem_ = SaveProblem::None;
    std::chrono::steady_clock::time_point retryAfter_{};  // of a batch, after a failed write
};

// Commits a store's writes made during its life as one save.
class PrefBatch {
public:
    explicit PrefBatch(PrefStore& store) : store_(store) { store_.BeginBatch(); }
    ~PrefBatch() { store_.EndBatch(); }
    PrefBatch(const PrefBatch&) = delete;
    PrefBatch& operator=(const PrefBatch&) = delete;

private:
    PrefStore& store_;
};

}  // namespace lt
