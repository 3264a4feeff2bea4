// The command-line parsers both programs share: what they take, what they refuse, and that
// every refusal is one line of valid UTF-8 naming the option.
#include "app/cli.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/prefs.h"
#include "platform/text.h"

namespace lt {
namespace {

// The parsers fill outputs of different types. Wrapping each call in a function that takes just
// the error lets one table and one test body cover them all.
struct ParseCase {
    const char* name;
    std::function<bool(std::string&)> parse;  // fills the error on refusal
    bool accepted;
    const char* errorHas;  // on refusal
};

// The name becomes part of the test's name, where GoogleTest takes letters, digits and
// underscores, so case names have no spaces and must differ from each other.
std::string CaseName(const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; }
// GoogleTest finds this by its argument's namespace and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class CliParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CliParse, TakesOrRefusesInOneLine) {
    const ParseCase& c = GetParam();
    std::string error;
    EXPECT_EQ(c.parse(error), c.accepted) << error;
    if (c.accepted) {
        EXPECT_TRUE(error.empty()) << error;
        // An accepted case ends here: its errorHas is empty, and an empty text is found in any
        // string, so the checks below would mean nothing.
        return;
    }
    EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // Arguments can hold any bytes and the error quotes them, so broken ones must be replaced
    // before they reach the message.
    EXPECT_TRUE(IsValidUtf8(error)) << error;
}

// This helper and those below drop the parsed value and pass on whether it was taken. The values
// are checked in ValuesComeOutAsWritten.
bool Seconds(const char* text, std::string& error) {
    double out = -1.0;
    return cli::ParseSeconds("--at", text, out, error);
}
// Shares the cap of 600 with Seconds but refuses 0, which is fine as a moment and not as a limit.
bool Limit(const char* text, std::string& error) {
    double out = -1.0;
    return cli::ParseTimeLimit("--max-seconds", text, out, error);
}
bool Seed(const char* text, std::string& error) {
    uint64_t out = 0;
    return cli::ParseSeed("--seed", text, out, error);
}
// The bounds belong to the caller, and a refusal repeats them: 1000 gives "from 10 to 240".
bool Whole(const char* text, std::string& error) {
    int64_t out = 0;
    return cli::ParseWholeNumber("--fps", text, 10, 240, out, error);
}
bool Size(const char* text, std::string& error) {
    cli::PixelSize out;
    return cli::ParsePixelSize("--size", text, {90, 160}, {8192, 8192}, out, error);
}
bool Tap(const char* text, std::string& error) {
    cli::Tap out;
    return cli::ParseTap("--tap", text, out, error);
}
bool Set(const std::string& text, std::string& error) {
    cli::Setting out;
    return cli::ParseSetting("--set", text, out, error);
}

// Binds a text to one of the helpers above. The pointer is kept, not the characters, so the text
// must outlive the test; string literals do.
template <typename F>
std::function<bool(std::string&)> On(F f, const char* text) {
    return [f, text](std::string& error) { return f(text, error); };
}

// Many cases sit on an edge. 600 seconds pass and 600.5 do not. 18446744073709551615 is the
// largest 64-bit seed, and one more must be refused, not wrapped to 0. "inf", "nan", "0x10" and "
// 1" are all forms that strtod would take. 1e400 does not fit a double, and 1e39 does not fit a
// float. In the key "Lvl\xff\xfe" each bad byte becomes its own replacement character, so two
// appear in the message.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CliParse,
    ::testing::Values(
        ParseCase{"SecondsPlain", On(Seconds, "7.5"), true, ""},
        ParseCase{"SecondsAtTheCap", On(Seconds, "600"), true, ""},
        ParseCase{"SecondsPastTheCap", On(Seconds, "600.5"), false, "from 0 to 600"},
        ParseCase{"SecondsHuge", On(Seconds, "1e9"), false, "--at"},
        ParseCase{"SecondsNegative", On(Seconds, "-1"), false, "--at"},
        ParseCase{"SecondsInfinite", On(Seconds, "inf"), false, "--at"},
        ParseCase{"SecondsNotANumber", On(Seconds, "nan"), false, "--at"},
        ParseCase{"SecondsHex", On(Seconds, "0x10"), false, "--at"},
        ParseCase{"SecondsLeadingSpace", On(Seconds, " 1"), false, "--at"},
        ParseCase{"SecondsTrailingJunk", On(Seconds, "1s"), false, "--at"},
        ParseCase{"SecondsBeyondADouble", On(Seconds, "1e400"), false, "--at"},
        ParseCase{"LimitAboveZero", On(Limit, "0.5"), true, ""},
        ParseCase{"LimitZero", On(Limit, "0"), false, "above 0"},
        ParseCase{"LimitEndless", On(Limit, "1e300"), false, "at most 600"},
        ParseCase{"SeedLargest", On(Seed, "18446744073709551615"), true, ""},
        ParseCase{"SeedOverflows", On(Seed, "18446744073709551616"), false, "--seed"},
        ParseCase{"SeedExponent", On(Seed, "1e20"), false, "whole number"},
        ParseCase{"SeedNegative", On(Seed, "-1"), false, "--seed"},
        ParseCase{"SeedEmpty", On(Seed, ""), false, "--seed"},
        ParseCase{"WholeInRange", On(Whole, "60"), true, ""},
        ParseCase{"WholeOutOfRange", On(Whole, "1000"), false, "from 10 to 240"},
        ParseCase{"WholeFraction", On(Whole, "60.5"), false, "--fps"},
        ParseCase{"SizePortrait", On(Size, "540x960"), true, ""},
        ParseCase{"SizeJunkAfter", On(Size, "540x960junk"), false, "WIDTHxHEIGHT"},
        ParseCase{"SizeSignedHeight", On(Size, "540x+960"), false, "--size"},
        ParseCase{"SizeTooLarge", On(Size, "100000x960"), false, "to 8192x8192"},
        ParseCase{"SizeOneSide", On(Size, "540"), false, "--size"},
        ParseCase{"TapPlain", On(Tap, "1.3:0,-3.1"), true, ""},
        ParseCase{"TapNegativeTime", On(Tap, "-1:0,0"), false, "a time from 0 to 600"},
        ParseCase{"TapEndlessTime", On(Tap, "1e12:0,0"), false, "--tap"},
        ParseCase{"TapFarAway", On(Tap, "1:1e39,0"), false, "X and Y from -50 to 50"},
        ParseCase{"TapNoComma", On(Tap, "1.0:2"), false, "SECONDS:X,Y"},
        ParseCase{"TapCommaBeforeColon", On(Tap, "1,2:3"), false, "SECONDS:X,Y"},
        ParseCase{"SetInt", [](std::string& e) { return Set("Lvl11=3", e); }, true, ""},
        ParseCase{"SetFloat", [](std::string& e) { return Set("csb=0.5", e); }, true, ""},
        ParseCase{"SetIntTooLarge", [](std::string& e) { return Set("Multi=99999999999", e); }, false, "32 bits"},
        ParseCase{"SetNoKey", [](std::string& e) { return Set("=3", e); }, false, "KEY=VALUE"},
        ParseCase{"SetKeyNotUtf8", [](std::string& e) { return Set("Lvl\xff\xfe=3", e); }, false,
                  "key of UTF-8 text (got \"Lvl\xEF\xBF\xBD\xEF\xBF\xBD\")"},
        ParseCase{"SetValueNotUtf8", [](std::string& e) { return Set("Lvl11=\xc3", e); }, false, "--set Lvl11"}),
    CaseName);

