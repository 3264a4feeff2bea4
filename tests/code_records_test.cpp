// The records of the rounds that store nothing in the save: a day's result counts once, the
// streak of days played and won, the share text, and the file beside the save, which two
// copies of the game write without losing each other's days and which a damaged file does
// not stop.
#include "scoring/code_records.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dates.h"

namespace lt {
namespace {

namespace fs = std::filesystem;

DailyResult Day(const char* date, DailyOutcome outcome, double share = 0.62) { return {date, outcome, share, "IQCode"}; }

size_t CodePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

TEST(CodeRecords, ADayCountsOnceAndAReplayChangesNothing) {
    CodeRecords records;
    EXPECT_TRUE(records.RecordDaily(Day("2027-01-03", DailyOutcome::Lost, 0.4)));
    EXPECT_FALSE(records.RecordDaily(Day("2027-01-03", DailyOutcome::Won, 0.9)));
    EXPECT_EQ(records.DailyOf("2027-01-03")->outcome, DailyOutcome::Lost);
    EXPECT_FALSE(records.RecordDaily(Day("2027-02-30", DailyOutcome::Won)));
}

TEST(CodeRecords, TheStreakCountsDaysPlayedAndWonInARow) {
    CodeRecords records;
    const int64_t jan5 = *DayOfDateText("2027-01-05");
    for (const char* d : {"2027-01-01", "2027-01-03", "2027-01-04"}) records.RecordDaily(Day(d, DailyOutcome::Won));
    records.RecordDaily(Day("2027-01-02", DailyOutcome::Draw));
    EXPECT_EQ(records.Streak(jan5), 2);       // today not played yet: up to yesterday
    EXPECT_EQ(records.Streak(jan5 + 1), 0);   // a day missed
    records.RecordDaily(Day("2027-01-05", DailyOutcome::Lost));
    EXPECT_EQ(records.Streak(jan5), 0);       // today lost
}

TEST(CodeRecords, TheShareTextFitsEightyCharactersInBothLanguages) {
    const DailyResult won = Day("2027-01-03", DailyOutcome::Won, 0.62);
    EXPECT_EQ(DailyShareText(won, "en"), "Looptrail daily 2027-01-03: won, 62 % \u2B1C\u2B1C\u2B1C\u2B1C\u2B1C\u2B1C\u2B1B\u2B1B\u2B1B\u2B1B");
    EXPECT_EQ(DailyShareText(won, "tr").rfind("Looptrail günlük tur 2027-01-03: kazandım, %62 ", 0), 0u);
    for (DailyOutcome o : {DailyOutcome::Won, DailyOutcome::Lost, DailyOutcome::Draw}) {
        for (const char* lang : {"en", "tr"}) EXPECT_LE(CodePoints(DailyShareText(Day("2027-12-31", o, 1.0), lang)), 80u);
    }
    EXPECT_EQ(DailyShareMessage(won, "en"), DailyShareText(won, "en") + "\nIQCode");
}

TEST(CodeRecords, TwoCopiesOnOneFileKeepEachOthersDaysAndADamagedFileIsSetAside) {
    const fs::path dir = fs::temp_directory_path() / ("looptrail-records-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string file = CodeRecords::PathBeside((dir / "save.json").string());
    EXPECT_EQ(fs::path(file).filename(), "save.codes.json");
    std::string why;
    {
        CodeRecords a(file), b(file);
        a.RecordDaily(Day("2027-01-03", DailyOutcome::Won));
        b.RecordDaily(Day("2027-01-04", DailyOutcome::Lost));
        b.RecordDaily(Day("2027-01-03", DailyOutcome::Lost));  // the same day in the other copy
        a.NoteOpened("IQAAA");
        ASSERT_TRUE(a.Save(why)) << why;
        ASSERT_TRUE(b.Save(why)) << why;
    }
    CodeRecords read(file);
    ASSERT_EQ(read.Dailies().size(), 2u);
    EXPECT_EQ(read.DailyOf("2027-01-03")->outcome, DailyOutcome::Won);  // played there first
    EXPECT_EQ(read.Opened(), std::vector<std::string>{"IQAAA"});
    std::ofstream(file) << "{ torn";
    CodeRecords damaged(file);
    EXPECT_TRUE(damaged.Dailies().empty());
    damaged.RecordDaily(Day("2027-01-05", DailyOutcome::Won));
    ASSERT_TRUE(damaged.Save(why)) << why;
    EXPECT_EQ(CodeRecords(file).Dailies().size(), 1u);
    bool setAside = false;
    for (const auto& e : fs::directory_iterator(dir)) setAside |= e.path().filename().string().find(".corrupt-") != std::string::npos;
    EXPECT_TRUE(setAside);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace lt
