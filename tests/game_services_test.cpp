// The game-services platform: the local profile (sign-in, unlocks kept in their own file,
// written atomically with the time of the first unlock), the failing service, and the rule
// that every completion comes later, from Deliver, never from inside the call.
#include "platform/game_services.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/log.h"

#include <sys/stat.h>

#include "tests/permissions.h"

namespace lt {
namespace {

namespace fs = std::filesystem;

// The ids a profile here accepts. A report for an id outside this list fails, as
// "achievement_round_99" does in the table of cases below.
const std::vector<std::string> kIds{"achievement_round_100", "achievement_10_win_streak"};

// A file that is missing or cannot be opened reads as an empty string, so a comparison with
// expected text fails instead of throwing.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder of its own per test, for the achievements file.
class LocalProfileTest : public ::testing::Test {
protected:
    LocalProfileTest() {
        Log::Clear();
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folder. Process ids come round again, so anything an earlier run left there is
        // removed first.
        dir_ = fs::temp_directory_path() / ("looptrail-gs-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Just the path: the file itself is not made here, so a test starts from a profile without
        // a save unless it writes one.
        file_ = (dir_ / "prefs.achievements.json").string();
    }
    ~LocalProfileTest() override { fs::remove_all(dir_); }

    // Each call opens a new profile on the same file_, which is how the tests play a restart or a
    // second copy of the game. The clock is a fixed text, captured by value because the profile
    // goes on using it after this call has returned.
    LocalGameServices Profile(LocalProfileOptions options = {}, std::string clockTime = "2025-03-14T09:26:53Z") {
        return LocalGameServices(kIds, file_, options, [clockTime] { return clockTime; });
    }

    // Reports and delivers; the result the completion received.
    static std::optional<bool> Report(GameServices& gs, const std::string& id, double& now) {
        // Stays empty if no completion comes, so a test that expects false also fails on a call
        // that was never answered. The completion writes to this local by reference, so it has to
        // run before Report returns; the single Deliver below, one frame later, is there for that.
        std::optional<bool> got;
        gs.ReportProgress(id, 100.0, [&](bool ok) { got = ok; });
        EXPECT_FALSE(got.has_value()) << "a completion never comes inside the call";
        now += 1.0 / 60.0;
        gs.Deliver(now);
        return got;
    }

    fs::path dir_;
    std::string file_;
};

TEST_F(LocalProfileTest, SignInCompletesAfterItsDelayInALaterDelivery) {
    LocalGameServices gs = Profile({.signedIn = false, .signInDelay = 0.5});
    // Sets the time the delay counts from: a sign-in asked for after this delivery is due at 1.0 +
    // 0.5 = 1.5. At 1.49 it is still pending, and at exactly 1.5 it completes. Both numbers are
    // exact in binary, so the comparison at the limit does not hang on rounding.
    gs.Deliver(1.0);
    std::optional<bool> got;
    gs.SignIn([&](bool ok) { got = ok; });
    EXPECT_FALSE(got.has_value());
    gs.Deliver(1.49);
    EXPECT_FALSE(got.has_value());
    EXPECT_FALSE(gs.IsSignedIn());
    gs.Deliver(1.5);
    EXPECT_EQ(got, true);
    EXPECT_TRUE(gs.IsSignedIn());
}

TEST_F(LocalProfileTest, AFailingSignInLeavesThePlayerSignedOut) {
    // No delivery comes before the sign-in, so its delay counts from zero and the one at 0.2 is
    // just in time. The failure takes the same delay as a success would.
    LocalGameServices gs = Profile({.signedIn = false, .signInDelay = 0.2, .signInFails = true});
    std::optional<bool> got;
    gs.SignIn([&](bool ok) { got = ok; });
    gs.Deliver(0.2);
    EXPECT_EQ(got, false);
    EXPECT_FALSE(gs.IsSignedIn());
}

TEST_F(LocalProfileTest, AnUnlockIsWrittenWithTheTimeOfTheFirstUnlockAndSurvivesARestart) {
    double now = 0.0;
    {
        LocalGameServices gs = Profile({.signedIn = true});
        EXPECT_EQ(Report(gs, "achievement_round_100", now), true);
        // Once a report has been saved, the folder may hold the achievements file and its lock and
        // nothing else; a temporary file left by the atomic write would show up here.
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            EXPECT_TRUE(name == fs::path(file_).filename().string() || name == fs::path(file_).filename().string() + ".lock")
                << "left behind: " << name;
        }
    }
    // A later run, a later clock: the report succeeds and the first time stays.
    LocalGameServices again = Profile({.signedIn = true}, "2031-01-01T00:00:00Z");
    ASSERT_EQ(again.Unlocked().count("achievement_round_100"), 1u);
    EXPECT_EQ(again.Unlocked().at("achievement_round_100").time, "2025-03-14T09:26:53Z");
    const std::string before = ReadAll(file_);
    EXPECT_EQ(before, "{\n  \"version\": 1,\n  \"unlocked\": {\n    \"achievement_round_100\": \"2025-03-14T09:26:53Z\"\n  }\n}\n")
        << "the file as it has always been written: the version first, two spaces an indent";
    EXPECT_EQ(Report(again, "achievement_round_100", now), true);
    EXPECT_EQ(ReadAll(file_), before);
    EXPECT_EQ(again.Unlocked().at("achievement_round_100").time, "2025-03-14T09:26:53Z");
    // Reports lists what this object was asked, not what the file holds: the first run's report of
    // the same id is not counted.
    ASSERT_EQ(again.Reports().size(), 1u);
    EXPECT_EQ(again.Reports()[0].id, "achievement_round_100");
}

// Two copies of the game on one profile: each keeps the other's unlocks, with the time of the
// first unlock of each.
TEST_F(LocalProfileTest, TwoCopiesOnOneFileKeepEachOthersUnlocks) {
    double now = 0.0;
    LocalGameServices window = Profile({.signedIn = true}, "2025-03-14T09:26:53Z");
    // Opened before the other copy has saved anything, so it knows of no unlocks. Its own save
    // must take in what the file holds by then, or it would wipe out the first copy's unlock.
    LocalGameServices headless = Profile({.signedIn = true}, "2025-03-15T10:00:00Z");
    EXPECT_EQ(Report(window, "achievement_round_100", now), true);
    EXPECT_EQ(Report(headless, "achievement_10_win_streak", now), true);
    EXPECT_EQ(Report(headless, "achievement_round_100", now), true);

    // A third profile reads the file afresh, so the checks are on what was saved and not on what
    // either copy has in memory.
    const LocalGameServices later = Profile({.signedIn = true});
    ASSERT_EQ(later.Unlocked().size(), 2u);
    EXPECT_EQ(later.Unlocked().at("achievement_round_100").time, "2025-03-14T09:26:53Z");
    EXPECT_EQ(later.Unlocked().at("achievement_10_win_streak").time, "2025-03-15T10:00:00Z");
}

TEST_F(LocalProfileTest, ReportsThatCannotUnlockFailAndChangeNothing) {
    struct Case {
        const char* name;
        bool signedIn;
        const char* id;
        double progress;
    };
    // Each case spoils one thing in a report that would otherwise unlock. NaN needs a case of its
    // own because every ordered comparison with it is false, so a plain "progress < 100" test
    // would let it through.
    const Case cases[] = {
        {"signed out", false, "achievement_round_100", 100.0},
        {"unknown id", true, "achievement_round_99", 100.0},
        {"not a number", true, "achievement_round_100", std::nan("")},
    };
    for (const Case& c : cases) {
        LocalGameServices gs = Profile({.signedIn = c.signedIn});
        std::optional<bool> got;
        gs.ReportProgress(c.id, c.progress, [&](bool ok) { got = ok; });
        gs.Deliver(0.1);
        EXPECT_EQ(got, false) << c.name;
        EXPECT_TRUE(gs.Unlocked().empty()) << c.name;
        // A refused report must not even create the file.
        EXPECT_FALSE(fs::exists(file_)) << c.name;
    }
}

TEST_F(LocalProfileTest, AnUnreadableFileIsKeptAsideAndTheProfileStartsEmpty) {
    {
        std::ofstream out(file_);
        // JSON cut off inside a list. The inner block closes the stream, so the text is on disk
        // before the profile reads it.
        out << "{\"version\": 1, \"unlocked\": [";
    }
    LocalGameServices gs = Profile({.signedIn = true});
    EXPECT_TRUE(gs.Unlocked().empty());
    EXPECT_TRUE(fs::exists(file_ + ".corrupt-1"));
    double now = 0.0;
    EXPECT_EQ(Report(gs, "achievement_10_win_streak", now), true);
    EXPECT_NE(ReadAll(file_).find("achievement_10_win_streak"), std::string::npos);
}

// The achievements file gets the save's care: a pipe or a file the permissions keep us from
// reading is left as it is, and an entry that could not be used is kept aside by the next save.
TEST_F(LocalProfileTest, SpecialFilesAreLeftAloneAndUnusableEntriesKeptAside) {
    // Opening a pipe for reading normally waits until someone opens it for writing, so a profile
    // that tried would hang this test. The report then has to fail, because saving would put a
    // plain file in the pipe's place.
    ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);
    {
        LocalGameServices gs = Profile({.signedIn = true});  // must not block on the pipe
        double now = 0.0;
        EXPECT_EQ(Report(gs, "achievement_round_100", now), false);
        EXPECT_TRUE(fs::is_fifo(file_));
    }
    // The pipe must go before the text is written: opening it for writing, with no reader, would
    // block too.
    fs::remove(file_);

