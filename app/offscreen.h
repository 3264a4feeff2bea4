// The scripted offscreen run of the whole game: from the boot scene on the game's own clock,
// with no window and no sound device, taps, drags, turns of the wheel, button presses and
// back presses at given times, frames written at given times, and one JSON report of what
// happened (addresses the game opens are listed there, not opened). The same options give
// the same report, byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/report.h"
#include "platform/advertising.h"
#include "platform/math.h"
#include "platform/screen_fit.h"

namespace lt {

class Canvas;
class Engine;

struct OffscreenTap {
    double time = 0.0;
    Vec2 at;  // logical screen pixels, origin top left
};

struct OffscreenDrag {
    double from = 0.0;
    Vec2 start;
    double to = 0.0;
    Vec2 end;
};

struct OffscreenPress {
    double time = 0.0;
    std::string name;  // the object name of a live button
};

struct OffscreenWheel {
    double time = 0.0;
    Vec2 at;               // where the mouse is, logical screen pixels
    float notches = 0.0f;  // positive: away from the player, toward the top of a list
};

// A key of the keyboard pressed: the focus moves, a control is pressed, or the back key.
struct OffscreenKey {
    enum class Kind { Next, Previous, Activate, Back, Right, Left, Up, Down, Delete, Undo, Redo } kind = Kind::Next;
    double time = 0.0;
    OffscreenKey() = default;
    OffscreenKey(double t, Kind k) : kind(k), time(t) {}
};
// tab: Next; shift-tab: Previous; enter, space: Activate; escape: Back; right, left, up, down:
// the arrows (the focus moves by them, as by Tab and Shift+Tab, unless a screen takes them);
// delete, ctrl-z (Undo), ctrl-shift-z and ctrl-y (Redo).
std::optional<OffscreenKey::Kind> OffscreenKeyNamed(const std::string& name);

struct OffscreenShot {
    double time = 0.0;
    std::string file;
};

// The game services of the run: the local profile signs in when the level menu asks, or
// every sign-in fails (a player who stays signed out), or there is no platform at all.
enum class OffscreenServices { SignedIn, SignedOut, Failing };

struct OffscreenOptions {
    int width = 540;
    int height = 960;
    // The phone's insets in logical pixels (a notch, a home bar).
    SafeArea safeArea;
    std::optional<std::string> prefsFile;
    std::vector<std::pair<std::string, std::string>> sets;  // stored before the game starts
    uint64_t seed = 1;
    OffscreenServices services = OffscreenServices::SignedIn;
    HouseAdOptions::Fill ads = HouseAdOptions::Fill::Loads;
    std::string language;      // the device's system language; empty: none reported
    std::string deviceModel = "offscreen";
    std::string osName = "offscreen";
    std::vector<OffscreenTap> taps;
    std::vector<OffscreenDrag> drags;
    std::vector<OffscreenPress> presses;
    std::vector<double> backs;
    std::vector<OffscreenKey> keys;
    std::vector<OffscreenWheel> wheels;
    std::vector<OffscreenShot> shots;
    double until = -1.0;
    std::optional<std::string> reportFile;
    // A level code or a challenge code, opened as the main menu first shows. A challenge's own
    // taps (white's spots, in their frames) are played unless the script taps on its own.
    std::optional<std::string> code;
    // What the clipboard holds as the run starts ("Enter a code" reads it); the report gives
    // what it holds at the end.
    std::optional<std::string> clipboard;
    // The UTC day the daily round is of ("2027-01-03"); unset: the system clock's.
    std::optional<std::string> today;
    // For tests: another level folder and menu order than the shipped ones.
    std::string levelDir;
    std::string menuOrderFile;
};

// Where the frames go: the SDL front end draws and writes them; without one (tests) the shots
// still list what is on the screen, with text sizes estimated.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual Canvas* MeasuringCanvas() = 0;
    virtual bool Write(const Engine& engine, const std::string& file, std::string* error) = 0;
};

struct OffscreenResult {
    int exitCode = 0;   // 0 done; 1 a frame or the report could not be written; 3 the levels cannot be read
    std::string error;  // one line when exitCode is not 0
    ReportJson report;
};

OffscreenResult RunOffscreen(const OffscreenOptions& options, FrameSink* sink);

// What is on the screen now, as a shot of the report lists it: the live buttons (object name,
// label, [x, y, width, height] in logical screen pixels, interactable) and the visible texts.
// Text sizes come from `measure`, or are estimated without one.
ReportJson ScreenContents(const Engine& engine, Canvas* measure);

}  // namespace lt
