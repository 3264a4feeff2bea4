// The canvas on an SDL renderer: a window's or an offscreen surface's. The logical portrait
// screen is fitted into the renderer's output with a letterbox (bars in a dark colour);
// shapes go through SDL_RenderGeometry as anti-aliased meshes in output pixels, and text
// through SDL_ttf, rendered at the output's own pixel size so that it stays crisp.
//
// Per frame: BeginFrame(), draw (Renderer::Draw clears first), EndFrame(), then
// SDL_RenderPresent. Within a frame shapes are gathered into as few SDL_RenderGeometry calls
// as the order of drawing allows; outside one each shape is drawn at once. Opaque triangles
// are drawn without blending, translucent ones blended. On an offscreen picture the canvas
// fills the shapes into the picture itself (triangle_fill.h), since SDL's software renderer
// makes, blits and frees a surface for every blended triangle; its text still goes through SDL.
// Leave SDL's own logical size and scale of the renderer unset: the canvas does its own.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/draw_geometry.h"
#include "platform/sdl/font.h"
#include "platform/sdl/triangle_fill.h"
#include "platform/sdl/window_surface.h"
#include "platform/text_layout.h"

namespace lt {

struct RendererDeleter {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;

class SdlCanvas : public LineTextCanvas, public CanvasLayer {
public:
    // The renderer must outlive the canvas, which owns textures made on it.
    SdlCanvas(SDL_Renderer* renderer, Vec2 logicalSize, std::unique_ptr<FontLibrary> fonts);
    // With the fonts found by FindDefaultFontFiles; a missing font is logged once.
    SdlCanvas(SDL_Renderer* renderer, Vec2 logicalSize);
    // Takes the renderer over and destroys it after its own textures.
    SdlCanvas(RendererPtr renderer, Vec2 logicalSize, std::unique_ptr<FontLibrary> fonts);
    ~SdlCanvas() override;
    SdlCanvas(const SdlCanvas&) = delete;
    SdlCanvas& operator=(const SdlCanvas&) = delete;

    // Starts a frame: follows the output's current size (a resized or turned window),
    // resets transforms, alpha and clip, and lets go of text not drawn for a while.
    void BeginFrame();
    // Ends a frame: everything drawn reaches the renderer (before a present or a read).
    void EndFrame();
    // Whether the output's size differs from the one the last frame was drawn at.
    bool OutputResized() const;
    // From now on the logical screen follows the output's shape (LogicalScreenFor), so that
    // the game fills the whole window or picture instead of a letterboxed 1080 × 1920.
    void FollowOutput() {
        followsOutput_ = true;
        RefreshOutput();
    }
    // Fits the logical screen to the output's size now (a resized window, before a step).
    void Refit() { RefreshOutput(); }

    // A layer of the whole output kept in a texture (on an offscreen picture, a copy of the
    // picture). Kept where copying it is cheaper than drawing its shapes again: on the software
    // renderer (an accelerated renderer draws them at least as fast as it copies a
    // screen-sized texture). SetLayerKept overrides that.
    CanvasLayer* Layer() override;
    void SetLayerKept(bool kept) { keepsLayer_ = kept; }
    bool BeginLayer() override;
    void EndLayer() override;
    bool DrawLayer() override;

    // What reached the renderer since the canvas was made: SDL_RenderGeometry calls for shapes
    // and the triangles they held; text lines drawn.
    struct Counts {
        int64_t geometryCalls = 0;
        int64_t triangles = 0;
        int64_t textLines = 0;
    };
    const Counts& GetCounts() const { return counts_; }

    Vec2 Size() const override { return logicalSize_; }
    // Fills the bars with the bar colour and the logical screen with the given colour.
    void Clear(Color color) override;

    void SetBarColor(Color color) { barColor_ = color; }
    // A mouse position in window coordinates, which differ from output pixels on high-DPI
    // displays, to logical pixels.
    Vec2 WindowToLogical(Vec2 window) const;
    // A touch position (0..1 across the window) to logical pixels.
    Vec2 NormalizedToLogical(Vec2 normalized) const;

    SDL_Renderer* Renderer() const { return renderer_; }
    // The canvas draws on the window's own surface (window_surface.h): the renderer is SDL's
    // software one on that surface, shapes are filled into it by the canvas and Present sends
    // only what changed.
    void DrawOnWindowSurface(SDL_Window* window);
    bool OnWindowSurface() const { return surfaceWindow_ != nullptr; }
    // Shows the frame: SDL_RenderPresent, or on the window's surface only its changed areas.
    void Present();
    // Pixels sent to the screen by Present on the window's surface, since the canvas was made.
    int64_t PresentedPixels() const { return presentedPixels_; }
    bool HasFonts() const { return fonts_ != nullptr && fonts_->Ok(); }
    // Why there is no text, when there is none.
    const std::string& FontError() const;
    FontLibrary& Fonts() { return *fonts_; }

