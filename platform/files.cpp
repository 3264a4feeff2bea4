/*
 * Every write of a replaceable file funnels through WriteTemporary: the content is produced once
 * into a synced sibling of the target, then given its final name by a rename or a hard link.
 * WriteFileWith picks the route first, testing for a descriptor name, then for something that is
 * not a regular file, and then resolving links with WriteTarget. An FdWriter hides whether the
 * content is ready text or comes from a callback, so the routes share one error path. The move,
 * cleanup and aside functions resolve through WriteTarget too, so they work beside the file that a
 * write would replace. Failures come back as a status or text, and the only state kept between
 * calls is the arriving check.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <system_error>

namespace lt {

namespace fs = std::filesystem;

namespace {

// Counts the numbers tried, not the highest one: with first = 5 the loops try 5 to 10003.
constexpr int kMaxAsideCopies = 9999;
constexpr int kMaxLinks = 40;  // as the system's own limit for one path lookup

std::string ErrnoText(int error) { return std::generic_category().message(error); }

// Both callers have already ruled out a regular file, so the last text stands for whatever other
// kind is left. Character and block devices share one text here; WriteFileWith words the block
// device itself, since it accepts character devices.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a directory";
    if (S_ISFIFO(mode)) return "is a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
    if (S_ISSOCK(mode)) return "is a socket";
    return "is not a regular file";
}

// Sole owner of a descriptor, so that early returns close it. Copying is deleted because two
// owners would close the same number twice.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now, reporting the error a delayed write may only show here.
    int Close() {
        const int r = ::close(fd_);
        // Cleared even when close failed, so the destructor does not close the number again; by
        // then it could belong to a file opened elsewhere in the process.
        fd_ = -1;
        return r;
    }

private:
    int fd_;
};

// One write call may take only part of the text. If 4 of 10 bytes go through, the next call starts
// at offset 4 with 6 left. Empty text makes no call and succeeds.
bool WriteAll(int fd, std::string_view text, std::string& why) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            // A signal arrived before anything was written, so the same range is tried again.
            if (errno == EINTR) continue;
            why = ErrnoText(errno);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Makes a rename in `dir` durable; some file systems cannot sync a directory, and the new
// file is complete either way.
void SyncDirectory(const fs::path& dir) {
    // The directory is empty when the target is a bare file name, which means the current
    // directory.
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Puts content into an open descriptor; false with `why` set when it cannot.
using FdWriter = std::function<bool(int fd, std::string& why)>;

// The lambda holds a view, not a copy, so the text must outlive the writer. The callers here use
// the writer up before they return.
FdWriter TextWriter(std::string_view text) {
    return [text](int fd, std::string& why) { return WriteAll(fd, text, why); };
}

// Hands a copy of the descriptor to `write` as a C file, and flushes it.
FdWriter StreamWriter(const FileWriter& write) {
    // `write` is captured by reference and must outlive the returned function, as it does within
    // WriteFileAtomically.
    return [&write](int fd, std::string& why) {
        // fclose closes the descriptor under the C file. Working on a copy leaves the original
        // open for the caller, which may still have to fsync it, or which may be the process's own
        // standard output.
        const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) {
            why = ErrnoText(errno);
            return false;
        }
        std::FILE* file = ::fdopen(copy, "wb");
        if (file == nullptr) {
            why = ErrnoText(errno);
            ::close(copy);
            return false;
        }
        bool ok = write(file, why);
        // Buffered bytes may reach the descriptor only now, so a full disk can first show here.
        // The test of `ok` keeps the earlier reason when `write` had already failed.
        if (std::fflush(file) != 0 && ok) {
            ok = false;
            why = ErrnoText(errno);
        }
        if (std::fclose(file) != 0 && ok) {
            ok = false;
            why = ErrnoText(errno);
        }
        return ok;
    };
}

// The descriptor of this process that `path` names through its links, as /dev/stdout,
// /dev/fd/1 and /proc/self/fd/1 do: written through, never replaced (a report sent to
// standard output lands where the shell pointed it, appended to a file or into a pipe).
std::optional<int> DescriptorNamed(const std::string& path) {
    const auto number = [](const std::string& name) -> std::optional<int> {
        if (name == "/dev/stdin") return 0;
        if (name == "/dev/stdout") return 1;
        if (name == "/dev/stderr") return 2;
        for (const std::string& dir : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                       std::string("/proc/thread-self/fd/"),
                                       "/proc/" + std::to_string(::getpid()) + "/fd/"}) {
            // Needs at least one character after the directory and allows at most nine, so the
            // largest number, 999999999, still fits an int.
            if (name.size() <= dir.size() || name.size() > dir.size() + 9 || name.compare(0, dir.size(), dir) != 0) {
                continue;
            }
            int n = 0;
            for (size_t i = dir.size(); i < name.size(); ++i) {
                if (name[i] < '0' || name[i] > '9') return std::nullopt;
                // Builds the number digit by digit: "12" gives 1, then 1 * 10 + 2 = 12.
                n = n * 10 + (name[i] - '0');
            }
            return n;
        }
        return std::nullopt;
    };
    try {
        fs::path current = path;
        for (int i = 0; i <= kMaxLinks; ++i) {
            // The name is tested before its link is followed. Under /proc the links of open
            // descriptors can lead to text such as "pipe:[123]", which is no usable path, so
            // resolving first would lose the number.
            if (const std::optional<int> n = number(current.lexically_normal().string())) return n;
            std::error_code ec;
            if (!fs::is_symlink(fs::symlink_status(current, ec))) return std::nullopt;
            const fs::path next = fs::read_symlink(current, ec);
            if (ec) return std::nullopt;
            // A relative link counts from the directory that holds it: /a/b pointing to c leads to
            // /a/c.
            current = next.is_absolute() ? next : current.parent_path() / next;
        }
    } catch (...) {
    }
    return std::nullopt;
}

// A character device or a named pipe, written as a shell's redirection would: in place,
// waiting for a slow reader. A pipe that nobody reads is refused rather than waited on.
bool WriteInPlace(const std::string& path, const FdWriter& write, std::string& why) {
    // With O_NONBLOCK, opening a pipe for writing fails at once with ENXIO when it has no reader,
    // instead of waiting for one.
    const int raw = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (raw < 0) {
        why = errno == ENXIO ? "is a named pipe that nobody reads" : "cannot be opened: " + ErrnoText(errno);
        return false;
    }
    Fd fd(raw);
    const int flags = ::fcntl(fd.get(), F_GETFL);
    // Non-blocking mode was wanted for the open alone. Left on, a full pipe would make write fail
    // with EAGAIN, which WriteAll reports as an error instead of waiting.
    if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    if (!write(fd.get(), why)) return false;
    if (fd.Close() != 0) {
        why = "close failed: " + ErrnoText(errno);
        return false;
    }
    return true;
}

// Writes to a new temporary file beside `target` and syncs it; returns its name.
std::optional<std::string> WriteTemporary(const std::string& target, const FdWriter& write, std::string& why) {
    std::string tmp = target + ".tmp-XXXXXX";
    // Replaces the six X characters within `tmp` itself, so from here on `tmp` holds the real
    // name. Being in the target's directory lets the later rename or link stay within one file
    // system.
    const int raw = ::mkstemp(tmp.data());
    if (raw < 0) {
        why = "cannot create a temporary file beside it: " + ErrnoText(errno);
        return std::nullopt;
    }
    Fd fd(raw);
    bool ok = write(fd.get(), why);
    // The data must be on disk before the file gets its final name; otherwise a crash could keep
    // the new name but lose the content.
    if (ok && ::fsync(fd.get()) != 0) {
        ok = false;
        why = "fsync failed: " + ErrnoText(errno);
    }
    // Close runs even after a failure, and its error counts only if nothing failed earlier, so
    // `why` names the first cause.
    if (fd.Close() != 0 && ok) {
        ok = false;
        why = "close failed: " + ErrnoText(errno);
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return std::nullopt;
    }
    return tmp;
}

// Accepts the names WriteTemporary creates: for base "save", "save.tmp-a1B2c3" matches, while
// "save.tmp-a1B2" is too short. The exact length and character test keep other files that merely
// share the prefix out of the cleanup.
bool IsTemporaryName(const std::string& name, const std::string& base) {
    const std::string prefix = base + ".tmp-";
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// Null until a check is set, and null means that no file is on its way.
bool (*arrivingCheck)(const std::string& path) = nullptr;

}  // namespace

bool FileArriving(const std::string& path) { return arrivingCheck != nullptr && arrivingCheck(path); }

// Holds one check at a time: a new one replaces the last, and null turns the question off again.
void SetFileArrivingCheck(bool (*check)(const std::string& path)) { arrivingCheck = check; }

FileRead ReadSmallFile(const std::string& path, size_t maxBytes) {
    FileRead r;
    // O_NONBLOCK lets the open of a pipe without a writer return at once, so that the type test
    // below can refuse it. O_NOCTTY stops a terminal from becoming the controlling one.
    const int raw = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (raw < 0) {
        const int e = errno;
        r.status = e == ENOENT || e == ENOTDIR ? FileStatus::Missing
                   : e == EACCES || e == EPERM ? FileStatus::Denied
                   : e == ENXIO                ? FileStatus::NotRegular  // a socket, or a pipe nobody writes
                                               : FileStatus::Failed;
        r.why = e == ENXIO ? "is not a regular file" : "cannot be opened: " + ErrnoText(e);
        return r;
    }
    Fd fd(raw);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        // The status keeps its initial Failed here, as it does after a read error below.
        r.why = "cannot be examined: " + ErrnoText(errno);
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.status = FileStatus::NotRegular;
        r.why = KindOf(st.st_mode);
        return r;
    }
    const std::string cap = std::to_string(maxBytes) + " bytes";
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes) {
        r.status = FileStatus::TooLarge;
        r.why = "is larger than " + cap + " (" + std::to_string(st.st_size) + " bytes)";
        return r;
    }
    // The size may change under us, and some files report none: never read past the cap.
    r.text.reserve(static_cast<size_t>(st.st_size));
    char buffer[16384];
    for (;;) {
        // Asks for up to one byte beyond the cap, which is how growth is noticed. With a cap of
        // 100 and 100 bytes held, room is 1: end of file means the content fits, and one more byte
        // makes 101 and is refused. Since the loop goes on only while the text is within the cap,
        // room does not drop to 0 and pass for an end of file.
        const size_t room = std::min(sizeof buffer, maxBytes + 1 - r.text.size());
        const ssize_t n = ::read(fd.get(), buffer, room);
        if (n < 0) {
            if (errno == EINTR) continue;
            r.text.clear();
            r.why = "cannot be read: " + ErrnoText(errno);
            return r;
        }
        if (n == 0) break;
        r.text.append(buffer, static_cast<size_t>(n));
        if (r.text.size() > maxBytes) {
            // A partial text is dropped, so a refused read does not hand back a truncated file.
            r.text.clear();
            r.status = FileStatus::TooLarge;
            r.why = "is larger than " + cap;
            return r;
        }
    }
    r.status = FileStatus::Ok;
    return r;
}

std::string WriteTarget(const std::string& path) {
    try {
        fs::path current = path;
        for (int i = 0; i < kMaxLinks; ++i) {
            std::error_code ec;
            // symlink_status looks at the link itself. A name that does not exist is not a link
            // either, so a dangling chain ends at the missing name, where a write can create it.
            if (!fs::is_symlink(fs::symlink_status(current, ec))) return current.string();
            const fs::path next = fs::read_symlink(current, ec);
            if (ec) return path;
            current = next.is_absolute() ? next : current.parent_path() / next;
        }
    } catch (...) {
    }
    return path;
}

namespace {

bool WriteFileWith(const std::string& path, const FdWriter& write, std::string& why) {
    // Must come before the stat, which would follow the name to whatever the descriptor has open
    // and could treat a redirected regular file as one to replace. The descriptor belongs to the
    // process, so it is not closed here.
    if (const std::optional<int> fd = DescriptorNamed(path)) return write(*fd, why);
    struct stat st {};
    // stat follows links, so the kind tested is that of the chain's end. When stat fails, as for a
    // missing file, control goes on to create one.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        // Never replaced by a file: what is there stays what it is.
        if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return WriteInPlace(path, write, why);
        why = S_ISBLK(st.st_mode) ? "is a block device" : KindOf(st.st_mode);
        return false;
    }
    const std::string target = WriteTarget(path);
    // Taken from the resolved target, so missing directories are made where the link leads, not
    // where the link lies. It is empty for a bare file name, and then there is nothing to create.
    const fs::path dir = fs::path(target).parent_path();
    if (!dir.empty()) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) {
            why = "cannot create directory " + dir.string() + ": " + ec.message();
            return false;
        }
    }
    const std::optional<std::string> tmp = WriteTemporary(target, write, why);
    if (!tmp) return false;
    if (::rename(tmp->c_str(), target.c_str()) != 0) {
        why = "cannot replace it: " + ErrnoText(errno);
        ::unlink(tmp->c_str());
        return false;
    }
    // Only after the rename, because it is the changed directory entry that has to reach the disk.
    SyncDirectory(dir);
    return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view text, std::string& why) {
    return WriteFileWith(path, TextWriter(text), why);
}

bool WriteFileAtomically(const std::string& path, const FileWriter& write, std::string& why) {
    return WriteFileWith(path, StreamWriter(write), why);
}

int RemoveStaleTemporaries(const std::string& path, double minAgeSeconds) {
    int removed = 0;
    try {
        const fs::path target = WriteTarget(path);
        const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
        const std::string base = target.filename().string();
        const auto now = fs::file_time_type::clock::now();
        std::error_code ec;
        // A directory that cannot be opened sets `ec` and yields no entries, so the result is 0.
        // An error while advancing throws instead, and the count so far is returned.
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            if (!IsTemporaryName(entry.path().filename().string(), base)) continue;
            std::error_code entryEc;
            if (!entry.is_regular_file(entryEc)) continue;
            const auto written = entry.last_write_time(entryEc);
            if (entryEc) continue;
            const double age = std::chrono::duration<double>(now - written).count();
            // With the default of 60 seconds, a file written 45 seconds ago stays. A time stamp in
            // the future gives a negative age, which also stays under the default. A file is
            // counted only if the removal took place.
            if (age >= minAgeSeconds && fs::remove(entry.path(), entryEc)) ++removed;
        }
    } catch (...) {
    }
    return removed;
}

namespace {

// A rename that never replaces an existing name; -1 with errno set, ENOSYS where the C library
// has no such rename.
int RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
#else
    (void)from;
    (void)to;
    // Sends MoveAside down the same fallback as a system that lacks the call.
    errno = ENOSYS;
    return -1;
#endif
}

}  // namespace

std::optional<std::string> MoveAside(const std::string& path, std::string_view tag, std::string& why, int first) {
    const std::string target = WriteTarget(path);
    // A `first` below 1 counts as 1. Taken names are skipped, so with -1 and -2 present the file
    // goes to -3.
    for (int n = std::max(first, 1); n < std::max(first, 1) + kMaxAsideCopies; ++n) {
        const std::string aside = target + "." + std::string(tag) + "-" + std::to_string(n);
        // Never over an earlier copy: the rename refuses a name that is taken.
        if (RenameNoReplace(target, aside) == 0) {
            SyncDirectory(fs::path(target).parent_path());
            return aside;
        }
        if (errno == EEXIST) continue;
        if (errno == EINVAL || errno == ENOSYS) {
            // A file system without that rename: look first, then rename.
            std::error_code ec;
            // symlink_status makes a dangling link count as a taken name; following it would
            // report the name as free.
            if (fs::exists(fs::symlink_status(aside, ec))) continue;
            if (::rename(target.c_str(), aside.c_str()) == 0) return aside;
        }
        why = ErrnoText(errno);
        return std::nullopt;
    }
    why = "there is no free name to keep it under";
    return std::nullopt;
}

std::optional<std::string> WriteAside(const std::string& path, std::string_view tag, std::string_view text,
                                      std::string& why, int first) {
    const std::string target = WriteTarget(path);
    // The text is written and synced once, before any number is tried, so a taken name costs just
    // another link call and the new name appears with its full content.
    const std::optional<std::string> tmp = WriteTemporary(target, TextWriter(text), why);
    if (!tmp) return std::nullopt;
    for (int n = std::max(first, 1); n < std::max(first, 1) + kMaxAsideCopies; ++n) {
        const std::string aside = target + "." + std::string(tag) + "-" + std::to_string(n);
        // A hard link never replaces an existing name.
        if (::link(tmp->c_str(), aside.c_str()) == 0) {
            ::unlink(tmp->c_str());
            // By now the file has its aside name alone. The link gave it a second name and the
            // unlink took the temporary one away, leaving the content in place.
            SyncDirectory(fs::path(target).parent_path());
            return aside;
        }
        if (errno == EEXIST) continue;
        if (errno == EMLINK || errno == EPERM || errno == ENOSYS || errno == EOPNOTSUPP) {
            // A file system without hard links (FAT, the browser's): look first, then rename.
            std::error_code ec;
            if (fs::exists(fs::symlink_status(aside, ec))) continue;
            // The rename uses up the temporary name, so unlike the link branch there is nothing
            // left to unlink.
            if (::rename(tmp->c_str(), aside.c_str()) == 0) {
                SyncDirectory(fs::path(target).parent_path());
                return aside;
            }
        }
        why = ErrnoText(errno);
        break;
    }
    if (why.empty()) why = "there is no free name to keep it under";
    ::unlink(tmp->c_str());
    return std::nullopt;
}

std::string ProgramDirectory() {
#if defined(__linux__)
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // Relies on Linux keeping /proc/self/exe as a link to the running program. If it cannot be
    // read or is not absolute, the empty result below is returned.
    if (!ec && self.is_absolute()) return self.parent_path().string();
#endif
    return "";
}

}  // namespace lt
