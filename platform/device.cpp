#include "platform/device.h"

#include <sys/utsname.h>

#include <cctype>
#include <cstdlib>
#include <fstream>

namespace lt {

std::string LanguageOfLocale(const std::string& locale) {
    std::string code;
    for (const char c : locale) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (code.size() < 2 || code.size() > 3 || code == "c" || code == "posix") return "";
    return code;
}

Device DesktopDevice() {
    Device d;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v != nullptr && *v != '\0') {
            d.language = LanguageOfLocale(v);
            break;
        }
    }
    utsname u{};
    if (uname(&u) == 0) d.osName = std::string(u.sysname) + " " + u.release;
    std::ifstream product("/sys/devices/virtual/dmi/id/product_name");
    std::getline(product, d.model);
    if (d.model.empty()) d.model = "desktop";
    return d;
}

}  // namespace lt
