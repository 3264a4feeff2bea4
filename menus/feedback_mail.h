// The feedback mail: a mail link to the studio whose body carries the device's model and
// system, so that a report says what it ran on.
#pragma once

#include <string>
#include <string_view>

namespace lt {

// The text escaped for a mail link, byte by byte over its UTF-8: a space becomes %20; a
// control byte, a byte above 0x7E and each of @ & ; : < > = ? " ' / \ ! # % + $ , { } | ^ [ ] `
// becomes % and two lower-case hex digits; every other byte stays.
std::string MyEscapeURL(std::string_view text);

// "mailto:" + address + "?subject=" + the escaped subject + "&body=" + the escaped body
// naming the model and the system. The address itself is not escaped.
std::string FeedbackMailLink(std::string_view address, std::string_view model, std::string_view osName);

}  // namespace lt
