// The drawing surface the game's drawables paint on. Everything is a procedural shape:
// circles, arcs, polylines, polygons, rectangles and text. Coordinates are logical screen
// pixels (origin top-left, y down) of the portrait screen; the canvas maps them to the
// real output. Colours are straight alpha. Every edge is anti-aliased.
#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace lt {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    Vec2 Min() const { return {x, y}; }
    Vec2 Max() const { return {x + w, y + h}; }
    Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

inline bool operator==(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// A 2D affine map: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine2 {
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    static Affine2 Translation(Vec2 offset) { return {1.0f, 0.0f, 0.0f, 1.0f, offset.x, offset.y}; }
    static Affine2 Scale(float sx, float sy) { return {sx, 0.0f, 0.0f, sy, 0.0f, 0.0f}; }
    // Positive degrees turn clockwise on the screen, because y points down.
    static Affine2 Rotation(float degrees) {
        const float cs = std::cos(degrees * kDegToRad);
        const float sn = std::sin(degrees * kDegToRad);
        return {cs, sn, -sn, cs, 0.0f, 0.0f};
    }

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 ApplyLinear(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    float Determinant() const { return a * d - b * c; }
    // How much the map scales lengths, on average over directions.
    float UniformScale() const { return std::sqrt(std::fabs(Determinant())); }
    // No turn or shear: x stays x and y stays y.
    bool IsAxisAligned() const { return b == 0.0f && c == 0.0f; }
};

// (m * n) applies n first, then m.
inline Affine2 operator*(const Affine2& m, const Affine2& n) {
    return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b, m.a * n.c + m.c * n.d,
            m.b * n.c + m.d * n.d, m.a * n.tx + m.c * n.ty + m.tx, m.b * n.tx + m.d * n.ty + m.ty};
}

enum class AlignX { Left, Center, Right };
enum class AlignY { Top, Middle, Bottom };

// Where the anchor sits on the text's box (the box of all its lines, line height included).
struct TextAlign {
    AlignX x = AlignX::Left;
    AlignY y = AlignY::Top;
};

// How far along the box the anchor sits: 0 at its left (top), 1 at its right (bottom).
inline float AlignFactor(AlignX align) {
    switch (align) {
        case AlignX::Left: return 0.0f;
        case AlignX::Center: return 0.5f;
        case AlignX::Right: return 1.0f;
    }
    return 0.0f;
}

inline float AlignFactor(AlignY align) {
    switch (align) {
        case AlignY::Top: return 0.0f;
        case AlignY::Middle: return 0.5f;
        case AlignY::Bottom: return 1.0f;
    }
    return 0.0f;
}

// Calls `visit` with each line of the text, '\n' separating them.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            visit(text.substr(start));
            return;
        }
        visit(text.substr(start, end - start));
        start = end + 1;
    }
}

enum class FontWeight { Regular, Bold };

// A picture of a canvas's whole output that the canvas keeps and can put back at once: the
// part of a frame that stays the same from frame to frame, drawn once.
class CanvasLayer {
public:
    virtual ~CanvasLayer() = default;
    // Drawing goes into the layer from here on, instead of the output. False when the layer
    // cannot be made (nothing changes then).
    virtual bool BeginLayer() = 0;
    // Drawing goes to the output again; the layer keeps what was drawn into it.
    virtual void EndLayer() = 0;
    // Puts the whole layer on the output, replacing what was there. False when the layer is
    // gone (the output changed size, or none was made).
    virtual bool DrawLayer() = 0;
};

class Canvas {
public:
    virtual ~Canvas() = default;

    // Logical size of the screen in pixels.
    virtual Vec2 Size() const = 0;
    // Fills the whole logical screen, ignoring clip, transform and alpha.
    virtual void Clear(Color color) = 0;

