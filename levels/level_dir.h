// Where the game finds its level files: a folder that holds the menu order
// (`menu-order.txt`) beside the level files it lists.
//
// Looked for, in order: the folder LOOPTRAIL_LEVELS names, alone when it is set; a `levels`
// folder beside the program (a game unpacked into one folder); `../share/looptrail/levels`
// from the program's folder (the installed layout, `cmake --install`); and last the source
// tree the program was built from, but only for a program that runs inside its own build
// folder, so a moved or installed game never reads the developer's files. The web build
// finds its files at the path they are packaged under.
#pragma once

#include <string>
#include <vector>

namespace lt {

// The menu order's name inside a level folder.
inline constexpr const char* kMenuOrderName = "menu-order.txt";

struct LevelDirSearch {
    std::string dir;                  // the folder found; empty when none holds a menu order
    std::vector<std::string> looked;  // every folder tried, in order

    bool Found() const { return !dir.empty(); }
    // One line for the player when nothing was found: where it looked and what to do.
    std::string Problem() const;
};

struct LevelDirPlaces {
    std::string overrideDir;  // LOOPTRAIL_LEVELS; empty when unset
    std::string programDir;   // the running program's folder; empty when unknown
    std::string sourceDir;    // the source tree's level folder; empty when there is none
    std::string buildDir;     // the build folder; empty: the source folder is always tried
};

// The search above, over the given places.
LevelDirSearch FindLevelDir(const LevelDirPlaces& places);
// The places of this program: its environment, its folder and the folders it was built with.
LevelDirPlaces ThisProgramsLevelPlaces();
// The search for this program.
LevelDirSearch FindDefaultLevelDir();

// The folder that holds the shipped level files; when none is found, the first place looked,
// so that reading from it fails with the file's name.
std::string DefaultLevelDir();

}  // namespace lt
