/*
 * Turns meshes and text lines into pixels, either through an SDL renderer or, when direct_ points
 * at a surface, by filling triangles on it. Meshes gather in vertices_, indices_ and runs_ until
 * Flush; text, Clear, clip changes, layers and Present on a window surface flush first, so
 * drawings land in the order they were made. BeginFrame rereads the output size, trims the text
 * cache and starts batching, and EndFrame lands the rest; outside that pair each mesh is flushed
 * at once. On a direct surface, the boxes kept by Drawn limit what DrawLayer copies back and what
 * Present searches for changes.
 */
#include "platform/sdl/sdl_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "platform/log.h"
#include "platform/screen_fit.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/triangle_fill.h"

namespace lt {
namespace {

// Clamping comes before scaling, so a channel out of range saturates instead of wrapping round in
// the byte: 1.2 gives 255, and 0.5 gives 127.5, rounded to 128.
Uint8 ToByte(float channel) { return static_cast<Uint8>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

size_t SdlCanvas::TextKeyHash::operator()(const TextKey& key) const {
    const size_t h = std::hash<std::string>{}(key.text);
    return h ^ (static_cast<size_t>(key.pixels) * 0x9E3779B97F4A7C15ull) ^ (static_cast<size_t>(key.weight) << 1);
}

SDL_Color SdlCanvas::ToSdl(Color color) { return {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)}; }

// For the software renderer, corners are rounded here, so 10.4 becomes 10 and 10.5 becomes 11.
// Text takes this path even when direct_ is set, because SDL draws it in either case.
SDL_FPoint SdlCanvas::ToOutput(Vec2 p) const {
    if (snapToPixels_) return {std::round(p.x), std::round(p.y)};
    return {p.x, p.y};
}

SDL_FPoint SdlCanvas::ShapeToOutput(Vec2 p) const {
    // The canvas's own filler keeps vertices to a 256th of a pixel.
    if (direct_ != nullptr) return {p.x, p.y};
    return ToOutput(p);
}

// A null font library is replaced at once, as the rest of the class uses fonts_ without checking
// it. A null renderer is allowed: the drawing methods test for it and draw nothing.
SdlCanvas::SdlCanvas(SDL_Renderer* renderer, Vec2 logicalSize, std::unique_ptr<FontLibrary> fonts)
    : renderer_(renderer), logicalSize_(logicalSize), fonts_(std::move(fonts)) {
    if (!fonts_) fonts_ = FontLibrary::Open(std::nullopt);
    if (!fonts_->Ok()) Log::Error(fonts_->Error());
    if (renderer_ == nullptr) Log::Error("the canvas has no renderer; nothing will be drawn");
    if (renderer_ != nullptr) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer_, &info) == 0) snapToPixels_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    splitOpaque_ = snapToPixels_;
    // This needs snapToPixels_ to be settled first. It finds only the surface of an offscreen
    // target; a window's surface is set later, by RefreshOutput once DrawOnWindowSurface has named
    // the window.
    if (snapToPixels_) direct_ = OffscreenTarget::SurfaceOf(renderer_);
    keepsLayer_ = snapToPixels_;
    // Room for a busy frame's batch from the start.
    vertices_.reserve(32768);
    // Flush empties these vectors with clear, which keeps their capacity, so later frames reuse
    // the same memory.
    indices_.reserve(65536);
    runs_.reserve(4096);
    FitFringe();
    RefreshOutput();
    ResetState();
}

SdlCanvas::SdlCanvas(SDL_Renderer* renderer, Vec2 logicalSize)
    : SdlCanvas(renderer, logicalSize, FontLibrary::OpenDefault()) {}

SdlCanvas::SdlCanvas(RendererPtr renderer, Vec2 logicalSize, std::unique_ptr<FontLibrary> fonts)
    : SdlCanvas(renderer.get(), logicalSize, std::move(fonts)) {
    // The delegated constructor has only borrowed the pointer. Ownership moves here, and until
    // then the parameter still frees the renderer if construction throws.
    owned_ = std::move(renderer);
}

SdlCanvas::~SdlCanvas() {
    // The watch holds a bare pointer to this canvas, so it must be gone before the canvas is. The
    // textures below are destroyed while an owned renderer still lives, since owned_ is released
    // only after this body; a borrowed renderer must outlive the canvas.
    if (surfaceWindow_ != nullptr) SDL_DelEventWatch(&SdlCanvas::WatchWindow, this);
    DropLayer();
    for (auto& [key, entry] : textCache_) {
        if (entry.texture != nullptr) SDL_DestroyTexture(entry.texture);
    }
    textCache_.clear();
}