    const std::string text = R"({"version": 1, "unlocked": {"achievement_round_100": 7, "achievement_10_win_streak": "2025-01-01T00:00:00Z"}})";
    std::ofstream(file_) << text;
    {
        // Root reads a file whatever its permission bits say, so this part runs only where Ok()
        // allows it.
        const PermissionsBite bite;
        if (bite.Ok()) {
            fs::permissions(file_, fs::perms::none);
            LocalGameServices gs = Profile({.signedIn = true});
            double now = 0.0;
            EXPECT_EQ(Report(gs, "achievement_round_100", now), false);
            // Given back before ReadAll, which would otherwise return an empty string. The text
            // must be unchanged, and a file that merely could not be read must not be set aside as
            // corrupt.
            fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_EQ(ReadAll(file_), text);
            EXPECT_FALSE(fs::exists(file_ + ".corrupt-1"));
        }
    }
    LocalGameServices gs = Profile({.signedIn = true});
    // The entry whose time is the number 7 is dropped and the good one beside it is kept.
    // Reporting the dropped id then unlocks it again, which makes two, and the save keeps the
    // whole old text under ".skipped-1".
    EXPECT_EQ(gs.Unlocked().size(), 1u);
    double now = 0.0;
    EXPECT_EQ(Report(gs, "achievement_round_100", now), true);
    EXPECT_EQ(ReadAll(file_ + ".skipped-1"), text);
    EXPECT_EQ(gs.Unlocked().size(), 2u);
}

TEST_F(LocalProfileTest, AnUnlockThatCannotBeSavedFailsAndIsTriedAgainByTheNextReport) {
    // Where the file should go there is a file, so its folder cannot be made.
    fs::remove_all(dir_);
    { std::ofstream(dir_.string()) << "in the way"; }
    file_ = (dir_ / "prefs.achievements.json").string();
    LocalGameServices gs = Profile({.signedIn = true});
    double now = 0.0;
    EXPECT_EQ(Report(gs, "achievement_round_100", now), false);
    // A failed save must leave no unlock in memory either, or the next report could take it as
    // done and the file would never get it. The same object then succeeds once the folder can be
    // made.
    EXPECT_TRUE(gs.Unlocked().empty());
    fs::remove(dir_);
    fs::create_directories(dir_);
    EXPECT_EQ(Report(gs, "achievement_round_100", now), true);
    EXPECT_TRUE(fs::exists(file_));
}

// The time an unlock keeps: the clock's UTC time, "YYYY-MM-DDTHH:MM:SSZ".
TEST(LocalProfileClock, TheTimeOfAnUnlockIsTheClocksInUtc) {
    // The clock is read on both sides of the call because the second may turn over in between; the
    // parsed time has to lie within the two.
    const std::time_t before = std::time(nullptr);
    const std::string now = LocalGameServices::UtcNow();
    const std::time_t after = std::time(nullptr);
    ASSERT_EQ(now.size(), 20u) << now;
    std::tm read{};
    ASSERT_EQ(std::sscanf(now.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ", &read.tm_year, &read.tm_mon, &read.tm_mday,
                          &read.tm_hour, &read.tm_min, &read.tm_sec), 6) << now;
    // A tm counts years from 1900 and months from 0, so 2025-03 becomes 125 and 2. timegm then
    // reads the fields as UTC, where mktime would apply the local time zone.
    read.tm_year -= 1900;
    read.tm_mon -= 1;
    const std::time_t at = timegm(&read);
    EXPECT_LE(before, at) << now;
    EXPECT_LE(at, after) << now;
    std::tm utc{};
    gmtime_r(&at, &utc);
    char expected[32];
    std::strftime(expected, sizeof expected, "%Y-%m-%dT%H:%M:%SZ", &utc);
    // sscanf's count of 6 does not show whether the final "Z" matched. Formatting the parsed time
    // again and comparing the whole text does, and checks the zero padding as well.
    EXPECT_EQ(now, expected);
}

TEST_F(LocalProfileTest, InMemoryProfileUnlocksWithoutAFile) {
    // An empty path means no file at all: the report succeeds with nothing to save to.
    LocalGameServices gs(kIds, "", {.signedIn = true});
    double now = 0.0;
    EXPECT_EQ(Report(gs, "achievement_round_100", now), true);
    EXPECT_EQ(gs.Unlocked().size(), 1u);
}

TEST(GameServicesPaths, TheAchievementsFileSitsBesideThePreferences) {
    // A ".json" ending is replaced, a name without one gets the whole suffix added, and the folder
    // part stays as it is.
    EXPECT_EQ(LocalGameServices::PathBeside("a/b/prefs.json"), "a/b/prefs.achievements.json");
    EXPECT_EQ(LocalGameServices::PathBeside("save"), "save.achievements.json");
    EXPECT_EQ(LocalGameServices::PathBeside("run.json"), "run.achievements.json");
}

TEST(UnavailableGameServices, NeverSignedInAndEveryCallFailsLater) {
    UnavailableGameServices gs;
    std::vector<std::string> got;
    gs.SignIn([&](bool ok) { got.push_back(ok ? "sign-in ok" : "sign-in failed"); });
    gs.ReportProgress("x", 100.0, [&](bool ok) { got.push_back(ok ? "report ok" : "report failed"); });
    EXPECT_TRUE(got.empty());
    gs.Deliver(0.0);
    // Completions come in the order of the calls, and a single delivery at time zero is enough for
    // both.
    EXPECT_EQ(got, (std::vector<std::string>{"sign-in failed", "report failed"}));
    EXPECT_FALSE(gs.IsSignedIn());
}

// A completion that starts another call gets its own completion in the next delivery, not
// in the one that is running: nothing is ever delivered re-entrantly.
TEST(GameServicesDelivery, ACompletionsOwnCallsWaitForTheNextDelivery) {
    LocalGameServices gs(kIds, "", {.signedIn = true});
    std::vector<std::string> order;
    gs.ReportProgress("achievement_round_100", 100.0, [&](bool) {
        order.push_back("first");
        gs.ReportProgress("achievement_10_win_streak", 100.0, [&](bool) { order.push_back("second"); });
        order.push_back("first done");
    });
    gs.Deliver(0.0);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "first done"}));
    // The time is the same as in the first delivery, so it is the new call to Deliver that
    // releases the second completion, not the clock moving on.
    gs.Deliver(0.0);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "first done", "second"}));
}

}  // namespace
}  // namespace lt
