// Shows on other images what one image shows, every frame while it is live: its fill amount
// and its alpha. The first level's tutorial runs two lines round the shape in step with the
// share bar's two fills, so the bar and the shape tell the same race; it shows them, and so
// this, only while it tells it.
#pragma once

#include <vector>

#include "platform/component.h"

namespace lt {

class Image;

class FillEcho : public Component {
public:
    Image* source = nullptr;
    std::vector<Image*> echoes;

    const char* KindName() const override { return "FillEcho"; }

protected:
    // After the frame's sequences, which move the source.
    void LateUpdate() override;
};

}  // namespace lt
