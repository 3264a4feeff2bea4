#include "platform/kept_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/log.h"

namespace lt {

namespace fs = std::filesystem;

namespace {

// A copy of the game holds the lock for one write, a few milliseconds. One that holds it far
// longer is stopped or stuck: the write goes ahead rather than freeze the game.
constexpr auto kLockPatience = std::chrono::seconds(3);
constexpr auto kLockPoll = std::chrono::milliseconds(2);

std::function<void(const std::string&)>& Refresher() {
    static std::function<void(const std::string&)> refresh;
    return refresh;
}

// The advisory lock of one write, on `<target>.lock`. A lock file that cannot be made (a
// read-only folder) or a system without locks leaves the write unlocked: it fails or stands
// alone then anyway.
class WriteLock {
public:
    explicit WriteLock(const std::string& target) {
        fd_ = ::open((target + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
        if (fd_ < 0) return;
        const auto giveUp = std::chrono::steady_clock::now() + kLockPatience;
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) return;  // no locks here
            if (std::chrono::steady_clock::now() >= giveUp) {
                Log::Warning("The lock " + target + ".lock is held for long by another copy of the game; writing without it");
                return;
            }
            std::this_thread::sleep_for(kLockPoll);
        }
    }
    ~WriteLock() {
        if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

private:
    int fd_ = -1;
};

// The reasons of the system as the file functions give them, sorted for the player.
SaveProblem ProblemOf(const std::string& why) {
    const auto says = [&why](int error) { return why.find(std::generic_category().message(error)) != std::string::npos; };
    if (says(ENOSPC) || says(EDQUOT) || says(EFBIG)) return SaveProblem::NoSpace;
    if (says(EACCES) || says(EPERM) || says(EROFS)) return SaveProblem::Denied;
    return SaveProblem::Other;
}

// n of a name `<base>.<tag>-<n>`, or 0 when the name is not one of those.
int CopyNumber(const std::string& name, const std::string& prefix) {
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 9 || name.compare(0, prefix.size(), prefix) != 0) {
        return 0;
    }
    int n = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

}  // namespace

void SetKeptFileRefresh(std::function<void(const std::string& path)> refresh) { Refresher() = std::move(refresh); }

int PruneCopies(const std::string& path, std::string_view tag, int keep) {
    const fs::path target = WriteTarget(path);
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string prefix = target.filename().string() + "." + std::string(tag) + "-";
    std::vector<std::pair<int, fs::path>> copies;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const int n = CopyNumber(it->path().filename().string(), prefix);
        if (n > 0) copies.emplace_back(n, it->path());
    }
    std::sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const int next = copies.empty() ? 1 : copies.front().first + 1;
    for (size_t i = static_cast<size_t>(std::max(keep, 0)); i < copies.size(); ++i) fs::remove(copies[i].second, ec);
    return next;
}

KeptFile::KeptFile(std::string path, std::string what, size_t maxBytes, KeptFileCheck check)
    : path_(std::move(path)), what_(std::move(what)), maxBytes_(maxBytes), check_(std::move(check)) {}

KeptFile::Stamp KeptFile::StampNow() const {
    struct stat st {};
    Stamp s;
    if (::stat(path_.c_str(), &st) != 0) return s;
    s.exists = true;
    s.device = static_cast<uint64_t>(st.st_dev);
    s.inode = static_cast<uint64_t>(st.st_ino);
    s.size = static_cast<uint64_t>(st.st_size);
    s.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

std::optional<std::string> KeptFile::Open() {
    // Temporary files of writes that were killed; a fresh one may be another copy's write.
    // Reading needs no lock: every write replaces the file whole.
    RemoveStaleTemporaries(path_);
    return ReadChecked(true);
}

std::optional<std::string> KeptFile::ReadChecked(bool opening) {
    const Stamp stamp = StampNow();
    FileRead file = ReadSmallFile(path_, maxBytes_);
    switch (file.status) {
        case FileStatus::Ok: break;
        case FileStatus::Missing: known_ = stamp; return std::nullopt;
        case FileStatus::TooLarge: SetAside(file.why); return std::nullopt;
        case FileStatus::Denied:
        case FileStatus::NotRegular:
        case FileStatus::Failed:
            // The file may be fine: it stays where it is, and nothing is written over it.
            writable_ = false;
            Log::Warning(what_ + " " + path_ + " " + file.why +
                         (opening ? "; it is left as it is, and changes stay in memory only"
                                  : "; it is left as it is, and changes from now on stay in memory only"));
            return std::nullopt;
    }
    if (const std::optional<std::string> damage = check_(file.text)) {
        SetAside(*damage);
        return std::nullopt;
    }
    known_ = stamp;
    return std::move(file.text);
}

// Keeps a damaged file as <file>.corrupt-<n>, never over an earlier copy, so that a bad file
// costs the player nothing that could still be rescued by hand; the oldest copies go.
void KeptFile::SetAside(const std::string& why) {
    const int next = PruneCopies(path_, "corrupt", kKeptCopies - 1);
    std::string moveWhy;
    if (const std::optional<std::string> aside = MoveAside(path_, "corrupt", moveWhy, next)) {
        Log::Warning(what_ + " " + path_ + " could not be read (" + why + "); kept it as " + *aside +
                     " and started from nothing in it");
    } else {
        // The good state matters more than the damaged copy: saving goes on over it.
        Log::Warning(what_ + " " + path_ + " could not be read (" + why + ") nor kept aside (" + moveWhy +
                     "); started from nothing in it, and the next save replaces it");
    }
    known_ = StampNow();
}

void KeptFile::KeepSkipped() {
    if (!unusedText_) return;
    const int next = PruneCopies(path_, "skipped", kKeptCopies - 1);
    std::string why;
    if (const std::optional<std::string> aside = WriteAside(path_, "skipped", *unusedText_, why, next)) {
        Log::Warning(what_ + " " + path_ + ": kept it as it was, with the entries that could not be used, as " + *aside);
    } else {
        Log::Warning(what_ + " " + path_ + ": could not keep a copy with the entries that could not be used (" + why + ")");
    }
    unusedText_.reset();
}

bool KeptFile::Write(const Compose& compose, std::string& why, SaveProblem& problem) {
    problem = SaveProblem::None;
    if (!writable_) {
        why = "a file that could not be read is in the way";
        problem = SaveProblem::InTheWay;
        return false;
    }
    const WriteLock lock(WriteTarget(path_));
    if (Refresher()) Refresher()(path_);
    OnDisk current;
    // A file nobody replaced since this copy wrote it needs no second reading.
    current.asLeft = known_.exists && StampNow() == known_;
    if (!current.asLeft) current.text = ReadChecked(false);
    if (!writable_) {
        why = "a file that could not be read is in the way";
        problem = SaveProblem::InTheWay;
        return false;
    }
    const std::string text = compose(current);
    if (text.size() > maxBytes_) {
        why = "it would be larger than " + std::to_string(maxBytes_) + " bytes, too large to read back";
        problem = SaveProblem::TooLarge;
        return false;
    }
    KeepSkipped();
    if (!WriteFileAtomically(path_, text, why)) {
        problem = ProblemOf(why);
        return false;
    }
    known_ = StampNow();
    return true;
}

std::optional<std::string> KeptFile::ReadIfChanged() {
    if (!writable_) return std::nullopt;
    const Stamp stamp = StampNow();
    if (stamp == known_ || stamp == passedOver_) return std::nullopt;
    if (!stamp.exists) {
        known_ = stamp;
        return std::nullopt;
    }
    FileRead file = ReadSmallFile(path_, maxBytes_);
    if (file.status != FileStatus::Ok || check_(file.text)) {
        // A damaged file is left to the next write, which reads it again and sets it aside
        // under the lock; until it changes, it is not read again.
        passedOver_ = stamp;
        return std::nullopt;
    }
    known_ = stamp;
    return std::move(file.text);
}

}  // namespace lt
