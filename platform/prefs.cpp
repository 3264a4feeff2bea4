#include "platform/prefs.h"

#include "platform/files.h"
#include "platform/log.h"

#include <pwd.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <locale>
#include <sstream>
#include <system_error>

namespace lt {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

constexpr int kFormatVersion = 1;
// A real save is a few kilobytes; anything larger than this is not one of ours, and the
// store never writes a save it could not read back.
constexpr size_t kMaxFileSize = 8u << 20;


uint32_t Bits(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Floats compare by bit pattern, so that 0.0 and -0.0 are different values and a NaN is
// the same as itself.
bool SameValue(const PrefValue& a, const PrefValue& b) {
    if (a.index() != b.index()) return false;
    if (const int32_t* i = std::get_if<int32_t>(&a)) return *i == std::get<int32_t>(b);
    return Bits(std::get<float>(a)) == Bits(std::get<float>(b));
}

// The shortest decimal that reads back as exactly `f`, so that the file says 0.1 and not
// 0.100000001490116. It is checked with the same parser that reads the file, and the
// exact double of `f` is the fallback, so every float survives a round trip bit for bit.
// JSON has no NaN or infinity; those are written as text.
ordered_json FloatToJson(float f) {
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    for (int digits = 1; digits <= 9; ++digits) {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out.precision(digits);
        out << f;
        const json parsed = json::parse(out.str(), nullptr, false);
        if (!parsed.is_number()) continue;
        const double d = parsed.get<double>();
        if (std::fabs(d) <= FLT_MAX && Bits(static_cast<float>(d)) == Bits(f)) return d;
    }
    return static_cast<double>(f);
}

bool JsonToInt(const json& v, int32_t& out) {
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT32_MAX)) return false;
        out = static_cast<int32_t>(u);
        return true;
    }
    if (!v.is_number_integer()) return false;
    const int64_t i = v.get<int64_t>();
    if (i < INT32_MIN || i > INT32_MAX) return false;
    out = static_cast<int32_t>(i);
    return true;
}

bool JsonToFloat(const json& v, float& out) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s == "nan") out = NAN;
        else if (s == "inf") out = INFINITY;
        else if (s == "-inf") out = -INFINITY;
        else return false;
        return true;
    }
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    if (!(std::fabs(d) <= FLT_MAX)) return false;
    out = static_cast<float>(d);
    return true;
}

// Reads one section of a save into `values`. Entries that are not what the section holds
// are skipped one by one; the rest of the save is still good.
void LoadSection(const json& doc, const std::string& name, std::map<std::string, PrefValue, std::less<>>& values,
                 const std::function<void(const std::string&, std::string)>& skip) {
    const auto section = doc.find(name);
    if (section == doc.end()) return;
    if (!section->is_object()) {
        skip(name, "not an object");
        return;
    }
    const bool ints = name == "ints";
    for (const auto& [key, v] : section->items()) {
        int32_t i = 0;
        float f = 0.0f;
        if (values.count(key) != 0) skip(key, "stored as both an integer and a float");
        else if (ints && JsonToInt(v, i)) values.emplace(key, i);
        else if (!ints && JsonToFloat(v, f)) values.emplace(key, f);
        else skip(key, ints ? "not a 32-bit integer" : "not a 32-bit float");
    }
}

// "big": not a 32-bit integer, "frac": ... (and 3 more)
std::string ListSkipped(const std::vector<std::pair<std::string, std::string>>& skipped) {
    constexpr size_t kShown = 5;
    std::string list;
    for (size_t i = 0; i < skipped.size() && i < kShown; ++i) {
        if (i > 0) list += ", ";
        list += "\"" + skipped[i].first + "\": " + skipped[i].second;
    }
    if (skipped.size() > kShown) list += " (and " + std::to_string(skipped.size() - kShown) + " more)";
    return list;
}

}  // namespace

