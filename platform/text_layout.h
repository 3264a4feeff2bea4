// Text of one or more lines ('\n' between them) on a canvas whose own text renderer draws
// single lines: SDL_ttf in the window and offscreen, the browser on the page. The layout is
// the same everywhere: the font is taken at the size the text has on the output (output
// pixels, capped), the box is as wide as the widest line and as tall as the line skip
// between lines plus one line's height, the anchor sits on that box by its alignment, and
// each line is set within the box's width by the same alignment.
#pragma once

#include <string_view>

#include "platform/draw_geometry.h"

namespace lt {

// How a canvas's text renderer measures and draws one line, in output pixels.
class LineFace {
public:
    virtual ~LineFace() = default;
    // Opens the face of this weight at this size in output pixels; false when no text can
    // be drawn (no font, no context).
    virtual bool OpenFace(FontWeight weight, int pixels) = 0;
    // Of the face opened last: the height of a line and the distance from one line's top to
    // the next one's.
    virtual int FaceLineHeight() const = 0;
    virtual int FaceLineSkip() const = 0;
    // The width of one line in the face opened last.
    virtual int LineWidth(std::string_view line) = 0;
    // Draws one line that is not empty, `width` output pixels wide, its top left at `topLeft`
    // in the canvas's current units (`scale` output pixels each), in the face opened last.
    virtual void DrawFaceLine(std::string_view line, int width, Vec2 topLeft, float scale, Color color) = 0;
};

class TextLayout {
public:
    // The text's box in output pixels, at the font size it is drawn at.
    struct Block {
        int pixels = 0;      // the font's size
        float scale = 1.0f;  // output pixels per unit of the transform
        int width = 0;
        int height = 0;
        int lineSkip = 0;
    };

    // Lays the text out under `transform` (units to output pixels); false when nothing
    // would be drawn (no text, a size or a transform that is not a size, no face).
    static bool Lay(LineFace& face, std::string_view utf8, float pixelSize, FontWeight weight, const Affine2& transform,
                    int maxPixels, Block& block);
    // The box in the transform's units; zero when nothing would be drawn.
    static Vec2 Measure(LineFace& face, std::string_view utf8, float pixelSize, FontWeight weight,
                        const Affine2& transform, int maxPixels);
    // Draws every line that is not empty, the box placed on `anchor` by `align`.
    static void Draw(LineFace& face, std::string_view utf8, Vec2 anchor, float pixelSize, TextAlign align, Color color,
                     FontWeight weight, const Affine2& transform, int maxPixels);
};

// A mesh canvas whose text the layout sets on the lines of its own renderer (its LineFace).
class LineTextCanvas : public MeshCanvas, protected LineFace {
public:
    // Largest font size drawn, in output pixels.
    static constexpr int kMaxTextPixels = 1024;

protected:
    // Nothing is drawn while the group alpha or the text's is 0, or the clip leaves nothing.
    void DrawText(std::string_view utf8, Vec2 anchor, float pixelSize, TextAlign align, Color color,
                  FontWeight weight) final;
    Vec2 Measure(std::string_view utf8, float pixelSize, FontWeight weight) final;
    // Whether the clip leaves no pixel to draw on.
    virtual bool ClipLeavesNothing() const = 0;
};

}  // namespace lt
