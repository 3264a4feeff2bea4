// Pictures and reports the game writes on request, as a player's command line asks for them:
// into a named pipe or standard output they are written in place (the pipe stays a pipe),
// and the largest picture the command line takes is drawn within a phone's memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/looptrail_args.h"
#include "platform/sdl/front_end.h"
#include "platform/sdl/offscreen.h"
#include "tests/run_program.h"

namespace lt {
namespace {

namespace fs = std::filesystem;

class PictureOutput : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("looptrail-output-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        options_.setEnv = {{"XDG_DATA_HOME", dir_.string()}, {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
        options_.killAfter = 60.0;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A named pipe with its read end open: what the program writes waits in it (a small
    // picture fits the pipe's buffer).
    int Pipe(const fs::path& p) {
        EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
        return ::open(p.c_str(), O_RDONLY | O_NONBLOCK);
    }
    static std::string Drain(int fd) {
        std::string got;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<size_t>(n));
        ::close(fd);
        return got;
    }
    static bool IsPipe(const fs::path& p) {
        struct stat st {};
        return ::lstat(p.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    }

    fs::path dir_;
    ProgramOptions options_;
};

const std::string kPngSignature = "\x89PNG\r\n\x1a\n";

TEST_F(PictureOutput, AScreenshotAndAShotIntoANamedPipeArriveThroughIt) {
    const fs::path screenshot = dir_ / "screenshot.png";
    const int screenshotReader = Pipe(screenshot);
    ProgramRun run = RunProgram(LOOPTRAIL_GAME_PATH, {"--screenshot", screenshot.string(), "--size", "90x160", "--at", "0.5"},
                                dir_ / "stderr.txt", options_);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(IsPipe(screenshot)) << "the pipe was replaced by a file";
    EXPECT_EQ(Drain(screenshotReader).substr(0, 8), kPngSignature);

    const fs::path shot = dir_ / "shot.png";
    const fs::path report = dir_ / "report.json";
    const int shotReader = Pipe(shot);
    const int reportReader = Pipe(report);
    run = RunProgram(LOOPTRAIL_GAME_PATH,
                     {"--offscreen", "--size", "90x160", "--shot", "0.5:" + shot.string(), "--until", "1", "--report",
                      report.string()},
                     dir_ / "stderr.txt", options_);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(IsPipe(shot));
    EXPECT_TRUE(IsPipe(report));
    EXPECT_EQ(Drain(shotReader).substr(0, 8), kPngSignature);
    const std::string text = Drain(reportReader);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(nlohmann::json::parse(text)["shots"].size(), 1u);
}

// A pipe that nobody reads is refused in one line rather than waited on or replaced.
TEST_F(PictureOutput, AReportIntoAPipeNobodyReadsIsRefusedInOneLine) {
    const fs::path report = dir_ / "report.json";
    ASSERT_EQ(::mkfifo(report.c_str(), 0600), 0);
    const ProgramRun run =
        RunProgram(LOOPTRAIL_GAME_PATH, {"--offscreen", "--until", "0.5", "--report", report.string()}, dir_ / "stderr.txt",
                   options_);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.err, "looptrail: cannot write the report " + report.string() + ": is a named pipe that nobody reads\n");
    EXPECT_TRUE(IsPipe(report));
}

// The sizes of today's pictures keep their four times; larger ones are drawn at less, so that
// the target stays within what a phone's 1080 × 1920 at four times holds.
TEST(Supersampling, IsFourTimesUpToAPhonesFrameAndLessAbove) {
    struct Case {
        int width, height, factor;
    };
    for (const Case c : {Case{90, 160, 4}, Case{540, 960, 4}, Case{720, 1280, 4}, Case{1080, 1920, 4}, Case{1920, 1080, 4},
                         Case{1440, 2560, 2}, Case{2048, 2048, 2}, Case{1875, 3760, 2}, Case{2160, 3840, 1}, Case{4096, 4096, 1}}) {
        const int k = OffscreenTarget::SupersampleFor(c.width, c.height, OffscreenFrames::kSupersample);
        EXPECT_EQ(k, c.factor) << c.width << "x" << c.height;
        EXPECT_LE(int64_t{c.width} * c.height * (k * k + (k > 1 ? 1 : 0)), OffscreenTarget::kMaxTargetPixels);
    }
}

#ifndef LOOPTRAIL_ASAN
// The largest picture the command line takes, measured: it once took 1.25 GB. (The address
// sanitizer keeps freed memory in quarantine, so sanitized builds measure nothing here.)
TEST_F(PictureOutput, TheLargestScreenshotStaysUnderAQuarterOfAGigabyte) {
    const fs::path picture = dir_ / "large.png";
    const std::string side = std::to_string(kMaxPictureSide);
    options_.memoryLimit = 4ull << 30;  // measured below instead
    const ProgramRun run = RunProgram(LOOPTRAIL_GAME_PATH,
                                      {"--screenshot", picture.string(), "--size", side + "x" + side, "--at", "0.5"},
                                      dir_ / "stderr.txt", options_);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    RecordProperty("peakKilobytes", std::to_string(run.peakKilobytes));
    EXPECT_LT(run.peakKilobytes, 256 * 1024);
    PngImage image;
    std::string error;
    ASSERT_TRUE(ReadPng(picture.string(), &image, &error)) << error;
    EXPECT_EQ(image.width, kMaxPictureSide);
}
#endif

}  // namespace
}  // namespace lt
