#include "app/looptrail_args.h"

#include <string_view>

#include "app/cli.h"
#include "platform/screen_fit.h"

namespace lt {

namespace {

// A point of the logical screen, X,Y in pixels from its top-left corner. Whether it lies on
// the screen is checked once the size is known (CheckOnScreen).
bool ParseScreenPoint(std::string_view flag, const std::string& s, Vec2& out, std::string& error) {
    const size_t comma = s.find(',');
    double x = 0, y = 0;
    if (comma == std::string::npos) return error = std::string(flag) + " needs X,Y (got " + cli::Quoted(s) + ")", false;
    constexpr double kFar = 1e6;
    if (!cli::ParseNumber(flag, s.substr(0, comma), -kFar, kFar, x, error) ||
        !cli::ParseNumber(flag, s.substr(comma + 1), -kFar, kFar, y, error)) {
        return false;
    }
    out = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

std::string Number(float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// One off the logical screen that --size lays out is no tap a player could make.
bool CheckOnScreen(std::string_view flag, Vec2 p, Vec2 screen, std::string& error) {
    if (p.x >= 0.0f && p.x <= screen.x && p.y >= 0.0f && p.y <= screen.y) return true;
    error = std::string(flag) + " must be a point of the screen, X from 0 to " + Number(screen.x) + " and Y from 0 to " +
            Number(screen.y) + " (got " + Number(p.x) + "," + Number(p.y) + ")";
    return false;
}

// "TOP,BOTTOM" in logical pixels, each from 0 to 400.
bool ParseSafeArea(std::string_view flag, const std::string& s, SafeArea& out, std::string& error) {
    const size_t comma = s.find(',');
    if (comma == std::string::npos) return error = std::string(flag) + " needs TOP,BOTTOM (got " + cli::Quoted(s) + ")", false;
    double top = 0, bottom = 0;
    if (!cli::ParseNumber(flag, s.substr(0, comma), 0.0, 400.0, top, error) ||
        !cli::ParseNumber(flag, s.substr(comma + 1), 0.0, 400.0, bottom, error)) {
        return false;
    }
    out = {static_cast<float>(top), static_cast<float>(bottom)};
    return true;
}

// "T:REST", with T a time in seconds.
bool SplitTime(std::string_view flag, const std::string& s, const char* form, double& t, std::string& rest,
               std::string& error) {
    const size_t colon = s.find(':');
    if (colon == std::string::npos) {
        return error = std::string(flag) + " needs " + form + " (got " + cli::Quoted(s) + ")", false;
    }
    if (!cli::ParseSeconds(flag, s.substr(0, colon), t, error)) return false;
    rest = s.substr(colon + 1);
    return true;
}

}  // namespace

const char* LooptrailUsage() {
    return "usage: looptrail [--prefs FILE] [--seed N] [--fullscreen] [--size WxH]\n"
           "       looptrail --screenshot OUT.png --at SECONDS [--level FILE] [--tap SECONDS:X,Y]...\n"
           "                 [--seed N] [--prefs FILE] [--set KEY=VALUE]... [--size WxH]\n"
           "       looptrail --offscreen --until SECONDS [--size WxH] [--prefs FILE] [--set KEY=VALUE]... [--seed N]\n"
           "                 [--safe-area TOP,BOTTOM] [--lang tr|en] [--device-model TEXT] [--os-name TEXT] [--tap T:X,Y]...\n"
           "                 [--drag T0:X0,Y0:T1:X1,Y1]... [--wheel T:X,Y:NOTCHES]... [--press T:NAME]... [--back T]...\n"
           "                 [--shot T:FILE.png]... [--game-services signed-in|signed-out|failing] [--ads loads|fails|never]\n"
           "                 [--report FILE.json]";
}

bool ParseLooptrailArgs(const std::vector<std::string>& args, LooptrailArgs& o, std::string& error) {
    OffscreenOptions& off = o.offscreen;
    bool sawUntil = false;
    bool sawSet = false;
    std::vector<std::string> offscreenOnly;
    std::vector<std::string> screenshotOnly;
    std::vector<std::string> rawTaps;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        auto next = [&]() {
            if (i + 1 >= args.size()) return error = a + " needs a value", false;
            v = args[++i];
            return true;
        };
        double t = 0.0;
        std::string rest;
        if (a == "--help" || a == "-h") {
            o.mode = LooptrailMode::Help;
            return true;
        } else if (a == "--offscreen") {
            o.mode = LooptrailMode::Offscreen;
        } else if (a == "--screenshot") {
            if (!next()) return false;
            o.mode = LooptrailMode::Screenshot;
            o.screenshot = v;
        } else if (a == "--prefs") {
            if (!next()) return false;
            o.prefsFile = v;
        } else if (a == "--seed") {
            uint64_t seed = 0;
            if (!next() || !cli::ParseSeed(a, v, seed, error)) return false;
            o.seed = seed;
        } else if (a == "--size") {
            cli::PixelSize size;
            if (!next() || !cli::ParsePixelSize(a, v, {kMinPictureWidth, kMinPictureHeight},
                                                     {kMaxPictureSide, kMaxPictureSide}, size, error)) return false;
            o.width = size.width;
            o.height = size.height;
        } else if (a == "--safe-area") {
            if (!next() || !ParseSafeArea(a, v, off.safeArea, error)) return false;
            offscreenOnly.push_back(a);
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--at") {
            if (!next() || !cli::ParseSeconds(a, v, t, error)) return false;
            o.at = t;
            screenshotOnly.push_back(a);
        } else if (a == "--level") {
            if (!next()) return false;
            o.levelFile = v;
            screenshotOnly.push_back(a);
        } else if (a == "--set") {
            cli::Setting setting;
            if (!next() || !cli::ParseSetting(a, v, setting, error)) return false;
            o.sets.emplace_back(setting.key, setting.value);
            sawSet = true;
        } else if (a == "--tap") {
            // Screenshots of a level take world points; the offscreen run takes screen pixels,
            // so the point is checked once the mode is known.
            if (!next()) return false;
            rawTaps.push_back(v);
        } else if (a == "--drag") {
            // T0:X0,Y0:T1:X1,Y1
            OffscreenDrag d;
            std::string third;
            const char* form = "T0:X0,Y0:T1:X1,Y1";
            if (!next() || !SplitTime(a, v, form, d.from, rest, error)) return false;
            const size_t colon = rest.find(':');
            if (colon == std::string::npos) return error = a + " needs " + form + " (got " + cli::Quoted(v) + ")", false;
            if (!ParseScreenPoint(a, rest.substr(0, colon), d.start, error) ||
                !SplitTime(a, rest.substr(colon + 1), form, d.to, third, error) || !ParseScreenPoint(a, third, d.end, error)) {
                return false;
            }
            if (d.to < d.from) return error = a + " ends before it starts (got " + cli::Quoted(v) + ")", false;
            off.drags.push_back(d);
            offscreenOnly.push_back(a);
        } else if (a == "--wheel") {
            // T:X,Y:NOTCHES
            OffscreenWheel w;
            const char* form = "T:X,Y:NOTCHES";
            if (!next() || !SplitTime(a, v, form, w.time, rest, error)) return false;
            const size_t colon = rest.find(':');
            if (colon == std::string::npos) return error = a + " needs " + form + " (got " + cli::Quoted(v) + ")", false;
            double notches = 0.0;
            if (!ParseScreenPoint(a, rest.substr(0, colon), w.at, error) ||
                !cli::ParseNumber(a, rest.substr(colon + 1), -100.0, 100.0, notches, error)) {
                return false;
            }
            w.notches = static_cast<float>(notches);
            off.wheels.push_back(w);
            offscreenOnly.push_back(a);
        } else if (a == "--press") {
            if (!next() || !SplitTime(a, v, "SECONDS:NAME", t, rest, error)) return false;
            if (rest.empty()) return error = a + " needs SECONDS:NAME (got " + cli::Quoted(v) + ")", false;
            off.presses.push_back({t, rest});
            offscreenOnly.push_back(a);
        } else if (a == "--back") {
            if (!next() || !cli::ParseSeconds(a, v, t, error)) return false;
            off.backs.push_back(t);
            offscreenOnly.push_back(a);
        } else if (a == "--shot") {
            if (!next() || !SplitTime(a, v, "SECONDS:FILE.png", t, rest, error)) return false;
            if (rest.empty()) return error = a + " needs SECONDS:FILE.png (got " + cli::Quoted(v) + ")", false;
            off.shots.push_back({t, rest});
            offscreenOnly.push_back(a);
        } else if (a == "--until") {
            if (!next() || !cli::ParseSeconds(a, v, t, error)) return false;
            off.until = t;
            sawUntil = true;
            offscreenOnly.push_back(a);
        } else if (a == "--report") {
            if (!next()) return false;
            off.reportFile = v;
            offscreenOnly.push_back(a);
        } else if (a == "--lang") {
            if (!next() || (v != "tr" && v != "en")) return error = "--lang needs tr or en", false;
            off.language = v;
            offscreenOnly.push_back(a);
        } else if (a == "--game-services") {
            if (!next()) return false;
            if (v == "signed-in") off.services = OffscreenServices::SignedIn;
            else if (v == "signed-out") off.services = OffscreenServices::SignedOut;
            else if (v == "failing") off.services = OffscreenServices::Failing;
            else return error = "--game-services needs signed-in, signed-out or failing (got " + cli::Quoted(v) + ")", false;
            offscreenOnly.push_back(a);
        } else if (a == "--ads") {
            if (!next()) return false;
            if (v == "loads") off.ads = HouseAdOptions::Fill::Loads;
            else if (v == "fails") off.ads = HouseAdOptions::Fill::Fails;
            else if (v == "never") off.ads = HouseAdOptions::Fill::NeverLoads;
            else return error = "--ads needs loads, fails or never (got " + cli::Quoted(v) + ")", false;
            offscreenOnly.push_back(a);
        } else if (a == "--device-model") {
            if (!next()) return false;
            off.deviceModel = v;
            offscreenOnly.push_back(a);
        } else if (a == "--os-name") {
            if (!next()) return false;
            off.osName = v;
            offscreenOnly.push_back(a);
        } else {
            return error = "unknown argument " + cli::Quoted(a), false;
        }
    }
    // The offscreen run takes the options it shares with the other modes in its own.
    off.prefsFile = o.prefsFile;
    off.seed = o.seed.value_or(off.seed);
    off.sets = o.sets;
    off.width = o.width;
    off.height = o.height;
    const Vec2 screen = LogicalScreenFor({static_cast<float>(o.width), static_cast<float>(o.height)});
    for (const std::string& v : rawTaps) {
        if (o.mode == LooptrailMode::Offscreen) {
            OffscreenTap tap;
            std::string rest;
            if (!SplitTime("--tap", v, "SECONDS:X,Y", tap.time, rest, error) || !ParseScreenPoint("--tap", rest, tap.at, error) ||
                !CheckOnScreen("--tap", tap.at, screen, error)) {
                return false;
            }
            off.taps.push_back(tap);
        } else if (o.mode == LooptrailMode::Screenshot) {
            cli::Tap tap;
            if (!cli::ParseTap("--tap", v, tap, error)) return false;
            o.taps.push_back(tap);
        } else {
            return error = "--tap belongs to --screenshot or --offscreen", false;
        }
    }
    for (const OffscreenDrag& d : off.drags) {
        if (!CheckOnScreen("--drag", d.start, screen, error) || !CheckOnScreen("--drag", d.end, screen, error)) return false;
    }
    for (const OffscreenWheel& w : off.wheels) {
        if (!CheckOnScreen("--wheel", w.at, screen, error)) return false;
    }
    if (o.mode != LooptrailMode::Offscreen && !offscreenOnly.empty()) {
        return error = offscreenOnly.front() + " belongs to --offscreen", false;
    }
    if (o.mode != LooptrailMode::Screenshot && !screenshotOnly.empty()) {
        return error = screenshotOnly.front() + " belongs to --screenshot", false;
    }
    if (sawSet && o.mode != LooptrailMode::Screenshot && o.mode != LooptrailMode::Offscreen) {
        return error = "--set belongs to --screenshot or --offscreen", false;
    }
    if (o.mode == LooptrailMode::Screenshot && o.at < 0) return error = "--screenshot needs --at", false;
    if (o.mode == LooptrailMode::Offscreen && !sawUntil) return error = "--offscreen needs --until", false;
    return true;
}

}  // namespace lt
