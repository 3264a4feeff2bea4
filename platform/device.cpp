/*
 * Describes the desktop machine from its environment, kernel and firmware, and screens links
 * before they are opened. DesktopDevice passes a locale variable through LanguageOfLocale. The two
 * link checks are independent: one judges an address by its text alone, the other remembers recent
 * openings.
 */
#include "platform/device.h"

#include <sys/utsname.h>

#include "platform/files.h"

#include <cctype>
#include <cstdlib>
#include <iterator>

namespace lt {

std::string LanguageOfLocale(const std::string& locale) {
    std::string code;
    for (const char c : locale) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // "pt_BR.UTF-8" stops at the underscore and gives "pt"; "C" is too short and gives an empty
    // string.
    if (code.size() < 2 || code.size() > 3 || code == "c" || code == "posix") return "";
    return code;
}

bool RepeatedOpenGuard::Allow(const std::string& address, double now) {
    // Only addresses opened within the moment are kept: the list stays as short as the links a
    // player can tap in two seconds.
    for (auto it = lastOpened_.begin(); it != lastOpened_.end();) {
        // A clock that went backwards also drops the entry, or the address could stay blocked for
        // long.
        it = now - it->second >= kSeconds || now < it->second ? lastOpened_.erase(it) : std::next(it);
    }
    // A refusal leaves the stored time alone, so repeated taps do not prolong the block.
    if (lastOpened_.count(address) != 0) return false;
    lastOpened_.emplace(address, now);
    return true;
}

bool IsOpenableAddress(std::string_view address) {
    bool known = false;
    for (const std::string_view scheme : {"https:", "http:", "mailto:", "market:"}) {
        // Case matters, and a bare "https:" is refused.
        known |= address.size() > scheme.size() && address.substr(0, scheme.size()) == scheme;
    }
    if (!known) return false;
    for (const char c : address) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7F) return false;
    }
    return true;
}

Device DesktopDevice() {
    Device d;
    // The first non-empty variable decides, even when it yields no language: LC_ALL=C hides
    // LANG=de_DE.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v != nullptr && *v != '\0') {
            d.language = LanguageOfLocale(v);
            break;
        }
    }
    utsname u{};
    if (uname(&u) == 0) d.osName = std::string(u.sysname) + " " + u.release;
    // The machine's product name where the firmware gives one.
    const FileRead product = ReadSmallFile("/sys/devices/virtual/dmi/id/product_name", 256);
    if (product.status == FileStatus::Ok) d.model = product.text.substr(0, product.text.find('\n'));
    while (!d.model.empty() && std::isspace(static_cast<unsigned char>(d.model.back()))) d.model.pop_back();
    if (d.model.empty()) d.model = "desktop";
    return d;
}

}  // namespace lt
