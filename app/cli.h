// Reading the programs' command lines: strict parsers with caps, shared by looptrail and
// looptrail-sim so that both take and refuse the same values with the same words.
//
// Each parser takes the option's name (for the message) and its text, and either fills `out`
// or sets `error` to one line such as
//     --at must be a time in seconds from 0 to 600 (got "1e9")
// Numbers are plain decimals: no leading spaces or '+', no hexadecimal, no "inf" or "nan",
// nothing after the number. Quoted arguments in messages are made valid UTF-8.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/math.h"

namespace lt {
class PrefStore;
}

namespace lt::cli {

// No run plays more than this much game time: a round is decided within two minutes, and a
// screenshot, a tap or a time limit further out only makes a run that never seems to end.
constexpr double kMaxSeconds = 600.0;
// Taps land within the box every level coordinate lies in.
constexpr double kMaxWorldCoordinate = 50.0;

// An argument for a message: quoted, with bytes that are not UTF-8 replaced.
std::string Quoted(std::string_view text);

// A whole number from `min` to `max`.
bool ParseWholeNumber(std::string_view flag, std::string_view text, int64_t min, int64_t max, int64_t& out,
                      std::string& error);
// Any whole number a 64-bit seed can hold: 0 to 18446744073709551615.
bool ParseSeed(std::string_view flag, std::string_view text, uint64_t& out, std::string& error);
// A decimal number from `min` to `max`.
bool ParseNumber(std::string_view flag, std::string_view text, double min, double max, double& out,
                 std::string& error);
// A time in seconds from 0 to `max` (kMaxSeconds unless a caller needs less).
bool ParseSeconds(std::string_view flag, std::string_view text, double& out, std::string& error,
                  double max = kMaxSeconds);
// A time limit: more than 0, at most kMaxSeconds.
bool ParseTimeLimit(std::string_view flag, std::string_view text, double& out, std::string& error);

struct PixelSize {
    int width = 0;
    int height = 0;
};
// WIDTHxHEIGHT in pixels, each side within its bounds, nothing before or after.
bool ParsePixelSize(std::string_view flag, std::string_view text, PixelSize min, PixelSize max, PixelSize& out,
                    std::string& error);

struct Tap {
    double time = 0.0;  // seconds since the level started
    Vec2 world;         // where the finger lands, in world units
};
// SECONDS:X,Y: a time from 0 to kMaxSeconds and a point within kMaxWorldCoordinate.
bool ParseTap(std::string_view flag, std::string_view text, Tap& out, std::string& error);

// Keys the game stores as floats ("csb" and the level list positions "0", "1", "2"); every
// other key holds an integer.
bool IsFloatKey(std::string_view key);

// KEY=VALUE for the preference store: a key of valid UTF-8 (it is written into the save and
// the reports) and a value of the key's type, as ParsePrefText reads it.
struct Setting {
    std::string key;
    std::string value;
};
bool ParseSetting(std::string_view flag, std::string_view text, Setting& out, std::string& error);

// The settings of --set, in the order given.
using Settings = std::vector<std::pair<std::string, std::string>>;
// Stores them; false, with one line in `error`, for a value the key's type cannot hold (never
// for settings --set has read).
bool ApplySettings(const Settings& sets, PrefStore& prefs, std::string& error);

// One option of a program's command line, declared in its table: its names, whether a value
// follows it, and what taking it does (false: the command line is refused, `error` says why).
struct Option {
    std::string_view name;
    std::string_view alias;  // another name for it, or empty
    bool valued = true;
    std::function<bool(const std::string& value, std::string& error)> take;
    int group = 0;       // the program's own grouping (the mode an option belongs to); 0 none
    bool ends = false;   // taking it ends the command line (--help): what follows is not read
};

// A valued option whose text is kept as it is.
template <typename Text>
Option TextOption(std::string_view name, Text& out, int group = 0) {
    return {name, {}, true, [&out](const std::string& v, std::string&) {
                out = v;
                return true;
            }, group};
}
// An option without a value that sets a flag.
Option FlagOption(std::string_view name, bool& out, int group = 0);
// A time in seconds of play (ParseSeconds).
Option SecondsOption(std::string_view name, double& out, int group = 0);
// --set KEY=VALUE, read by ParseSetting into `sets`.
Option SetOption(Settings& sets, int group = 0);

// One of a few words, each standing for a value: "FLAG must be a, b or c (got "x")" else.
template <typename T>
Option ChoiceOption(std::string_view name, std::initializer_list<std::pair<std::string_view, T>> words, T& out,
                    int group = 0) {
    std::vector<std::pair<std::string_view, T>> list(words);
    return {name, {}, true,
            [name, list, &out](const std::string& v, std::string& error) {
                for (const auto& [word, value] : list) {
                    if (v == word) {
                        out = value;
                        return true;
                    }
                }
                std::string all;
                for (size_t i = 0; i < list.size(); ++i) {
                    all += std::string(i == 0 ? "" : i + 1 == list.size() ? " or " : ", ") + std::string(list[i].first);
                }
                return error = std::string(name) + " must be " + all + " (got " + Quoted(v) + ")", false;
            },
            group};
}

// What parsing a command line against a table found: the options taken, in order.
struct ParsedOptions {
    std::vector<const Option*> taken;
    // The first option taken of a group, or null.
    const Option* FirstOf(int group) const;
};

// Reads `args` (without the program's name) against the table: "NAME VALUE" for a valued
// option ("NAME needs a value" when none follows), an argument that names no option goes to
// `other` (false: refused, with `error` set). False at the first argument refused.
bool ParseOptions(const std::vector<std::string>& args, std::span<const Option> table,
                  const std::function<bool(const std::string& arg, std::string& error)>& other, std::string& error,
                  ParsedOptions* parsed = nullptr);

}  // namespace lt::cli
