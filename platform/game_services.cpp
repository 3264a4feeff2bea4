#include "platform/game_services.h"


#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <utility>

#include "platform/json_text.h"
#include "platform/kept_file.h"
#include "platform/log.h"

namespace lt {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Save writes this number and Load demands it: a file with any other version is set aside, so
// raising it shuts out the files players already have.
constexpr int kFormatVersion = 1;
// Sixteen achievements take a few hundred bytes; anything this large is not ours.
constexpr size_t kMaxFileSize = 1 << 20;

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
      path_(std::move(file)),
      options_(options),
      clock_(clock ? std::move(clock) : Clock(&LocalGameServices::UtcNow)),
      signedIn_(options.signedIn) {
    if (!path_.empty()) Load();
}

std::string LocalGameServices::PathBeside(const std::string& prefsPath) {
    fs::path p(prefsPath);
    // Only a final ".json" is dropped: "a/prefs.dat" keeps its whole name and gives
    // "a/prefs.dat.achievements.json".
    const std::string stem = p.extension() == ".json" ? p.stem().string() : p.filename().string();
    return (p.parent_path() / (stem + ".achievements.json")).string();
}

std::string LocalGameServices::UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // As strftime's "%Y-%m-%dT%H:%M:%SZ" writes it, without the locale's machinery (which the
    // page's program would carry for this one line).
    char buf[48];
    std::snprintf(buf, sizeof buf, "%d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    return buf;
}

void LocalGameServices::SignIn(Completion done) {
    // A player already signed in waits for no delay, but the answer still goes through the queue,
    // so `done` does not run inside this call.
    const double delay = signedIn_ ? 0.0 : options_.signInDelay;
    queue_.Post(delay, [this, done = std::move(done)] {
        // A profile signed in from the start succeeds even when signInFails is set.
        const bool ok = signedIn_ || !options_.signInFails;
        if (ok) signedIn_ = true;
        if (!ok) Log::Info("Local profile: sign-in failed");
        if (done) done(ok);
    });
}

void LocalGameServices::ReportProgress(std::string_view achievementId, double progress, Completion done) {
    // The view may point to text that is gone by the time of delivery, so the task captures a
    // string of its own.
    const std::string id(achievementId);
    const bool known = std::find(knownIds_.begin(), knownIds_.end(), id) != knownIds_.end();
    // Fixed at the time of the call: a sign-in that completes before the delivery does not rescue
    // this report. NaN, infinities and negative values are refused; 0 passes, and so does 250,
    // which then counts as an unlock.
    const bool accepted = signedIn_ && known && std::isfinite(progress) && progress >= 0.0;
    if (!known) Log::Warning("Local profile: no achievement has the id \"" + id + "\"");
    queue_.Post(0.0, [this, id, progress, accepted, done = std::move(done)] {
        // Below 100 a report succeeds without being stored: 99.9 leaves no trace in the file. From
        // 100 on, the result is whether the unlock was kept. The report is recorded before the
        // callback, which can therefore find it in Reports().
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
    if (!file_) return true;
    std::string why;
    if (Save(why)) return true;
    // Not kept: the next report of this achievement tries again.
    unlocked_.erase(id);
    if (!warnedWrite_) {
        warnedWrite_ = true;
        Log::Warning("Achievements could not be saved to " + path_ + " (" + why + ")");
    }
    return false;
}

namespace {

// The unlocks of a file that is one of ours; `skipped` counts the entries that could not be used.
std::optional<std::map<std::string, LocalGameServices::Unlock, std::less<>>> ReadUnlocks(std::string_view text,
                                                                                         std::vector<std::string>* skipped) {
    const json doc = ParseJsonText(text);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    const auto version = doc.find("version");
    const auto unlocked = doc.find("unlocked");
    if (version == doc.end() || !version->is_number_integer() || version->get<int64_t>() != kFormatVersion ||
        unlocked == doc.end() || !unlocked->is_object()) {
        return std::nullopt;
    }
    std::map<std::string, LocalGameServices::Unlock, std::less<>> out;
    for (const auto& [id, time] : unlocked->items()) {
        if (!time.is_string()) {
            if (skipped != nullptr) skipped->push_back(id);
            continue;
        }
        // Ids this build does not know are kept: another build may know them.
        out[id] = {time.get<std::string>()};
    }
    return out;
}

std::optional<std::string> AchievementsDamage(std::string_view text) {
    if (ReadUnlocks(text, nullptr)) return std::nullopt;
    return std::string(json::accept(text) ? "no \"version\": 1 and \"unlocked\" in it" : "not a JSON object");
}

// The file's text: the version first, then the unlocks by id, two spaces an indent.
std::string FileText(const json& unlocked) {
    std::string out = "{\n  \"version\": " + std::to_string(kFormatVersion) + ",\n  \"unlocked\": ";
    // A line break in the dump is always one of its own lines (a text's is escaped): each goes
    // one level deeper.
    for (char c : unlocked.dump(2, ' ', false, json::error_handler_t::replace)) {
        out += c;
        if (c == '\n') out += "  ";
    }
    return out + "\n}\n";
}

}  // namespace

bool LocalGameServices::Save(std::string& why) {
    SaveProblem problem = SaveProblem::None;
    std::map<std::string, Unlock, std::less<>> merged;
    const bool ok = file_->Write(
        [this, &merged](const KeptFile::OnDisk& current) {
            // Another copy of the game may have unlocked others meanwhile: an unlock is never
            // lost, and keeps the time of the first.
            if (current.text) merged = ReadUnlocks(*current.text, nullptr).value_or(merged);
            for (const auto& [id, unlock] : unlocked_) {
                const auto it = merged.find(id);
                if (it == merged.end() || unlock.time < it->second.time) merged[id] = unlock;
            }
            json unlocked = json::object();
            for (const auto& [id, unlock] : merged) unlocked[id] = unlock.time;
            return FileText(unlocked);
        },
        why, problem);
    if (ok) unlocked_ = std::move(merged);
    return ok;
}

void LocalGameServices::Load() {
    file_ = std::make_unique<KeptFile>(path_, "Achievements file", kMaxFileSize, &AchievementsDamage);
    const std::optional<std::string> text = file_->Open();
    if (!text) return;  // a first run, or a file set aside or left alone
    std::vector<std::string> skipped;
    unlocked_ = ReadUnlocks(*text, &skipped).value_or(unlocked_);
    for (const std::string& id : skipped) {
        Log::Warning("Achievements file " + path_ + ": skipped \"" + id + "\" (its time is not a text)");
    }
    // The next save would drop what was skipped: it keeps the file as it was beside it first.
    if (!skipped.empty()) file_->KeepBesideNextWrite(*text);
}

}  // namespace lt