const std::string& SdlCanvas::FontError() const { return fonts_->Error(); }

// The order matters: what is still queued lands under the old clip and size, then the output is
// measured, and only then is the text cache trimmed, because its budget depends on the output
// size.
void SdlCanvas::BeginFrame() {
    Flush();
    ++frame_;
    if (renderer_ != nullptr) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    RefreshOutput();
    ResetState();
    TrimTextCache();
    batching_ = true;
}

void SdlCanvas::EndFrame() {
    Flush();
    batching_ = false;
}

// Changes nothing. A failed size query counts as 0 by 0, just as in RefreshOutput, so both work
// from the same size.
bool SdlCanvas::OutputResized() const {
    int w = 0;
    int h = 0;
    if (renderer_ == nullptr || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) w = h = 0;
    return OutputDiffers(w, h);
}

void SdlCanvas::RefreshOutput() {
    int w = 0;
    int h = 0;
    if (renderer_ == nullptr || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) w = h = 0;
    // A kept layer is only good at the size it was made for. With no layer the stored size is 0 by
    // 0 and dropping it again does no harm.
    if (w != layerWidth_ || h != layerHeight_) DropLayer();
    if (surfaceWindow_ != nullptr) {
        // A resized window has a new surface (the software renderer follows it).
        SDL_Surface* surface = SDL_GetWindowSurface(surfaceWindow_);
        // When the surface's format is not one the filler takes, direct_ becomes null and shapes
        // go through SDL's renderer instead.
        SDL_Surface* fill = surface != nullptr && FillsFormat(*surface) ? surface : nullptr;
        if (fill != direct_) {
            // A new surface: neither the layer nor what was shown is in it.
            matchesLayer_ = false;
            showWhole_ = true;
        }
        direct_ = fill;
    }
    // The logical size has to be settled before FitOutput uses it. An output of no size, as after
    // a failed query, keeps the previous logical size.
    if (followsOutput_ && w > 0 && h > 0) logicalSize_ = LogicalScreenFor({static_cast<float>(w), static_cast<float>(h)});
    FitOutput(logicalSize_, w, h);
}

// Window coordinates and output pixels can differ on high-density displays. With a window 800 wide
// and an output of 1600, x = 100 becomes 200 before the letterbox is undone. Without a window the
// point is taken as output pixels already.
Vec2 SdlCanvas::WindowToLogical(Vec2 window) const {
    SDL_Window* win = renderer_ != nullptr ? SDL_RenderGetWindow(renderer_) : nullptr;
    if (win != nullptr) {
        int ww = 0;
        int wh = 0;
        SDL_GetWindowSize(win, &ww, &wh);
        if (ww > 0 && wh > 0) {
            window = {window.x * GetLetterbox().outputSize.x / static_cast<float>(ww),
                      window.y * GetLetterbox().outputSize.y / static_cast<float>(wh)};
        }
    }
    return OutputToLogical(window);
}

// The input runs from 0 to 1 across the whole output, bars included: 0.5 on an output 1080 wide is
// pixel 540.
Vec2 SdlCanvas::NormalizedToLogical(Vec2 normalized) const {
    return OutputToLogical({normalized.x * GetLetterbox().outputSize.x, normalized.y * GetLetterbox().outputSize.y});
}

// Grows this box to the smallest one holding both: {10, 10, 20, 20} and {30, 5, 40, 15} give {10,
// 5, 40, 20}. Empty boxes are handled apart, since their corners would otherwise stretch the
// result to places where nothing was drawn.
void SdlCanvas::Box::Add(const Box& b) {
    if (b.Empty()) return;
    if (Empty()) {
        *this = b;
        return;
    }
    x0 = std::min(x0, b.x0);
    y0 = std::min(y0, b.y0);
    x1 = std::max(x1, b.x1);
    y1 = std::max(y1, b.y1);
}

// Two records of the same drawing, because they are emptied at different times: sinceLayer_ when
// picture and layer match again, sincePresent_ when a frame is presented on the window's surface.
void SdlCanvas::Drawn(const Box& b) {
    sinceLayer_.Add(b);
    sincePresent_.Add(b);
}

