/*
 * Implements two advertising platforms whose interstitials report back through a completion queue
 * instead of calling handlers directly. One fails every load; the other runs a house ad through
 * loading, waiting, opening and closing. Each queued callback holds only a weak pointer and checks
 * for destruction when it runs, so a pending event never keeps an interstitial alive. The house
 * platform has a single show slot, and it and its interstitials point at each other with raw
 * pointers, which whichever goes first must clear.
 */
#include "platform/advertising.h"

#include <algorithm>
#include <utility>

namespace lt {

void AdEvent::Fire(const Interstitial& sender, const AdEventArgs& args) const {
    // A copy: a handler may end the interstitial, and with it this event.
    const std::vector<Handler> handlers = handlers_;
    for (const Handler& h : handlers) {
        // An empty std::function throws when called, so handlers subscribed empty are passed over.
        if (h) h(sender, args);
    }
}

// --- without a platform ------------------------------------------------------------------

namespace {

class NoAd : public Interstitial, public std::enable_shared_from_this<NoAd> {
public:
    NoAd(std::string unitId, CompletionQueue& queue) : Interstitial(std::move(unitId)), queue_(queue) {}

    void LoadAd(const AdRequest&) override {
        queue_.Post(0.0, [weak = weak_from_this()] {
            const std::shared_ptr<NoAd> self = weak.lock();
            if (self == nullptr || self->destroyed_) return;
            self->OnAdFailedToLoad.Fire(*self, {"No advertising platform in this build"});
        });
    }
    bool IsLoaded() const override { return false; }
    void Show() override {}
    void Destroy() override { destroyed_ = true; }

private:
    CompletionQueue& queue_;
    bool destroyed_ = false;
};

}  // namespace

std::shared_ptr<Interstitial> UnavailableAds::CreateInterstitial(std::string_view unitId) {
    return std::make_shared<NoAd>(std::string(unitId), queue_);
}

// --- the house interstitial ----------------------------------------------------------------

class HouseAds::House : public Interstitial, public std::enable_shared_from_this<House> {
public:
    House(HouseAds& owner, std::string unitId) : Interstitial(std::move(unitId)), owner_(&owner) {
        owner_->live_.push_back(this);
    }
    // Frees the show slot and leaves the live list, since the platform would otherwise keep
    // dangling pointers. After Orphan there is no platform left to tell.
    ~House() override {
        if (owner_ == nullptr) return;
        if (owner_->showing_ == this) owner_->EndShow();
        std::erase(owner_->live_, this);
    }

    void LoadAd(const AdRequest&) override {
        if (destroyed_ || owner_ == nullptr) return;
        loaded_ = false;
        // Numbers the loads so that only the latest may report. If a second LoadAd comes before
        // the first has finished, attempts_ is 2, and the first callback, carrying 1, drops out.
        const uint64_t attempt = ++attempts_;
        const HouseAdOptions& options = owner_->options_;
        std::string problem;
        // The first problem found is the one reported, after the same delay as a success.
        // NeverLoads stays silent only when no earlier check has failed.
        if (!owner_->initialized_) problem = "The advertising platform is not initialised";
        else if (owner_->appId_.empty()) problem = "No app id";
        else if (UnitId().empty()) problem = "No ad unit id";
        else if (options.fill == HouseAdOptions::Fill::Fails) problem = options.failMessage;
        if (problem.empty() && options.fill == HouseAdOptions::Fill::NeverLoads) return;
        owner_->queue_.Post(options.loadDelay, [weak = weak_from_this(), attempt, problem] {
            const std::shared_ptr<House> self = weak.lock();
            if (self == nullptr || self->destroyed_ || attempt != self->attempts_) return;
            if (!problem.empty()) {
                self->OnAdFailedToLoad.Fire(*self, {problem});
                return;
            }
            self->loaded_ = true;
            self->OnAdLoaded.Fire(*self, {});
        });
    }

    bool IsLoaded() const override { return loaded_ && !destroyed_; }

    void Show() override {
        // While another ad holds the slot, waiting or open, this one is left loaded and can be
        // shown later.
        if (!IsLoaded() || owner_ == nullptr || owner_->showing_ != nullptr) return;
        loaded_ = false;  // an interstitial is shown once
        owner_->showing_ = this;
        owner_->waiting_ = true;  // until the card opens it
    }

    void Destroy() override {
        destroyed_ = true;
        loaded_ = false;
        // Without this the slot would stay taken, Busy would remain true and no other ad could be
        // shown.
        if (owner_ != nullptr && owner_->showing_ == this) owner_->EndShow();
    }

    void Opened() { Post(&Interstitial::OnAdOpening); }
    void Closed() { Post(&Interstitial::OnAdClosed); }
    // Never seen: it may be shown again.
    void PutBack() { loaded_ = !destroyed_; }
    void Orphan() { owner_ = nullptr; }

private:
    void Post(AdEvent Interstitial::*event) {
        if (owner_ == nullptr) return;
        owner_->queue_.Post(0.0, [weak = weak_from_this(), event] {
            const std::shared_ptr<House> self = weak.lock();
            if (self == nullptr || self->destroyed_) return;
            ((*self).*event).Fire(*self, {});
        });
    }

    HouseAds* owner_;
    bool loaded_ = false;
    bool destroyed_ = false;
    uint64_t attempts_ = 0;
};

HouseAds::HouseAds(HouseAdOptions options) : options_(std::move(options)) {}

HouseAds::~HouseAds() {
    // Interstitials may outlive the platform. Once orphaned, their calls do nothing with it, and
    // their destructors leave live_ alone.
    for (House* h : live_) h->Orphan();
}

void HouseAds::Initialize(std::string_view appId) {
    appId_ = std::string(appId);
    initialized_ = true;
}

std::shared_ptr<Interstitial> HouseAds::CreateInterstitial(std::string_view unitId) {
    return std::make_shared<House>(*this, std::string(unitId));
}

void HouseAds::EndShow() {
    showing_ = nullptr;
    waiting_ = false;
}

void HouseAds::Open() {
    if (!Waiting()) return;
    waiting_ = false;
    // Counted here rather than in Show, so an ad that is skipped does not count.
    shown_ += 1;
    showing_->Opened();
}

void HouseAds::Skip() {
    if (!Waiting()) return;
    // Kept first because EndShow clears showing_.
    House* unseen = showing_;
    EndShow();
    unseen->PutBack();
}

void HouseAds::Close() {
    if (!Showing()) return;
    House* closed = showing_;
    // The slot is free before the closed event is even queued, so a handler of that event can show
    // another loaded ad.
    EndShow();
    closed->Closed();
}

}  // namespace lt
