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
#include <string>
#include <string_view>

#include "platform/math.h"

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

}  // namespace lt::cli
