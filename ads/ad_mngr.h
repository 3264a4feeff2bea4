// The interstitial advertisement manager. It sits on the first root object of the boot
// scene, so it outlives every level; the levels' score managers find it there. It
// initialises the advertising platform a second after it starts, keeps one interstitial
// requested, shows it when a level asks and it has loaded, and requests the next one as
// soon as a shown one is closed.
#pragma once

#include <memory>
#include <string>

#include "platform/component.h"

namespace lt {

class Engine;
class Interstitial;
struct AdEventArgs;

class AdMngr : public Component {
public:
    AdMngr();
    ~AdMngr() override;

    // The ad now requested, loaded or shown; empty until the first request.
    std::shared_ptr<Interstitial> interstitial;
    // The last thing that happened ("start", "requesting", "show", or the name of the
    // handler of the last event); only written, for inspection.
    std::string state;
    // No-ads flag: while it is not 0, no advertisement is loaded or shown.
    int raInt = 0;

    // Whether an interstitial of ours may cover the screen now. A level that asks for one
    // holds it while the player is still being shown the result (the level-complete panel
    // coming in and its first moments, the fanfare), then frees it; when the player goes on
    // before that, the moment has passed and the card is not shown this time.
    enum class Cover { Free, Held, Passed };
    Cover cover = Cover::Free;

    const char* KindName() const override { return "AdMngr"; }

    void LoadingAds();
    void RequestInterstitial();
    // Shows the interstitial if it has loaded; otherwise nothing happens.
    void ShowInterstitial();
    // For a control: no more advertisements until the game is closed.
    void Noads();

    void HandleInterstitialLoaded(const Interstitial& sender, const AdEventArgs& args);
    void HandleInterstitialFailedToLoad(const Interstitial& sender, const AdEventArgs& args);
    void HandleInterstitialOpened(const Interstitial& sender, const AdEventArgs& args);
    void HandleInterstitialClosed(const Interstitial& sender, const AdEventArgs& args);
    void HandleInterstitialLeftApplication(const Interstitial& sender, const AdEventArgs& args);

protected:
    void Start() override;

private:
    void Event(const std::string& handler, const std::string& line, const std::string& detail = {});
};

// The ad manager on the boot scene's first root object; null when the boot scene is not
// loaded or that object has none.
AdMngr* FindAdMngr(const Engine& engine);

}  // namespace lt
