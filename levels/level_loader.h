// Reads and checks level files. A broken file is refused with one line that names the file
// and the field; nothing is built from it, so a round that cannot end never starts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "levels/level_data.h"

namespace lt {

struct LevelError {
    std::string file;
    std::string field;   // e.g. "spots[2].layer"; empty for the file as a whole
    std::string message;

    std::string Line() const;  // "file: field: message"
};

struct LevelLoad {
    std::optional<LevelData> level;
    std::optional<LevelError> error;
};

// A level file is a few kilobytes; larger files, and anything but a regular file, are refused
// before they are read.
constexpr size_t kMaxLevelFileBytes = 256 * 1024;

LevelLoad LoadLevelFile(const std::string& path);
LevelLoad ParseLevel(const std::string& text, const std::string& file);

struct LevelSetLoad {
    std::vector<LevelData> levels;   // file name order
    std::vector<LevelError> errors;  // one per refused file, plus clashes between files
};

// Every *.json file of a folder; a key used by two files refuses the second.
LevelSetLoad LoadLevelDir(const std::string& dir);

// How far a spot may lie from the nearest path its lines can take, in world units: the path
// still runs under the dot placed on it.
inline constexpr float kSpotPathTolerance = 0.2f;

// Samples a closed path: the control points themselves, or a smooth curve through them.
std::vector<Vec3> SamplePath(const LevelPath& path);

}  // namespace lt
