/*
 * Holds ParseJsonText to the results of nlohmann's json::parse over a table of well-formed and
 * malformed texts. For each text the library runs twice, without exceptions to get the document
 * and with them to get the message. ParseJsonText also runs twice, without and with an error
 * string, and the outcomes are compared.
 */
#include "platform/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace lt {
namespace {

using nlohmann::json;

struct JsonTextCase {
    const char* name;
    // A std::string and not a character pointer, so that a text can hold a NUL: NulInside is 11
    // bytes long, with the NUL after the first 8.
    std::string text;
};

// The game reads JSON through one parser of its own choosing; whatever the text, it reads it
// as the library's parse does: the same document, or refused with the same message.
class JsonTextReads : public testing::TestWithParam<JsonTextCase> {};

TEST_P(JsonTextReads, AsTheLibrarysParse) {
    const std::string& text = GetParam().text;
    const json expected = json::parse(text, nullptr, false);
    const json read = ParseJsonText(text);
    EXPECT_EQ(read.is_discarded(), expected.is_discarded());
    if (!expected.is_discarded()) {
        EXPECT_EQ(read, expected);
    }

    std::string expectedError;
    try {
        const json parsed = json::parse(text);
        EXPECT_FALSE(parsed.is_discarded());
    } catch (const json::parse_error& e) {
        expectedError = e.what();
    }
    std::string error;
    const json withWhy = ParseJsonText(text, &error);
    EXPECT_EQ(withWhy.is_discarded(), expected.is_discarded());
    // For a text that parses, expectedError was never set, so this also checks that error stays
    // empty on success.
    EXPECT_EQ(error, expectedError);
}

INSTANTIATE_TEST_SUITE_P(Texts, JsonTextReads, testing::Values(
    JsonTextCase{"Object", R"({"version": 2, "ints": {"a": -3}, "floats": {"b": 0.25}})"},
    JsonTextCase{"ListWithSpaceAround", "  \n[1, 2.5, \"three\", null, true]\t"},
    JsonTextCase{"Number", "1e3"},
    JsonTextCase{"Turkish", "{\"title\": \"Çıkış yolu\"}"},
    JsonTextCase{"Empty", ""},
    JsonTextCase{"OnlySpace", "   "},
    JsonTextCase{"TrailingText", "{\"a\": 1} x"},
    JsonTextCase{"TwoDocuments", "[1] [2]"},
    JsonTextCase{"CutShort", "{\"a\": [1, 2"},
    JsonTextCase{"BadWord", "nul"},
    JsonTextCase{"Comment", "// note\n{}"},
    JsonTextCase{"NulInside", std::string("{\"a\": 1}\0{}", 11)},
    JsonTextCase{"BadEscape", "\"\\q\""}),
    [](const testing::TestParamInfo<JsonTextCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace lt
