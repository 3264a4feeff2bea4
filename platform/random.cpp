#include "platform/random.h"

namespace lt {

namespace {

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Random::Seed(uint64_t seed) {
    uint64_t x = seed;
    for (uint64_t& s : state_) s = SplitMix(x);
}

// xoshiro256**: small, fast and the same on every compiler and standard library,
// which std::uniform_int_distribution is not.
uint64_t Random::Next() {
    const uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    const uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // Rejection keeps the draw exactly uniform.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r = Next();
    while (r >= limit) r = Next();
    return static_cast<int>(a + static_cast<int64_t>(r % span));
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 reach both 0 and 1.
    return static_cast<float>(Next() >> 40) / 16777215.0f;
}

Vec3 Random::InsideUnitSphere() {
    for (;;) {
        const Vec3 p{Value() * 2.0f - 1.0f, Value() * 2.0f - 1.0f, Value() * 2.0f - 1.0f};
        if (SqrLength(p) <= 1.0f) return p;
    }
}

}  // namespace lt
