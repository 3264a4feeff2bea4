// A file the game keeps between runs (the save, the achievements file): how it is read,
// what becomes of a damaged one, and how it is written while other copies of the game may
// write it too.
//
// Opening reads the file through the capped reader. A file that is not one of ours (torn,
// not JSON, far too large) is set aside as <file>.corrupt-<n> and the owner starts from
// nothing; only the 3 newest damaged copies are kept, and a damaged file that cannot be set
// aside (no room for a copy) is said so in the log and replaced by the next good write. A
// file the system keeps us from (permissions, a directory, a pipe) is left as it is and
// nothing is written over it. A file with entries the owner could not use is kept as it was
// beside the first write, as <file>.skipped-<n> (the 3 newest of those too).
//
// Every write takes an advisory lock (<file>.lock beside it), reads the file again under it,
// lets the owner merge what is there with its own changes, and writes the result atomically.
// So two copies of the game on one file never lose each other's writes. Where the system has
// no locks (a browser), the write still merges with what is there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lt {

// What the owner made of a file's text: nothing when it is one of ours; why otherwise.
using KeptFileCheck = std::function<std::optional<std::string>(std::string_view text)>;

// Why a write did not reach the file, as the player is told.
enum class SaveProblem {
    None,
    NoSpace,     // the disk or the browser's storage is full
    Denied,      // permissions, or a read-only disk
    InTheWay,    // a file we could not read sits where the save goes
    TooLarge,    // the text would be too large to read back
    Other,
};

class KeptFile {
public:
    // `what` names the file in the log ("Preferences file"); `maxBytes` caps reading and writing.
    KeptFile(std::string path, std::string what, size_t maxBytes, KeptFileCheck check);

    // Reads the file as it is when the owner opens it. Nothing for a missing file, a damaged
    // one (set aside) and one the system keeps us from (then Writable() is false).
    std::optional<std::string> Open();

    // The next write keeps `text` (the file as it was read) beside it first, because the owner
    // could not use all of it.
    void KeepBesideNextWrite(std::string text) { unusedText_ = std::move(text); }

    // Writes under the lock: `compose` gets the file as it is now and returns what to write.
    // False with `why` and `problem` set when nothing was written.
    struct OnDisk {
        bool asLeft = false;              // as this copy last read or wrote it: nothing to merge
        std::optional<std::string> text;  // otherwise its text; nothing when there is none, or
                                          // it was damaged and set aside
    };
    using Compose = std::function<std::string(const OnDisk& current)>;
    bool Write(const Compose& compose, std::string& why, SaveProblem& problem);

    // The file's text when another copy has replaced it since this one last read or wrote it;
    // nothing when it is as this copy left it, missing, or not one of ours.
    std::optional<std::string> ReadIfChanged();

    bool Writable() const { return writable_; }
    const std::string& Path() const { return path_; }

    // How many damaged or skipped copies of a file are kept.
    static constexpr int kKeptCopies = 3;

private:
    struct Stamp {
        bool exists = false;
        uint64_t device = 0, inode = 0, size = 0;
        int64_t modifiedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp StampNow() const;
    // Reads the file; a damaged one is set aside. `opening`: the first read of the run.
    std::optional<std::string> ReadChecked(bool opening);
    void SetAside(const std::string& why);
    void KeepSkipped();

    std::string path_;
    std::string what_;
    size_t maxBytes_;
    KeptFileCheck check_;
    bool writable_ = true;
    Stamp known_;       // the file as this copy last read or wrote it
    Stamp passedOver_;  // a damaged file another copy left, for the next write to set aside
    std::optional<std::string> unusedText_;
};

// Where a kept file's truth lives outside this process's files (a browser's storage, which
// other tabs write), `refresh` brings the file up to date; every write calls it under the lock
// before it reads the file again.
void SetKeptFileRefresh(std::function<void(const std::string& path)> refresh);

// Removes all but the `keep` newest `<target>.<tag>-<n>` copies beside the write target of
// `path`, and gives the number the next copy takes (one past the newest).
int PruneCopies(const std::string& path, std::string_view tag, int keep);

}  // namespace lt
