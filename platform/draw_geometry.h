// Turns the canvas's shapes into triangle meshes. Anti-aliasing is geometric: every outline
// carries a fringe one output pixel wide (two where the output can only place vertices on
// whole pixels) whose alpha ramps from the shape's alpha to 0, so the ramp straddles the
// true edge and the covered area stays exact. Meshes never overlap
// themselves (except where a polyline crosses itself, or at a join too tight for its
// segments), so translucent shapes blend evenly.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "platform/draw.h"
#include "platform/math.h"

namespace lt {

struct MeshVertex {
    Vec2 position;
    Color color;  // straight alpha
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<int> indices;  // three per triangle

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    bool Empty() const { return indices.empty(); }
    int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
};

// The uniform scale and offset that fit the logical screen into the output, keeping its
// aspect ratio, centred, with bars on the two spare sides.
struct Letterbox {
    float scale = 1.0f;  // output pixels per logical pixel
    Vec2 offset;         // output position of the logical origin
    Vec2 logicalSize;
    Vec2 outputSize;

    static Letterbox Fit(Vec2 logicalSize, Vec2 outputSize);

    Vec2 LogicalToOutput(Vec2 logical) const { return offset + logical * scale; }
    Vec2 OutputToLogical(Vec2 output) const { return (output - offset) * (1.0f / scale); }
    // The part of the output the logical screen covers.
    Rect Viewport() const { return {offset.x, offset.y, logicalSize.x * scale, logicalSize.y * scale}; }
    Affine2 Transform() const { return {scale, 0.0f, 0.0f, scale, offset.x, offset.y}; }
};

// Builds meshes. Holds scratch buffers so that a frame's worth of shapes allocates nothing
// once the buffers have grown. Lengths are in the units of the input points.
class Tessellator {
public:
    // Width of the anti-aliasing fringe (one output pixel, in input units).
    void SetFringe(float fringe);
    // Largest distance allowed between a curve and its polygon (in input units).
    void SetTolerance(float tolerance);
    float Fringe() const { return fringe_; }

    // Each call appends to the mesh.
    void FillCircle(Mesh& mesh, Vec2 center, float radius, Color color);
    void StrokeCircle(Mesh& mesh, Vec2 center, float radius, float thickness, Color color);
    void FillArc(Mesh& mesh, Vec2 center, float innerRadius, float outerRadius, float startDegrees,
                 float sweepDegrees, Color color);
    void Polyline(Mesh& mesh, std::span<const Vec2> points, float thickness, std::span<const Color> colors,
                  bool closed);
    void FillPolygon(Mesh& mesh, std::span<const Vec2> points, Color color);
    void FillRect(Mesh& mesh, const Rect& rect, Color color);
    void FillRoundedRect(Mesh& mesh, const Rect& rect, float radius, Color color);
    void StrokeRoundedRect(Mesh& mesh, const Rect& rect, float radius, float thickness, Color color);

    // Triangulates a simple polygon by ear clipping: appends indices into `points`, three
    // per triangle. Returns false (appending nothing) when the polygon has no area.
    // Points must already be free of repeats; the polygon may wind either way.
    bool Triangulate(std::span<const Vec2> points, std::vector<int>& indices);

    // The outline of a rounded rectangle, clockwise on the screen, starting at the top edge.
    void RoundedRectOutline(const Rect& rect, float radius, std::vector<Vec2>& outline);

private:
    // One slice across a stroke: outer fringe, core, core, outer fringe, from side A to B.
    struct Section {
        Vec2 outerA;
        Vec2 coreA;
        Vec2 coreB;
        Vec2 outerB;
        Color color;
    };
    struct StrokeWidth {
        float core = 0.0f;   // half-width of the full-alpha part
        float outer = 0.0f;  // half-width including the fringe
        float alphaScale = 1.0f;
    };

    int CircleSegments(float radius) const;
    int ArcSegments(float radius, float radians) const;
    StrokeWidth WidthFor(float thickness) const;
    void CleanPolyline(std::span<const Vec2> points, std::span<const Color> colors, bool closed);
    void DropStraightRuns();

    // How far a left-out point of an open line may lie from the line drawn, in output pixels.
    static constexpr float kStraightTolerance = 0.25f;
    void AddCap(Vec2 p, Vec2 dir, const StrokeWidth& width, Color color, bool start);
    void AddJoin(Vec2 p, Vec2 dirIn, Vec2 dirOut, float lengthIn, float lengthOut, const StrokeWidth& width,
                 Color color);
    void EmitSections(Mesh& mesh, bool closed, float alphaScale, bool hasCore);
    void CleanPolygon(std::span<const Vec2> points);
    void FillCleanPolygon(Mesh& mesh, Color color);
    void AddRingRows(Mesh& mesh, Vec2 center, std::span<const float> radii, std::span<const float> alphas,
                     float startRadians, float sweepRadians, bool closed, Color color);

