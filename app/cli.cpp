/*
 * Turns command-line text into checked values and one-line messages. ParseOptions walks the
 * arguments, finds the table entry for each and calls its take function; the builders here supply
 * take functions that set a flag, read a time or collect a setting. Numbers with a fraction pass
 * through ReadDecimal, integers through std::from_chars. A parser writes its result after the last
 * check, so refused text leaves the caller's value as it was. Settings go in two steps:
 * ParseSetting checks and keeps the text, and ApplySettings later reads that text again and stores
 * it.
 */
#include "app/cli.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/prefs.h"
#include "platform/text.h"

namespace lt::cli {

namespace {

// Plain ASCII comparison: unlike std::isdigit, it is defined for negative char values, which bytes
// of UTF-8 text can be.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// [-]digits[.digits][(e|E)[+|-]digits] or [-].digits[...]: what a person types for a number.
bool IsPlainDecimal(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    // Counts digits on both sides of the point together, so ".5" and "5." pass while "-" and "."
    // are refused.
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        // An exponent needs a digit of its own: "1e5" passes, "1e" and "1e+" do not.
        size_t exponent = 0;
        while (i < s.size() && IsDigit(s[i])) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    // Anything left over, such as the "s" of "10s" or a trailing space, refuses the whole text.
    return i == s.size();
}

// Reads a plain decimal; false for anything else, and for values beyond a double.
bool ReadDecimal(std::string_view text, double& out) {
    // The grammar check comes first because strtod alone would also take leading spaces, "+",
    // hexadecimal, "inf" and "nan".
    if (!IsPlainDecimal(text)) return false;
    // strtod needs a terminating zero, which a string_view does not promise; hence the copy.
    const std::string s(text);
    errno = 0;
    char* end = nullptr;
    const double d = std::strtod(s.c_str(), &end);
    // "1e999" fits the grammar but overflows to infinity, and is refused here.
    if (end != s.c_str() + s.size() || !std::isfinite(d)) return false;
    out = d;
    return true;
}

// 600, -50, 0.5: as short as the number allows.
std::string NumberText(double v) {
    char buffer[64];
    // Fifteen significant digits keep 0.1 as "0.1"; seventeen would print 0.10000000000000001.
    std::snprintf(buffer, sizeof buffer, "%.15g", v);
    return buffer;
}

std::string Range(double min, double max) { return "from " + NumberText(min) + " to " + NumberText(max); }

}  // namespace

std::string Quoted(std::string_view text) { return "\"" + SanitizeUtf8(text) + "\""; }

bool ParseWholeNumber(std::string_view flag, std::string_view text, int64_t min, int64_t max, int64_t& out,
                      std::string& error) {
    int64_t n = 0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, n);
    // from_chars stops at the first character it cannot use, so "12x" parses as 12 and is caught
    // by the end pointer; a number too large for 64 bits is caught by the error code.
    if (text.empty() || r.ec != std::errc() || r.ptr != end || n < min || n > max) {
        error = std::string(flag) + " must be a whole number " + Range(static_cast<double>(min), static_cast<double>(max)) +
                " (got " + Quoted(text) + ")";
        return false;
    }
    out = n;
    return true;
}

bool ParseSeed(std::string_view flag, std::string_view text, uint64_t& out, std::string& error) {
    uint64_t n = 0;
    const char* end = text.data() + text.size();
    // For an unsigned type from_chars takes no minus sign, so "-1" is refused instead of wrapping
    // round to the largest seed.
    const auto r = std::from_chars(text.data(), end, n);
    if (text.empty() || r.ec != std::errc() || r.ptr != end) {
        error = std::string(flag) + " must be a whole number from 0 to 18446744073709551615 (got " + Quoted(text) + ")";
        return false;
    }
    out = n;
    return true;
}

bool ParseNumber(std::string_view flag, std::string_view text, double min, double max, double& out,
                 std::string& error) {
    double d = 0.0;
    if (!ReadDecimal(text, d) || d < min || d > max) {
        error = std::string(flag) + " must be a number " + Range(min, max) + " (got " + Quoted(text) + ")";
        return false;
    }
    out = d;
    return true;
}

