// The canvas on the page's WebGL context. The same meshes as on the desktop (anti-aliased
// by their fringes, in output pixels) go to the GPU in batches of coloured triangles; text
// lines are drawn by the browser in the game's own font (served with the page) into
// textures kept for a while, white, so that one texture serves every colour and fade.
// The canvas element is kept at the device's pixel size, so everything stays sharp on
// high-density screens, and the logical portrait screen is letterboxed into it.
//
// Per frame: BeginFrame(), draw (Renderer::Draw clears first), EndFrame().
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/draw_geometry.h"
#include "platform/text_layout.h"

namespace lt {

class WebCanvas : public LineTextCanvas {
public:
    explicit WebCanvas(Vec2 logicalSize);

    // False when the browser gives no WebGL context; nothing is drawn then.
    bool Ok() const { return ok_; }

    // Follows the page's size and pixel ratio, resets transforms, alpha and clip.
    void BeginFrame();
    // Sends what is still batched.
    void EndFrame();
    // Whether the page's size or pixel ratio differs from the one the last frame was drawn at.
    bool OutputResized() const;
    // Fits the logical screen to the page's output now.
    void Refit();

    Vec2 Size() const override { return logicalSize_; }
    void Clear(Color color) override;

protected:
    void SubmitMesh(const Mesh& mesh) override;
    void ApplyClip(std::optional<Rect> outputClip) override;
    bool ClipLeavesNothing() const override { return clipEmpty_; }

private:
    // The browser's lines, for the text layout: the face is the one opened last.
    bool OpenFace(FontWeight weight, int pixels) override;
    int FaceLineHeight() const override { return faceLineHeight_; }
    int FaceLineSkip() const override { return faceLineSkip_; }
    int LineWidth(std::string_view line) override;
    void DrawFaceLine(std::string_view line, int width, Vec2 topLeft, float scale, Color color) override;
    void Flush();

    bool ok_ = false;
    Vec2 logicalSize_;
    bool clipEmpty_ = false;
    int facePixels_ = 0;
    bool faceBold_ = false;
    int faceLineHeight_ = 0;
    int faceLineSkip_ = 0;
    Color barColor_ = Color::FromBytes(12, 12, 16);
    // Batched triangles: x, y, r, g, b, a per vertex, in output pixels.
    std::vector<float> vertices_;
    std::vector<uint16_t> indices_;
};

}  // namespace lt
