#include "platform/prefs.h"

#include "platform/log.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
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
// A real save is a few kilobytes; anything this large is not one of ours.
constexpr off_t kMaxFileSize = 1 << 20;

std::string ErrnoText(int error) { return std::generic_category().message(error); }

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
                 const std::function<void(const std::string&, const char*)>& skip) {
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

// Reads the whole file. Returns false with `why` when it cannot; a missing file is not an
// error and gives `missing`.
bool ReadFile(const std::string& path, std::string& text, bool& missing, bool& regular, std::string& why) {
    missing = false;
    regular = true;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR: part of the directory is a file; there is no save, and writes will say why.
        if (errno == ENOENT || errno == ENOTDIR) {
            missing = true;
            return true;
        }
        why = ErrnoText(errno);
        regular = errno != EISDIR;
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) why = ErrnoText(errno);
    if (ok && !S_ISREG(st.st_mode)) {
        ok = false;
        regular = false;
        why = "not a regular file";
    }
    if (ok && st.st_size > kMaxFileSize) {
        ok = false;
        why = "too large to be a save (" + std::to_string(st.st_size) + " bytes)";
    }
    char buffer[4096];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
            if (text.size() > static_cast<size_t>(kMaxFileSize)) {
                ok = false;
                why = "too large to be a save";
            }
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ok = false;
            why = ErrnoText(errno);
        }
    }
    ::close(fd);
    return ok;
}

bool WriteAll(int fd, const std::string& text, std::string& why) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            why = ErrnoText(errno);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Temporary file in the same directory, fsync, rename over the real file, fsync the
// directory. Until the rename the real file is untouched; after it the new file is complete.
bool WriteAtomically(const std::string& path, const std::string& text, std::string& why) {
    const fs::path dir = fs::path(path).parent_path();
    if (!dir.empty()) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) {
            why = "cannot create directory " + dir.string() + ": " + ec.message();
            return false;
        }
    }
    std::string tmp = path + ".tmp-XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        why = "cannot create a temporary file beside it: " + ErrnoText(errno);
        return false;
    }
    bool ok = WriteAll(fd, text, why);
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        why = "fsync failed: " + ErrnoText(errno);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = "close failed: " + ErrnoText(errno);
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        why = "cannot replace it: " + ErrnoText(errno);
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Makes the rename itself durable; some file systems cannot sync a directory, and the
    // new file is complete either way.
    const int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace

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

void PrefStore::Load() {
    std::string text;
    bool missing = false;
    bool regular = true;
    std::string why;
    if (!ReadFile(path_, text, missing, regular, why)) {
        if (regular) {
            SetAside(why);
        } else {
            writable_ = false;
            Log::Warning("Preferences file " + path_ + " cannot be used (" + why +
                         "); starting from defaults, and changes stay in memory only");
        }
        return;
    }
    if (missing) return;

    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        SetAside(e.what());
        return;
    }
    if (!doc.is_object()) {
        SetAside("not a JSON object");
        return;
    }
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() || version->get<int64_t>() != kFormatVersion) {
        SetAside("no \"version\": " + std::to_string(kFormatVersion) + " in it");
        return;
    }

    for (const auto& [name, entry] : doc.items()) {
        if (name != "version" && name != "ints" && name != "floats") SkipEntry(name, "unknown entry");
    }
    const auto skip = [this](const std::string& key, const char* reason) { SkipEntry(key, reason); };
    LoadSection(doc, "ints", values_, skip);
    LoadSection(doc, "floats", values_, skip);
}

void PrefStore::SkipEntry(const std::string& key, const char* why) const {
    Log::Warning("Preferences file " + path_ + ": skipped \"" + key + "\" (" + why + ")");
}

// Keeps an unreadable save as <file>.corrupt-<n>, never over an earlier one, so that a bad
// file costs the player nothing that could still be rescued by hand.
void PrefStore::SetAside(const std::string& why) {
    for (int n = 1; n <= 9999; ++n) {
        const std::string aside = path_ + ".corrupt-" + std::to_string(n);
        std::error_code ec;
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        if (::rename(path_.c_str(), aside.c_str()) == 0) {
            Log::Warning("Preferences file " + path_ + " could not be read (" + why + "); kept it as " + aside +
                         " and started from defaults");
            return;
        }
        const std::string renameWhy = ErrnoText(errno);
        writable_ = false;
        Log::Warning("Preferences file " + path_ + " could not be read (" + why + ") nor moved aside (" +
                     renameWhy + "); starting from defaults, and changes stay in memory only");
        return;
    }
    writable_ = false;
    Log::Warning("Preferences file " + path_ + " could not be read (" + why +
                 ") and there is no free name to keep it under; changes stay in memory only");
}

void PrefStore::Save() {
    if (path_.empty() || !writable_) return;
    ordered_json ints = ordered_json::object();
    ordered_json floats = ordered_json::object();
    for (const auto& [key, value] : values_) {
        if (const int32_t* i = std::get_if<int32_t>(&value)) ints[key] = *i;
        else floats[key] = FloatToJson(std::get<float>(value));
    }
    ordered_json doc;
    doc["version"] = kFormatVersion;
    doc["ints"] = std::move(ints);
    doc["floats"] = std::move(floats);
    // A key that is not valid UTF-8 is written with replacement characters rather than
    // making the whole save fail.
    const std::string text = doc.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
    std::string why;
    if (WriteAtomically(path_, text, why)) {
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
