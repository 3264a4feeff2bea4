// A canvas that draws nothing and remembers every call, for tests that need to know what a
// screen would show: which texts, in which colours, where, under which transform and group
// alpha. Text is measured with a fixed estimate of the font's proportions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw.h"

namespace lt {

enum class DrawKind {
    Clear,
    FillCircle,
    StrokeCircle,
    FillArc,
    Polyline,
    FillPolygon,
    FillRect,
    FillRoundedRect,
    StrokeRoundedRect,
    FillShaded,
    Text,
};

const char* DrawKindName(DrawKind kind);

// The size of a text's box with the fixed estimate of the font's proportions.
Vec2 EstimateTextSize(std::string_view utf8, float pixelSize, FontWeight weight);

struct DrawCall {
    DrawKind kind = DrawKind::Clear;
    // Polyline and polygon points; the centre of circles and arcs; the anchor of text.
    std::vector<Vec2> points;
    // As given: one per point or one for all (polylines), otherwise the one colour.
    std::vector<Color> colors;
    Rect rect;
    float radius = 0.0f;       // circles, arcs (outer), rounded rectangles
    float innerRadius = 0.0f;  // arcs
    float thickness = 0.0f;
    float startDegrees = 0.0f;
    float sweepDegrees = 0.0f;
    bool closed = false;
    std::string text;
    float pixelSize = 0.0f;
    TextAlign align;
    FontWeight weight = FontWeight::Regular;

    // The state in force: transform from the call's coordinates to the logical screen,
    // group alpha, clip.
    Affine2 transform;
    float alpha = 1.0f;
    std::optional<Rect> clip;

    Color FirstColor() const { return colors.empty() ? Color{} : colors.front(); }
    // The first colour with the group alpha applied: what would reach the screen.
    Color EffectiveColor() const;
    // A point of the call on the logical screen.
    Vec2 ScreenPoint(size_t index) const { return transform.Apply(points.at(index)); }
};

class RecordingCanvas : public Canvas {
public:
    explicit RecordingCanvas(Vec2 size = {1080.0f, 1920.0f}) : size_(size) {}

    Vec2 Size() const override { return size_; }
    void Clear(Color color) override;
    void FillCircle(Vec2 center, float radius, Color color) override;
    void StrokeCircle(Vec2 center, float radius, float thickness, Color color) override;
    void FillArc(Vec2 center, float innerRadius, float outerRadius, float startDegrees, float sweepDegrees,
                 Color color) override;
    void Polyline(std::span<const Vec2> points, float thickness, std::span<const Color> colors,
                  bool closed) override;
    void FillPolygon(std::span<const Vec2> points, Color color) override;
    void FillRect(const Rect& rect, Color color) override;
    void FillRoundedRect(const Rect& rect, float radius, Color color) override;
    void StrokeRoundedRect(const Rect& rect, float radius, float thickness, Color color) override;
    void FillShaded(std::span<const Vec2> points, std::span<const Color> colors, std::span<const int> indices) override;
    void PushTransform(const Affine2& transform) override;
    void PopTransform() override;
    void PushAlpha(float alpha) override;
    void PopAlpha() override;
    void SetClip(std::optional<Rect> clip) override;

    const std::vector<DrawCall>& Calls() const { return calls_; }
    // Forgets the calls and resets transforms, alphas and clip (a new frame).
    void Reset();
    int Count(DrawKind kind) const;
    // The calls of one kind, in order.
    std::vector<const DrawCall*> Find(DrawKind kind) const;
    // The last text call showing exactly this text, or null.
    const DrawCall* FindText(std::string_view text) const;
    // Every text drawn, in order.
    std::vector<std::string> Texts() const;
    // Depth of the transform and alpha stacks (balanced drawing leaves both at 0).
    size_t TransformDepth() const { return transforms_.size(); }
    size_t AlphaDepth() const { return alphas_.size(); }

protected:
    void DrawText(std::string_view utf8, Vec2 anchor, float pixelSize, TextAlign align, Color color,
                  FontWeight weight) override;
    Vec2 Measure(std::string_view utf8, float pixelSize, FontWeight weight) override;

private:
    DrawCall& Record(DrawKind kind, Color color);

    Vec2 size_;
    std::vector<DrawCall> calls_;
    std::vector<Affine2> transforms_;
    std::vector<float> alphas_;
    std::optional<Rect> clip_;
};

}  // namespace lt
