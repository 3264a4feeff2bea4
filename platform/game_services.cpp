/*
 * Implements two achievement services whose sign-ins and reports post their outcome to a queue, so
 * the caller hears of it when Deliver runs. The one without a platform answers false. The local
 * profile fills its unlock map from a JSON file in the constructor, judges a report when it is
 * made, but unlocks and saves when it is delivered. Loading also settles whether saves may happen:
 * a file that could be neither used nor moved aside blocks them, and unlocks then fail rather than
 * overwrite it.
 */
#include "platform/game_services.h"


#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <utility>

#include "platform/files.h"
#include "platform/log.h"

namespace lt {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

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
      file_(std::move(file)),
      options_(options),
      clock_(clock ? std::move(clock) : Clock(&LocalGameServices::UtcNow)),
      signedIn_(options.signedIn) {
    if (!file_.empty()) Load();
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
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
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
    // Save writes the whole map, so the entry has to be in it first; a failed save takes it out
    // again, keeping memory and file in step.
    unlocked_[id] = {clock_()};
    if (file_.empty()) return true;
    std::string why;
    if (writable_ && Save(why)) return true;
    // Not kept: the next report of this achievement tries again.
    unlocked_.erase(id);
    if (!writable_) why = "an unreadable file of the same name is in the way";
    // One warning per service object; later failures still return false, but quietly.
    if (!warnedWrite_) {
        warnedWrite_ = true;
        Log::Warning("Achievements could not be saved to " + file_ + " (" + why + ")");
    }
    return false;
}

bool LocalGameServices::Save(std::string& why) {
    ordered_json unlocked = ordered_json::object();
    // The map yields ids in sorted order and ordered_json keeps insertion order, so the same
    // unlocks give the same text.
    for (const auto& [id, unlock] : unlocked_) unlocked[id] = unlock.time;
    ordered_json doc;
    doc["version"] = kFormatVersion;
    doc["unlocked"] = std::move(unlocked);
    if (unusedText_) {
        std::string asideWhy;
        if (const std::optional<std::string> aside = WriteAside(file_, "skipped", *unusedText_, asideWhy)) {
            Log::Warning("Achievements file " + file_ + ": kept it as it was, with the entries that could not be used, as " +
                         *aside);
        } else {
            Log::Warning("Achievements file " + file_ + ": could not keep a copy with the entries that could not be used (" +
                         asideWhy + ")");
        }
        // The copy is tried once: the text is released whether or not it could be written, and the
        // save goes on either way.
        unusedText_.reset();
    }
    // With the replace handler, bytes that are not valid UTF-8 become replacement characters; the
    // default handler would throw.
    return WriteFileAtomically(file_, doc.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n", why);
}

void LocalGameServices::Load() {
    RemoveStaleTemporaries(file_);
    FileRead file = ReadSmallFile(file_, kMaxFileSize);
    switch (file.status) {
        case FileStatus::Ok: break;
        case FileStatus::Missing: return;  // a first run
        case FileStatus::TooLarge: SetAside(file.why); return;
        case FileStatus::Denied:
        case FileStatus::NotRegular:
        case FileStatus::Failed:
            // The file may be fine: it stays where it is, and nothing is written over it.
            writable_ = false;
            Log::Warning("Achievements file " + file_ + " " + file.why + "; it is left as it is, and no unlock can be saved");
            return;
    }
    // The `false` turns exceptions off: malformed text comes back as a discarded value, tested
    // next.
    json doc = json::parse(file.text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        SetAside("not a JSON object");
        return;
    }
    const auto version = doc.find("version");
    const auto unlocked = doc.find("unlocked");
    // The order matters: each test guards the next, since reading through end() is invalid and
    // get<int64_t> throws on a text. A version written as 1.0 is a float and is refused.
    if (version == doc.end() || !version->is_number_integer() || version->get<int64_t>() != kFormatVersion ||
        unlocked == doc.end() || !unlocked->is_object()) {
        SetAside("no \"version\": 1 and \"unlocked\" in it");
        return;
    }
    size_t skipped = 0;
    for (const auto& [id, time] : unlocked->items()) {
        if (!time.is_string()) {
            Log::Warning("Achievements file " + file_ + ": skipped \"" + id + "\" (its time is not a text)");
            ++skipped;
            continue;
        }
        // Ids this build does not know are kept: another build may know them.
        unlocked_[id] = {time.get<std::string>()};
    }
    // The next save would drop what was skipped: it keeps the file as it was beside it first.
    if (skipped > 0) unusedText_ = std::move(file.text);
}

// Keeps an unreadable file as <file>.corrupt-<n>, never over an earlier one.
void LocalGameServices::SetAside(const std::string& why) {
    std::string moveWhy;
    // After a successful move writable_ stays true, so the next unlock starts a new file under the
    // old name.
    if (const std::optional<std::string> aside = MoveAside(file_, "corrupt", moveWhy)) {
        Log::Warning("Achievements file " + file_ + " could not be read (" + why + "); kept it as " + *aside);
        return;
    }
    writable_ = false;
    Log::Warning("Achievements file " + file_ + " could not be read (" + why + ") nor moved aside (" + moveWhy +
                 "); no unlock can be saved");
}

}  // namespace lt