void SdlCanvas::DrawnEverywhere() {
    if (direct_ != nullptr) Drawn({0, 0, direct_->w, direct_->h});
}

SdlCanvas::Box SdlCanvas::ClipBox(float x0, float y0, float x1, float y1) const {
    // A pixel more each way than the shape's extent, within the clip.
    const auto lo = [](float v) { return static_cast<int>(std::floor(std::clamp(v, -1e6f, 1e6f))) - 1; };
    // The clamp keeps the conversion to int defined for huge coordinates. An extent from 10.2 to
    // 20.5 becomes 9 to 22, the end being exclusive. For a shape outside the clip the end can come
    // out before the start.
    const auto hi = [](float v) { return static_cast<int>(std::ceil(std::clamp(v, -1e6f, 1e6f))) + 1; };
    return {std::max(lo(x0), fillClip_.x), std::max(lo(y0), fillClip_.y), std::min(hi(x1), fillClip_.x + fillClip_.w),
            std::min(hi(y1), fillClip_.y + fillClip_.h)};
}

// Earlier shapes are flushed first, so they are cleared instead of landing on top afterwards. The
// clip is lifted because the fill of the screen below would otherwise stop at it, and blending is
// off so that a translucent colour replaces the pixels.
void SdlCanvas::Clear(Color color) {
    if (renderer_ == nullptr) return;
    Flush();
    DrawnEverywhere();
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    const SDL_Color fill = ToSdl(color);
    const PixelRect& v = Viewport();
    const Letterbox& box = GetLetterbox();
    // True when the viewport leaves some of the output uncovered: a viewport of 1000 × 1800 at y =
    // 100 in an output of 1000 × 2000 has bars above and below.
    const bool bars = v.x > 0 || v.y > 0 || v.w < static_cast<int>(box.outputSize.x) ||
                      v.h < static_cast<int>(box.outputSize.y);
    if (bars) {
        const SDL_Color bar = ToSdl(barColor_);
        // The bars are drawn opaque, whatever alpha barColor_ has.
        SDL_SetRenderDrawColor(renderer_, bar.r, bar.g, bar.b, 255);
        SDL_RenderClear(renderer_);
        SDL_SetRenderDrawColor(renderer_, fill.r, fill.g, fill.b, fill.a);
        const SDL_Rect screen{v.x, v.y, v.w, v.h};
        SDL_RenderFillRect(renderer_, &screen);
    } else {
        // The screen fills the output: one pass.
        SDL_SetRenderDrawColor(renderer_, fill.r, fill.g, fill.b, fill.a);
        SDL_RenderClear(renderer_);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SetClip(Clip());
}

void SdlCanvas::ApplyClip(std::optional<Rect> outputClip) {
    // The queued triangles were submitted under the old clip, so they must land before it changes.
    // Thanks to this a whole batch shares one clip, which Flush relies on.
    Flush();
    // Nothing is ever drawn on the bars.
    const PixelRect p = ClipPixels(outputClip);
    const SDL_Rect r{p.x, p.y, p.w, p.h};
    // SDL takes an empty clip rectangle as no clip at all, so an empty one is kept here.
    clipEmpty_ = p.Empty();
    // SDL's clip does not reach the canvas's own filler, so FillTriangles and ClipBox work from
    // this copy.
    fillClip_ = {p.x, p.y, p.w, p.h};
    if (!clipEmpty_ && renderer_ != nullptr) SDL_RenderSetClipRect(renderer_, &r);
}

// Vertices are appended to the batch, the triangles worth drawing are collected in kept_, and
// these are then sorted into runs by blend mode. The mesh's indices must lie within its own
// vertices; they are not checked.
void SdlCanvas::SubmitMesh(const Mesh& mesh) {
    if (clipEmpty_ || renderer_ == nullptr) return;
    // Mesh indices count from the mesh's first vertex, the batch's from the start of vertices_:
    // with 100 vertices already queued, index 2 becomes 102.
    const int base = static_cast<int>(vertices_.size());
    for (const MeshVertex& v : mesh.vertices) vertices_.push_back({ShapeToOutput(v.position), ToSdl(v.color), {0.0f, 0.0f}});
    kept_.clear();
    bool allOpaque = true;
    // One or two indices left over at the end make no triangle and are ignored.
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const int a = base + mesh.indices[t];
        const int b = base + mesh.indices[t + 1];
        const int c = base + mesh.indices[t + 2];
        if (snapToPixels_ && direct_ == nullptr) {
            // Rounding flattens some slivers; they would cover nothing, and the software
            // renderer can lose the triangle after a flat one.
            const SDL_FPoint pa = vertices_[a].position;
            const SDL_FPoint pb = vertices_[b].position;
            const SDL_FPoint pc = vertices_[c].position;
            // The cross product is twice the triangle's area. Comparing with exactly zero works
            // because the corners are already whole numbers: (0, 0), (10, 0) and (5, 0) give 10 ·
            // 0 − 0 · 5 = 0.
            if ((pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x) == 0.0f) continue;
        }
        kept_.insert(kept_.end(), {a, b, c});
        allOpaque = allOpaque && vertices_[a].color.a == 255 && vertices_[b].color.a == 255 && vertices_[c].color.a == 255;
    }
    if (kept_.empty()) {
        // No triangle uses the new vertices, so they are taken back; left in, they would widen the
        // box Flush works out from the whole vertex array.
        vertices_.resize(static_cast<size_t>(base));
        return;
    }
    // With alpha 255 at every corner, blending would change nothing, so it is switched off.
    // Without splitting, a single translucent corner has the whole mesh blended, which keeps it in
    // one run.
    if (allOpaque || !splitOpaque_) {
        const SDL_BlendMode blend = allOpaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        for (size_t i = 0; i < kept_.size(); i += 3) AddToRun(blend, kept_[i], kept_[i + 1], kept_[i + 2]);
    } else {
        // The opaque core first, then the soft edges around it: they do not overlap.
        for (const bool opaque : {true, false}) {
            for (size_t i = 0; i < kept_.size(); i += 3) {
                const bool solid = vertices_[kept_[i]].color.a == 255 && vertices_[kept_[i + 1]].color.a == 255 &&
                                   vertices_[kept_[i + 2]].color.a == 255;
                if (solid == opaque) {
                    AddToRun(opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND, kept_[i], kept_[i + 1], kept_[i + 2]);
                }
            }
        }
    }
    if (!batching_) Flush();
}

