// The percentage written on a result ring: the share the round ended on, taken from the
// ring's fill when the result shows it. When the level's fanfare fills the ring whole, the
// number stays: the share did not change. Empty while the ring is, and so is the disc it
// sits on (`face`), which is shown with the number.
#pragma once

#include "platform/component.h"

namespace lt {

class Image;
class Text;

class ResultLabel : public Component {
public:
    Image* source = nullptr;
    Image* face = nullptr;
    const char* KindName() const override { return "ResultLabel"; }

protected:
    void LateUpdate() override;

private:
    Text* text_ = nullptr;
    float shown_ = 0.0f;
    float written_ = -1.0f;  // the share the text was last written for
};

}  // namespace lt
