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
#include <system_error>

namespace lt {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxAsideCopies = 9999;
constexpr int kMaxLinks = 40;  // as the system's own limit for one path lookup

std::string ErrnoText(int error) { return std::generic_category().message(error); }

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a directory";
    if (S_ISFIFO(mode)) return "is a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
    if (S_ISSOCK(mode)) return "is a socket";
    return "is not a regular file";
}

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
        fd_ = -1;
        return r;
    }

private:
    int fd_;
};

bool WriteAll(int fd, std::string_view text, std::string& why) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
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
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Writes `text` to a new temporary file beside `target` and syncs it; returns its name.
std::optional<std::string> WriteTemporary(const std::string& target, std::string_view text, std::string& why) {
    std::string tmp = target + ".tmp-XXXXXX";
    const int raw = ::mkstemp(tmp.data());
    if (raw < 0) {
        why = "cannot create a temporary file beside it: " + ErrnoText(errno);
        return std::nullopt;
    }
    Fd fd(raw);
    bool ok = WriteAll(fd.get(), text, why);
    if (ok && ::fsync(fd.get()) != 0) {
        ok = false;
        why = "fsync failed: " + ErrnoText(errno);
    }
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

bool IsTemporaryName(const std::string& name, const std::string& base) {
    const std::string prefix = base + ".tmp-";
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

}  // namespace

FileRead ReadSmallFile(const std::string& path, size_t maxBytes) {
    FileRead r;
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
            if (!fs::is_symlink(fs::symlink_status(current, ec))) return current.string();
            const fs::path next = fs::read_symlink(current, ec);
            if (ec) return path;
            current = next.is_absolute() ? next : current.parent_path() / next;
        }
    } catch (...) {
    }
    return path;
}

bool WriteFileAtomically(const std::string& path, std::string_view text, std::string& why) {
    const std::string target = WriteTarget(path);
    const fs::path dir = fs::path(target).parent_path();
    if (!dir.empty()) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) {
            why = "cannot create directory " + dir.string() + ": " + ec.message();
            return false;
        }
    }
    const std::optional<std::string> tmp = WriteTemporary(target, text, why);
    if (!tmp) return false;
    if (::rename(tmp->c_str(), target.c_str()) != 0) {
        why = "cannot replace it: " + ErrnoText(errno);
        ::unlink(tmp->c_str());
        return false;
    }
    SyncDirectory(dir);
    return true;
}

int RemoveStaleTemporaries(const std::string& path, double minAgeSeconds) {
    int removed = 0;
    try {
        const fs::path target = WriteTarget(path);
        const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
        const std::string base = target.filename().string();
        const auto now = fs::file_time_type::clock::now();
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            if (!IsTemporaryName(entry.path().filename().string(), base)) continue;
            std::error_code entryEc;
            if (!entry.is_regular_file(entryEc)) continue;
            const auto written = entry.last_write_time(entryEc);
            if (entryEc) continue;
            const double age = std::chrono::duration<double>(now - written).count();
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
    errno = ENOSYS;
    return -1;
#endif
}

}  // namespace

std::optional<std::string> MoveAside(const std::string& path, std::string_view tag, std::string& why, int first) {
    const std::string target = WriteTarget(path);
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
    const std::optional<std::string> tmp = WriteTemporary(target, text, why);
    if (!tmp) return std::nullopt;
    for (int n = std::max(first, 1); n < std::max(first, 1) + kMaxAsideCopies; ++n) {
        const std::string aside = target + "." + std::string(tag) + "-" + std::to_string(n);
        // A hard link never replaces an existing name.
        if (::link(tmp->c_str(), aside.c_str()) == 0) {
            ::unlink(tmp->c_str());
            SyncDirectory(fs::path(target).parent_path());
            return aside;
        }
        if (errno == EEXIST) continue;
        if (errno == EMLINK || errno == EPERM || errno == ENOSYS || errno == EOPNOTSUPP) {
            // A file system without hard links (FAT, the browser's): look first, then rename.
            std::error_code ec;
            if (fs::exists(fs::symlink_status(aside, ec))) continue;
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
    if (!ec && self.is_absolute()) return self.parent_path().string();
#endif
    return "";
}

}  // namespace lt
