// The game-services platform: the player's profile and the game's achievements.
//
// The game uses four operations: is the player signed in, sign in, report an achievement's
// progress, show the achievements screen. Sign-ins and reports complete later: their
// completions are delivered by Deliver, which the engine calls once per frame on the main
// thread, never inside the call that started them. A service's completions are delivered by
// the one engine it was given to, and only while that engine runs.
//
// Two implementations come with the game:
//   - LocalGameServices, a profile on this device: it signs in after a short delay and keeps
//     the unlocked achievements in a kept file of their own, beside the preferences (other
//     copies of the game on the same file add their unlocks, never take one away);
//   - UnavailableGameServices, for builds and tests without a platform: never signed in,
//     every sign-in and report fails.
// A vendor's service goes behind the same interface.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/completion_queue.h"
#include "platform/kept_file.h"

namespace lt {

class GameServices {
public:
    using Completion = std::function<void(bool success)>;

    virtual ~GameServices() = default;

    // False when the device has no game services at all: nothing can sign in or be shown.
    virtual bool Available() const { return true; }
    virtual bool IsSignedIn() const = 0;
    virtual void SignIn(Completion done) = 0;
    // Progress in percent; 100.0 unlocks the achievement.
    virtual void ReportProgress(std::string_view achievementId, double progress, Completion done) = 0;
    virtual void ShowAchievementsUI() = 0;

    // Delivers the completions that are due by `now` (seconds of game time).
    virtual void Deliver(double now) = 0;
};

class UnavailableGameServices : public GameServices {
public:
    bool Available() const override { return false; }
    bool IsSignedIn() const override { return false; }
    void SignIn(Completion done) override;
    void ReportProgress(std::string_view achievementId, double progress, Completion done) override;
    void ShowAchievementsUI() override;
    void Deliver(double now) override { queue_.Deliver(now); }

private:
    CompletionQueue queue_;
};

struct LocalProfileOptions {
    bool signedIn = false;       // signed in from the start (headless runs)
    double signInDelay = 0.6;    // seconds from SignIn to its completion
    bool signInFails = false;    // every sign-in fails after the delay
};

class LocalGameServices : public GameServices {
public:
    // One achievement as the local profile keeps it.
    struct Unlock {
        std::string time;  // of the first unlock, UTC, "2025-03-14T09:26:53Z"
    };
    // A report as it was delivered, for the reports of headless runs.
    struct Delivered {
        double time;
        std::string id;
        bool success;
    };
    using Clock = std::function<std::string()>;

    // `knownIds`: the achievements of the game; a report of any other id fails.
    // `file`: where the unlocked achievements are kept; empty keeps them in memory only.
    // `clock`: the wall-clock time of an unlock (UtcNow unless a test fixes it).
    LocalGameServices(std::vector<std::string> knownIds, std::string file, LocalProfileOptions options = {},
                      Clock clock = {});

    // The achievements file that belongs to a preferences file: same folder, same name with
    // ".achievements.json" in place of ".json" ("prefs.json" -> "prefs.achievements.json").
    static std::string PathBeside(const std::string& prefsPath);
    static std::string UtcNow();

    bool IsSignedIn() const override { return signedIn_; }
    void SignIn(Completion done) override;
    void ReportProgress(std::string_view achievementId, double progress, Completion done) override;
    void ShowAchievementsUI() override;
    void Deliver(double now) override { queue_.Deliver(now); }

    // The game draws the local achievements screen itself: a request made by
    // ShowAchievementsUI waits here until the screen takes it.
    bool TakeScreenRequest();
    const std::map<std::string, Unlock, std::less<>>& Unlocked() const { return unlocked_; }
    const std::vector<Delivered>& Reports() const { return reports_; }
    const std::string& File() const { return path_; }

private:
    void Load();
    bool Save(std::string& why);
    // Unlocks now; false when the unlock could not be kept.
    bool UnlockNow(const std::string& id);

    std::vector<std::string> knownIds_;
    std::string path_;
    std::unique_ptr<KeptFile> file_;  // none in memory
    LocalProfileOptions options_;
    Clock clock_;
    CompletionQueue queue_;
    bool signedIn_ = false;
    bool screenRequested_ = false;
    bool warnedWrite_ = false;
    std::map<std::string, Unlock, std::less<>> unlocked_;
    std::vector<Delivered> reports_;
};

}  // namespace lt