bool ParseSeconds(std::string_view flag, std::string_view text, double& out, std::string& error, double max) {
    double d = 0.0;
    // Negative zero is not below 0.0, so "-0" gets through this check and loses its sign further
    // down.
    if (!ReadDecimal(text, d) || d < 0.0 || d > max) {
        error = std::string(flag) + " must be a time in seconds " + Range(0.0, max) + " (got " + Quoted(text) + ")";
        return false;
    }
    out = d == 0.0 ? 0.0 : d;  // "-0" is 0
    return true;
}

bool ParseTimeLimit(std::string_view flag, std::string_view text, double& out, std::string& error) {
    double d = 0.0;
    // Zero itself is refused here, unlike in ParseSeconds, so the message says "above 0" instead
    // of using Range.
    if (!ReadDecimal(text, d) || !(d > 0.0) || d > kMaxSeconds) {
        error = std::string(flag) + " must be a time in seconds above 0 and at most " + NumberText(kMaxSeconds) +
                " (got " + Quoted(text) + ")";
        return false;
    }
    out = d;
    return true;
}

bool ParsePixelSize(std::string_view flag, std::string_view text, PixelSize min, PixelSize max, PixelSize& out,
                    std::string& error) {
    const auto fail = [&] {
        error = std::string(flag) + " must be WIDTHxHEIGHT in pixels, from " + std::to_string(min.width) + "x" +
                std::to_string(min.height) + " to " + std::to_string(max.width) + "x" + std::to_string(max.height) +
                " (got " + Quoted(text) + ")";
        return false;
    };
    // Splits at the first 'x': "1080x1920" gives 1080 and 1920. In "1080x1920x2" the second half
    // is "1920x2", whose parse stops early and is refused.
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return fail();
    int w = 0, h = 0;
    const std::string_view ws = text.substr(0, x), hs = text.substr(x + 1);
    const auto rw = std::from_chars(ws.data(), ws.data() + ws.size(), w);
    const auto rh = std::from_chars(hs.data(), hs.data() + hs.size(), h);
    if (ws.empty() || hs.empty() || rw.ec != std::errc() || rw.ptr != ws.data() + ws.size() || rh.ec != std::errc() ||
        rh.ptr != hs.data() + hs.size()) {
        return fail();
    }
    if (w < min.width || h < min.height || w > max.width || h > max.height) return fail();
    out = {w, h};
    return true;
}