// Only the last run can grow, as its indices must stay contiguous and the drawing order must hold:
// opaque, blended, opaque makes three runs, not two. The count is in indices, so three triangles
// of one kind give 9.
void SdlCanvas::AddToRun(SDL_BlendMode blend, int a, int b, int c) {
    if (runs_.empty() || runs_.back().blend != blend) {
        runs_.push_back({blend, static_cast<int>(indices_.size()), 0});
    }
    indices_.insert(indices_.end(), {a, b, c});
    runs_.back().count += 3;
}

// Without a renderer the arrays are still emptied, so that they do not grow from frame to frame.
void SdlCanvas::Flush() {
    if (runs_.empty() || renderer_ == nullptr) {
        vertices_.clear();
        indices_.clear();
        runs_.clear();
        return;
    }
    // Onto the offscreen picture itself, after whatever SDL still holds queued.
    const bool direct = direct_ != nullptr;
    if (direct) {
        SDL_RenderFlush(renderer_);
        // The box starts inside out, so the first vertex sets all four sides. There is at least
        // one vertex here, since a run exists only for triangles that were kept.
        float x0 = 1e9f;
        float y0 = 1e9f;
        float x1 = -1e9f;
        float y1 = -1e9f;
        for (const SDL_Vertex& v : vertices_) {
            x0 = std::min(x0, v.position.x);
            y0 = std::min(y0, v.position.y);
            x1 = std::max(x1, v.position.x);
            y1 = std::max(y1, v.position.y);
        }
        Drawn(ClipBox(x0, y0, x1, y1));
    }
    for (const Run& run : runs_) {
        if (direct) {
            FillTriangles(*direct_, fillClip_, vertices_, {indices_.data() + run.first, static_cast<size_t>(run.count)},
                          run.blend != SDL_BLENDMODE_NONE);
            ++counts_.geometryCalls;
            counts_.triangles += run.count / 3;
            continue;
        }
        SDL_SetRenderDrawBlendMode(renderer_, run.blend);
        // The indices are absolute positions in the batch, so each run is given the whole vertex
        // array and only its own stretch of indices.
        const int result = SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                                              indices_.data() + run.first, run.count);
        ++counts_.geometryCalls;
        counts_.triangles += run.count / 3;
        // Reported once in the canvas's life, since a failing driver would otherwise fill the log
        // every frame. DrawFaceLine shares the flag.
        if (result != 0 && !reportedGeometryError_) {
            reportedGeometryError_ = true;
            Log::Error(std::string("drawing shapes failed: ") + SDL_GetError());
        }
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    vertices_.clear();
    indices_.clear();
    runs_.clear();
}