// The save as text: one line per key, written in one pass over the keys in order.
std::string PrefsSaveText(const std::map<std::string, PrefValue, std::less<>>& values) {
    std::string ints, floats;
    for (const auto& [key, value] : values) {
        std::string& out = std::holds_alternative<int32_t>(value) ? ints : floats;
        out += out.empty() ? "\n    " : ",\n    ";
        // A key that is not valid UTF-8 is written with replacement characters rather than
        // making the whole save fail.
        out += json(key).dump(-1, ' ', false, json::error_handler_t::replace);
        out += ": ";
        if (const int32_t* i = std::get_if<int32_t>(&value)) out += std::to_string(*i);
        else out += FloatToJson(std::get<float>(value)).dump();
    }
    auto section = [](const std::string& body) { return body.empty() ? std::string("{}") : "{" + body + "\n  }"; };
    return "{\n  \"version\": " + std::to_string(kFormatVersion) + ",\n  \"ints\": " + section(ints) +
           ",\n  \"floats\": " + section(floats) + "\n}\n";
}

PrefStore::PrefStore() = default;

PrefStore::PrefStore(std::string path) : path_(std::move(path)) {
    try {
        if (path_.empty()) {
            Log::Warning("No preferences file given; preferences stay in memory only");
            return;
        }
        Load();
    } catch (const std::exception& e) {
        OpenFailed(e.what());
    } catch (...) {
        OpenFailed("unknown error");
    }
}

// We do not know what the file holds, so we must not write over it.
void PrefStore::OpenFailed(std::string_view why) noexcept {
    writable_ = false;
    dirty_ = false;
    try {
        Log::Warning("Preferences file " + path_ + " could not be read (" + std::string(why) +
                     "); starting from what was read, and changes stay in memory only");
    } catch (...) {
    }
}

PrefStore::~PrefStore() {
    try {
        if (dirty_) Save();
    } catch (...) {
    }
}

std::string PrefStore::DefaultPath() {
    try {
        fs::path base;
        // Relative values of XDG_DATA_HOME are to be ignored.
        const char* xdg = std::getenv("XDG_DATA_HOME");
        if (xdg != nullptr && xdg[0] == '/') {
            base = xdg;
        } else {
            const char* home = std::getenv("HOME");
            if (home == nullptr || home[0] == '\0') {
                const passwd* pw = ::getpwuid(::getuid());
                home = pw != nullptr ? pw->pw_dir : nullptr;
            }
            base = fs::path(home != nullptr ? home : ".") / ".local" / "share";
        }
        return (base / "looptrail" / "prefs.json").string();
    } catch (...) {
        return {};
    }
}

int32_t PrefStore::GetInt(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return 0;
    const int32_t* i = std::get_if<int32_t>(&it->second);
    return i != nullptr ? *i : 0;
}

float PrefStore::GetFloat(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return 0.0f;
    const float* f = std::get_if<float>(&it->second);
    return f != nullptr ? *f : 0.0f;
}

void PrefStore::SetInt(std::string_view key, int32_t value) { Set(key, value); }

void PrefStore::SetFloat(std::string_view key, float value) { Set(key, value); }

bool PrefStore::Has(std::string_view key) const { return values_.find(key) != values_.end(); }

std::vector<std::pair<std::string, PrefValue>> PrefStore::Entries() const {
    try {
        return {values_.begin(), values_.end()};
    } catch (...) {
        return {};
    }
}

void PrefStore::Flush() {
    try {
        if (dirty_) Save();
    } catch (const std::exception& e) {
        ReportWriteFailure(e.what());
    } catch (...) {
        ReportWriteFailure("unknown error");
    }
}

void PrefStore::Set(std::string_view key, Value value) {
    try {
        const auto it = values_.find(key);
        if (it != values_.end() && SameValue(it->second, value) && !dirty_) return;
        if (it != values_.end()) it->second = value;
        else values_.emplace(std::string(key), value);
        dirty_ = !path_.empty() && writable_;
        Save();
    } catch (const std::exception& e) {
        ReportWriteFailure(e.what());
    } catch (...) {
        ReportWriteFailure("unknown error");
    }
}

PrefsText ParsePrefsText(std::string_view text) {
    PrefsText out;
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        out.unreadable = e.what();
        return out;
    }
    if (!doc.is_object()) {
        out.unreadable = "not a JSON object";
        return out;
    }
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() || version->get<int64_t>() != kFormatVersion) {
        out.unreadable = "no \"version\": " + std::to_string(kFormatVersion) + " in it";
        return out;
    }
    const auto skip = [&out](const std::string& key, std::string why) { out.skipped.emplace_back(key, std::move(why)); };
    for (const auto& [name, entry] : doc.items()) {
        if (name != "version" && name != "ints" && name != "floats") skip(name, "unknown entry");
    }
    LoadSection(doc, "ints", out.values, skip);
    LoadSection(doc, "floats", out.values, skip);
    return out;
}

