// A frame's drawing kept as data: a canvas that records every call, with the transform, the
// group alpha and the clip in force, and replays them onto another canvas. Two recordings
// compare exactly (bit for bit), so a front end can tell whether anything on the screen
// would change, and which leading part of a frame is the same as before.
//
// The buffers are kept from frame to frame: once they have grown, recording a frame
// allocates nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw.h"

namespace lt {

class DrawList : public Canvas {
public:
    explicit DrawList(Vec2 size = {1080.0f, 1920.0f});
    // A list is kept and refilled, never copied: copies would cost a frame's worth of memory.
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;

    // Forgets the calls and the state (a new frame). Text is measured on `measure` (the
    // canvas the list will be drawn on), or estimated without one.
    void Reset(Vec2 size, Canvas* measure);

    // Draws the calls [from, to) onto the canvas, each with its own transform, alpha and
    // clip, whatever the canvas's state was. The canvas's clip is left unset.
    void Replay(Canvas& canvas, size_t from = 0, size_t to = SIZE_MAX) const;

    size_t CallCount() const { return calls_.size(); }
    // How many leading calls the two lists have alike.
    size_t CommonPrefix(const DrawList& other) const;
    bool operator==(const DrawList& other) const;

    // Canvas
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

protected:
    void DrawText(std::string_view utf8, Vec2 anchor, float pixelSize, TextAlign align, Color color,
                  FontWeight weight) override;
    Vec2 Measure(std::string_view utf8, float pixelSize, FontWeight weight) override;

private:
    enum class Op : uint8_t {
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

    // One call. Laid out without padding and always value-initialised, so that two calls
    // compare with memcmp; the arrays it refers to live in the list's own buffers.
    struct Call {
        Op op = Op::Clear;
        uint8_t closed = 0;
        uint8_t weight = 0;
        uint8_t alignX = 0;
        uint8_t alignY = 0;
        uint8_t clipped = 0;
        uint8_t unused[2] = {0, 0};
        Affine2 transform;
        float alpha = 1.0f;
        Rect clip;
        float p[6] = {0, 0, 0, 0, 0, 0};  // the call's numbers: centre, radii, angles, rect...
        Color color;
        uint32_t points = 0;  // first point, point count
        uint32_t pointCount = 0;
        uint32_t colors = 0;
        uint32_t colorCount = 0;
        uint32_t indices = 0;
        uint32_t indexCount = 0;
        uint32_t text = 0;
        uint32_t textSize = 0;
    };

    Call& Add(Op op, Color color);
    void AddPoints(Call& call, std::span<const Vec2> points);
    void AddColors(Call& call, std::span<const Color> colors);
    bool SameCall(size_t index, const DrawList& other) const;
    void ReplayCall(Canvas& canvas, const Call& call) const;

    Vec2 size_;
    Canvas* measure_ = nullptr;
    std::vector<Call> calls_;
    std::vector<Vec2> points_;
    std::vector<Color> colors_;
    std::vector<int> indices_;
    std::string text_;
    std::vector<Affine2> transforms_;
    std::vector<float> alphas_;
    std::optional<Rect> clip_;
};

}  // namespace lt
