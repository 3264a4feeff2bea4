#include "ads/ad_mngr.h"

#include "platform/engine.h"
#include "platform/log.h"

namespace lt {

void AdMngr::ShowInterstitial() {
    // No advertising platform is wired in yet, so there is never a loaded ad to show.
    Log::Info("AdMngr: no advertising platform available, no interstitial shown");
    GetEngine().Trace("ad", "no advertising platform");
}

}  // namespace lt
