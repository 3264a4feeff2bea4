// Challenge codes: what they hold and how short they are, every mistyped character refused,
// the refusals a player meets (a level that changed among them), and the round itself: a
// challenge made by the headless runner plays its shares again in the runner and in the whole
// game offscreen, for every shipped level.
#include "levels/challenge_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/offscreen.h"
#include "app/sim.h"
#include "levels/level_code.h"
#include "levels/level_dir.h"
#include "levels/level_loader.h"
#include "platform/code_bytes.h"
#include "platform/files.h"

namespace lt {
namespace {

// The levels folder is read once, on the first call, and the list stays in place until the program
// ends, so a test may hold a reference to one of its levels.
const std::vector<LevelData>& Shipped() {
    static const std::vector<LevelData> levels = LoadLevelDir(DefaultLevelDir()).levels;
    return levels;
}

// Finds a level by its exact key. A function that returns a value cannot use ASSERT, so an absent
// key records a failure and hands back the first level to give the caller something valid to refer
// to. The list must not be empty.
const LevelData& ShippedLevel(const std::string& key) {
    for (const LevelData& l : Shipped()) {
        if (l.key == key) return l;
    }
    ADD_FAILURE() << "no level " << key;
    return Shipped().front();
}

// Builds a valid challenge that other tests then spoil one field at a time. The tap times rise, as
// MakeChallengeCode demands. The spots are clamped to the level: with 4 spots, last is 3 and the
// taps go to spots 0, 3 and 3. The third field has four different bytes and its top bit set, so a
// lost byte or a sign slip would show when the challenge is read back.
Challenge ThreeTaps(const LevelData& level) {
    const int last = static_cast<int>(level.spots.size()) - 1;
    return Challenge{level.key, level.contentHash, 0xFEDCBA98u, {{0, 91}, {std::min(5, last), 180}, {last, 400}}, {}};
}

TEST(ChallengeCode, AShippedLevelsChallengeOfThreeTapsIsThirtyTwoCharactersAndReadsBack) {
    for (const LevelData& level : Shipped()) {
        const Challenge c = ThreeTaps(level);
        const ChallengeCodeMade made = MakeChallengeCode(c);
        ASSERT_TRUE(made.error.empty()) << level.key << ": " << made.error;
        // 32 Base64 characters hold 24 bytes, and 4 of those are the checksum.
        EXPECT_LE(made.code.size(), 32u) << level.key;
        EXPECT_TRUE(LooksLikeChallengeCode(made.code));
        // This kind of code names its level instead of carrying it, so reading needs the list of
        // levels to find it in.
        const ChallengeRead read = ReadChallengeCode(made.code, Shipped());
        ASSERT_TRUE(read.challenge) << level.key << ": " << read.error;
        EXPECT_EQ(*read.challenge, c) << level.key;
        EXPECT_EQ(read.level->key, level.key);
    }
}

TEST(ChallengeCode, AChallengeOfAPlayersOwnLevelCarriesItsLevelCode) {
    const std::string file = DefaultLevelDir() + "/lvl215.json";
    const std::string levelCode = MakeLevelCode(ReadSmallFile(file, kMaxLevelFileBytes).text, file).code;
    const LevelData& level = ShippedLevel("Lvl215");
    Challenge c = ThreeTaps(level);
    // A challenge that brings its level has a level code and no key. ThreeTaps filled in the key
    // of the shipped level, so it is cleared here.
    c.key.clear();
    c.levelCode = levelCode;
    const ChallengeCodeMade made = MakeChallengeCode(c);
    ASSERT_TRUE(made.error.empty()) << made.error;
    EXPECT_GT(made.code.size(), levelCode.size());
    // Read without any level of the game: it brings its own.
    const ChallengeRead read = ReadChallengeCode(made.code, {});
    ASSERT_TRUE(read.challenge) << read.error;
    EXPECT_EQ(read.challenge->levelCode, levelCode);
    EXPECT_EQ(read.challenge->taps, c.taps);
    // The level rebuilt from the code must hash the same as the one loaded from the file, or the
    // taps could be played on a different board.
    EXPECT_EQ(read.level->contentHash, level.contentHash);
}

// Tries each other letter of the alphabet at each position: 32 characters give 32 * 63 = 2016
// changed codes for one level. One character covers 6 neighbouring bits, and a CRC-32 notices any
// change confined to 32 neighbouring bits, so no single change can slip past the checksum.
TEST(ChallengeCode, EveryChangeOfOneCharacterIsRefused) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    for (const char* key : {"Lvl11", "Lvl215", "Lvl322"}) {
        const std::string code = MakeChallengeCode(ThreeTaps(ShippedLevel(key))).code;
        for (size_t at = 0; at < code.size(); ++at) {
            for (char ch : alphabet) {
                if (ch == code[at]) continue;
                std::string changed = code;
                changed[at] = ch;
                const CodeOpened opened = OpenCode(changed, Shipped());
                // ASSERT stops at the first code that slips through, instead of printing thousands
                // of failures.
                ASSERT_FALSE(opened.level) << key << ": '" << ch << "' at " << at;
                // The kind of problem is left open, since it depends on the position: the first
                // character lies in the format byte, and a change there can be told as another
                // version of the game.
                ASSERT_NE(opened.problem, CodeProblem::None);
                ASSERT_FALSE(opened.error.empty());
            }
        }
    }
}

// A code wrapped by hand: any inside, with a good checksum.
std::string Wrapped(Bytes bytes) {
    // The checksum is taken before anything is appended, so it covers the content alone. It goes
    // on the end with its high byte first: 0x11223344 becomes 11 22 33 44.
    const uint32_t crc = Crc32(bytes);
    for (int i = 3; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    return Base64UrlEncode(bytes);
}

// The bad codes come from two sources. MakeChallengeCode does not compare a challenge with the
// levels, so it makes codes with a wrong hash, key or spot, and these are refused on opening. What
// it would not write itself is built from bytes with Wrapped. In both cases the checksum is good,
// so the refusal comes from the check that the case is named for.
TEST(ChallengeCode, BadCodesAreRefusedInOneLineAPlayerCanRead) {
    const LevelData& level = ShippedLevel("Lvl215");
    const std::string good = MakeChallengeCode(ThreeTaps(level)).code;
    Challenge changedLevel = ThreeTaps(level);
    // One flipped bit is enough: the key still finds the level, and the hash no longer matches it.
    changedLevel.contentHash ^= 1;
    Challenge unknown = ThreeTaps(level);
    unknown.key = "Lvl999";
    Challenge newline = ThreeTaps(level);
    // The key is repeated in the refusal, so its line break has to come out as the two characters
    // \n to keep the message on one line.
    newline.key = "Q\nD Y";
    Challenge farSpot = ThreeTaps(level);
    farSpot.taps[2].spot = 63;
    Bytes otherVersion = *Base64UrlDecode(good);
    // The last 4 bytes are the old checksum. They are dropped because Wrapped adds a new one, and
    // left in place they would be read as content.
    otherVersion.resize(otherVersion.size() - 4);
    // The first byte tells the format.
    otherVersion[0] = 0x2F;
    Bytes fourTaps = *Base64UrlDecode(good);
    fourTaps.resize(fourTaps.size() - 4);
    // A tap takes three bytes, so these add a fourth to the three that ThreeTaps made.
    fourTaps.insert(fourTaps.end(), {0, 0, 1});
    // A code that lost its last 4 characters is told as mistyped, not as cut short: its checksum
    // no longer fits, and that is noticed first. "Cut short" needs a good checksum over too little
    // content, as in the case with the format byte alone.
    const struct {
        const char* name;
        std::string code;
        CodeProblem problem;
        std::string line;
    } cases[] = {
        {"empty", "", CodeProblem::NotACode, "the code is empty"},
        {"a foreign character", good.substr(0, 9) + "!" + good.substr(10), CodeProblem::NotACode,
         "this is not a code of the game: a character is wrong or missing"},
        {"cut short", good.substr(0, good.size() - 4), CodeProblem::Mistyped, "the code has a mistyped or missing character"},
        {"cut to a few bytes", Wrapped({kChallengeShippedFormat}), CodeProblem::CutShort, "the code is cut short"},
        {"another version of the game", Wrapped(otherVersion), CodeProblem::OtherGameVersion,
         "this code is for another version of the game"},
        {"a level that changed", MakeChallengeCode(changedLevel).code, CodeProblem::OtherLevelVersion,
         "this challenge is for another version of the level"},
        {"an unknown level", MakeChallengeCode(unknown).code, CodeProblem::UnknownLevel,
         "this challenge is for a level this game does not have (Lvl999)"},
        {"a key with a line break", MakeChallengeCode(newline).code, CodeProblem::UnknownLevel,
         "this challenge is for a level this game does not have (Q\\nD Y)"},
        {"a spot the level does not have", MakeChallengeCode(farSpot).code, CodeProblem::BadTaps,
         "the challenge taps a spot its level does not have"},
        {"four taps", Wrapped(fourTaps), CodeProblem::BadTaps, "the challenge's taps are broken"},
    };
    for (const auto& c : cases) {
        const CodeOpened opened = OpenCode(c.code, Shipped());
        EXPECT_FALSE(opened.level) << c.name;
        EXPECT_FALSE(opened.challenge) << c.name;
        EXPECT_EQ(opened.problem, c.problem) << c.name;
        EXPECT_EQ(opened.error, c.line) << c.name;
    }
    // Making a code refuses too: a challenge without taps gives an error.
    EXPECT_FALSE(MakeChallengeCode(Challenge{"Lvl11", 0, 0, {}, {}}).error.empty());
    EXPECT_FALSE(MakeChallengeCode(Challenge{"Lvl11", 0, 0, {{0, 10}, {0, 5}}, {}}).error.empty());  // out of order
}

// A round of the headless runner, its challenge, and that challenge played by the runner and
// by the whole game offscreen (from its main menu): the same shares.
struct Replayed {
    std::string code;
    double white = 0.0, black = 0.0;
};

TEST(ChallengeCode, EveryShippedLevelsChallengePlaysItsSharesAgainInTheRunnerAndTheGame) {
    // Checked first, because with an empty folder the loop below would pass without playing
    // anything.
    ASSERT_EQ(Shipped().size(), 72u);
    size_t played = 0;
    for (const LevelData& level : Shipped()) {
        // The last seed is above 2147483647, so it would turn negative if the code or a reader
        // kept it as a signed 32-bit number.
        for (uint64_t seed : {3u, 1000u, 4000000000u}) {
            SimOptions options;
            options.levelFile = level.file;
            options.seed = seed;
            options.autoWhite = AutoPolicy::Random;
            const SimResult round = RunSim(options);
            ASSERT_EQ(round.exitCode, 0) << level.key << ": " << round.error;
            // The type is checked before the conversion on the next line, which throws when the
            // report holds no string.
            ASSERT_TRUE(round.report["challenge"].is_string()) << level.key << " seed " << seed;
            const std::string code = round.report["challenge"];
            const double white = round.report["shares"]["white"], black = round.report["shares"]["black"];

            SimOptions again;
            // Neither seed nor level file is set here: both have to come out of the code, together
            // with white's taps.
            again.code = code;
            const SimResult sim = RunSim(again);
            ASSERT_EQ(sim.exitCode, 0) << code << ": " << sim.error;
            EXPECT_NEAR(sim.report["shares"]["white"].get<double>(), white, 0.001) << level.key << " seed " << seed;
            EXPECT_NEAR(sim.report["shares"]["black"].get<double>(), black, 0.001) << level.key << " seed " << seed;
            // The replay makes a challenge of its own, and it has to be the same code, so passing
            // a challenge on does not alter it.
            EXPECT_EQ(sim.report["challenge"], code) << level.key << " seed " << seed;
            // A challenge's round leaves the store as it was.
            EXPECT_TRUE(sim.report["prefs"].empty() || !sim.report["prefs"].contains(level.key)) << sim.report["prefs"].dump();

            OffscreenOptions game;
            game.code = code;
            // The runner starts in the level, but the game starts at its main menu and has to open
            // the level first. The 4 extra seconds leave room for that before the result.
            game.until = 4.0 + round.report["resultTime"].get<double>();
            const OffscreenResult offscreen = RunOffscreen(game, nullptr);
            ASSERT_EQ(offscreen.exitCode, 0) << offscreen.error;
            const auto& opened = offscreen.report["code"];
            ASSERT_TRUE(opened["opened"].get<bool>()) << opened.dump();
            EXPECT_NEAR(opened["shares"]["white"].get<double>(), white, 0.001) << level.key << " seed " << seed;
            EXPECT_NEAR(opened["shares"]["black"].get<double>(), black, 0.001) << level.key << " seed " << seed;
            for (const char* key : {"Compl", "RRow", "From", "csb", "RoundT"}) {
                EXPECT_FALSE(offscreen.report["prefs"].contains(key)) << key << " in " << offscreen.report["prefs"].dump();
            }
            EXPECT_FALSE(offscreen.report["prefs"].contains(level.key)) << offscreen.report["prefs"].dump();
            ++played;
        }
    }
    // 72 levels with 3 seeds each make 216 rounds. The count goes up after the last check of a
    // round.
    EXPECT_EQ(played, 216u);
}

TEST(ChallengeCode, ARoundOfALevelCodeMakesAChallengeThatBringsItsLevel) {
    const std::string file = DefaultLevelDir() + "/lvl21.json";
    const std::string levelCode = MakeLevelCode(ReadSmallFile(file, kMaxLevelFileBytes).text, file).code;
    SimOptions options;
    options.code = levelCode;
    // A level code holds no seed, so the round needs one here. The challenge made from it brings
    // its own.
    options.seed = 9;
    options.autoWhite = AutoPolicy::Random;
    const SimResult round = RunSim(options);
    ASSERT_EQ(round.exitCode, 0) << round.error;
    const std::string challenge = round.report["challenge"];
    EXPECT_GT(challenge.size(), levelCode.size());
    // Played where the game has no levels at all.
    SimOptions again;
    again.code = challenge;
    again.levelDir = std::string(LOOPTRAIL_TEST_DATA_DIR) + "/no-such-folder";
    const SimResult replay = RunSim(again);
    ASSERT_EQ(replay.exitCode, 0) << replay.error;
    // The shares are compared exactly here, without the 0.001 allowed above.
    EXPECT_EQ(replay.report["shares"], round.report["shares"]);
    EXPECT_EQ(replay.report["challenge"], challenge);
}

// A link to the page, ".../#c=CODE", opens the code; any other fragment opens nothing.
TEST(ChallengeCode, ALinksFragmentCarriesItsCode) {
    // No value means that nothing is opened, and "#c=" gives that too, not an empty code. The name
    // before the equals sign must be exactly a small c. The fragment is merely taken apart:
    // "IQ-_x" comes back although it is no whole code, and judging it is left to OpenCode.
    const struct {
        const char* fragment;
        std::optional<std::string> code;
    } cases[] = {
        {"#c=IQDXwe2WCwAAAAUYAFosAFocAFr8UKJj", "IQDXwe2WCwAAAAUYAFosAFocAFr8UKJj"},
        {"c=IQ-_x", "IQ-_x"},  // without its '#'
        {"", std::nullopt},
        {"#", std::nullopt},
        {"#c=", std::nullopt},
        {"#x=IQDX", std::nullopt},
        {"#C=IQDX", std::nullopt},
        {"#cc=IQDX", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CodeOfLinkFragment(c.fragment), c.code) << "\"" << c.fragment << "\"";
    // The limit counts the characters after "#c=", so a code of exactly kMaxLevelCodeChars still
    // passes and one more is refused.
    EXPECT_EQ(CodeOfLinkFragment("#c=" + std::string(kMaxLevelCodeChars, 'A')), std::string(kMaxLevelCodeChars, 'A'));
    EXPECT_EQ(CodeOfLinkFragment("#c=" + std::string(kMaxLevelCodeChars + 1, 'A')), std::nullopt) << "longer than any code";
}

TEST(ChallengeCode, ABadCodeOpensNothingInTheGameAndSaysWhy) {
    OffscreenOptions game;
    game.code = "IQDXwe2WCwAAAAUYAFosAFocAFr8UKJj";
    game.until = 2.0;
    const OffscreenResult r = RunOffscreen(game, nullptr);
    // A refused code is no failure of the offscreen run: it exits with 0 and tells the refusal in
    // its report. The headless runner, at the end of this test, has nothing to play and exits with
    // 3.
    ASSERT_EQ(r.exitCode, 0) << r.error;
    EXPECT_FALSE(r.report["code"]["opened"].get<bool>());
    EXPECT_EQ(r.report["code"]["error"], "the code has a mistyped or missing character");
    EXPECT_EQ(r.report["scenes"].back()["scene"], "Main");
    // The player reads one line on the menu, in their language, and the menu goes on.
    for (const auto& [language, state, line] : {std::tuple{"en", "0", "A character of this code is wrong or missing. Copy it again."},
                                                std::tuple{"tr", "1", "Bu kodda bir karakter yanlış ya da eksik. Yeniden kopyala."}}) {
        OffscreenOptions shown = game;
        shown.language = language;
        shown.sets = {{"LangState", state}};
        // The shot has to fall before the run ends at 2.0 s, which is copied from game.
        shown.shots = {{1.5, "refused.png"}};
        const OffscreenResult seen = RunOffscreen(shown, nullptr);
        ASSERT_EQ(seen.exitCode, 0) << seen.error;
        std::vector<std::string> texts;
        for (const auto& t : seen.report["shots"][0]["texts"]) texts.push_back(t["text"]);
        EXPECT_NE(std::find(texts.begin(), texts.end(), line), texts.end()) << language << ": " << seen.report["shots"][0]["texts"].dump();
    }
    SimOptions sim;
    sim.code = *game.code;
    const SimResult s = RunSim(sim);
    EXPECT_EQ(s.exitCode, 3);
    EXPECT_EQ(s.error, "looptrail-sim: the code has a mistyped or missing character");
}

}  // namespace
}  // namespace lt
