/*
 * Picks the folder the level files are read from by trying candidate places in a fixed order and
 * taking the first that holds the menu order file. The places are gathered from the environment,
 * the program's own folder and build-time paths, then searched. Each folder tried is recorded, so
 * a failed search can say where it looked.
 */
#include "levels/level_dir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/files.h"

namespace lt {

namespace fs = std::filesystem;

namespace {

// The error_code overload makes a missing or unreadable folder count as false instead of throwing.
bool HoldsMenuOrder(const std::string& dir) {
    std::error_code ec;
    return fs::is_regular_file(fs::path(dir) / kMenuOrderName, ec);
}

// Whether `inner` is `outer` or lies somewhere under it, links resolved.
bool Within(const std::string& inner, const std::string& outer) {
    std::error_code ec;
    const fs::path a = fs::weakly_canonical(inner, ec);
    if (ec) return false;
    const fs::path b = fs::weakly_canonical(outer, ec);
    if (ec) return false;
    // With outer /b, /b/app gives "app" and /b itself gives ".", both inside; /c gives "../c",
    // outside. Different roots give an empty path.
    const fs::path rel = a.lexically_relative(b);
    return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

std::string LevelDirSearch::Problem() const {
    std::string line = "no level files were found (looked for " + std::string(kMenuOrderName) + " in ";
    for (size_t i = 0; i < looked.size(); ++i) {
        if (i > 0) line += i + 1 == looked.size() ? " and " : ", ";
        line += looked[i];
    }
    if (looked.empty()) line += "no folder";
    return line + "); set LOOPTRAIL_LEVELS to the folder of the game's level files";
}

LevelDirSearch FindLevelDir(const LevelDirPlaces& places) {
    LevelDirSearch search;
    // Does nothing after a hit, so the order of the calls below is the priority.
    auto tryDir = [&](const std::string& dir) {
        if (search.Found() || dir.empty()) return;
        search.looked.push_back(dir);
        if (HoldsMenuOrder(dir)) search.dir = dir;
    };
    // An override is exclusive: if it lacks the menu order file, the search fails rather than
    // falling back.
    if (!places.overrideDir.empty()) {
        tryDir(places.overrideDir);
        return search;
    }
    if (!places.programDir.empty()) {
        const fs::path program(places.programDir);
        tryDir((program / "levels").string());
        tryDir((program.parent_path() / "share" / "looptrail" / "levels").string());
    }
    // With a build folder known, the source folder is tried only for a program running from inside
    // it.
    if (places.buildDir.empty() || (!places.programDir.empty() && Within(places.programDir, places.buildDir))) {
        tryDir(places.sourceDir);
    }
    return search;
}

LevelDirPlaces ThisProgramsLevelPlaces() {
    LevelDirPlaces places;
    if (const char* dir = std::getenv("LOOPTRAIL_LEVELS"); dir != nullptr) places.overrideDir = dir;
    places.programDir = ProgramDirectory();
    places.sourceDir = LOOPTRAIL_LEVEL_DIR;
#ifdef LOOPTRAIL_BUILD_DIR
    places.buildDir = LOOPTRAIL_BUILD_DIR;
#endif
    return places;
}

LevelDirSearch FindDefaultLevelDir() { return FindLevelDir(ThisProgramsLevelPlaces()); }

// Never empty-handed on failure: returns the first folder tried, so a later load error names a
// real candidate.
std::string DefaultLevelDir() {
    const LevelDirSearch search = FindDefaultLevelDir();
    if (search.Found()) return search.dir;
    return search.looked.empty() ? std::string(LOOPTRAIL_LEVEL_DIR) : search.looked.front();
}

}  // namespace lt
