// The desktop's address opener as a player meets it: every opening starts one of the
// desktop's programs (xdg-open, here a stand-in that notes what it was given), and twenty
// quick taps on one link start it once.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/device.h"
#include "platform/sdl/front_end.h"
#include "tests/run_program.h"

namespace lt {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> LinesOf(const fs::path& p) {
    std::vector<std::string> lines;
    std::istringstream in(ReadWholeFile(p));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(DesktopAddressOpener, TwentyQuickOpeningsOfOneAddressStartOneProgram) {
    const fs::path dir = fs::temp_directory_path() / ("looptrail-opener-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path noted = dir / "opened.txt";
    {
        std::ofstream script(dir / "xdg-open");
        script << "#!/bin/sh\necho \"$1\" >> '" << noted.string() << "'\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    const char* oldPath = ::getenv("PATH");
    const std::string path = oldPath != nullptr ? oldPath : "";
    ::setenv("PATH", (dir.string() + ":" + path).c_str(), 1);

    const std::unique_ptr<AddressOpener> opener = DesktopAddressOpener();
    const std::string mail = "mailto:someone@studio.test";
    const std::string page = "https://studio.test/";
    for (int tap = 0; tap < 20; ++tap) opener->Open(mail);
    opener->Open(page);
    ::setenv("PATH", path.c_str(), 1);

    // The programs run on their own: wait until both addresses are noted (a hang ends the wait).
    const auto start = std::chrono::steady_clock::now();
    auto both = [&] {
        const std::vector<std::string> lines = LinesOf(noted);
        return std::find(lines.begin(), lines.end(), mail) != lines.end() &&
               std::find(lines.begin(), lines.end(), page) != lines.end();
    };
    while (!both() && std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::vector<std::string> lines = LinesOf(noted);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{page, mail})) << "one program for each address";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace lt
