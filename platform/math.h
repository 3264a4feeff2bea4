// Small value types shared by the engine and the game: vectors, colours, angles.
#pragma once

#include <cmath>

namespace lt {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vec2 Xy() const { return {x, y}; }
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
// Exact comparison without tolerance: values that differ by one rounding step are unequal, and NaN
// is unequal to itself.
inline bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

inline float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float Length(Vec2 v) { return std::sqrt(Dot(v, v)); }
// Saves the root when only comparing: test against the squared radius, 9 for a radius of 3.
inline float SqrLength(Vec3 v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
inline float Distance(Vec3 a, Vec3 b) { return std::sqrt(SqrLength(a - b)); }
// t is not clamped: from 2 to 6, 0.25 gives 3 and 1.5 gives 8, past the end.
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;

// Rotates v counter-clockwise by the given angle in degrees.
inline Vec2 Rotate(Vec2 v, float degrees) {
    const float c = std::cos(degrees * kDegToRad);
    const float s = std::sin(degrees * kDegToRad);
    // Both parts need the original x and y. (1, 0) turned by 90 degrees gives (0, 1) up to
    // rounding.
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Straight (non-premultiplied) colour, each channel in [0, 1].
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    static Color FromBytes(int r, int g, int b, int a = 255) {
        // The float divisor avoids integer division, which would turn 128 into 0 instead of about
        // 0.502. Values outside 0 to 255 are not clamped.
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
};

inline bool operator==(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

inline Color Mix(Color a, Color b, float t) {
    // Alpha does not weight the colours: opaque white mixed halfway with transparent black gives
    // mid grey at alpha 0.5.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace lt
