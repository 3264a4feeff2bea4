// One save, written by more than one copy of the game at once, and by a copy killed at any
// moment: progress never goes backwards and a result is never counted twice.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "levels/level_dir.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "scoring/stored_keys.h"
#include "tests/run_program.h"
#include "tests/scoring_fixture.h"

namespace lt {
namespace {

namespace fs = std::filesystem;

fs::path FreshDirectory(const std::string& what) {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) {
        if (c == '/') c = '-';
    }
    const fs::path dir = fs::temp_directory_path() / ("looptrail-" + what + "-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// --- how one key merges ------------------------------------------------------------------

struct MergeCase {
    const char* name;
    const char* key;
    std::optional<PrefValue> disk;  // the file now
    std::optional<PrefValue> base;  // the file as this copy last saw it
    PrefValue mine;
    bool changedHere;
    PrefValue expected;
};

class StoredKeyMergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(StoredKeyMergeTest, ProgressNeverGoesBackwardsNorIsInvented) {
    const MergeCase& c = GetParam();
    const PrefValue merged = MergePrefValue(StoredKeyMerge(c.key), c.disk ? &*c.disk : nullptr,
                                            c.base ? &*c.base : nullptr, c.mine, c.changedHere);
    EXPECT_EQ(merged, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, StoredKeyMergeTest,
    ::testing::Values(
        // A level's progress: 0..rnd-1 a meter, 3 and up completed.
        MergeCase{"AnotherCopysCompletionOutlivesThisCopysMeter", "Lvl11", 4, 1, 2, true, 4},
        MergeCase{"ThisCopysCompletionStands", "Lvl11", 1, 1, 3, true, 3},
        MergeCase{"ACompletionIsNotLostToAFileWithoutIt", "Lvl11", 1, 1, 4, false, 4},
        MergeCase{"TwoMetersGiveNoCompletion", "Lvl11", 2, 0, 1, true, 1},
        MergeCase{"AMeterThisCopyLeftAloneFollowsTheFile", "Lvl11", 2, 0, 0, false, 2},
        MergeCase{"ALevelTheFileNeverHadIsKept", "Lvl12", std::nullopt, std::nullopt, 3, true, 3},
        // Counters: both copies' own counts add up.
        MergeCase{"BothCopiesCompletionsAreCounted", "Compl", 7, 5, 6, true, 8},
        MergeCase{"BothCopiesRoundsAreCounted", "RoundT", 40, 30, 33, true, 43},
        MergeCase{"ACountThisCopyLeftAloneIsTheLarger", "Compl", 5, 5, 4, false, 5},
        // Flags: once seen, seen.
        MergeCase{"ASeenTutorialStaysSeen", "tutos", 1, 0, 0, true, 1},
        MergeCase{"ATutorialSeenHereCounts", "tutot", 0, 0, 1, true, 1},
        // The last writer's, for the keys it changed.
        MergeCase{"ASettingChangedHereIsThisCopys", "LangState", 1, 1, 2, true, 2},
        MergeCase{"ASettingChangedElsewhereIsTheOthers", "LangState", 1, 2, 2, false, 1},
        MergeCase{"AStreakBrokenHereIsBroken", "RRow", 5, 4, 0, true, 0},
        MergeCase{"AMeterOfBlackIsTheLastWriters", "csb", 2.0f, 0.0f, 0.0f, true, 0.0f},
        MergeCase{"VibrationSwitchedOnHereIsOn", "vib", 1, 1, 0, true, 0},
        MergeCase{"TheTipShownLastHereIsNotTakenForACompletion", "AdTip", 5, 4, 0, true, 0}),
    [](const ::testing::TestParamInfo<MergeCase>& param) { return std::string(param.param.name); });

// --- two copies side by side -------------------------------------------------------------

constexpr int kResultsEach = 40;

// One copy of the game finishing `kResultsEach` rounds, each completing a level of its own,
// as the score manager stores a result: one batch, between frames that follow the file.
void PlayAsOneCopy(const std::string& save, const std::string& levelPrefix, int startSignal) {
    char go = 0;
    if (::read(startSignal, &go, 1) != 1) ::_exit(3);
    PrefStore store(save);
    store.SetMergeRule(&StoredKeyMerge);
    for (int i = 0; i < kResultsEach; ++i) {
        {
            const PrefBatch result(store);
            store.SetInt("RoundT", store.GetInt("RoundT") + 1);
            store.SetInt("Compl", store.GetInt("Compl") + 1);
            store.SetInt(levelPrefix + std::to_string(i), 3);
            store.SetInt("RRow", store.GetInt("RRow") + 1);
            store.SetFloat("csb", 0.0f);
        }
        store.FollowOthers();
    }
    ::_exit(store.Problem() == SaveProblem::None ? 0 : 4);
}

TEST(TwoCopiesOnOneSave, EveryCompletionOfBothSurvives) {
    const fs::path dir = FreshDirectory("two-writers");
    const std::string save = (dir / "prefs.json").string();
    Log::Clear();
    int startPipe[2];
    ASSERT_EQ(::pipe(startPipe), 0);
    std::vector<pid_t> copies;
    for (const char* prefix : {"LvlA", "LvlB"}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) PlayAsOneCopy(save, prefix, startPipe[0]);
        copies.push_back(child);
    }
    // Both start at once.
    ASSERT_EQ(::write(startPipe[1], "gg", 2), 2);
    for (const pid_t child : copies) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    ::close(startPipe[0]);
    ::close(startPipe[1]);

    const PrefStore after(save);
    for (const char* prefix : {"LvlA", "LvlB"}) {
        for (int i = 0; i < kResultsEach; ++i) {
            const std::string key = prefix + std::to_string(i);
            EXPECT_GE(after.GetInt(key), 3) << key << " lost its completion";
        }
    }
    EXPECT_EQ(after.GetInt("Compl"), 2 * kResultsEach);
    EXPECT_EQ(after.GetInt("RoundT"), 2 * kResultsEach);
    fs::remove_all(dir);
}

// Two headless runs of the game itself on one save, started together: each completes a level
// of its own, and the save keeps both.
TEST(TwoCopiesOnOneSave, TwoHeadlessRunsKeepBothTheirCompletions) {
    const fs::path dir = FreshDirectory("two-sims");
    const std::string save = (dir / "prefs.json").string();
    const std::vector<std::pair<const char*, const char*>> pairs = {
        {"lvl11", "lvl12"}, {"lvl13", "lvl14"}, {"lvl15", "lvl16"}, {"lvl17", "lvl18"}};
    int levels = 0;
    for (const auto& [a, b] : pairs) {
        auto run = [&](const char* level, const char* errName) {
            return RunProgram(LOOPTRAIL_SIM_PATH,
                              {DefaultLevelDir() + "/" + level + ".json", "--auto-white", "best", "--auto-black", "first",
                               "--prefs", save},
                              dir / errName);
        };
        auto first = std::async(std::launch::async, run, a, "a.err");
        auto second = std::async(std::launch::async, run, b, "b.err");
        EXPECT_EQ(first.get().exitCode, 0) << a;
        EXPECT_EQ(second.get().exitCode, 0) << b;
        levels += 2;
        const PrefStore after(save);
        for (const char* level : {a, b}) {
            const std::string key = "Lvl" + std::string(level + 3);
            EXPECT_GE(after.GetInt(key), 3) << key << " lost its completion";
        }
        EXPECT_EQ(after.GetInt("Compl"), levels);
        EXPECT_EQ(after.GetInt("RoundT"), levels);
    }
    fs::remove_all(dir);
}

// --- a kill between the writes of one result ---------------------------------------------

class ResultKillTest : public testing::LevelFixture {
protected:
    static std::string Save() {
        static const fs::path dir = FreshDirectory("result-kill");
        return (dir / "prefs.json").string();
    }
    ResultKillTest() : LevelFixture(Save()) {}
    ~ResultKillTest() override {
        std::error_code ec;
        fs::remove_all(fs::path(Save()).parent_path(), ec);
    }
};

// A round that completes a one-round level stores "RoundT", "Compl", the level's progress, the
// streak and black's meter. Killed anywhere, the save holds all of one result or none of it:
// "Compl" is always the number of levels completed.
TEST_F(ResultKillTest, AKilledResultIsStoredWholeOrNotAtAll) {
    int kills = 0;
    for (const int delayUs : {3000, 7000, 11000, 16000, 23000, 31000, 40000, 52000, 67000, 85000, 110000, 140000}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i) {
                LoadLevel({.cs = "LvlK" + std::to_string(delayUs) + "-" + std::to_string(i)});
                rig.sm->StartCheck(1);
                FinishRound(0.8f, 0.2f);
            }
        }
        ::usleep(static_cast<useconds_t>(delayUs));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        kills += WIFSIGNALED(status) ? 1 : 0;

        const PrefStore save(Save());
        int completed = 0;
        for (const auto& [key, value] : save.Entries()) {
            if (key.rfind("LvlK", 0) == 0 && std::get<int32_t>(value) >= 3) ++completed;
        }
        SCOPED_TRACE("killed after " + std::to_string(delayUs) + " us, " + std::to_string(completed) + " completed");
        EXPECT_EQ(save.GetInt("Compl"), completed);
        EXPECT_EQ(save.GetInt("RoundT"), completed);
    }
    EXPECT_GT(kills, 0);
}

}  // namespace
}  // namespace lt
