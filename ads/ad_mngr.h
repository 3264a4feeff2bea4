// The interstitial advertisement manager. It sits on the first root object of the boot
// scene, so it outlives every level; the levels' score managers find it there.
#pragma once

#include "platform/component.h"

namespace lt {

class AdMngr : public Component {
public:
    // No-ads flag: while it is not 0, no advertisement is loaded or shown.
    int raInt = 0;

    const char* KindName() const override { return "AdMngr"; }

    // Shows the interstitial if one has loaded.
    void ShowInterstitial();
};

}  // namespace lt
