// What the device tells the game about itself: its model, its operating system and the
// language the player set for the system. The front end fills it in (from the desktop's
// environment, or from the command line of a scripted run).
#pragma once

#include <string>

namespace lt {

struct Device {
    std::string model;
    std::string osName;
    // The system language as a lower-case two-letter code ("tr", "en"); empty when unknown.
    std::string language;

    bool LanguageIsTurkish() const { return language == "tr"; }
};

// The language code of a POSIX locale name: "tr_TR.UTF-8" gives "tr", "C" and "POSIX" give "".
std::string LanguageOfLocale(const std::string& locale);

// The desktop's own: the language from LC_ALL, then LC_MESSAGES, then LANG (the first that
// is set and not empty, as the C library reads them); the model and system from the kernel.
Device DesktopDevice();

}  // namespace lt
