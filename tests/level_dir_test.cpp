// Where the game finds its levels: beside the program, in an installed layout, in the source
// tree only for a program inside its build folder, or in the one folder LOOPTRAIL_LEVELS
// names; and when nothing holds them, one line that says where it looked.
#include "levels/level_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace lt {
namespace {

namespace fs = std::filesystem;

class LevelDirFind : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("looptrail-leveldir-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // A folder under the test's root; with `levels`, a menu order in it.
    std::string Folder(const std::string& relative, bool levels = false) const {
        const fs::path dir = root_ / relative;
        fs::create_directories(dir);
        if (levels) std::ofstream(dir / kMenuOrderName) << "Lvl11\n";
        return dir.string();
    }
    std::string At(const std::string& relative) const { return (root_ / relative).string(); }

    fs::path root_;
};

struct Layout {
    const char* name;
    std::vector<const char*> levelFolders;  // folders under the root that hold a menu order
    const char* overrideDir;                // LOOPTRAIL_LEVELS, or none
    const char* programDir;
    const char* buildDir;
    const char* found;  // the folder found, or none
    std::vector<const char*> looked;
};

TEST_F(LevelDirFind, LooksInTheUsualPlacesInOrder) {
    const Layout layouts[] = {
        {"a game unpacked into one folder", {"game/levels", "src/levels"}, nullptr, "game", "build", "game/levels",
         {"game/levels"}},
        {"an installed game", {"usr/share/looptrail/levels", "src/levels"}, nullptr, "usr/bin", "build",
         "usr/share/looptrail/levels", {"usr/bin/levels", "usr/share/looptrail/levels"}},
        {"beside the program before the installed layout", {"usr/bin/levels", "usr/share/looptrail/levels"}, nullptr,
         "usr/bin", "build", "usr/bin/levels", {"usr/bin/levels"}},
        {"a program inside its build folder", {"src/levels"}, nullptr, "build/tests", "build", "src/levels",
         {"build/tests/levels", "build/share/looptrail/levels", "src/levels"}},
        {"a moved program never reads the source tree", {"src/levels"}, nullptr, "elsewhere/bin", "build", nullptr,
         {"elsewhere/bin/levels", "elsewhere/share/looptrail/levels"}},
        {"a build folder whose name starts the program's folder is another folder", {"src/levels"}, nullptr,
         "build-copy", "build", nullptr, {"build-copy/levels", "share/looptrail/levels"}},
        {"LOOPTRAIL_LEVELS names the folder", {"mine", "game/levels"}, "mine", "game", "build", "mine", {"mine"}},
        {"LOOPTRAIL_LEVELS is taken alone", {"game/levels", "src/levels"}, "empty", "game", "game", nullptr,
         {"empty"}},
    };
    for (const Layout& l : layouts) {
        fs::remove_all(root_);
        for (const char* dir : l.levelFolders) Folder(dir, true);
        Folder("build");
        Folder("empty");
        LevelDirPlaces places;
        places.overrideDir = l.overrideDir ? At(l.overrideDir) : "";
        places.programDir = At(l.programDir);
        places.sourceDir = At("src/levels");
        places.buildDir = At(l.buildDir);
        const LevelDirSearch search = FindLevelDir(places);
        EXPECT_EQ(search.dir, l.found ? At(l.found) : "") << l.name;
        std::vector<std::string> looked;
        for (const char* dir : l.looked) looked.push_back(At(dir));
        EXPECT_EQ(search.looked, looked) << l.name;
    }
}

// A folder without the menu order is not the levels' folder, even with level files in it.
TEST_F(LevelDirFind, AFolderWithoutTheMenuOrderIsPassedOver) {
    std::ofstream(Folder("game/levels") + "/lvl11.json") << "{}";
    Folder("game/share/looptrail/levels");  // the wrong place: beside, not above
    LevelDirPlaces places;
    places.programDir = At("game");
    places.sourceDir = At("src/levels");
    places.buildDir = At("build");
    EXPECT_FALSE(FindLevelDir(places).Found());
}

TEST_F(LevelDirFind, NothingFoundIsOneLineThatNamesEveryPlace) {
    LevelDirPlaces places;
    places.programDir = At("opt/game/bin");
    places.sourceDir = At("src/levels");
    places.buildDir = At("build");
    const LevelDirSearch search = FindLevelDir(places);
    ASSERT_FALSE(search.Found());
    const std::string line = search.Problem();
    EXPECT_EQ(line, "no level files were found (looked for menu-order.txt in " + At("opt/game/bin/levels") + " and " +
                        At("opt/game/share/looptrail/levels") +
                        "); set LOOPTRAIL_LEVELS to the folder of the game's level files");
}

// The tests themselves run inside the build folder, on the source tree's levels.
TEST(LevelDirOfThisProgram, IsTheSourceTreesFromInsideTheBuildFolder) {
    const LevelDirSearch search = FindDefaultLevelDir();
    ASSERT_TRUE(search.Found()) << search.Problem();
    EXPECT_TRUE(fs::equivalent(search.dir, LOOPTRAIL_LEVEL_DIR)) << search.dir;
}

}  // namespace
}  // namespace lt
