// The table of words: every key has its one line in each language, and the texts the game
// must say word for word stay so.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "presentation/words.h"

namespace lt {
namespace {

const char* NameOf(Language l) { return l == Language::Turkish ? "Turkish" : "English"; }

// Counts the table's rows by key, which catches both a key left out and a key given twice.
TEST(Words, EveryKeyHasOneTextInEachLanguage) {
    for (const Language l : {Language::English, Language::Turkish}) {
        std::map<size_t, int> lines;
        for (const WordText& w : WordTable(l)) {
            // Checked before the key is counted. A failed ASSERT ends the whole test, so the other
            // language is then not looked at.
            ASSERT_LT(static_cast<size_t>(w.key), kWordCount) << NameOf(l);
            ++lines[static_cast<size_t>(w.key)];
            EXPECT_NE(std::string(w.text), "") << NameOf(l) << " " << WordName(w.key) << " is empty";
        }
        for (size_t i = 0; i < kWordCount; ++i) {
            const Word key = static_cast<Word>(i);
            // Reading a key that had no row makes a count of 0 in the map, so a missing text fails
            // here just as a second one does.
            EXPECT_EQ(lines[i], 1) << NameOf(l) << " has " << lines[i] << " texts for " << WordName(key);
        }
    }
}

// The words a player of either language is told in these exact forms elsewhere too (the
// shop page, the help), so they never drift.
TEST(Words, TheFixedTextsStayWordForWord) {
    // Say gives the pattern as it is stored, so {n} stays in the expected text; putting in the
    // number is the work of Fill.
    const struct {
        Word key;
        const char* english;
        const char* turkish;
    } cases[] = {
        {Word::PressAgainToQuit, "press again to quit", "çıkmak için tekrar bas"},
        {Word::TutorialStep1, "find best spots according to preview", "şekle göre en uygun noktayı belirleyin"},
        {Word::Stage2, "stage 2", "seviye 2"},
        {Word::Stage3, "stage 3", "seviye 3"},
        {Word::WinTwoRounds, "win 2 times", "2 raund kazanın"},
        {Word::WinThreeRounds, "win 3 times", "3 raund kazanın"},
        {Word::PackTab, "package {n}", "package {n}"},
        {Word::MorePacksTab, "more", "more"},
        {Word::PackCompleted, "package {n} completed", "paket {n} tamamlandı"},
        {Word::AchievementsUnavailable, "Achievements are not available on this device",
         "Başarımlar bu cihazda kullanılamıyor"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Say(Language::English, c.key), c.english) << WordName(c.key);
        EXPECT_EQ(Say(Language::Turkish, c.key), c.turkish) << WordName(c.key);
    }
}

// The stored number 1 means Turkish. Any of the other values tried, even a negative one, falls
// back to English, so a damaged setting still gives readable words.
TEST(Words, TheLanguageIsTheStoredOneAndEnglishUntilTurkishIsChosen) {
    EXPECT_EQ(Say(1, Word::Play), "Oyna");
    for (const int state : {0, 2, 3, -1}) EXPECT_EQ(Say(state, Word::Play), "Play") << state;
}

// A date is read as year, month and day with two digits for the last two, and the day loses its
// leading zero: "2027-01-03" is said as "3 Jan 2027". Text that does not fit comes back unchanged,
// the empty one too.
TEST(Words, ADayIsSaidInThePlayersWordsAndAnythingElseAsItIs) {
    const struct {
        const char* iso;
        const char* english;
        const char* turkish;
    } cases[] = {
        {"2027-01-03", "3 Jan 2027", "3 Oca 2027"},
        {"2027-08-31", "31 Aug 2027", "31 Ağu 2027"},
        {"2028-12-09", "9 Dec 2028", "9 Ara 2028"},
        {"2027-13-01", "2027-13-01", "2027-13-01"},  // no such month
        {"2027-1-3", "2027-1-3", "2027-1-3"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SayDate(Language::English, c.iso), c.english) << c.iso;
        EXPECT_EQ(SayDate(Language::Turkish, c.iso), c.turkish) << c.iso;
    }
}

// A field without a value stays in the text with its braces, and a value whose field is not in the
// pattern is ignored.
TEST(Words, FillPutsEachFieldInEveryPlaceItStands) {
    const struct {
        const char* pattern;
        const char* filled;
    } cases[] = {
        {"{won} of {of} rounds won", "2 of 3 rounds won"},
        {"{of}: {won}, {won}", "3: 2, 2"},
        {"no fields", "no fields"},
        {"{won}{won}", "22"},
        {"{unknown} stays", "{unknown} stays"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Fill(c.pattern, {{"won", "2"}, {"of", "3"}}), c.filled) << c.pattern;
    }
    // A value that holds its own field is not filled again.
    EXPECT_EQ(Fill("{n} and {n}", {{"n", "{n}"}}), "{n} and {n}");
}

}  // namespace
}  // namespace lt