void PrefStore::Load() {
    // Temporary files of writes that were killed; a fresh one may be another copy's write.
    RemoveStaleTemporaries(path_);
    FileRead file = ReadSmallFile(path_, kMaxFileSize);
    switch (file.status) {
        case FileStatus::Ok: break;
        case FileStatus::Missing: return;  // a fresh installation
        case FileStatus::TooLarge: SetAside(file.why); return;
        case FileStatus::Denied:
        case FileStatus::NotRegular:
        case FileStatus::Failed:
            // The save may be fine: it stays where it is, and nothing is written over it.
            writable_ = false;
            Log::Warning("Preferences file " + path_ + " " + file.why +
                         "; it is left as it is, this run starts from defaults and keeps changes in memory only");
            return;
    }
    PrefsText parsed = ParsePrefsText(file.text);
    if (parsed.unreadable) {
        SetAside(*parsed.unreadable);
        return;
    }
    values_ = std::move(parsed.values);
    if (!parsed.skipped.empty()) {
        // The first save would drop these entries; it keeps the file as it was beside it first.
        unusedText_ = std::move(file.text);
        Log::Warning("Preferences file " + path_ + ": " + std::to_string(parsed.skipped.size()) +
                     (parsed.skipped.size() == 1 ? " entry" : " entries") + " could not be used (" +
                     ListSkipped(parsed.skipped) + "); the file as it is will be kept beside the next save");
    }
}

// Keeps an unreadable save as <file>.corrupt-<n>, never over an earlier one, so that a bad
// file costs the player nothing that could still be rescued by hand.
void PrefStore::SetAside(const std::string& why) {
    std::string moveWhy;
    if (const std::optional<std::string> aside = MoveAside(path_, "corrupt", moveWhy)) {
        Log::Warning("Preferences file " + path_ + " could not be read (" + why + "); kept it as " + *aside +
                     " and started from defaults");
        return;
    }
    writable_ = false;
    Log::Warning("Preferences file " + path_ + " could not be read (" + why + ") nor moved aside (" + moveWhy +
                 "); starting from defaults, and changes stay in memory only");
}

void PrefStore::Save() {
    if (path_.empty() || !writable_) return;
    const std::string text = PrefsSaveText(values_);
    std::string why;
    if (text.size() > kMaxFileSize) {
        dirty_ = true;
        ReportWriteFailure("it would be larger than " + std::to_string(kMaxFileSize) + " bytes, too large to read back");
        return;
    }
    if (unusedText_) {
        if (const std::optional<std::string> aside = WriteAside(path_, "skipped", *unusedText_, why)) {
            Log::Warning("Preferences file " + path_ + ": kept it as it was, with the entries that could not be used, as " +
                         *aside);
        } else {
            Log::Warning("Preferences file " + path_ + ": could not keep a copy with the entries that could not be used (" +
                         why + ")");
        }
        unusedText_.reset();
    }
    if (WriteFileAtomically(path_, text, why)) {
        dirty_ = false;
    } else {
        dirty_ = true;
        ReportWriteFailure(why);
    }
}

void PrefStore::ReportWriteFailure(std::string_view why) noexcept {
    if (warnedWrite_) return;
    warnedWrite_ = true;
    try {
        Log::Warning("Preferences could not be saved to " + path_ + " (" + std::string(why) +
                     "); the game goes on with them in memory");
    } catch (...) {
    }
}

std::optional<PrefValue> ParsePrefText(std::string_view text, bool asFloat) {
    const std::string t(text);
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    if (asFloat) {
        const double d = std::strtod(t.c_str(), &end);
        if (end != t.c_str() + t.size() || !std::isfinite(d) || std::fabs(d) > 3.4028234663852886e38) return std::nullopt;
        return PrefValue{static_cast<float>(d)};
    }
    errno = 0;
    const long long n = std::strtoll(t.c_str(), &end, 10);
    if (end != t.c_str() + t.size() || errno == ERANGE || n < INT32_MIN || n > INT32_MAX) return std::nullopt;
    return PrefValue{static_cast<int32_t>(n)};
}

}  // namespace lt