    // Rendered text lines kept as textures.
    size_t TextCacheSize() const { return textCache_.size(); }
    int64_t TextCacheTexels() const { return textTexels_; }
    // A line not drawn for this many frames is let go.
    static constexpr uint64_t kTextKeepFrames = 600;
    // Above either limit the least recently drawn lines go first. The texels kept are at
    // most twice the output's pixels (more text than a screen holds twice over is never drawn
    // in one frame), and never fewer than kTextCacheMinTexels: a window played for an hour
    // keeps no more text than its screen needs.
    static constexpr size_t kTextCacheMaxLines = 512;
    static constexpr int64_t kTextCacheMinTexels = 1024 * 1024;
    int64_t TextCacheMaxTexels() const;

protected:
    void SubmitMesh(const Mesh& mesh) override;
    void ApplyClip(std::optional<Rect> outputClip) override;
    bool ClipLeavesNothing() const override { return clipEmpty_; }

private:
    struct TextKey {
        std::string text;
        int pixels = 0;
        FontWeight weight = FontWeight::Regular;
        bool operator==(const TextKey& other) const {
            return pixels == other.pixels && weight == other.weight && text == other.text;
        }
    };
    struct TextKeyHash {
        size_t operator()(const TextKey& key) const;
    };
    struct TextEntry {
        SDL_Texture* texture = nullptr;  // null for a line with no visible glyphs or that failed
        int width = 0;
        int height = 0;
        uint64_t lastUsed = 0;
    };
    // A run of triangles of the batch drawn in one call, with or without blending.
    struct Run {
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        int first = 0;
        int count = 0;
    };

    void RefreshOutput();
    void AddToRun(SDL_BlendMode blend, int a, int b, int c);
    void Flush();
    void DropLayer();
    // The text renderer's lines, for the text layout: the face is the font opened last.
    bool OpenFace(FontWeight weight, int pixels) override;
    int FaceLineHeight() const override { return TTF_FontHeight(face_); }
    int FaceLineSkip() const override { return TTF_FontLineSkip(face_); }
    int LineWidth(std::string_view line) override { return Line(line).width; }
    void DrawFaceLine(std::string_view line, int width, Vec2 topLeft, float scale, Color color) override;
    const TextEntry& Line(std::string_view line);
    void TrimTextCache();
    void DropText(std::unordered_map<TextKey, TextEntry, TextKeyHash>::iterator it);
    static SDL_Color ToSdl(Color color);
    SDL_FPoint ToOutput(Vec2 p) const;
    SDL_FPoint ShapeToOutput(Vec2 p) const;
    void FitFringe();

    RendererPtr owned_;
    SDL_Renderer* renderer_ = nullptr;
    bool followsOutput_ = false;
    Vec2 logicalSize_;
    std::unique_ptr<FontLibrary> fonts_;
    bool clipEmpty_ = false;
    FillClip fillClip_;  // the clip in whole output pixels, for the direct fill
    // An offscreen picture's surface: shapes are filled straight into it (triangle_fill.h).
    SDL_Surface* direct_ = nullptr;
    // SDL's software renderer cuts vertex positions down to whole pixels. Rounding them
    // first keeps shapes centred where they belong rather than up to a pixel up-left, and
    // a fringe of two pixels keeps every edge soft after the rounding. Text always goes
    // there; shapes only without a surface to fill (direct_), whose filler keeps fractions.
    bool snapToPixels_ = false;
    Color barColor_ = Color::FromBytes(12, 12, 16);
    // Opaque triangles one by one without blending, or only whole opaque meshes.
    bool splitOpaque_ = false;
    bool keepsLayer_ = false;
    bool batching_ = false;
    std::vector<SDL_Vertex> vertices_;  // the batch
    std::vector<int> indices_;
    std::vector<Run> runs_;
    std::vector<int> kept_;  // the triangles of one mesh that reach the batch
    SDL_Texture* layer_ = nullptr;
    // With the direct fill the layer is a copy of the picture, taken at EndLayer.
    SDL_Surface* layerPicture_ = nullptr;
    bool layerMade_ = false;
    int layerWidth_ = 0;
    int layerHeight_ = 0;
    Counts counts_;
    std::unordered_map<TextKey, TextEntry, TextKeyHash> textCache_;
    TextKey lookup_;
    TTF_Font* face_ = nullptr;
    int facePixels_ = 0;
    FontWeight faceWeight_ = FontWeight::Regular;
    int64_t textTexels_ = 0;
    uint64_t frame_ = 0;
    bool reportedGeometryError_ = false;
    // What was drawn on the surface to fill (direct_), in output pixels [x0, x1) × [y0, y1):
    // since the layer was last put back or taken (the surface is the layer elsewhere, when
    // matchesLayer_), and since the last Present (the surface is what was shown elsewhere).
    struct Box {
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        bool Empty() const { return x0 >= x1 || y0 >= y1; }
        void Add(const Box& b);
    };
    void Drawn(const Box& b);
    void DrawnEverywhere();
    Box ClipBox(float x0, float y0, float x1, float y1) const;
    Box sinceLayer_;
    Box sincePresent_;
    bool matchesLayer_ = false;
    // On the window's surface: the window, what the screen shows, and whether it lost it.
    SDL_Window* surfaceWindow_ = nullptr;
    ChangedAreas changed_;
    bool showWhole_ = true;
    int64_t presentedPixels_ = 0;
    static int WatchWindow(void* canvas, SDL_Event* event);
};

// A renderer for a window: accelerated with vsync when the system offers it, otherwise
// SDL's software renderer. Null with the reason in `error` when neither works.
RendererPtr CreateWindowRenderer(SDL_Window* window, std::string* error);
// A canvas owning a new renderer for the window; LOOPTRAIL_WINDOW_DRAWING may have it draw on
// the window's surface instead (window_surface.h). Null with the reason in `error`.
std::unique_ptr<SdlCanvas> CreateWindowCanvas(SDL_Window* window, Vec2 logicalSize, std::string* error);

}  // namespace lt
