/*
 * Copies the source image's fill and alpha onto the echoes, late in the frame, skipping null
 * entries.
 */
#include "tutorials/fill_echo.h"

#include "platform/widgets.h"

namespace lt {

void FillEcho::LateUpdate() {
    if (source == nullptr) return;
    for (Image* echo : echoes) {
        if (echo == nullptr) continue;
        echo->fillAmount = source->fillAmount;
        echo->SetAlpha(source->Alpha());
    }
}

}  // namespace lt
