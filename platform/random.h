// One seedable random generator per run. The same seed and the same inputs give the
// same round, so every random draw of the game goes through here.
#pragma once

#include <cstdint>

#include "platform/math.h"

namespace lt {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }

    void Seed(uint64_t seed);

    // Uniform integer in [a, b); returns a when b <= a.
    int Range(int a, int b);
    // Uniform float in [0, 1], both ends included.
    float Value();
    // Uniform point inside the unit sphere.
    Vec3 InsideUnitSphere();

private:
    uint64_t Next();

    uint64_t state_[4] = {};
};

}  // namespace lt
