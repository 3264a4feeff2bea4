#include "platform/game_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "platform/log.h"

namespace lt {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

constexpr int kFormatVersion = 1;
// Sixteen achievements take a few hundred bytes; anything this large is not ours.
constexpr std::uintmax_t kMaxFileSize = 1 << 20;

std::string ErrnoText(int error) { return std::generic_category().message(error); }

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

// As the preference store writes its save: a temporary file beside the real one, fsync,
// rename over it, fsync the folder. Until the rename the old file is untouched.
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
    const int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace

// --- without a platform ------------------------------------------------------------------

void UnavailableGameServices::SignIn(Completion done) {
    queue_.Post(0.0, [done = std::move(done)] {
        if (done) done(false);
    });
}

void UnavailableGameServices::ReportProgress(std::string_view, double, Completion done) {
    queue_.Post(0.0, [done = std::move(done)] {
        if (done) done(false);
    });
}

void UnavailableGameServices::ShowAchievementsUI() { Log::Info("No game services: there is no achievements screen"); }

// --- the local profile -------------------------------------------------------------------

LocalGameServices::LocalGameServices(std::vector<std::string> knownIds, std::string file, LocalProfileOptions options,
                                     Clock clock)
    : knownIds_(std::move(knownIds)),
      file_(std::move(file)),
      options_(options),
      clock_(clock ? std::move(clock) : Clock(&LocalGameServices::UtcNow)),
      signedIn_(options.signedIn) {
    if (!file_.empty()) Load();
}

std::string LocalGameServices::PathBeside(const std::string& prefsPath) {
    fs::path p(prefsPath);
    const std::string stem = p.extension() == ".json" ? p.stem().string() : p.filename().string();
    return (p.parent_path() / (stem + ".achievements.json")).string();
}

std::string LocalGameServices::UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buf;
}

void LocalGameServices::SignIn(Completion done) {
    const double delay = signedIn_ ? 0.0 : options_.signInDelay;
    queue_.Post(delay, [this, done = std::move(done)] {
        const bool ok = signedIn_ || !options_.signInFails;
        if (ok) signedIn_ = true;
        if (!ok) Log::Info("Local profile: sign-in failed");
        if (done) done(ok);
    });
}

void LocalGameServices::ReportProgress(std::string_view achievementId, double progress, Completion done) {
    const std::string id(achievementId);
    const bool known = std::find(knownIds_.begin(), knownIds_.end(), id) != knownIds_.end();
    const bool accepted = signedIn_ && known && std::isfinite(progress) && progress >= 0.0;
    if (!known) Log::Warning("Local profile: no achievement has the id \"" + id + "\"");
    queue_.Post(0.0, [this, id, progress, accepted, done = std::move(done)] {
        const bool ok = accepted && (progress < 100.0 || UnlockNow(id));
        reports_.push_back({queue_.Now(), id, ok});
        if (done) done(ok);
    });
}

void LocalGameServices::ShowAchievementsUI() { screenRequested_ = true; }

bool LocalGameServices::TakeScreenRequest() { return std::exchange(screenRequested_, false); }

bool LocalGameServices::UnlockNow(const std::string& id) {
    if (unlocked_.find(id) != unlocked_.end()) return true;  // unlocked before: nothing changes
    unlocked_[id] = {clock_()};
    if (file_.empty()) return true;
    std::string why;
    if (writable_ && Save(why)) return true;
    // Not kept: the next report of this achievement tries again.
    unlocked_.erase(id);
    if (!writable_) why = "an unreadable file of the same name is in the way";
    if (!warnedWrite_) {
        warnedWrite_ = true;
        Log::Warning("Achievements could not be saved to " + file_ + " (" + why + ")");
    }
    return false;
}

bool LocalGameServices::Save(std::string& why) const {
    ordered_json unlocked = ordered_json::object();
    for (const auto& [id, unlock] : unlocked_) unlocked[id] = unlock.time;
    ordered_json doc;
    doc["version"] = kFormatVersion;
    doc["unlocked"] = std::move(unlocked);
    return WriteAtomically(file_, doc.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n", why);
}

void LocalGameServices::Load() {
    std::error_code ec;
    const fs::file_status status = fs::status(file_, ec);
    if (ec || status.type() == fs::file_type::not_found) return;  // a first run
    if (status.type() != fs::file_type::regular) {
        writable_ = false;
        Log::Warning("Achievements file " + file_ + " is not a regular file; no unlock can be saved");
        return;
    }
    if (fs::file_size(file_, ec) > kMaxFileSize || ec) {
        SetAside(ec ? ec.message() : "too large to be an achievements file");
        return;
    }
    std::ifstream in(file_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        SetAside("cannot be read");
        return;
    }
    json doc = json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        SetAside("not a JSON object");
        return;
    }
    const auto version = doc.find("version");
    const auto unlocked = doc.find("unlocked");
    if (version == doc.end() || !version->is_number_integer() || version->get<int64_t>() != kFormatVersion ||
        unlocked == doc.end() || !unlocked->is_object()) {
        SetAside("no \"version\": 1 and \"unlocked\" in it");
        return;
    }
    for (const auto& [id, time] : unlocked->items()) {
        if (!time.is_string()) {
            Log::Warning("Achievements file " + file_ + ": skipped \"" + id + "\" (its time is not a text)");
            continue;
        }
        // Ids this build does not know are kept: another build may know them.
        unlocked_[id] = {time.get<std::string>()};
    }
}

// Keeps an unreadable file as <file>.corrupt-<n>, never over an earlier one.
void LocalGameServices::SetAside(const std::string& why) {
    for (int n = 1; n <= 9999; ++n) {
        const std::string aside = file_ + ".corrupt-" + std::to_string(n);
        std::error_code ec;
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        if (::rename(file_.c_str(), aside.c_str()) == 0) {
            Log::Warning("Achievements file " + file_ + " could not be read (" + why + "); kept it as " + aside);
            return;
        }
        break;
    }
    writable_ = false;
    Log::Warning("Achievements file " + file_ + " could not be read (" + why +
                 ") nor moved aside; no unlock can be saved");
}

}  // namespace lt
