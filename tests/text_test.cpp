// Text for messages: control characters escaped as a JSON file writes them, names cut short
// at a character boundary, never inside an escape.
#include "platform/text.h"

#include <gtest/gtest.h>

#include "platform/log.h"

#include <string>
#include <vector>

namespace lt {
namespace {

TEST(EscapeControls, WritesEveryControlAsAFileWouldAndKeepsTheRest) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"plain text and Turkish", "Lvl11 Çiçek ı", "Lvl11 Çiçek ı"},
        {"the short escapes", "a\nb\rc\td\be\ff", "a\\nb\\rc\\td\\be\\ff"},
        {"escape sequences", "\x1b[2J\x1b]0;t\x07", "\\u001b[2J\\u001b]0;t\\u0007"},
        {"nul and delete", std::string("a\0b\x7f", 4), "a\\u0000b\\u007f"},
        {"the second range of controls", "\xC2\x80\xC2\x9B\xC2\x9F", "\\u0080\\u009b\\u009f"},
        {"separators and turns of direction", "\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xAE\xE2\x81\xA6", "\\u2028\\u2029\\u202e\\u2066"},
        {"a no-break space stays", "a\xC2\xA0" "b", "a\xC2\xA0" "b"},
        {"ill-formed bytes", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"a backslash stays", "a\\nb", "a\\nb"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeControls(c.in), c.out) << c.name;
        EXPECT_EQ(EscapeControls(EscapeControls(c.in)), c.out) << c.name << ": escaping twice is escaping once";
    }
}

TEST(Echoed, CutsANameAtItsStatedLengthAndMarksTheCut) {
    const std::string mark = "\xE2\x80\xA6";
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"short", "Ring", "Ring"},
        {"exactly the length", std::string(kMaxEchoedChars, 'a'), std::string(kMaxEchoedChars, 'a')},
        {"one more", std::string(kMaxEchoedChars + 1, 'a'), std::string(kMaxEchoedChars - 1, 'a') + mark},
        {"200 KB", std::string(200 * 1024, 'a'), std::string(kMaxEchoedChars - 1, 'a') + mark},
        // Characters, not bytes: ç is two bytes and one character.
        {"Turkish cut", std::string(kMaxEchoedChars - 1, 'x') + "çç", std::string(kMaxEchoedChars - 1, 'x') + mark},
        {"Turkish that fits", std::string(kMaxEchoedChars - 2, 'x') + "çç", std::string(kMaxEchoedChars - 2, 'x') + "çç"},
        // An escape is never split: six characters that do not fit go whole.
        {"an escape at the cut", std::string(kMaxEchoedChars - 4, 'a') + "\x1b" "b",
         std::string(kMaxEchoedChars - 4, 'a') + mark},
        {"an escape that fits", std::string(kMaxEchoedChars - 6, 'a') + "\x1b", std::string(kMaxEchoedChars - 6, 'a') + "\\u001b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Echoed(c.in), c.out) << c.name;
        EXPECT_LE(CodePointCount(Echoed(c.in)), kMaxEchoedChars) << c.name;
    }
    EXPECT_EQ(EchoQuoted("a\nb"), "\"a\\nb\"");
}

// What a file says reaches the log and the terminal as one line an entry.
TEST(Log, AnEntryMadeOfWhatAFileHoldsStaysOneLine) {
    Log::Clear();
    Log::SetEchoWarnings(true);
    ::testing::internal::CaptureStderr();
    Log::Warning("Achievements file a\nb.json: skipped \"\x1b[2Jid\"");
    const std::string err = ::testing::internal::GetCapturedStderr();
    Log::SetEchoWarnings(false);
    ASSERT_FALSE(Log::Lines().empty());
    EXPECT_EQ(Log::Lines().back().text, "Achievements file a\\nb.json: skipped \"\\u001b[2Jid\"");
    EXPECT_EQ(err, "[warning] Achievements file a\\nb.json: skipped \"\\u001b[2Jid\"\n");
    Log::Clear();
}

}  // namespace
}  // namespace lt
