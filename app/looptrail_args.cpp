/*
 * Turns the argument list into one LooptrailArgs in two passes. The first runs a table of options
 * whose handlers write straight into the result, in whatever order the arguments come. The second
 * starts once the mode and the picture size are known: shared values are copied into the offscreen
 * options, waiting taps are read in the form the mode uses, and then options are checked against
 * the mode and points against the screen. Each step returns false with one line in `error`, and
 * the first failure ends the parse, so after a false result the structure may be partly filled.
 */
#include "app/looptrail_args.h"


#include <string_view>
#include <type_traits>

#include "app/cli.h"
#include "platform/dates.h"
#include "platform/screen_fit.h"

namespace lt {

namespace {

// A point of the logical screen, X,Y in pixels from its top-left corner. Whether it lies on
// the screen is checked once the size is known (CheckOnScreen).
bool ParseScreenPoint(std::string_view flag, const std::string& s, Vec2& out, std::string& error) {
    // The first comma splits the text, so "270,480.5" gives X 270 and Y 480.5, and anything after
    // a second comma is left in the Y half for ParseNumber to judge.
    const size_t comma = s.find(',');
    double x = 0, y = 0;
    // The comma operator sets `error` first and then yields false, so message and result fit in
    // one statement. The same form is used throughout these parsers.
    if (comma == std::string::npos) return error = std::string(flag) + " needs X,Y (got " + cli::Quoted(s) + ")", false;
    // A wide bound only, since the screen size may still be unknown here: "-5,10" passes this
    // parser and is refused later by CheckOnScreen, whose message can name the real range.
    constexpr double kFar = 1e6;
    if (!cli::ParseNumber(flag, s.substr(0, comma), -kFar, kFar, x, error) ||
        !cli::ParseNumber(flag, s.substr(comma + 1), -kFar, kFar, y, error)) {
        return false;
    }
    // Written only after both halves parsed, so a refused text leaves the caller's point as it
    // was.
    out = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

// Prints a float for a message without padding zeros. std::to_string gives six decimals, so 540
// becomes "540.000000", then "540.", then "540", while 0.5 becomes "0.5". The decimal point stops
// the erasing, which is why the zeros of 100 survive.
std::string Number(float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// One off the logical screen that --size lays out is no tap a player could make.
bool CheckOnScreen(std::string_view flag, Vec2 p, Vec2 screen, std::string& error) {
    // Both edges count as on the screen, so X equal to the width passes. A NaN would fail the
    // comparisons and be refused.
    if (p.x >= 0.0f && p.x <= screen.x && p.y >= 0.0f && p.y <= screen.y) return true;
    error = std::string(flag) + " must be a point of the screen, X from 0 to " + Number(screen.x) + " and Y from 0 to " +
            Number(screen.y) + " (got " + Number(p.x) + "," + Number(p.y) + ")";
    return false;
}

// Every point of the offscreen run's taps, drags and wheels lies on the screen --size lays out.
bool CheckPoints(const LooptrailArgs& o, std::string& error) {
    // The bounds are those of the logical screen, which need not equal the --size pixels, so this
    // has to run after the whole command line is read. Screenshot taps sit in `o.taps` as points
    // of the level and are not looked at here.
    const Vec2 screen = LogicalScreenFor({static_cast<float>(o.width), static_cast<float>(o.height)});
    for (const OffscreenTap& t : o.offscreen.taps) {
        if (!CheckOnScreen("--tap", t.at, screen, error)) return false;
    }
    for (const OffscreenDrag& d : o.offscreen.drags) {
        // Only the two ends of a drag are tested; a straight line between two points of a
        // rectangle stays inside it.
        if (!CheckOnScreen("--drag", d.start, screen, error) || !CheckOnScreen("--drag", d.end, screen, error)) return false;
    }
    for (const OffscreenWheel& w : o.offscreen.wheels) {
        if (!CheckOnScreen("--wheel", w.at, screen, error)) return false;
    }
    return true;
}

// "TOP,BOTTOM" in logical pixels, each from 0 to 400.
bool ParseSafeArea(std::string_view flag, const std::string& s, SafeArea& out, std::string& error) {
    // Both halves are required: "40" alone has no comma and is refused, while "40,0" sets a top
    // inset only.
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
    // Only the first colon separates the time; later ones stay in `rest`. ParseDrag and ParseWheel
    // rely on this to peel off one field after another, and a file name with a colon in it stays
    // whole.
    const size_t colon = s.find(':');
    if (colon == std::string::npos) {
        return error = std::string(flag) + " needs " + form + " (got " + cli::Quoted(s) + ")", false;
    }
    if (!cli::ParseSeconds(flag, s.substr(0, colon), t, error)) return false;
    // The remainder may be empty, as in "2:", and that is not an error here. Callers refuse it
    // themselves, ParseTimed with its own test and the others through the number parsers.
    rest = s.substr(colon + 1);
    return true;
}

}  // namespace

// One string literal with static storage, so callers need not free or copy it. It is kept by hand
// beside the table in LooptrailOptions: an option added there does not show up here by itself.
const char* LooptrailUsage() {
    return "usage: looptrail [--prefs FILE] [--seed N] [--fullscreen] [--size WxH] [--code CODE]\n"
           "       looptrail --screenshot OUT.png --at SECONDS [--level FILE] [--tap SECONDS:X,Y]...\n"
           "                 [--seed N] [--prefs FILE] [--set KEY=VALUE]... [--size WxH]\n"
           "       looptrail --offscreen --until SECONDS [--size WxH] [--prefs FILE] [--set KEY=VALUE]... [--seed N]\n"
           "                 [--safe-area TOP,BOTTOM] [--lang tr|en] [--device-model TEXT] [--os-name TEXT] [--tap T:X,Y]...\n"
           "                 [--drag T0:X0,Y0:T1:X1,Y1]... [--wheel T:X,Y:NOTCHES]... [--press T:NAME]... [--back T]...\n"
           "                 [--key T:tab|shift-tab|left|right|up|down|enter|space|escape|delete|ctrl-z|ctrl-shift-z|ctrl-y]...\n"
           "                 [--shot T:FILE.png]... [--game-services signed-in|signed-out|failing] [--ads loads|fails|never]\n"
           "                 [--report FILE.json] [--code CODE] [--clipboard TEXT] [--today YYYY-MM-DD]\n"
           "--code opens a level code or a challenge code as the main menu shows; offscreen, a challenge\n"
           "plays its own taps unless the script taps. --clipboard is what the clipboard holds at the start,\n"
           "--today the day of the daily round.";
}

namespace {

// The modes an option belongs to.
enum Group { kAnyMode = 0, kOffscreenOnly = 1, kScreenshotOnly = 2, kScreenshotOrOffscreen = 3, kWindowOrOffscreen = 4 };

// "T0:X0,Y0:T1:X1,Y1": a finger held from one screen point to another.
bool ParseDrag(const std::string& v, OffscreenDrag& d, std::string& error) {
    const std::string a = "--drag";
    const char* form = "T0:X0,Y0:T1:X1,Y1";
    std::string rest, third;
    // Traced for "1:10,20:2:30,40": the first split gives from = 1 and rest "10,20:2:30,40"; the
    // next colon cuts off "10,20" as the start; the second split gives to = 2 and leaves "30,40"
    // as the end.
    if (!SplitTime(a, v, form, d.from, rest, error)) return false;
    const size_t colon = rest.find(':');
    if (colon == std::string::npos) return error = a + " needs " + form + " (got " + cli::Quoted(v) + ")", false;
    if (!ParseScreenPoint(a, rest.substr(0, colon), d.start, error) ||
        !SplitTime(a, rest.substr(colon + 1), form, d.to, third, error) || !ParseScreenPoint(a, third, d.end, error)) {
        return false;
    }
    // Equal times are accepted, so a drag may start and end at the same moment; only a negative
    // duration is refused.
    if (d.to < d.from) return error = a + " ends before it starts (got " + cli::Quoted(v) + ")", false;
    return true;
}

// "T:X,Y:NOTCHES": the wheel turned over a screen point.
bool ParseWheel(const std::string& v, OffscreenWheel& w, std::string& error) {
    const std::string a = "--wheel";
    const char* form = "T:X,Y:NOTCHES";
    std::string rest;
    if (!SplitTime(a, v, form, w.time, rest, error)) return false;
    const size_t colon = rest.find(':');
    if (colon == std::string::npos) return error = a + " needs " + form + " (got " + cli::Quoted(v) + ")", false;
    // Read as a double, since ParseNumber fills one, and narrowed afterwards. The sign is kept and
    // fractions are allowed: "3:100,200:-2" is -2 notches at 3 seconds.
    double notches = 0.0;
    if (!ParseScreenPoint(a, rest.substr(0, colon), w.at, error) ||
        !cli::ParseNumber(a, rest.substr(colon + 1), -100.0, 100.0, notches, error)) {
        return false;
    }
    w.notches = static_cast<float>(notches);
    return true;
}

// "SECONDS:TEXT" with the text not empty: a press of a named button, a shot to a file.
bool ParseTimed(std::string_view flag, const std::string& v, const char* form, double& t, std::string& text,
                std::string& error) {
    if (!SplitTime(flag, v, form, t, text, error)) return false;
    if (text.empty()) return error = std::string(flag) + " needs " + form + " (got " + cli::Quoted(v) + ")", false;
    return true;
}

// Each tap is read once the mode is known: screenshots of a level take world points, the
// offscreen run screen pixels.
bool ReadTaps(const std::vector<std::string>& rawTaps, LooptrailArgs& o, std::string& error) {
    // Taps keep the order of the command line; nothing here sorts them by time. With no taps the
    // loop does not run, so the window mode passes.
    for (const std::string& v : rawTaps) {
        if (o.mode == LooptrailMode::Offscreen) {
            OffscreenTap tap;
            std::string rest;
            if (!SplitTime("--tap", v, "SECONDS:X,Y", tap.time, rest, error) || !ParseScreenPoint("--tap", rest, tap.at, error)) {
                return false;
            }
            o.offscreen.taps.push_back(tap);
        } else if (o.mode == LooptrailMode::Screenshot) {
            cli::Tap tap;
            if (!cli::ParseTap("--tap", v, tap, error)) return false;
            o.taps.push_back(tap);
        } else {
            return error = "--tap belongs to --screenshot or --offscreen", false;
        }
    }
    return true;
}

// Every option given belongs to the mode chosen, and the mode has what it needs.
bool CheckModes(const LooptrailArgs& o, const cli::ParsedOptions& parsed, std::string& error) {
    const bool offscreen = o.mode == LooptrailMode::Offscreen;
    const bool screenshot = o.mode == LooptrailMode::Screenshot;
    // Runs after all options are read, so "--until 5 --offscreen" is as good as the reverse order.
    // The message names the first misplaced option rather than the whole list.
    if (const cli::Option* a = parsed.FirstOf(kOffscreenOnly); a != nullptr && !offscreen) {
        return error = std::string(a->name) + " belongs to --offscreen", false;
    }
    if (const cli::Option* a = parsed.FirstOf(kScreenshotOnly); a != nullptr && !screenshot) {
        return error = std::string(a->name) + " belongs to --screenshot", false;
    }
    // The message can name --set outright because it is the only option in this group; a second
    // one would need the name taken from the option, as above.
    if (parsed.FirstOf(kScreenshotOrOffscreen) != nullptr && !screenshot && !offscreen) {
        return error = "--set belongs to --screenshot or --offscreen", false;
    }
    // Looked up among the options given, because the value in `off.until` alone does not tell
    // whether the player set it or it is the default.
    bool until = false;
    for (const cli::Option* a : parsed.taken) until |= a->name == "--until";
    if (const cli::Option* a = parsed.FirstOf(kWindowOrOffscreen); a != nullptr && screenshot) {
        return error = std::string(a->name) + " belongs to the window or --offscreen", false;
    }
    // `at` starts at -1, so a negative value means the option was not given, and "--at 0" is a
    // valid request for the first moment.
    if (screenshot && o.at < 0) return error = "--screenshot needs --at", false;
    if (offscreen && !until) return error = "--offscreen needs --until", false;
    return true;
}

}  // namespace

namespace {

// Every option of looptrail, by the mode it belongs to; taps wait in `rawTaps` for the mode.
std::vector<cli::Option> LooptrailOptions(LooptrailArgs& o, std::vector<std::string>& rawTaps) {
    using cli::Option;
    // The handlers hold references into `o` and `rawTaps`, so both must outlive the returned
    // table. Option names are kept as string views and therefore have to be literals or otherwise
    // outlive it too.
    OffscreenOptions& off = o.offscreen;
    // Each mode handler overwrites `o.mode`, so when several are given the one handled last
    // decides.
    auto mode = [&o](LooptrailMode m) {
        return [&o, m](const std::string&, std::string&) {
            o.mode = m;
            return true;
        };
    };
    // A time in seconds kept, or one more of a list (--back).
    auto seconds = [](std::string_view name, auto& out, int group) {
        return Option{name, {}, true, [name, &out](const std::string& v, std::string& e) {
                          double t = 0.0;
                          if (!cli::ParseSeconds(name, v, t, e)) return false;
                          // Chosen at compile time from the type of the target: a list such as
                          // `off.backs` gains one entry per use, while a plain value such as
                          // `o.at` is overwritten.
                          if constexpr (requires { out.push_back(t); }) {
                              out.push_back(t);
                          } else {
                              out = t;
                          }
                          return true;
                      }, group};
    };
    // "SECONDS:TEXT" events of the offscreen run: --press T:NAME, --shot T:FILE.png.
    auto timed = [](std::string_view name, const char* form, auto& out) {
        return Option{name, {}, true, [name, form, &out](const std::string& v, std::string& e) {
                          double t = 0.0;
                          std::string text;
                          if (!ParseTimed(name, v, form, t, text, e)) return false;
                          // Filled by position, so the event types behind --press and --shot must
                          // keep the time as their first field and the text as their second.
                          out.push_back({t, text});
                          return true;
                      }, kOffscreenOnly};
    };
    // A gesture of the offscreen run, read by its own parser: --drag, --wheel.
    auto gesture = [](std::string_view name, auto parse, auto& out) {
        return Option{name, {}, true, [parse, &out](const std::string& v, std::string& e) {
                          // The element type comes from the target list, so the parser and the
                          // list must agree on it. The gesture is added only after its parser
                          // succeeds, and a half-read one never reaches the run.
                          typename std::decay_t<decltype(out)>::value_type g;
                          if (!parse(v, g, e)) return false;
                          out.push_back(g);
                          return true;
                      }, kOffscreenOnly};
    };
    return {
        {"--help", "-h", false, mode(LooptrailMode::Help), kAnyMode, true},
        {"--offscreen", {}, false, mode(LooptrailMode::Offscreen)},
        {"--screenshot", {}, true,
         [&o](const std::string& v, std::string&) {
             o.mode = LooptrailMode::Screenshot;
             o.screenshot = v;
             return true;
         }},
        cli::TextOption("--prefs", o.prefsFile),
        {"--seed", {}, true,
         [&o](const std::string& v, std::string& e) {
             // Stored in an optional, so that each mode can tell a missing seed from a given one
             // and pick its own default.
             uint64_t seed = 0;
             if (!cli::ParseSeed("--seed", v, seed, e)) return false;
             o.seed = seed;
             return true;
         }},
        {"--size", {}, true,
         [&o](const std::string& v, std::string& e) {
             // Parsed into a local first, so width and height change together or not at all.
             cli::PixelSize size;
             if (!cli::ParsePixelSize("--size", v, {kMinPictureWidth, kMinPictureHeight}, {kMaxPictureSide, kMaxPictureSide},
                                      size, e)) {
                 return false;
             }
             o.width = size.width;
             o.height = size.height;
             return true;
         }},
        {"--safe-area", {}, true,
         [&off](const std::string& v, std::string& e) { return ParseSafeArea("--safe-area", v, off.safeArea, e); },
         kOffscreenOnly},
        cli::FlagOption("--fullscreen", o.fullscreen),
        seconds("--at", o.at, kScreenshotOnly),
        cli::TextOption("--level", o.levelFile, kScreenshotOnly),
        cli::SetOption(o.sets, kScreenshotOrOffscreen),
        {"--tap", {}, true,
         [&rawTaps](const std::string& v, std::string&) {
             // Kept as raw text because the mode may come later: in "--tap 1:270,480 --offscreen"
             // the meaning of the point is not yet known. ReadTaps also does the mode check for
             // this option, which is why its row names no group.
             rawTaps.push_back(v);
             return true;
         }},
        gesture("--drag", ParseDrag, off.drags),
        gesture("--wheel", ParseWheel, off.wheels),
        timed("--press", "SECONDS:NAME", off.presses),
        seconds("--back", off.backs, kOffscreenOnly),
        {"--key", {}, true,
         [&off](const std::string& v, std::string& e) {
             double t = 0.0;
             std::string name;
             if (!ParseTimed("--key", v, "SECONDS:KEY", t, name, e)) return false;
             // An unknown name gives an empty result. The names in the message below are written
             // out by hand, so they must be kept in step with OffscreenKeyNamed and with the usage
             // text.
             const std::optional<OffscreenKey::Kind> key = OffscreenKeyNamed(name);
             if (!key) {
                 e = "--key needs tab, shift-tab, left, right, up, down, enter, space, escape, delete, ctrl-z, ctrl-shift-z or ctrl-y (got " + cli::Quoted(name) +
                     ")";
                 return false;
             }
             off.keys.push_back({t, *key});
             return true;
         },
         kOffscreenOnly},
        timed("--shot", "SECONDS:FILE.png", off.shots),
        seconds("--until", off.until, kOffscreenOnly),
        cli::TextOption("--report", off.reportFile, kOffscreenOnly),
        cli::TextOption("--code", o.code, kWindowOrOffscreen),
        cli::TextOption("--clipboard", off.clipboard, kOffscreenOnly),
        cli::TextOption("--today", off.today, kOffscreenOnly),
        cli::ChoiceOption<std::string>("--lang", {{"tr", "tr"}, {"en", "en"}}, off.language, kOffscreenOnly),
        cli::ChoiceOption<OffscreenServices>("--game-services",
                                             {{"signed-in", OffscreenServices::SignedIn},
                                              {"signed-out", OffscreenServices::SignedOut},
                                              {"failing", OffscreenServices::Failing}},
                                             off.services, kOffscreenOnly),
        cli::ChoiceOption<HouseAdOptions::Fill>("--ads",
                                                {{"loads", HouseAdOptions::Fill::Loads},
                                                 {"fails", HouseAdOptions::Fill::Fails},
                                                 {"never", HouseAdOptions::Fill::NeverLoads}},
                                                off.ads, kOffscreenOnly),
        cli::TextOption("--device-model", off.deviceModel, kOffscreenOnly),
        cli::TextOption("--os-name", off.osName, kOffscreenOnly),
    };
}

}  // namespace

bool ParseLooptrailArgs(const std::vector<std::string>& args, LooptrailArgs& o, std::string& error) {
    OffscreenOptions& off = o.offscreen;
    std::vector<std::string> rawTaps;
    // A named table, declared before `parsed`, because `parsed` keeps pointers to the table's
    // options and CheckModes reads their names through them.
    const std::vector<cli::Option> table = LooptrailOptions(o, rawTaps);
    auto unknown = [](const std::string& a, std::string& e) { return e = "unknown argument " + cli::Quoted(a), false; };
    cli::ParsedOptions parsed;
    if (!cli::ParseOptions(args, table, unknown, error, &parsed)) return false;
    // Leaves before the checks on modes and points, so asking for help works even when the rest of
    // the command line would not make a valid run.
    if (o.mode == LooptrailMode::Help) return true;
    // The offscreen run takes the options it shares with the other modes in its own.
    off.prefsFile = o.prefsFile;
    // Without --seed the offscreen options keep their own default, and `o.seed` stays empty.
    off.seed = o.seed.value_or(off.seed);
    off.sets = o.sets;
    off.width = o.width;
    off.height = o.height;
    off.code = o.code;
    // The date is only tested here and stays text in the options. This comes before the mode
    // check, so a malformed date is reported first even when --today does not belong to the mode.
    if (off.today && !DayOfDateText(*off.today)) {
        error = "--today needs a date YYYY-MM-DD (got " + cli::Quoted(*off.today) + ")";
        return false;
    }
    // The order matters: ReadTaps fills the tap list that CheckPoints reads, and CheckModes
    // refuses misplaced options before their points are measured. The chain stops at the first
    // false, so `error` keeps the message of the step that failed.
    return ReadTaps(rawTaps, o, error) && CheckModes(o, parsed, error) && CheckPoints(o, error);
}

}  // namespace lt
