// The preference store: every setting and all the progress the game keeps between runs.
//
// A store is either in memory only (tests, trial rounds of the headless runner) or bound to
// one file. A bound store writes the whole file on every change that changes something, and
// always atomically (temporary file in the same directory, fsync, rename), so a crash or a
// kill leaves either the old save or the new one, never a torn or empty one.
//
// Nothing here throws: a save that is not a save (torn, not JSON, far too large) is moved
// aside as <file>.corrupt-<n> and the store starts from defaults; a save that cannot be
// opened (permissions, a directory, a pipe) is left where it is and the run keeps its changes
// in memory; entries of the wrong type are skipped, and the first write keeps the old file
// beside the new one as <file>.skipped-<n>; a save that cannot be written is reported once
// in the log and the game goes on with the values in memory. A save that is a symbolic link
// stays one: writes replace the file it leads to. Temporary files left by killed writes are
// removed when the store opens.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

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

    // The bound file; empty for an in-memory store.
    const std::string& Path() const { return path_; }

private:
    void Load();
    void OpenFailed(std::string_view why) noexcept;
    void SetAside(const std::string& why);
    void Save();
    void ReportWriteFailure(std::string_view why) noexcept;

    std::string path_;
    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;      // values_ holds changes the file does not have yet
    bool writable_ = true;    // false when a save we could not read is still in the way
    bool warnedWrite_ = false;
    // The save as read, while it holds entries the store could not use: the first write keeps
    // it beside the new save, so that no value is lost unseen.
    std::optional<std::string> unusedText_;
};

}  // namespace lt