    virtual void FillCircle(Vec2 center, float radius, Color color) = 0;
    // A ring centred on the radius: it spans radius - thickness/2 to radius + thickness/2.
    virtual void StrokeCircle(Vec2 center, float radius, float thickness, Color color) = 0;
    // A ring sector between the two radii (innerRadius 0 gives a pie slice). Angle 0 points
    // up (12 o'clock) and positive angles run clockwise on the screen; a negative sweep runs
    // the other way, a sweep of 360 or more is the whole ring and a sweep of 0 draws nothing.
    virtual void FillArc(Vec2 center, float innerRadius, float outerRadius, float startDegrees,
                         float sweepDegrees, Color color) = 0;
    // A thick line through the points with round joins and round caps, drawn in one batch.
    // `colors` holds one colour per point (blended along the segments) or a single colour for
    // all. A polyline that collapses to one point draws a dot of its thickness.
    virtual void Polyline(std::span<const Vec2> points, float thickness, std::span<const Color> colors,
                          bool closed) = 0;
    // A simple polygon, convex or concave, in either winding.
    virtual void FillPolygon(std::span<const Vec2> points, Color color) = 0;
    virtual void FillRect(const Rect& rect, Color color) = 0;
    // The radius is clamped to half the shorter side.
    virtual void FillRoundedRect(const Rect& rect, float radius, Color color) = 0;
    // The outline is centred on the rectangle's edge.
    virtual void StrokeRoundedRect(const Rect& rect, float radius, float thickness, Color color) = 0;
    // Triangles with a colour at each point, blended across each triangle (gradients,
    // shaded backdrops). `indices` holds three point indices a triangle. Edges are not
    // anti-aliased: meant for fills whose edges lie off screen or under other shapes.
    virtual void FillShaded(std::span<const Vec2> points, std::span<const Color> colors,
                            std::span<const int> indices) = 0;

    // Text in DejaVu Sans. Lines are separated by '\n'; each line is aligned on its own
    // within the box. pixelSize is the font's size in logical pixels.
    void Text(std::string_view utf8, Vec2 anchor, float pixelSize, TextAlign align, Color color,
              FontWeight weight = FontWeight::Regular) {
        DrawText(utf8, anchor, pixelSize, align, color, weight);
    }
    // The size of the text's box in logical pixels.
    Vec2 MeasureText(std::string_view utf8, float pixelSize, FontWeight weight = FontWeight::Regular) {
        return Measure(utf8, pixelSize, weight);
    }

    // Transforms apply to every shape and to text; each push composes with the one below.
    virtual void PushTransform(const Affine2& transform) = 0;
    virtual void PopTransform() = 0;
    // Group alpha: every colour's alpha is multiplied by the product of the pushed values.
    virtual void PushAlpha(float alpha) = 0;
    virtual void PopAlpha() = 0;
    // Restricts drawing to a rectangle of the logical screen (not affected by transforms);
    // nullopt draws everywhere again.
    virtual void SetClip(std::optional<Rect> clip) = 0;
    // Nested clips: each push draws only inside its rectangle and every one pushed before it
    // (a filled bar inside a scrolling list stays inside the list); a pop restores the one below.
    void PushClip(const Rect& clip) {
        clips_.push_back(clips_.empty() ? clip : Intersection(clips_.back(), clip));
        SetClip(clips_.back());
    }
    void PopClip() {
        if (!clips_.empty()) clips_.pop_back();
        SetClip(clips_.empty() ? std::nullopt : std::optional<Rect>(clips_.back()));
    }
    // The clip pushed last (every one below it applied), or none.
    std::optional<Rect> TopClip() const { return clips_.empty() ? std::nullopt : std::optional<Rect>(clips_.back()); }
    // Forgets pushed clips (a new frame).
    void ResetClips() { clips_.clear(); }

    static Rect Intersection(const Rect& a, const Rect& b) {
        const float x0 = std::max(a.x, b.x);
        const float y0 = std::max(a.y, b.y);
        const float x1 = std::min(a.x + a.w, b.x + b.w);
        const float y1 = std::min(a.y + a.h, b.y + b.h);
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }

    // The canvas's kept layer, where keeping one is cheaper than drawing again; null where
    // it is not (or the canvas has none).
    virtual CanvasLayer* Layer() { return nullptr; }

protected:
    virtual void DrawText(std::string_view utf8, Vec2 anchor, float pixelSize, TextAlign align, Color color,
                          FontWeight weight) = 0;
    virtual Vec2 Measure(std::string_view utf8, float pixelSize, FontWeight weight) = 0;

private:
    std::vector<Rect> clips_;
};

// Pushes a transform for the length of a scope.
class ScopedTransform {
public:
    ScopedTransform(Canvas& canvas, const Affine2& transform) : canvas_(canvas) { canvas_.PushTransform(transform); }
    ~ScopedTransform() { canvas_.PopTransform(); }
    ScopedTransform(const ScopedTransform&) = delete;
    ScopedTransform& operator=(const ScopedTransform&) = delete;

private:
    Canvas& canvas_;
};

// Pushes a group alpha for the length of a scope.
class ScopedAlpha {
public:
    ScopedAlpha(Canvas& canvas, float alpha) : canvas_(canvas) { canvas_.PushAlpha(alpha); }
    ~ScopedAlpha() { canvas_.PopAlpha(); }
    ScopedAlpha(const ScopedAlpha&) = delete;
    ScopedAlpha& operator=(const ScopedAlpha&) = delete;

private:
    Canvas& canvas_;
};

}  // namespace lt