// ---- The kept layer ----

CanvasLayer* SdlCanvas::Layer() { return keepsLayer_ && renderer_ != nullptr ? this : nullptr; }

// Frees both kinds of layer, the texture and the copied picture. The size goes back to 0 by 0,
// which makes the next BeginLayer create a new one.
void SdlCanvas::DropLayer() {
    if (layer_ != nullptr) SDL_DestroyTexture(layer_);
    layer_ = nullptr;
    if (layerPicture_ != nullptr) SDL_FreeSurface(layerPicture_);
    layerPicture_ = nullptr;
    layerWidth_ = 0;
    layerHeight_ = 0;
    matchesLayer_ = false;
}

// On false nothing has been redirected, and drawing goes on to the output as before. After true,
// EndLayer must follow: it keeps the copy or, with a texture, turns drawing back to the output.
bool SdlCanvas::BeginLayer() {
    if (renderer_ == nullptr) return false;
    Flush();
    const int w = static_cast<int>(GetLetterbox().outputSize.x);
    const int h = static_cast<int>(GetLetterbox().outputSize.y);
    if (w <= 0 || h <= 0) return false;
    if (direct_ != nullptr) {
        // The layer's calls are drawn on the picture as any others (text by SDL, shapes by
        // the canvas, so they look the same as when drawn without a layer), and EndLayer keeps
        // a copy of the picture they leave.
        if (layerPicture_ == nullptr || w != layerWidth_ || h != layerHeight_) {
            DropLayer();
            layerPicture_ = SDL_CreateRGBSurfaceWithFormat(0, direct_->w, direct_->h, 32, SDL_PIXELFORMAT_ARGB8888);
            if (layerPicture_ == nullptr) return false;
            layerWidth_ = w;
            layerHeight_ = h;
        }
        // Until EndLayer has copied the picture, DrawLayer must not put back a stale or unfinished
        // one.
        layerMade_ = false;
        return true;
    }
    if (layer_ == nullptr || w != layerWidth_ || h != layerHeight_) {
        DropLayer();
        layer_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (layer_ == nullptr) return false;
        // The layer is put back as an exact copy: its pixels replace the output's, alpha included,
        // and at the same size nearest sampling blurs nothing.
        SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(layer_, SDL_ScaleModeNearest);
        layerWidth_ = w;
        layerHeight_ = h;
    }
    if (SDL_SetRenderTarget(renderer_, layer_) != 0) return false;
    // SDL starts a texture target without the output's clip, so the current one is applied again.
    SetClip(Clip());
    return true;
}

namespace {

// A part of one surface, [x0, x1) × [y0, y1), onto another of the same size and format.
void CopyPicture(const SDL_Surface& from, SDL_Surface& to, int x0, int y0, int x1, int y1) {
    if (from.w != to.w || from.h != to.h) return;
    x0 = std::clamp(x0, 0, from.w);
    // The lower bound is the x0 just clamped, so a box that is inside out or off the surface
    // shrinks to no width and copies nothing.
    x1 = std::clamp(x1, x0, from.w);
    y0 = std::clamp(y0, 0, from.h);
    y1 = std::clamp(y1, y0, from.h);
    const auto bytes = static_cast<size_t>(x1 - x0) * 4;
    if (bytes == 0) return;
    for (int y = y0; y < y1; ++y) {
        // Copied row by row because the two pitches may differ. With a pitch of 4320, x0 = 10 in
        // row 2 starts at byte 2 · 4320 + 10 · 4 = 8680.
        std::memcpy(static_cast<uint8_t*>(to.pixels) + static_cast<ptrdiff_t>(y) * to.pitch + ptrdiff_t{x0} * 4,
                    static_cast<const uint8_t*>(from.pixels) + static_cast<ptrdiff_t>(y) * from.pitch + ptrdiff_t{x0} * 4,
                    bytes);
    }
}

}  // namespace