TEST(CliParse, ValuesComeOutAsWritten) {
    std::string error;
    double seconds = 0.0;
    ASSERT_TRUE(cli::ParseSeconds("--at", "-0", seconds, error));
    // Minus zero equals zero in a comparison, so the sign bit is what shows that "-0" came out as
    // plain 0.
    EXPECT_FALSE(std::signbit(seconds));
    uint64_t seed = 0;
    ASSERT_TRUE(cli::ParseSeed("--seed", "18446744073709551615", seed, error));
    EXPECT_EQ(seed, UINT64_MAX);
    cli::PixelSize size;
    ASSERT_TRUE(cli::ParsePixelSize("--size", "720x1280", {90, 160}, {8192, 8192}, size, error));
    EXPECT_EQ(size.width, 720);
    EXPECT_EQ(size.height, 1280);
    cli::Tap tap;
    // 50 is the edge of the allowed range and is taken. 4.5 and -2.25 are exact in binary, so
    // plain equality holds below.
    ASSERT_TRUE(cli::ParseTap("--tap", "4.5:-2.25,50", tap, error));
    EXPECT_EQ(tap.time, 4.5);
    EXPECT_EQ(tap.world.x, -2.25f);
    EXPECT_EQ(tap.world.y, 50.0f);
}

TEST(Utf8, IllFormedBytesAreReplacedAndWellFormedTextKept) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    // U+FFFD, the replacement character, in UTF-8.
    const std::string r = "\xEF\xBF\xBD";
    // The number of replacements matters. A sequence that began well and broke off gives one for
    // all its bytes: E2 82 becomes one. Where the second byte can't follow the first, each byte
    // gets its own: ED A0 80 gives three and F4 90 80 80 gives four. "a\x80" stands apart from "b"
    // because b is a hex digit and would join the escape, and the text with a nul needs its length
    // given or it would end at the nul.
    const std::vector<Case> cases = {
        {"ascii and two-byte", "Lvl11 \xC3\xA7", "Lvl11 \xC3\xA7"},
        {"four-byte", "\xF0\x9F\x8E\xB2", "\xF0\x9F\x8E\xB2"},
        {"lone continuation", "a\x80" "b", "a" + r + "b"},
        {"overlong slash", "\xC0\xAF", r + r},
        {"surrogate", "\xED\xA0\x80", r + r + r},
        {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"cut short at the end", "ok\xE2\x82", "ok" + r},
        {"cut short before ascii", "\xE2\x82z", r + "z"},
        {"0xFF", "\xFF", r},
        {"nul kept", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SanitizeUtf8(c.in), c.out) << c.name;
        EXPECT_TRUE(IsValidUtf8(SanitizeUtf8(c.in))) << c.name;
        // Ties the two functions together: a text is valid exactly when sanitizing leaves it
        // unchanged.
        EXPECT_EQ(IsValidUtf8(c.in), c.in == c.out) << c.name;
    }
}

}  // namespace
}  // namespace lt

