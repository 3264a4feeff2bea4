// The advertising platform: one kind of advertisement, the full-screen interstitial.
//
// The game initialises the platform with its app id, creates an interstitial for an ad-unit
// id, subscribes to its five events, loads an ad into it, asks whether the ad has loaded,
// shows it and destroys it. Events are delivered by Deliver, which the engine calls once
// per frame on the main thread, never inside the call that caused them; a destroyed
// interstitial receives no further events, even those already on their way.
//
// Two implementations come with the game:
//   - HouseAds, the game's own interstitial: a card of ours, drawn by the game, that loads
//     after a short delay (or, for tests, fails with a message or never loads);
//   - UnavailableAds, for builds and tests without a platform: every load fails.
// A vendor's network goes behind the same interface.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/completion_queue.h"

namespace lt {

// How an ad is asked for; the game asks with no options.
struct AdRequest {};

// What an event carries: for a failed load, the platform's message.
struct AdEventArgs {
    std::string message;
};

class Interstitial;

// One event of an interstitial: handlers run in the order they subscribed.
class AdEvent {
public:
    using Handler = std::function<void(const Interstitial& sender, const AdEventArgs& args)>;
    void Subscribe(Handler handler) { handlers_.push_back(std::move(handler)); }
    void Fire(const Interstitial& sender, const AdEventArgs& args) const;

private:
    std::vector<Handler> handlers_;
};

class Interstitial {
public:
    explicit Interstitial(std::string unitId) : unitId_(std::move(unitId)) {}
    Interstitial(const Interstitial&) = delete;
    Interstitial& operator=(const Interstitial&) = delete;
    virtual ~Interstitial() = default;

    AdEvent OnAdLoaded;
    AdEvent OnAdFailedToLoad;
    AdEvent OnAdOpening;
    AdEvent OnAdClosed;
    AdEvent OnAdLeavingApplication;

    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    // Shows the ad if it has loaded; otherwise nothing happens.
    virtual void Show() = 0;
    // Ends the interstitial: no further events, no show.
    virtual void Destroy() = 0;

    const std::string& UnitId() const { return unitId_; }

private:
    std::string unitId_;
};

class AdPlatform {
public:
    virtual ~AdPlatform() = default;
    virtual void Initialize(std::string_view appId) = 0;
    virtual std::shared_ptr<Interstitial> CreateInterstitial(std::string_view unitId) = 0;
    // Delivers the events that are due by `now` (seconds of game time).
    virtual void Deliver(double now) = 0;
    // True while an ad is on screen or an event is still on its way.
    virtual bool Busy() const = 0;
};

class UnavailableAds : public AdPlatform {
public:
    void Initialize(std::string_view) override {}
    std::shared_ptr<Interstitial> CreateInterstitial(std::string_view unitId) override;
    void Deliver(double now) override { queue_.Deliver(now); }
    bool Busy() const override { return !queue_.Empty(); }

private:
    CompletionQueue queue_;
};

struct HouseAdOptions {
    enum class Fill { Loads, Fails, NeverLoads };
    Fill fill = Fill::Loads;
    double loadDelay = 1.5;  // seconds from LoadAd to the loaded (or failed) event
    std::string failMessage = "No house card to show";
};

// The game's own interstitial. The platform keeps the state; the game's card (ads/) draws
// it while Showing() and calls Close() when the player closes it. A shown house ad first
// waits (Waiting()) for the card's moment: the card opens it (Open, the opening event
// follows) or, when the moment has passed, puts it back unseen (Skip: it stays loaded for
// the next show, and no event is sent).
class HouseAds : public AdPlatform {
public:
    explicit HouseAds(HouseAdOptions options = {});
    ~HouseAds() override;

    void Initialize(std::string_view appId) override;
    std::shared_ptr<Interstitial> CreateInterstitial(std::string_view unitId) override;
    void Deliver(double now) override { queue_.Deliver(now); }
    bool Busy() const override { return showing_ != nullptr || !queue_.Empty(); }

    // Shown by the game and on the screen.
    bool Showing() const { return showing_ != nullptr && !waiting_; }
    // Shown by the game, waiting for the card to open it.
    bool Waiting() const { return showing_ != nullptr && waiting_; }
    // Interstitials that reached the screen so far in this run.
    int ShownCount() const { return shown_; }
    // The card is drawn: the opening event follows.
    void Open();
    // The card's moment passed before it could open: the ad goes back, loaded and unseen.
    void Skip();
    // The player closed the card: the closed event follows.
    void Close();

    // Read at every load: a test may change how the next load ends.
    HouseAdOptions& Options() { return options_; }

private:
    class House;
    friend class House;
    void EndShow();

    HouseAdOptions options_;
    CompletionQueue queue_;
    std::string appId_;
    bool initialized_ = false;
    House* showing_ = nullptr;
    bool waiting_ = false;  // showing_ is not on the screen yet
    std::vector<House*> live_;  // told when the platform goes first
    int shown_ = 0;
};

}  // namespace lt
