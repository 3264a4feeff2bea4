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

namespace lt {

class WebCanvas : public MeshCanvas {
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

    Vec2 Size() const override { return logicalSize_; }
    void Clear(Color color) override;


    // Largest font size drawn, in output pixels.
    static constexpr int kMaxTextPixels = 1024;

protected:
    void SubmitMesh(const Mesh& mesh) override;
    void ApplyClip(std::optional<Rect> outputClip) override;
    void DrawText(std::string_view utf8, Vec2 anchor, float pixelSize, TextAlign align, Color color,
                  FontWeight weight) override;
    Vec2 Measure(std::string_view utf8, float pixelSize, FontWeight weight) override;

private:
    // A block of lines at one font size, measured in output pixels.
    struct TextBlock {
        int pixels = 0;
        bool bold = false;
        float scale = 1.0f;  // output pixels per local unit
        int width = 0;
        int height = 0;
        int lineHeight = 0;
        int lineSkip = 0;
    };

    bool PrepareBlock(std::string_view utf8, float pixelSize, FontWeight weight, TextBlock& block);
    void DrawLine(std::string_view line, int lineWidth, Vec2 topLeft, const TextBlock& block, Color color);
    void Flush();

    bool ok_ = false;
    Vec2 logicalSize_;
    bool clipEmpty_ = false;
    Color barColor_ = Color::FromBytes(12, 12, 16);
    // Batched triangles: x, y, r, g, b, a per vertex, in output pixels.
    std::vector<float> vertices_;
    std::vector<uint16_t> indices_;
};

}  // namespace lt