bool ParseTap(std::string_view flag, std::string_view text, Tap& out, std::string& error) {
    const auto fail = [&](const std::string& why) {
        error = std::string(flag) + " needs SECONDS:X,Y" + why + " (got " + Quoted(text) + ")";
        return false;
    };
    const size_t colon = text.find(':');
    // A missing colon carries npos over to comma, so one test covers both. The search starts at
    // the colon, so a comma before it does not count: "1,2:3" is refused.
    const size_t comma = colon == std::string_view::npos ? colon : text.find(',', colon);
    if (comma == std::string_view::npos) return fail("");
    double t = 0.0, x = 0.0, y = 0.0;
    // For "2.5:1,-3" the colon is at 3 and the comma at 5, giving "2.5", "1" and "-3". A second
    // comma would fall into Y and fail there.
    if (!ReadDecimal(text.substr(0, colon), t) || !ReadDecimal(text.substr(colon + 1, comma - colon - 1), x) ||
        !ReadDecimal(text.substr(comma + 1), y)) {
        return fail("");
    }
    if (t < 0.0 || t > kMaxSeconds) return fail(", a time " + Range(0.0, kMaxSeconds) + " seconds");
    // Bounds are checked on the doubles, before the narrowing to float.
    if (std::fabs(x) > kMaxWorldCoordinate || std::fabs(y) > kMaxWorldCoordinate) {
        return fail(", X and Y " + Range(-kMaxWorldCoordinate, kMaxWorldCoordinate));
    }
    out.time = t == 0.0 ? 0.0 : t;
    out.world = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

// ParseSetting and ApplySettings both ask this, so a value is stored as the type it was checked
// as.
bool IsFloatKey(std::string_view key) { return key == "csb" || key == "0" || key == "1" || key == "2"; }

bool ParseSetting(std::string_view flag, std::string_view text, Setting& out, std::string& error) {
    const size_t eq = text.find('=');
    // The first '=' ends the key, so a value may contain more of them, but a key cannot; an empty
    // key is refused.
    if (eq == std::string_view::npos || eq == 0) {
        error = std::string(flag) + " needs KEY=VALUE (got " + Quoted(text) + ")";
        return false;
    }
    const std::string key(text.substr(0, eq));
    const std::string value(text.substr(eq + 1));
    // Must precede the value check, whose message prints the key as it stands, without Quoted.
    if (!IsValidUtf8(key)) {
        error = std::string(flag) + " needs a key of UTF-8 text (got " + Quoted(key) + ")";
        return false;
    }
    const bool asFloat = IsFloatKey(key);
    if (!ParsePrefText(value, asFloat)) {
        error = std::string(flag) + " " + key + " needs " + (asFloat ? "a number" : "a whole number of 32 bits") +
                " (got " + Quoted(value) + ")";
        return false;
    }
    out = {key, value};
    return true;
}

// Stores as it goes: when a value is refused, the settings before it are already in the store.
bool ApplySettings(const Settings& sets, PrefStore& prefs, std::string& error) {
    for (const auto& [key, text] : sets) {
        const std::optional<PrefValue> value = ParsePrefText(text, IsFloatKey(key));
        if (!value) {
            error = "--set " + key + " has no value to store (" + Quoted(text) + ")";
            return false;
        }
        prefs.Set(key, *value);
    }
    return true;
}

// The returned option refers to `out`, which must live until parsing is done.
Option FlagOption(std::string_view name, bool& out, int group) {
    return {name, {}, false, [&out](const std::string&, std::string&) {
                out = true;
                return true;
            }, group};
}

Option SecondsOption(std::string_view name, double& out, int group) {
    // Captures the name as a view, so its characters must outlive the option too; a string literal
    // does.
    return {name, {}, true, [name, &out](const std::string& v, std::string& error) {
                return ParseSeconds(name, v, out, error);
            }, group};
}

Option SetOption(Settings& sets, int group) {
    return {"--set", {}, true,
            [&sets](const std::string& v, std::string& error) {
                Setting setting;
                if (!ParseSetting("--set", v, setting, error)) return false;
                // Appends without looking for the key, so one given twice stays twice, in order.
                sets.emplace_back(setting.key, setting.value);
                return true;
            },
            group};
}

const Option* ParsedOptions::FirstOf(int group) const {
    // Follows the order of the command line, not that of the table.
    for (const Option* o : taken) {
        if (o->group == group) return o;
    }
    return nullptr;
}

// Options act while the line is being read, so a refusal does not undo those taken before it.
// `parsed` receives pointers into `table`, which must outlive it.
bool ParseOptions(const std::vector<std::string>& args, std::span<const Option> table,
                  const std::function<bool(const std::string& arg, std::string& error)>& other, std::string& error,
                  ParsedOptions* parsed) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const Option* option = nullptr;
        for (const Option& o : table) {
            // Without the test for an empty alias, an empty argument would match any option that
            // has no alias.
            if (a == o.name || (!o.alias.empty() && a == o.alias)) option = &o;
        }
        if (option == nullptr) {
            if (!other(a, error)) return false;
            continue;
        }
        std::string value;
        if (option->valued) {
            if (i + 1 >= args.size()) return error = a + " needs a value", false;
            // The next argument is the value whatever it looks like, even another option's name;
            // the increment keeps the loop from reading it again.
            value = args[++i];
        }
        if (!option->take(value, error)) return false;
        if (parsed != nullptr) parsed->taken.push_back(option);
        // Arguments after an ending option are not looked at, so a mistake there does not refuse
        // the line.
        if (option->ends) return true;
    }
    return true;
}

}  // namespace lt::cli