namespace lt::cli {
namespace {

// Both programs declare their options in a table read by one parser: a value is taken
// after its option, a missing one is one line, an option that ends the command line leaves
// the rest unread, and what names no option goes to the program.
TEST(OptionTable, TakesValuesFlagsAndTheRestInOrder) {
    std::string text;
    bool flag = false, help = false;
    double seconds = 0.0;
    std::vector<std::string> rest;
    // The options write into the variables above, which must outlive the table and keep their
    // values from one ParseOptions call to the next. In the entry for --help, the assignment sets
    // the flag and also returns true, which means success.
    const Option table[] = {
        TextOption("--text", text),
        FlagOption("--flag", flag),
        SecondsOption("--at", seconds),
        {"--help", "-h", false, [&help](const std::string&, std::string&) { return help = true; }, 0, true},
    };
    // Receives each argument that names no option. Returning true lets the parsing go on.
    auto other = [&rest](const std::string& a, std::string&) {
        rest.push_back(a);
        return true;
    };
    std::string error;
    ParsedOptions parsed;
    ASSERT_TRUE(ParseOptions({"a", "--text", "--flag", "--flag", "--at", "2.5", "b"}, table, other, error, &parsed))
        << error;
    EXPECT_EQ(text, "--flag");  // a value is whatever follows, even an option's name
    EXPECT_TRUE(flag);
    EXPECT_EQ(seconds, 2.5);
    EXPECT_EQ(rest, (std::vector<std::string>{"a", "b"}));
    // --text, --flag and --at are counted; "a" and "b" went to the program, and the first "--flag"
    // was a value.
    EXPECT_EQ(parsed.taken.size(), 3u);

    EXPECT_FALSE(ParseOptions({"--at"}, table, other, error));
    EXPECT_EQ(error, "--at needs a value");
    EXPECT_FALSE(ParseOptions({"--at", "700"}, table, other, error));
    // Searching backwards from position 0 can match just at the start, so this checks how the
    // error begins.
    EXPECT_EQ(error.rfind("--at must be a time", 0), 0u) << error;
    // An --at without a value was refused above. It passes here because -h ends the reading before
    // it.
    EXPECT_TRUE(ParseOptions({"-h", "--at"}, table, other, error));
    EXPECT_TRUE(help);
}

TEST(OptionTable, AChoiceNamesEveryWordItTakes) {
    int chosen = 0;
    const Option table[] = {ChoiceOption<int>("--ads", {{"loads", 1}, {"fails", 2}, {"never", 3}}, chosen)};
    // The comma expression sets the error and then gives false, so a stray argument would fail the
    // parsing.
    auto none = [](const std::string&, std::string& e) { return e = "stray", false; };
    std::string error;
    ASSERT_TRUE(ParseOptions({"--ads", "never"}, table, none, error)) << error;
    EXPECT_EQ(chosen, 3);
    EXPECT_FALSE(ParseOptions({"--ads", "maybe"}, table, none, error));
    // The words are listed in the order of the table, with "or" before the last.
    EXPECT_EQ(error, "--ads must be loads, fails or never (got \"maybe\")");
}

// --set is read in one place and stored in one place, with one error text for a value the
// key cannot hold (what a program that builds its settings itself can hand over).
TEST(OptionTable, SettingsAreReadAndStoredOnce) {
    Settings sets;
    const Option table[] = {SetOption(sets)};
    auto none = [](const std::string&, std::string& e) { return e = "stray", false; };
    std::string error;
    ASSERT_TRUE(ParseOptions({"--set", "RoundT=3", "--set", "csb=0.5"}, table, none, error)) << error;
    // The key decides what its value must be: RoundT takes a whole number, while csb took 0.5
    // above.
    EXPECT_FALSE(ParseOptions({"--set", "RoundT=x"}, table, none, error));
    EXPECT_EQ(error, "--set RoundT needs a whole number of 32 bits (got \"x\")");
    PrefStore prefs;
    // The refused "RoundT=x" left nothing behind in sets, so the 3 read earlier is what gets
    // stored.
    ASSERT_TRUE(ApplySettings(sets, prefs, error)) << error;
    EXPECT_EQ(prefs.GetInt("RoundT"), 3);
    EXPECT_FLOAT_EQ(prefs.GetFloat("csb"), 0.5f);
    // A list built in code has not been through the parser, so ApplySettings has to check for
    // itself that each entry holds a value it can store.
    EXPECT_FALSE(ApplySettings({{"Multi", "two"}}, prefs, error));
    EXPECT_EQ(error, "--set Multi has no value to store (\"two\")");
}

}  // namespace
}  // namespace lt::cli
