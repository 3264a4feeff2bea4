// The files the game keeps and reads (the save, level files, the achievements file to come):
// reading that never blocks nor swallows a huge file, and writing that never leaves a torn one.
//
// Reading opens without blocking (a named pipe or a device never stalls the game), accepts
// regular files only, and checks the size before reading a byte, so a file is either read
// whole within its cap or refused with a one-line reason.
//
// Writing goes to a temporary file beside the target (`<file>.tmp-XXXXXX`), which is synced
// and renamed over the target, and the directory is synced after it: a crash or a kill leaves
// either the old file or the new one. A target that is a symbolic link keeps its link: the
// new file replaces the link's target, in the target's directory. Only a regular file or a
// missing name is ever replaced: an open descriptor's name (/dev/stdout, /dev/fd/N) is written
// through that descriptor, a character device or a named pipe is written in place, and a
// directory, a block device or a socket is refused.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lt {

enum class FileStatus {
    Ok,
    Missing,     // no such file (or a part of the directory is not a directory)
    Denied,      // permissions keep us out: the file is there and may be fine
    NotRegular,  // a directory, a pipe, a device, a socket
    TooLarge,    // larger than the caller's cap
    Failed,      // any other error of the system
};

struct FileRead {
    FileStatus status = FileStatus::Failed;
    std::string text;  // the whole file when status is Ok
    std::string why;   // a short reason otherwise, e.g. "is a directory"
};

// Reads a regular file of at most `maxBytes` bytes.
FileRead ReadSmallFile(const std::string& path, size_t maxBytes);

// Whether a file is still on its way to the game: the web page fetches the files read only
// now and then after the game has started, and a reader waits for them rather than going on
// without. The front end that has such files says which (SetFileArrivingCheck); natively no
// file ever is.
bool FileArriving(const std::string& path);
void SetFileArrivingCheck(bool (*check)(const std::string& path));

// Replaces the content of `path` (or of the file its links lead to) with `text`, creating its
// directory when needed. On failure the old file is untouched and `why` says what went wrong.
bool WriteFileAtomically(const std::string& path, std::string_view text, std::string& why);
// The same for content made while it is written (a picture being encoded): `write` puts it
// into the open file and returns false, with `why` set, to give up.
using FileWriter = std::function<bool(std::FILE* file, std::string& why)>;
bool WriteFileAtomically(const std::string& path, const FileWriter& write, std::string& why);

// Where writes of `path` land: `path` itself, or the end of its chain of symbolic links
// (which need not exist yet). A chain that loops or runs too long gives `path` back.
std::string WriteTarget(const std::string& path);

// Removes `<file>.tmp-XXXXXX` files beside the write target of `path` that a killed write
// left behind and that are older than `minAgeSeconds` (younger ones may belong to a write
// still under way in another copy of the game). Returns how many went.
int RemoveStaleTemporaries(const std::string& path, double minAgeSeconds = 60.0);

// Keeps the write target of `path` as `<target>.<tag>-<n>`, with the first n from `first` that
// is free, never over an earlier one. MoveAside renames the file there; WriteAside writes `text`
// there (atomically) and leaves the file alone. Each returns the new name, or nothing with
// `why` set.
std::optional<std::string> MoveAside(const std::string& path, std::string_view tag, std::string& why, int first = 1);
std::optional<std::string> WriteAside(const std::string& path, std::string_view tag, std::string_view text,
                                      std::string& why, int first = 1);

// The folder of the running program, symbolic links resolved (where an installed game finds
// its data); empty where the system cannot say, as in a browser.
std::string ProgramDirectory();

}  // namespace lt
