/*
 * Builds the mail link in one go: FeedbackMailLink joins the body as plain text, and MyEscapeURL
 * then escapes subject and body in two passes over the bytes.
 */
#include "menus/feedback_mail.h"

namespace lt {

namespace {

constexpr std::string_view kEscaped = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
constexpr std::string_view kSubject = "FEEDBACK/SUGGESTION";
constexpr std::string_view kBodyBeforeModel = "Please Enter your message here\n\n\n\n________\n\nModel: ";
constexpr std::string_view kBodyBeforeSystem = "\n\nOS: ";
constexpr std::string_view kBodyEnd = "\n\n________";

}  // namespace

std::string MyEscapeURL(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // Room for the longest result, in which each byte turns into three.
    out.reserve(text.size() * 3);
    for (const char c : text) {
        // Unsigned, because a plain char may be negative above 0x7F and would index kHex out of
        // range; 0xC3 gives %c3.
        const auto b = static_cast<unsigned char>(c);
        if (b == 0x20) {
            out += '+';
        } else if (b < 0x20 || b > 0x7E || kEscaped.find(c) != std::string_view::npos) {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        } else {
            out += c;
        }
    }
    // A "+" of the text is %2b by now, so only the spaces end as %20.
    std::string spaced;
    spaced.reserve(out.size());
    for (const char c : out) {
        if (c == '+') spaced += "%20";
        else spaced += c;
    }
    return spaced;
}

std::string FeedbackMailLink(std::string_view address, std::string_view model, std::string_view osName) {
    // Joined raw and escaped once as a whole, so an "&" in the model cannot end the body field
    // early.
    std::string body;
    body.append(kBodyBeforeModel).append(model).append(kBodyBeforeSystem).append(osName).append(kBodyEnd);
    std::string link = "mailto:";
    link.append(address).append("?subject=").append(MyEscapeURL(kSubject)).append("&body=").append(MyEscapeURL(body));
    return link;
}

}  // namespace lt
