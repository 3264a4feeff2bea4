/*
 * Reads the menu order from a text file and matches its keys to the loaded levels, then links each
 * level that was found to what follows it. Reading stops at the first bad line and reports it in
 * `error`; matching never stops, but collects its complaints in `problems` and keeps an entry for
 * every key.
 */
#include "levels/menu_order.h"

#include <algorithm>
#include <fstream>
#include <set>

#include "levels/level_dir.h"

namespace lt {

namespace {

// Strips '\r' as well, so a list saved with Windows line ends yields the same keys.
std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

}  // namespace

std::string DefaultMenuOrderFile() { return DefaultLevelDir() + "/" + kMenuOrderName; }

// On a refusal `keys` still holds what was read before the bad line, so check `error` first.
MenuOrderLoad LoadMenuOrder(const std::string& file) {
    MenuOrderLoad load;
    std::ifstream in(file);
    if (!in) {
        load.error = file + ": cannot be read";
        return load;
    }
    std::set<std::string> seen;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string key = Trim(line);
        if (key.empty() || key[0] == '#') continue;
        const std::string where = file + ":" + std::to_string(number) + ": ";
        if (key.find_first_of(" \t") != std::string::npos) {
            load.error = where + "one level key per line (got \"" + key + "\")";
            return load;
        }
        if (!seen.insert(key).second) {
            load.error = where + "\"" + key + "\" is listed twice";
            return load;
        }
        // Tested before the push: with 24 * 3 = 72, the 72nd key is accepted and the 73rd refused.
        if (static_cast<int>(load.keys.size()) == kMaxMenuLevels) {
            load.error = where + "more than " + std::to_string(kMaxMenuLevels) + " levels";
            return load;
        }
        load.keys.push_back(key);
    }
    if (load.keys.empty()) load.error = file + ": lists no level";
    return load;
}

MenuLevels ArrangeMenu(const std::vector<std::string>& keys, const LevelSetLoad& set) {
    MenuLevels menu;
    for (const LevelError& e : set.errors) menu.problems.push_back("refused " + e.Line());
    for (const std::string& key : keys) {
        MenuEntry entry{key, std::nullopt};
        const auto it = std::find_if(set.levels.begin(), set.levels.end(), [&](const LevelData& l) { return l.key == key; });
        if (it != set.levels.end()) entry.level = *it;
        else menu.problems.push_back("level \"" + key + "\" of the menu order has no level file that loads");
        menu.entries.push_back(std::move(entry));
    }
    for (const LevelData& l : set.levels) {
        if (!l.key.empty() && std::find(keys.begin(), keys.end(), l.key) == keys.end()) {
            menu.problems.push_back(l.file + ": level \"" + l.key + "\" is not in the menu order");
        }
    }
    // Needs a second pass, because each link reads the entry after it. If that entry has no level,
    // the links stay cleared rather than skipping ahead.
    for (size_t i = 0; i < menu.entries.size(); ++i) {
        std::optional<LevelData>& level = menu.entries[i].level;
        if (!level) continue;
        level->nextScene.clear();
        level->nextTitle.clear();
        level->nextTitleTr.clear();
        level->nextPack = -1;
        const size_t position = i + 1;
        // Packs count from zero here: i = 23 gives position 24 and nextPack 1, the second pack.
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
