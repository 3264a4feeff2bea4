/*
 * Carries one interstitial at a time through its life. A delayed call initialises the ad platform
 * and makes the first request; each request builds a new interstitial, subscribes the handlers and
 * starts loading, and closing a shown one requests the next. Showing is a separate path, started
 * by a caller, and depends on what `interstitial` reports at that moment. Most handlers go through
 * Event, which keeps the log, `state` and the engine trace in step.
 */
#include "ads/ad_mngr.h"

#include <vector>

#include "ads/ad_ids.h"
#include "platform/advertising.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace lt {

namespace {

constexpr float kLoadingDelay = 1.0f;
constexpr const char* kBootScene = "LogoFadeR";

}  // namespace

AdMngr* FindAdMngr(const Engine& engine) {
    const Scene* boot = engine.FindScene(kBootScene);
    // A missing boot scene becomes an empty list, so one emptiness test covers both cases. Only
    // the front root is examined: a manager on another root is not found.
    const std::vector<GameObject*> roots = boot != nullptr ? boot->RootObjects() : std::vector<GameObject*>{};
    return roots.empty() ? nullptr : roots.front()->GetComponent<AdMngr>();
}

AdMngr::AdMngr() {
    // Start schedules this operation by the same string, so the two must change together.
    RegisterOperation("LoadingAds", [this] { LoadingAds(); });
    RegisterOperation("Noads", [this] { Noads(); });
}

AdMngr::~AdMngr() {
    // Nothing may reach a manager that is gone.
    if (interstitial) interstitial->Destroy();
}

void AdMngr::Start() {
    state = "start";
    // With raInt already set here, nothing is scheduled: the platform is not initialised from here
    // and ShowInterstitial finds no interstitial.
    if (raInt == 0) Invoke("LoadingAds", kLoadingDelay);
}

void AdMngr::LoadingAds() {
    GetEngine().Ads().Initialize(AdIds::kAppId);
    RequestInterstitial();
    state = "requesting";
}

void AdMngr::RequestInterstitial() {
    // The old interstitial is destroyed explicitly, because replacing the shared pointer would not
    // end one that somebody else still holds, and its handlers would go on calling this manager.
    if (interstitial) interstitial->Destroy();
    interstitial = GetEngine().Ads().CreateInterstitial(AdIds::kInterstitialUnitId);
    // The handlers end with the manager: its destructor destroys the interstitial, and a
    // destroyed interstitial hears nothing more.
    interstitial->OnAdLoaded.Subscribe([this](const Interstitial& s, const AdEventArgs& a) { HandleInterstitialLoaded(s, a); });
    interstitial->OnAdFailedToLoad.Subscribe(
        [this](const Interstitial& s, const AdEventArgs& a) { HandleInterstitialFailedToLoad(s, a); });
    interstitial->OnAdOpening.Subscribe([this](const Interstitial& s, const AdEventArgs& a) { HandleInterstitialOpened(s, a); });
    interstitial->OnAdClosed.Subscribe([this](const Interstitial& s, const AdEventArgs& a) { HandleInterstitialClosed(s, a); });
    interstitial->OnAdLeavingApplication.Subscribe(
        [this](const Interstitial& s, const AdEventArgs& a) { HandleInterstitialLeftApplication(s, a); });
    GetEngine().Trace("ad", "request");
    // Loading starts only after the subscriptions, so its outcome cannot arrive before anyone
    // listens.
    interstitial->LoadAd(AdRequest{});
}

void AdMngr::ShowInterstitial() {
    // Covers no request yet, a load in progress and a failed load alike; `state` is left as it
    // was.
    if (!interstitial || !interstitial->IsLoaded()) {
        GetEngine().Trace("ad", "not loaded, nothing shown");
        return;
    }
    interstitial->Show();
    state = "show";
    GetEngine().Trace("ad", "show");
}

void AdMngr::Noads() {
    raInt = 1;
    GetEngine().Trace("ad", "no ads until the game is closed");
}

void AdMngr::Event(const std::string& handler, const std::string& line, const std::string& detail) {
    Log::Info(line);
    state = handler;
    // With the detail "no fill" a failed load is traced as "HandleInterstitialFailedToLoad: no
    // fill"; an empty detail leaves the bare handler name.
    GetEngine().Trace("ad", detail.empty() ? handler : handler + ": " + detail);
}

void AdMngr::HandleInterstitialLoaded(const Interstitial&, const AdEventArgs&) {
    Event("HandleInterstitialLoaded", "HandleInterstitialLoaded event received");
}

void AdMngr::HandleInterstitialFailedToLoad(const Interstitial&, const AdEventArgs& args) {
    Event("HandleInterstitialFailedToLoad", "HandleInterstitialFailedToLoad event received with message: " + args.message,
          args.message);
}

void AdMngr::HandleInterstitialOpened(const Interstitial&, const AdEventArgs&) {
    Event("HandleInterstitialOpened", "HandleInterstitialOpened event received");
}

void AdMngr::HandleInterstitialClosed(const Interstitial&, const AdEventArgs&) {
    Event("HandleInterstitialClosed", "HandleInterstitialClosed event received");
    // Comes after Event so that the trace shows the close before the "request" it leads to.
    RequestInterstitial();
}

void AdMngr::HandleInterstitialLeftApplication(const Interstitial&, const AdEventArgs&) {
    Log::Info("HandleInterstitialLeftApplication event received");
    GetEngine().Trace("ad", "HandleInterstitialLeftApplication");
}

}  // namespace lt