void SdlCanvas::EndLayer() {
    if (renderer_ == nullptr) return;
    Flush();
    if (direct_ != nullptr) {
        if (layerPicture_ == nullptr) return;
        // Text may still wait in SDL's queue; without this it would be missing from the copy.
        SDL_RenderFlush(renderer_);
        CopyPicture(*direct_, *layerPicture_, 0, 0, direct_->w, direct_->h);
        layerMade_ = true;
        matchesLayer_ = true;
        // Picture and layer are now equal, so nothing needs putting back. sincePresent_ stays as
        // it is, because the screen has not received these pixels yet.
        sinceLayer_ = {};
        return;
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    SetClip(Clip());
}

// False means that no finished layer was there or that copying it failed, so the caller cannot
// count on its content being on the output.
bool SdlCanvas::DrawLayer() {
    if (renderer_ != nullptr && direct_ != nullptr) {
        if (layerPicture_ == nullptr || !layerMade_) return false;
        // Flushing also records the queued shapes' box in sinceLayer_, so it must come before that
        // box is read. If only a 50 × 50 area was drawn over, just that area is copied back.
        Flush();
        SDL_RenderFlush(renderer_);
        // Only what was drawn over the layer since it was last put back differs from it.
        if (!matchesLayer_) sinceLayer_ = {0, 0, direct_->w, direct_->h};
        const Box back = sinceLayer_;
        CopyPicture(*layerPicture_, *direct_, back.x0, back.y0, back.x1, back.y1);
        // Putting the layer back changes the surface too, so the next Present has to look at this
        // area.
        sincePresent_.Add(back);
        sinceLayer_ = {};
        matchesLayer_ = true;
        return true;
    }
    if (renderer_ == nullptr || layer_ == nullptr) return false;
    Flush();
    // The layer covers the whole output, so the clip is lifted for the copy and then set again.
    SDL_RenderSetClipRect(renderer_, nullptr);
    const bool drawn = SDL_RenderCopy(renderer_, layer_, nullptr, nullptr) == 0;
    SetClip(Clip());
    return drawn;
}

// ---- Text ----

bool SdlCanvas::OpenFace(FontWeight weight, int pixels) {
    if (!HasFonts()) return false;
    // The face, size and weight remembered here are what Line renders with and builds its key
    // from, so a successful OpenFace must come before any line is looked up.
    face_ = fonts_->Get(weight, pixels);
    facePixels_ = pixels;
    faceWeight_ = weight;
    return face_ != nullptr;
}

// Returns the cached line, rendering it on first use. The reference stays good when other lines
// are added, as the map never moves its elements, but not once DropText erases this one. lookup_
// is reused so that a hit seldom has to allocate.
const SdlCanvas::TextEntry& SdlCanvas::Line(std::string_view line) {
    lookup_.text.assign(line.data(), line.size());
    lookup_.pixels = facePixels_;
    lookup_.weight = faceWeight_;
    if (auto it = textCache_.find(lookup_); it != textCache_.end()) {
        it->second.lastUsed = frame_;
        return it->second;
    }
    TextEntry entry;
    entry.lastUsed = frame_;
    entry.height = TTF_FontHeight(face_);
    if (!line.empty() && renderer_ != nullptr) {
        // White glyphs: the colour comes from the vertices, so one texture serves every
        // colour and every fade.
        SDL_Surface* surface = TTF_RenderUTF8_Blended(face_, lookup_.text.c_str(), SDL_Color{255, 255, 255, 255});
        if (surface != nullptr) {
            entry.width = surface->w;
            entry.height = surface->h;
            entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
            SDL_FreeSurface(surface);
        }
        if (entry.texture != nullptr) {
            SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
            // Counted only when there is a texture; DropText subtracts under the same condition,
            // so the total stays exact.
            textTexels_ += static_cast<int64_t>(entry.width) * entry.height;
        } else {
            Log::Warning("cannot render the text \"" + lookup_.text + "\": " + SDL_GetError());
        }
    }
    // A line that failed to render is kept too, without a texture, so the attempt and its warning
    // are not repeated while it stays in use.
    return textCache_.emplace(lookup_, entry).first->second;
}

void SdlCanvas::DrawFaceLine(std::string_view line, int width, Vec2 topLeft, float scale, Color color) {
    (void)width;  // the line's texture has its own size
    const TextEntry& entry = Line(line);
    if (entry.texture == nullptr || renderer_ == nullptr) return;
    // Text is not batched, so shapes submitted before it must land first or they would cover it.
    Flush();
    ++counts_.textLines;
    const std::array<Vec2, 4> corners = TextLineCorners(
        CurrentTransform(), topLeft, {static_cast<float>(entry.width), static_cast<float>(entry.height)}, scale);
    const SDL_Color c = ToSdl(color);
    const SDL_FPoint uv[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    SDL_Vertex quad[4];
    for (int i = 0; i < 4; ++i) quad[i] = {ToOutput(corners[i]), c, uv[i]};
    if (direct_ != nullptr) {
        // The least and greatest of all four corners are needed because the transform may turn the
        // line, and then no fixed corner is the leftmost or topmost.
        Drawn(ClipBox(std::min({quad[0].position.x, quad[1].position.x, quad[2].position.x, quad[3].position.x}),
                      std::min({quad[0].position.y, quad[1].position.y, quad[2].position.y, quad[3].position.y}),
                      std::max({quad[0].position.x, quad[1].position.x, quad[2].position.x, quad[3].position.x}),
                      std::max({quad[0].position.y, quad[1].position.y, quad[2].position.y, quad[3].position.y})));
    }
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    if (SDL_RenderGeometry(renderer_, entry.texture, quad, 4, indices, 6) != 0 && !reportedGeometryError_) {
        reportedGeometryError_ = true;
        Log::Error(std::string("drawing text failed: ") + SDL_GetError());
    }
}

// The iterator is invalid afterwards, so callers must take the next one beforehand.
void SdlCanvas::DropText(std::unordered_map<TextKey, TextEntry, TextKeyHash>::iterator it) {
    if (it->second.texture != nullptr) {
        SDL_DestroyTexture(it->second.texture);
        textTexels_ -= static_cast<int64_t>(it->second.width) * it->second.height;
    }
    textCache_.erase(it);
}

// Twice the output's pixels, but never less than kTextCacheMinTexels: an output of 1080 × 1920
// asks for 4,147,200 texels.
int64_t SdlCanvas::TextCacheMaxTexels() const {
    const Letterbox& box = GetLetterbox();
    const auto output = static_cast<int64_t>(box.outputSize.x) * static_cast<int64_t>(box.outputSize.y);
    return std::max(kTextCacheMinTexels, 2 * output);
}

void SdlCanvas::TrimTextCache() {
    const int64_t maxTexels = TextCacheMaxTexels();
    for (auto it = textCache_.begin(); it != textCache_.end();) {
        auto next = std::next(it);
        // Age comes first: lines not drawn for more than kTextKeepFrames frames go even when there
        // is room.
        if (frame_ - it->second.lastUsed > kTextKeepFrames) DropText(it);
        it = next;
    }
    // Then the least recently used lines go, one at a time, until both limits hold. Each round
    // searches the whole map. An empty cache has no lines and no texels, so the loop ends.
    while (textCache_.size() > kTextCacheMaxLines || textTexels_ > maxTexels) {
        auto oldest = textCache_.begin();
        for (auto it = textCache_.begin(); it != textCache_.end(); ++it) {
            if (it->second.lastUsed < oldest->second.lastUsed) oldest = it;
        }
        DropText(oldest);
    }
}

// ---- Windows ----

void SdlCanvas::DrawOnWindowSurface(SDL_Window* window) {
    // The previous watch is removed first, so this canvas never has more than one registered.
    if (surfaceWindow_ != nullptr) SDL_DelEventWatch(&SdlCanvas::WatchWindow, this);
    surfaceWindow_ = window;
    showWhole_ = true;
    if (window != nullptr) SDL_AddEventWatch(&SdlCanvas::WatchWindow, this);
    RefreshOutput();
    FitFringe();
}

void SdlCanvas::FitFringe() {
    // Shapes on whole pixels need two pixels of fringe to stay soft. The window's surface
    // gets GL's one, and with it GL's very picture; an offscreen picture keeps its two,
    // which its supersampling averages down to half a pixel of the picture shot.
    SetFringeWidth(snapToPixels_ && surfaceWindow_ == nullptr ? 2.0f : 1.0f);
}

int SdlCanvas::WatchWindow(void* canvas, SDL_Event* event) {
    auto* self = static_cast<SdlCanvas*>(canvas);
    // After these events the window may no longer show the last frame. Only a flag is set here,
    // since SDL calls a watch while the event is being queued; Present acts on it.
    if (event->type == SDL_WINDOWEVENT && event->window.windowID == SDL_GetWindowID(self->surfaceWindow_)) {
        switch (event->window.event) {
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SIZE_CHANGED: self->showWhole_ = true; break;
            default: break;
        }
    }
    return 0;
}

void SdlCanvas::Present() {
    if (renderer_ == nullptr) return;
    if (surfaceWindow_ == nullptr) {
        SDL_RenderPresent(renderer_);
        return;
    }
    Flush();
    SDL_RenderFlush(renderer_);
    SDL_Surface* surface = SDL_GetWindowSurface(surfaceWindow_);
    if (surface == nullptr) return;
    if (showWhole_) changed_.Forget();
    // Cleared before the update, so that a failed one below can set it again for the next frame.
    showWhole_ = false;
    const bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
    // Outside what was drawn since the last frame the surface is what the screen shows (when
    // the canvas fills it itself and so knows where it drew).
    const SDL_Rect drawn{sincePresent_.x0, sincePresent_.y0, sincePresent_.x1 - sincePresent_.x0,
                         sincePresent_.y1 - sincePresent_.y0};
    sincePresent_ = {};
    // Without direct_ SDL drew the shapes and no boxes were kept, so no area is passed to narrow
    // the search.
    const std::vector<SDL_Rect>& areas = changed_.Find(surface->pixels, surface->w, surface->h, surface->pitch,
                                                         direct_ != nullptr ? &drawn : nullptr);
    if (locked) SDL_UnlockSurface(surface);
    if (areas.empty()) return;
    for (const SDL_Rect& r : areas) presentedPixels_ += int64_t{r.w} * r.h;
    if (SDL_UpdateWindowSurfaceRects(surfaceWindow_, areas.data(), static_cast<int>(areas.size())) != 0) {
        // Whatever the screen got, the next frame sends it all.
        showWhole_ = true;
    }
}

RendererPtr CreateWindowRenderer(SDL_Window* window, std::string* error) {
    if (window == nullptr) {
        if (error != nullptr) *error = "no window to draw in";
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) {
        // Copied before the second attempt, which may overwrite SDL's error text; the message
        // below needs both reasons.
        const std::string accelerated = SDL_GetError();
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (renderer == nullptr) {
            if (error != nullptr) {
                *error = "cannot create a renderer for the window (accelerated: " + accelerated +
                         "; software: " + SDL_GetError() + ")";
            }
            return nullptr;
        }
        Log::Warning("no accelerated renderer (" + accelerated + "); drawing in software");
    }
    return RendererPtr(renderer);
}

namespace {

// A failed query counts as not software.
bool IsSoftwareRenderer(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return renderer != nullptr && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

}  // namespace

std::unique_ptr<SdlCanvas> CreateWindowCanvas(SDL_Window* window, Vec2 logicalSize, std::string* error) {
    RendererPtr renderer = CreateWindowRenderer(window, error);
    if (!renderer) return nullptr;
    const WindowDrawing drawing = WindowDrawingFromEnvironment();
    if (drawing == WindowDrawing::Renderer) {
        return std::make_unique<SdlCanvas>(std::move(renderer), logicalSize, FontLibrary::OpenDefault());
    }
    bool onSurface = IsSoftwareRenderer(renderer.get());
    if (!onSurface) {
        // Kept as a string of its own, because the log line below uses it after the renderer it
        // came from is gone.
        const std::string gl(GlRendererName(renderer.get()));
        if (drawing == WindowDrawing::Surface || IsSoftwareRasteriser(gl)) {
            // SDL would otherwise give the window's surface a GL texture of its own.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            // The old renderer must go before the new one is made, as SDL allows one renderer per
            // window. A single reset would create the second while the first still exists.
            renderer.reset();
            renderer.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
            if (renderer) {
                Log::Info("OpenGL draws in software here (" + (gl.empty() ? std::string("unnamed") : gl) +
                          "); the window is drawn on its own surface");
                onSurface = true;
            } else {
                Log::Warning(std::string("cannot draw on the window's surface: ") + SDL_GetError());
                // The first renderer is already gone, so a new one is created in the usual way and
                // the canvas draws through it, not on the window's surface.
                renderer = CreateWindowRenderer(window, error);
                if (!renderer) return nullptr;
            }
        }
    }
    auto canvas = std::make_unique<SdlCanvas>(std::move(renderer), logicalSize, FontLibrary::OpenDefault());
    if (onSurface) canvas->DrawOnWindowSurface(window);
    return canvas;
}

}  // namespace lt
