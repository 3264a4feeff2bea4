// The menu order of the levels: one explicit list of level keys (levels/data/menu-order.txt),
// 24 to a pack. It decides which level unlocks which, where a level's "Next" leads and which
// levels end a pack. A key whose level file is missing or refused keeps its place in the
// order, reported and shown as missing, so the levels after it never shift.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "levels/level_data.h"
#include "levels/level_loader.h"

namespace lt {

inline constexpr int kLevelsPerPack = 24;
inline constexpr int kPackCount = 3;
inline constexpr int kMaxMenuLevels = kLevelsPerPack * kPackCount;

struct MenuOrderLoad {
    std::vector<std::string> keys;
    std::optional<std::string> error;  // one line naming the file (and line) when refused
};

// The list is 72 short lines and a few comments, under a kilobyte: a larger file, or anything
// but a regular file, is refused before it is read.
inline constexpr size_t kMaxMenuOrderBytes = 64 * 1024;

// Reads the list: one key per line; blank lines and lines starting with '#' are skipped.
MenuOrderLoad LoadMenuOrder(const std::string& file);

// levels/data/menu-order.txt of the shipped levels.
std::string DefaultMenuOrderFile();

struct MenuEntry {
    std::string key;
    std::optional<LevelData> level;  // absent: no level file with this key could be loaded
};

struct MenuLevels {
    std::vector<MenuEntry> entries;     // menu order; each level's nextScene and nextPack set
    std::vector<std::string> problems;  // one line each: refused files, missing keys, stray files
};

// Puts the loaded levels in menu order. A level ending a pack leads to the next pack's
// page; any other leads to the level after it, when that level is there.
MenuLevels ArrangeMenu(const std::vector<std::string>& keys, const LevelSetLoad& set);

}  // namespace lt