    float fringe_ = 1.0f;
    float tolerance_ = 0.25f;
    std::vector<Vec2> points_;
    std::vector<Color> colors_;
    std::vector<Section> sections_;
    std::vector<int> polygon_;
    std::vector<int> triangles_;
    std::vector<Vec2> outline_;
    std::vector<Vec2> directions_;
    std::vector<float> lengths_;
    std::vector<int> rows_;
};

// A rectangle of whole output pixels.
struct PixelRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
};

// A canvas that tessellates every shape and hands finished meshes, already in output
// coordinates and with the group alpha applied, to SubmitMesh. The fringe keeps its width
// in output pixels whatever the transforms. Text, Clear and the clip are the subclass's.
class MeshCanvas : public Canvas {
public:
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

    // How the logical screen sits in the output, as of the last FitOutput.
    const Letterbox& GetLetterbox() const { return letterbox_; }
    // Output pixels and logical pixels, both ways.
    Vec2 OutputToLogical(Vec2 output) const { return letterbox_.OutputToLogical(output); }
    Vec2 LogicalToOutput(Vec2 logical) const { return letterbox_.LogicalToOutput(logical); }

protected:
    // Fits the logical screen into an output of the given size in pixels: the letterbox, the
    // whole pixels the screen covers (Viewport), the output transform and the bounds.
    void FitOutput(Vec2 logicalSize, int width, int height);
    // Whether an output of this size differs from the one last fitted.
    bool OutputDiffers(int width, int height) const {
        return static_cast<float>(width) != letterbox_.outputSize.x || static_cast<float>(height) != letterbox_.outputSize.y;
    }
    // The whole output pixels the screen covers; the rest of the output is bars.
    const PixelRect& Viewport() const { return viewport_; }
    // The whole pixels a clip (in output pixels, or none) leaves to draw on: never the bars.
    PixelRect ClipPixels(std::optional<Rect> outputClip) const;

    // Output pixels from logical pixels (the letterbox, for a window).
    void SetOutputTransform(const Affine2& transform);
    // Transforms, alphas and clip back to none (a new frame).
    void ResetState();
    // Width of the anti-aliasing fringe in output pixels (1 unless the output cannot place
    // vertices between pixels).
    void SetFringeWidth(float outputPixels) { fringeWidth_ = outputPixels; }

    // Logical pixels of the current transform to output pixels.
    const Affine2& CurrentTransform() const { return current_; }
    float CurrentAlpha() const { return alphas_.empty() ? 1.0f : alphas_.back(); }
    const std::optional<Rect>& Clip() const { return clip_; }
    const Affine2& OutputTransform() const { return output_; }

    // The output corners, clockwise from the top left, of a line of text `texels` in size,
    // made for `scale` output pixels a logical one, its top left at `topLeft` under `m`. On
    // whole output pixels, texel for pixel, when `m` is upright and even (the sharpest text
    // there is); turned and scaled with it otherwise.
    static std::array<Vec2, 4> TextLineCorners(const Affine2& m, Vec2 topLeft, Vec2 texels, float scale);

    // The mesh is in output pixels, group alpha applied, never empty.
    virtual void SubmitMesh(const Mesh& mesh) = 0;
    // The clip in output pixels, or none.
    virtual void ApplyClip(std::optional<Rect> outputClip) = 0;

private:
    // Prepares the tessellator for the current transform and empties the mesh; false when
    // nothing would show (group alpha 0).
    bool Begin();
    void Finish();
    void UpdateCurrent();
    // A rectangle that reaches an edge of the output bounds (the viewport FitOutput sets;
    // nothing is drawn outside them) is solid up to it, with its fringe beyond.
    Rect ReachingTheBounds(const Rect& rect) const;

    Tessellator tessellator_;
    Mesh mesh_;
    Affine2 output_;
    Affine2 current_;
    std::vector<Affine2> transforms_;
    std::vector<float> alphas_;
    std::optional<Rect> clip_;
    std::optional<Rect> bounds_;  // the viewport, once fitted
    Letterbox letterbox_;
    PixelRect viewport_;
    float fringeWidth_ = 1.0f;
};

}  // namespace lt
