// What the device tells the game about itself: its model, its operating system and the
// language the player set for the system. The front end fills it in (from the desktop's
// environment, or from the command line of a scripted run). The device also opens
// addresses outside the game (web pages, store pages, mail links) with the application the
// system has registered for them.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace lt {

struct Device {
    std::string model;
    std::string osName;
    // The system language as a lower-case two-letter code ("tr", "en"); empty when unknown.
    std::string language;

    bool LanguageIsTurkish() const { return language == "tr"; }
};

// Opens an address with the application registered for it, without a shell. The game learns
// nothing back; an opener that fails logs why.
class AddressOpener {
public:
    virtual ~AddressOpener() = default;
    virtual void Open(const std::string& address) = 0;
};

// Opens each address once however often it is asked within a moment: the same address asked
// again within kSeconds of its last opening is not opened again (twenty quick taps on a link
// mean one page, not twenty programs started). Times are seconds on any clock that only goes
// forward.
class RepeatedOpenGuard {
public:
    static constexpr double kSeconds = 2.0;
    // Whether `address` opens at `now`; remembers it when it does.
    bool Allow(const std::string& address, double now);

private:
    std::map<std::string, double, std::less<>> lastOpened_;
};

// What a phone held in the hand offers beyond its screen: a short vibration under the finger,
// and a screen kept awake while a round runs (one left alone dims while the lines run). A
// front end offers what its device has; the desktop has neither.
class Handheld {
public:
    virtual ~Handheld() = default;
    // Whether Vibrate is felt at all; the options offer the switch only then.
    virtual bool CanVibrate() const = 0;
    virtual void Vibrate(int milliseconds) = 0;
    // Asks that the screen stay on until the next call with false; a device that cannot does
    // nothing.
    virtual void KeepScreenOn(bool on) = 0;
};

// A device with neither: the desktop's, and every run without a front end.
class NoHandheld : public Handheld {
public:
    bool CanVibrate() const override { return false; }
    void Vibrate(int) override {}
    void KeepScreenOn(bool) override {}
};

// Whether the game may hand an address to the system: a web, mail or store link
// ("https:", "http:", "mailto:", "market:") of printable ASCII without spaces, so nothing in
// it can be read as a second argument or as another kind of address (a local file, a
// program).
bool IsOpenableAddress(std::string_view address);

// The language code of a POSIX locale name: "tr_TR.UTF-8" gives "tr", "C" and "POSIX" give "".
std::string LanguageOfLocale(const std::string& locale);

// The desktop's own: the language from LC_ALL, then LC_MESSAGES, then LANG (the first that
// is set and not empty, as the C library reads them); the model and system from the kernel.
Device DesktopDevice();

}  // namespace lt
