/*
 * Lays out text of one or more lines and draws it, working in two units. Lay opens the face at the
 * pixel size the text has on the output and measures there in whole pixels; Measure and Draw
 * divide by the transform's scale to get back to the caller's units. Both start from Lay, so they
 * agree on the block's size for the same arguments. LineTextCanvas passes itself as the face, with
 * its current transform.
 */
#include "platform/text_layout.h"

#include <algorithm>
#include <cmath>

namespace lt {

// On false the block may be only partly filled, so callers return without reading it.
bool TextLayout::Lay(LineFace& face, std::string_view utf8, float pixelSize, FontWeight weight,
                     const Affine2& transform, int maxPixels, Block& block) {
    if (utf8.empty() || !std::isfinite(pixelSize) || !(pixelSize > 0.0f)) return false;
    block.scale = transform.UniformScale();
    // Measure and Draw divide by this scale, so zero and NaN must stop here.
    if (!std::isfinite(block.scale) || !(block.scale > 0.0f)) return false;
    // The font is taken at the size the text has on the output, so its glyphs map one to one
    // onto output pixels.
    const float pixels = std::min(pixelSize * block.scale, static_cast<float>(maxPixels));
    // Size 20 at scale 1.5 opens at 30 pixels; 0.3 rounds to 0 and is raised to 1.
    block.pixels = std::max(1, static_cast<int>(std::lround(pixels)));
    if (!face.OpenFace(weight, block.pixels)) return false;
    block.lineSkip = face.FaceLineSkip();
    block.width = 0;
    int lines = 0;
    ForEachLine(utf8, [&](std::string_view line) {
        block.width = std::max(block.width, face.LineWidth(line));
        ++lines;
    });
    // The last line counts with its full height: three lines of skip 24 and height 30 give 24 * 2
    // + 30 = 78.
    block.height = block.lineSkip * (lines - 1) + face.FaceLineHeight();
    return true;
}

Vec2 TextLayout::Measure(LineFace& face, std::string_view utf8, float pixelSize, FontWeight weight,
                         const Affine2& transform, int maxPixels) {
    Block block;
    if (!Lay(face, utf8, pixelSize, weight, transform, maxPixels, block)) return {};
    return {static_cast<float>(block.width) / block.scale, static_cast<float>(block.height) / block.scale};
}

void TextLayout::Draw(LineFace& face, std::string_view utf8, Vec2 anchor, float pixelSize, TextAlign align,
                      Color color, FontWeight weight, const Affine2& transform, int maxPixels) {
    Block block;
    if (!Lay(face, utf8, pixelSize, weight, transform, maxPixels, block)) return;
    const float width = static_cast<float>(block.width) / block.scale;
    const float height = static_cast<float>(block.height) / block.scale;
    const float ax = AlignFactor(align.x);
    const Vec2 origin = anchor - Vec2{ax * width, AlignFactor(align.y) * height};
    int index = 0;
    ForEachLine(utf8, [&](std::string_view line) {
        const int lineWidth = face.LineWidth(line);
        const float x = origin.x + ax * (width - static_cast<float>(lineWidth) / block.scale);
        const float y = origin.y + static_cast<float>(index * block.lineSkip) / block.scale;
        // An empty line draws nothing but still advances index, keeping later lines in place.
        if (!line.empty()) face.DrawFaceLine(line, lineWidth, {x, y}, block.scale, color);
        ++index;
    });
}

void LineTextCanvas::DrawText(std::string_view utf8, Vec2 anchor, float pixelSize, TextAlign align, Color color,
                              FontWeight weight) {
    const float alpha = CurrentAlpha() * color.a;
    // Negated so that a NaN alpha also returns.
    if (!(alpha > 0.0f) || ClipLeavesNothing()) return;
    TextLayout::Draw(*this, utf8, anchor, pixelSize, align, color.WithAlpha(alpha), weight, CurrentTransform(),
                     kMaxTextPixels);
}

Vec2 LineTextCanvas::Measure(std::string_view utf8, float pixelSize, FontWeight weight) {
    return TextLayout::Measure(*this, utf8, pixelSize, weight, CurrentTransform(), kMaxTextPixels);
}

}  // namespace lt
