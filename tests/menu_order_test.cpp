// The menu order as a file: only a small regular file is read, and what it says goes into its
// messages escaped and cut short, on one line.
#include "levels/menu_order.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/text.h"

namespace lt {
namespace {

namespace fs = std::filesystem;

class MenuOrderFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("looptrail-menu-order-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& text) const {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

    fs::path dir_;
};

bool OneLineOfText(const std::string& line) {
    return std::none_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }) &&
           IsValidUtf8(line);
}

// A file of 64 MiB without a newline once took 1.43 GB to read as one key; a pipe would block
// the game's start for ever.
TEST_F(MenuOrderFile, OnlyASmallRegularFileIsRead) {
    const fs::path huge = dir_ / "huge.txt";
    Write("huge.txt", "");
    fs::resize_file(huge, 64u << 20);
    const std::string justOver = Write("over.txt", "Lvl11\n" + std::string(kMaxMenuOrderBytes, '#'));
    fs::create_directories(dir_ / "folder.txt");
    ASSERT_EQ(::mkfifo((dir_ / "pipe.txt").c_str(), 0600), 0);
    const struct {
        std::string file;
        std::string line;
    } cases[] = {
        {huge.string(), "is larger than 65536 bytes (67108864 bytes): a menu order is one short line per level"},
        {justOver, "is larger than 65536 bytes"},
        {(dir_ / "folder.txt").string(), "is a directory, not a menu order"},
        {(dir_ / "pipe.txt").string(), "is a named pipe, not a menu order"},
        {(dir_ / "missing.txt").string(), "cannot be opened: No such file or directory"},
    };
    for (const auto& c : cases) {
        const MenuOrderLoad load = LoadMenuOrder(c.file);
        ASSERT_TRUE(load.error) << c.file;
        EXPECT_EQ(load.error->rfind(c.file + ": " + c.line, 0), 0u) << *load.error;
        EXPECT_TRUE(load.keys.empty());
    }
    // At the cap it is still read.
    const std::string atCap = Write("full.txt", "Lvl11\n" + std::string(kMaxMenuOrderBytes - 7, '#') + "\n");
    const MenuOrderLoad full = LoadMenuOrder(atCap);
    ASSERT_FALSE(full.error) << *full.error;
    EXPECT_EQ(full.keys, std::vector<std::string>{"Lvl11"});
}

TEST_F(MenuOrderFile, KeysInItsMessagesAreEscapedAndCut) {
    const std::string longKey(20 * 1024, 'k');  // twice, within the file's cap
    const std::string cut = std::string(kMaxEchoedChars - 1, 'k') + "\xE2\x80\xA6";
    const struct {
        const char* name;
        std::string text;
        std::string says;
    } cases[] = {
        {"a key that clears the screen, twice", "Lvl11\n\x1b[2JLvl12\n\x1b[2JLvl12\n", ":3: \"\\u001b[2JLvl12\" is listed twice"},
        {"two keys and a bell on a line", "Lvl11 Lvl12\x07\n", ":1: one level key per line (got \"Lvl11 Lvl12\\u0007\")"},
        {"a key of 20 KB, twice", longKey + "\n" + longKey + "\n", ":2: \"" + cut + "\" is listed twice"},
    };
    for (const auto& c : cases) {
        const std::string file = Write("order.txt", c.text);
        const MenuOrderLoad load = LoadMenuOrder(file);
        ASSERT_TRUE(load.error) << c.name;
        EXPECT_EQ(*load.error, file + c.says) << c.name;
        EXPECT_TRUE(OneLineOfText(*load.error)) << c.name;
    }
}

// The problems of the level set go to the log and to the offscreen report.
TEST(MenuOrderProblems, KeysAreEscapedAndCut) {
    LevelSetLoad set;
    LevelData stray;
    stray.file = "levels/stray\n.json";
    stray.key = stray.scene = "Stray\x1b[31m";
    set.levels.push_back(stray);
    const MenuLevels menu = ArrangeMenu({std::string(1000, 'g') + "\n"}, set);
    ASSERT_EQ(menu.problems.size(), 2u);
    EXPECT_EQ(menu.problems[0], "level \"" + std::string(kMaxEchoedChars - 1, 'g') + "\xE2\x80\xA6\" of the menu order has no level file that loads");
    EXPECT_EQ(menu.problems[1], "levels/stray\\n.json: level \"Stray\\u001b[31m\" is not in the menu order");
}

}  // namespace
}  // namespace lt
