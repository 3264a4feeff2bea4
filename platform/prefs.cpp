#include "platform/prefs.h"

#include "platform/files.h"
#include "platform/json_text.h"
#include "platform/log.h"

#include <pwd.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <system_error>

namespace lt {

namespace fs = std::filesystem;
using nlohmann::json;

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
json FloatToJson(float f) {
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    for (int digits = 1; digits <= 9; ++digits) {
        // The program never changes its C locale, so the decimal point is a point.
        char out[32];
        std::snprintf(out, sizeof out, "%.*g", digits, static_cast<double>(f));
        const json parsed = ParseJsonText(out);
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

PrefsText ParsePrefsText(std::string_view text) {
    PrefsText out;
    std::string unread;
    const json doc = ParseJsonText(text, &unread);
    if (doc.is_discarded()) {
        out.unreadable = unread;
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

namespace {

int64_t AsNumber(const PrefValue& v) {
    if (const int32_t* i = std::get_if<int32_t>(&v)) return *i;
    return 0;
}

PrefValue Larger(const PrefValue& a, const PrefValue& b) {
    if (const int32_t* i = std::get_if<int32_t>(&a)) return std::max(*i, std::get<int32_t>(b));
    const float x = std::get<float>(a), y = std::get<float>(b);
    return y > x ? y : x;  // a NaN never wins
}

int32_t Clamped(int64_t n) { return static_cast<int32_t>(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX)); }

constexpr int32_t kCompleted = 3;  // level progress values from 3 up mean "completed"

}  // namespace

PrefValue MergePrefValue(PrefMerge rule, const PrefValue* disk, const PrefValue* base, const PrefValue& mine,
                         bool changedHere) {
    if (disk == nullptr) return mine;  // the file lost it, or never had it: ours stands
    if (disk->index() != mine.index()) return changedHere ? mine : *disk;
    const bool ints = std::holds_alternative<int32_t>(mine);
    switch (rule) {
        case PrefMerge::LastWriter: break;
        case PrefMerge::Maximum: return Larger(*disk, mine);
        case PrefMerge::Count: {
            if (!ints || !changedHere) return Larger(*disk, mine);
            // Both copies counted events of their own since they last met: the sum of both.
            const int64_t before = base != nullptr && base->index() == mine.index() ? AsNumber(*base) : 0;
            const int64_t ownSince = std::max<int64_t>(0, AsNumber(mine) - before);
            return std::max({std::get<int32_t>(*disk), std::get<int32_t>(mine), Clamped(AsNumber(*disk) + ownSince)});
        }
        case PrefMerge::Completion: {
            if (!ints) break;
            const int32_t kept = changedHere ? std::get<int32_t>(mine) : std::get<int32_t>(*disk);
            const int32_t other = changedHere ? std::get<int32_t>(*disk) : std::get<int32_t>(mine);
            // The other copy's completion stands against a meter of a run that began before it.
            return kept < kCompleted && other >= kCompleted ? other : kept;
        }
    }
    return changedHere ? mine : *disk;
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
    file_.reset();
    changed_.clear();
    problem_ = SaveProblem::InTheWay;
    try {
        Log::Warning("Preferences file " + path_ + " could not be read (" + std::string(why) +
                     "); starting from what was read, and changes stay in memory only");
    } catch (...) {
    }
}

PrefStore::~PrefStore() {
    batchDepth_ = 0;
    Commit();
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

void PrefStore::Flush() { Commit(); }

void PrefStore::EndBatch() {
    if (batchDepth_ > 0) --batchDepth_;
    if (batchDepth_ != 0) return;
    // While saving fails, a batch tries again about once a second, not at every frame.
    if (problem_ != SaveProblem::None && std::chrono::steady_clock::now() < retryAfter_) return;
    Commit();
}

void PrefStore::Commit() noexcept {
    try {
        if (!changed_.empty()) Save();
    } catch (const std::exception& e) {
        ReportWriteFailure(e.what());
    } catch (...) {
        ReportWriteFailure("unknown error");
    }
}

void PrefStore::Set(std::string_view key, Value value) {
    try {
        const auto it = values_.find(key);
        const bool same = it != values_.end() && SameValue(it->second, value);
        if (!same) {
            if (it != values_.end()) it->second = value;
            else values_.emplace(std::string(key), value);
            if (file_) changed_.emplace(key);
        } else if (changed_.empty()) {
            return;  // nothing new, and nothing waiting for the file
        }
        // A write while an earlier one is still unsaved tries again.
        if (batchDepth_ == 0) Save();
    } catch (const std::exception& e) {
        ReportWriteFailure(e.what());
    } catch (...) {
        ReportWriteFailure("unknown error");
    }
}

namespace {

// Whether a text is a save at all; entries of the wrong type do not make it damaged.
std::optional<std::string> SaveDamage(std::string_view text) { return ParsePrefsText(text).unreadable; }

}  // namespace

void PrefStore::Load() {
    file_ = std::make_unique<KeptFile>(path_, "Preferences file", kMaxFileSize, &SaveDamage);
    std::optional<std::string> text = file_->Open();
    if (!file_->Writable()) {
        problem_ = SaveProblem::InTheWay;
        warnedWrite_ = true;  // the warning of the open said that changes stay in memory
    }
    if (!text) return;  // a fresh installation, or a save set aside or left alone
    PrefsText parsed = ParsePrefsText(*text);
    values_ = std::move(parsed.values);
    base_ = values_;
    if (!parsed.skipped.empty()) {
        // The first save would drop these entries; it keeps the file as it was beside it first.
        file_->KeepBesideNextWrite(std::move(*text));
        Log::Warning("Preferences file " + path_ + ": " + std::to_string(parsed.skipped.size()) +
                     (parsed.skipped.size() == 1 ? " entry" : " entries") + " could not be used (" +
                     ListSkipped(parsed.skipped) + "); the file as it is will be kept beside the next save");
    }
}

PrefMap PrefStore::Merged(const PrefMap& disk) const {
    PrefMap out = disk;
    for (const auto& [key, mine] : values_) {
        const auto d = disk.find(key);
        const auto b = base_.find(key);
        const PrefMerge rule = rule_ ? rule_(key) : PrefMerge::LastWriter;
        out.insert_or_assign(key, MergePrefValue(rule, d != disk.end() ? &d->second : nullptr,
                                                 b != base_.end() ? &b->second : nullptr, mine, changed_.count(key) != 0));
    }
    return out;
}

void PrefStore::Save() {
    if (!file_) {
        changed_.clear();
        return;
    }
    PrefMap merged;
    std::string why;
    SaveProblem problem = SaveProblem::None;
    const bool ok = file_->Write(
        [this, &merged](const KeptFile::OnDisk& current) {
            merged = Merged(current.asLeft ? base_ : current.text ? ParsePrefsText(*current.text).values : PrefMap{});
            return PrefsSaveText(merged);
        },
        why, problem);
    if (!ok) {
        problem_ = problem;
        retryAfter_ = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        ReportWriteFailure(why);
        return;
    }
    values_ = merged;
    base_ = std::move(merged);
    changed_.clear();
    if (problem_ != SaveProblem::None && warnedWrite_) Log::Info("Preferences are saved to " + path_ + " again");
    problem_ = SaveProblem::None;
    warnedWrite_ = false;
}

void PrefStore::FollowOthers() {
    try {
        if (!file_) return;
        const std::optional<std::string> text = file_->ReadIfChanged();
        if (!text) return;
        PrefMap disk = ParsePrefsText(*text).values;
        values_ = Merged(disk);
        base_ = std::move(disk);
    } catch (...) {
        // What others wrote reaches this copy with its next write instead.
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
