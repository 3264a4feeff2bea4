/*
 * Reads the menu order as a list of level keys and joins it with the loaded levels. LoadMenuOrder
 * gives up at the first bad line, while ArrangeMenu carries on and gathers its complaints in
 * `problems`. The keys from the first become the entries of the second, position for position, and
 * the links from level to level are worked out from those positions.
 */
#include "levels/menu_order.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "levels/level_dir.h"
#include "platform/files.h"
#include "platform/text.h"

namespace lt {

namespace {

// Also drops '\r', so a list with Windows line ends yields the same keys. A line of blanks becomes
// empty, which the caller skips.
std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

}  // namespace

std::string DefaultMenuOrderFile() { return DefaultLevelDir() + "/" + kMenuOrderName; }

// On a refusal `keys` still holds what was read before the bad line, so look at `error` first.
MenuOrderLoad LoadMenuOrder(const std::string& file) {
    MenuOrderLoad load;
    // The file's name and its keys go to a terminal or a report: on one line, names cut short.
    const auto refuse = [&](const std::string& where, const std::string& message) {
        load.error = EscapeControls(where + ": " + message);
        return load;
    };
    const FileRead read = ReadSmallFile(file, kMaxMenuOrderBytes);
    if (read.status != FileStatus::Ok) {
        std::string message = read.why;
        if (read.status == FileStatus::NotRegular) message += ", not a menu order";
        if (read.status == FileStatus::TooLarge) message += ": a menu order is one short line per level";
        return refuse(file, message);
    }
    std::set<std::string> seen;
    const std::string_view text = read.text;
    int number = 0;
    for (size_t start = 0; start < text.size();) {
        // A last line without '\n' makes find return npos; min brings that down to the text's
        // size, and `start` then passes the end and stops the loop.
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Blank lines and comments count too, so the number in a message is the line's place in
        // the file.
        ++number;
        const std::string key = Trim(std::string(line));
        if (key.empty() || key[0] == '#') continue;
        const std::string where = file + ":" + std::to_string(number);
        if (key.find_first_of(" \t") != std::string::npos) return refuse(where, "one level key per line (got " + EchoQuoted(key) + ")");
        if (!seen.insert(key).second) return refuse(where, EchoQuoted(key) + " is listed twice");
        // Tested before the key is added: 72 keys pass, the 73rd is refused.
        if (static_cast<int>(load.keys.size()) == kMaxMenuLevels) {
            return refuse(where, "more than " + std::to_string(kMaxMenuLevels) + " levels");
        }
        load.keys.push_back(key);
    }
    if (load.keys.empty()) return refuse(file, "lists no level");
    return load;
}

MenuLevels ArrangeMenu(const std::vector<std::string>& keys, const LevelSetLoad& set) {
    MenuLevels menu;
    for (const LevelError& e : set.errors) menu.problems.push_back("refused " + e.Line());
    for (const std::string& key : keys) {
        MenuEntry entry{key, std::nullopt};
        const auto it = std::find_if(set.levels.begin(), set.levels.end(), [&](const LevelData& l) { return l.key == key; });
        if (it != set.levels.end()) entry.level = *it;
        else menu.problems.push_back("level " + EchoQuoted(key) + " of the menu order has no level file that loads");
        menu.entries.push_back(std::move(entry));
    }
    for (const LevelData& l : set.levels) {
        if (!l.key.empty() && std::find(keys.begin(), keys.end(), l.key) == keys.end()) {
            menu.problems.push_back(EscapeControls(l.file) + ": level " + EchoQuoted(l.key) + " is not in the menu order");
        }
    }
    // A second pass, because a link needs the entry after it to be in place already.
    for (size_t i = 0; i < menu.entries.size(); ++i) {
        std::optional<LevelData>& level = menu.entries[i].level;
        if (!level) continue;
        level->nextScene.clear();
        level->nextTitle.clear();
        level->nextTitleTr.clear();
        level->nextPack = -1;
        const size_t position = i + 1;
        // Positions count from 1 and include missing levels: entry 24 gets nextPack 1 and no
        // nextScene, while entry 25 leads to entry 26. If entry 26 has no level, entry 25 keeps
        // the cleared fields.
        if (position % kLevelsPerPack == 0) {
            level->nextPack = static_cast<int>(position / kLevelsPerPack);
        } else if (i + 1 < menu.entries.size() && menu.entries[i + 1].level) {
            level->nextScene = menu.entries[i + 1].level->scene;
            level->nextTitle = menu.entries[i + 1].level->title;
            level->nextTitleTr = menu.entries[i + 1].level->titleTr;
        }
    }
    return menu;
}

}  // namespace lt
