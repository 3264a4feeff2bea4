// The feedback mail and the addresses the game may open: escaping byte by byte, the mail
// link's exact form, and the addresses handed to the device.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "menus/feedback_mail.h"
#include "menus/links.h"
#include "platform/device.h"

namespace lt {
namespace {

// The texts are std::string and not C strings, because one case holds a zero byte and needs an
// explicit length.
struct EscapeCase {
    const char* name;
    std::string text;
    std::string escaped;
};
// GoogleTest prints a failing parameter through this operator; without it the message would show
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const EscapeCase& c) { return os << c.name; }

class Escape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escape, GivesTheMailLinkForm) { EXPECT_EQ(MyEscapeURL(GetParam().text), GetParam().escaped); }

// Escaping works on bytes, so a letter of two UTF-8 bytes becomes two groups: the dotless i, C4
// B1, gives %c4%b1. Hex digits are lower case and a space is %20, never a plus. The names go into
// the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Mail, Escape,
    ::testing::Values(
        EscapeCase{"Subject", "FEEDBACK/SUGGESTION", "FEEDBACK%2fSUGGESTION"},
        EscapeCase{"ModelLabel", "Model: ", "Model%3a%20"},
        EscapeCase{"LineFeed", "\n", "%0a"},
        EscapeCase{"DotlessI", "\xC4\xB1", "%c4%b1"},
        EscapeCase{"SpacesNeverPlus", "a b  c", "a%20b%20%20c"},
        EscapeCase{"PlusOfTheText", "a+b", "a%2bb"},
        EscapeCase{"AllTwentyFive", "@&;:<>=?\"'/\\!#%+$,{}|^[]`",
                   "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b%24%2c%7b%7d%7c%5e%5b%5d%60"},
        EscapeCase{"KeptAsTheyAre", "AZaz09-_.~()*", "AZaz09-_.~()*"},
        EscapeCase{"ControlAndDelete", std::string("\t\r\x7F\x01", 4), "%09%0d%7f%01"},
        EscapeCase{"ZeroByte", std::string("a\0b", 3), "a%00b"},
        EscapeCase{"TurkishLetters", "Çağ Şöğüİ", "%c3%87a%c4%9f%20%c5%9e%c3%b6%c4%9f%c3%bc%c4%b0"},
        EscapeCase{"Empty", "", ""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(MailLink, CarriesTheDeviceInTheBodyAfterTheSubject) {
    // The mail address keeps its plain @, while the subject and the whole body are escaped. The
    // device texts go through the same escaping: the slash in "7/Pro" becomes %2f and its colon
    // %3a.
    EXPECT_EQ(FeedbackMailLink("hello@studio.test", "Pixel 7/Pro: a", "Linux 6.1 ı"),
              "mailto:hello@studio.test?subject=FEEDBACK%2fSUGGESTION&body="
              "Please%20Enter%20your%20message%20here%0a%0a%0a%0a________%0a%0a"
              "Model%3a%20Pixel%207%2fPro%3a%20a%0a%0aOS%3a%20Linux%206.1%20%c4%b1%0a%0a________");
}

TEST(MailLink, WhateverTheDeviceSaysTheLinkStaysOneOpenableAddress) {
    // A model name from the firmware is outside input: it must not add parameters or leave
    // the link.
    const std::string link = FeedbackMailLink(Links::kFeedbackMail, "x&subject=spam?\n\"cc=a@b", "OS\x1b[2J <b>");
    EXPECT_TRUE(IsOpenableAddress(link)) << link;
    EXPECT_EQ(link.find("&subject"), std::string::npos);
    // find gives the first match, so the first & must be the one that opens the body, and below,
    // the first ? the one that opens the subject.
    EXPECT_EQ(link.find('&'), link.find("&body="));
    EXPECT_EQ(link.find('?'), link.find("?subject="));
}

struct AddressCase {
    const char* name;
    std::string address;
    bool openable;
};
std::ostream& operator<<(std::ostream& os, const AddressCase& c) { return os << c.name; }

class Openable : public ::testing::TestWithParam<AddressCase> {};

TEST_P(Openable, OnlyPlainWebMailAndStoreLinks) {
    EXPECT_EQ(IsOpenableAddress(GetParam().address), GetParam().openable) << GetParam().address;
}

// Besides the scheme, the whole text is checked: a space, a trailing line feed or a byte outside
// ASCII refuses it. The scheme must be in lower case and be followed by something. The literal
// with \xBC is split because the "d" after it would otherwise be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Device, Openable,
    ::testing::Values(AddressCase{"Https", "https://studio.test/page", true},
                      AddressCase{"Http", "http://studio.test/", true},
                      AddressCase{"Mail", "mailto:a@b.test?subject=x", true},
                      AddressCase{"Store", "market://details?id=com.studio.game", true},
                      AddressCase{"LocalFile", "file:///etc/passwd", false},
                      AddressCase{"NoScheme", "studio.test", false},
                      AddressCase{"SchemeOnly", "https:", false},
                      AddressCase{"Space", "https://studio.test/a b", false},
                      AddressCase{"SecondArgument", "https://studio.test/ --help", false},
                      AddressCase{"LineFeed", "https://studio.test/\n", false},
                      AddressCase{"NonAscii", "https://st\xC3\xBC" "dio.test/", false},
                      AddressCase{"UpperCaseScheme", "HTTPS://studio.test/", false},
                      AddressCase{"Empty", "", false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Links, EveryBuiltAddressIsOpenable) {
    // The constant is a bare mail address, so it needs its scheme in front, unlike the pages
    // below, which are complete addresses.
    EXPECT_TRUE(IsOpenableAddress(std::string("mailto:") + Links::kFeedbackMail));
    for (const char* a : {Links::kSocialPage1, Links::kSocialPage2, Links::kCreditPage}) EXPECT_TRUE(IsOpenableAddress(a)) << a;
    for (const char* a : Links::kStorePages) EXPECT_TRUE(IsOpenableAddress(a)) << a;
}

}  // namespace
}  // namespace lt
