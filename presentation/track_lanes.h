// Lines that run along the same stretch of track, side by side. The area race counts every
// line while it runs, wherever it runs: where two lines cover the same stretch (a line of the
// upper floor over one of the ground, or a line that runs on behind another), both count, so
// both must show. There each keeps a lane, its part of the line's width, and every line the
// race counts stays on the board. Lanes are ordered from the outside of the loop inwards:
// lines of the upper floor outermost, then in the order the level made the lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/math.h"

namespace lt {

class AnimatedTrail;

class TrackLanes {
public:
    // At most this many lines share a stretch side by side; a further one keeps to its own.
    static constexpr size_t kMaxLanes = 4;

    // Looks at the points the trails gained since the last call and gives each point that
    // shares its stretch with another line its lane. The same list, in the same order, every
    // call.
    void Update(const std::vector<AnimatedTrail*>& trails);

private:
    struct Neighbour {
        uint16_t trail = 0;
        int8_t sign = 1;  // +1: runs the same way; -1: the other way
    };
    struct Share {
        std::array<Neighbour, kMaxLanes - 1> others{};
        uint8_t count = 0;
    };
    struct Track {
        std::vector<Share> shares;  // one a point
        size_t seen = 0;            // points looked at
        size_t measured = 0;        // points whose step from the one before is in `step`
        float step = 0.0f;          // the longest step between two points
        int outside = 0;            // the loop's outside: +1 on the right of the line, -1 on its left, 0 not known
        Vec2 low{1e9f, 1e9f};       // the box around the points
        Vec2 high{-1e9f, -1e9f};
    };

    void Look(const std::vector<AnimatedTrail*>& trails, size_t i, size_t k);
    bool Add(size_t trail, size_t point, size_t other, int sign);
    void Place(const std::vector<AnimatedTrail*>& trails, size_t trail, size_t point);

    std::vector<Track> tracks_;
};

}  // namespace lt
