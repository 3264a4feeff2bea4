// The opening's lines on a cover: a white line and a black one run up the screen from its
// bottom edge at the pace the main menu's lines run, each head leaving its trail, for as long
// as the cover is up. The way back to the main menu shows them, as the way in does. With the
// player's reduced motion they stand still, half way up.
#pragma once

#include <vector>

#include "platform/component.h"

namespace lt {

class Image;

class CoverLines : public Component {
public:
    struct Line {
        Image* trail = nullptr;  // a bar from the bottom edge up to the head
        Image* head = nullptr;
        float delay = 0.0f;      // seconds after the cover shows before it sets off
    };
    std::vector<Line> lines;
    float speed = 960.0f;  // design pixels a second

    const char* KindName() const override { return "CoverLines"; }
    // How far the first line has run up from the bottom edge, in design pixels.
    float Run() const;

protected:
    void OnEnable() override;
    void Update() override;

private:
    void Place();

    float time_ = 0.0f;
    bool still_ = false;  // reduced motion, read as the cover shows
};

}  // namespace lt
