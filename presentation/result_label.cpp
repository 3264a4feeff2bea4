/*
 * Polls a ring's fill each frame, keeps the first value above zero and shows it as a rounded
 * percentage.
 */
#include "presentation/result_label.h"

#include <cmath>
#include <string>

#include "platform/object.h"
#include "platform/widgets.h"

namespace lt {

void ResultLabel::LateUpdate() {
    if (text_ == nullptr) text_ = Object().GetComponent<Text>();
    if (text_ == nullptr || source == nullptr) return;
    // Once above zero it is never read again: after 0.634, a refill to 1 still shows 63%.
    if (shown_ <= 0.0f) shown_ = source->fillAmount;
    // Starting at -1, written_ differs even from zero, so the first pass clears the text.
    if (shown_ != written_) {
        written_ = shown_;
        text_->text = shown_ > 0.0f ? std::to_string(static_cast<int>(std::lround(shown_ * 100.0f))) + "%" : std::string();
    }
    if (face != nullptr && face->Enabled() != (shown_ > 0.0f)) face->SetEnabled(shown_ > 0.0f);
}

}  // namespace lt
