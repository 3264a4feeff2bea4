// The percentage written on a result ring: it follows the fill of the ring's image and
// stays empty while the ring is.
#pragma once

#include "platform/component.h"

namespace lt {

class Image;
class Text;

class ResultLabel : public Component {
public:
    Image* source = nullptr;
    const char* KindName() const override { return "ResultLabel"; }

protected:
    void LateUpdate() override;

private:
    Text* text_ = nullptr;
};

}  // namespace lt
