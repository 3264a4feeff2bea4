/*
 * Collects coloured triangles into one batch of vertices and indices and hands them to the page's
 * WebGL calls, with each line of text sent separately as a textured quad. SubmitMesh() appends to
 * the batch and Flush() sends and empties it; a clip change, a line of text and the end of the
 * frame each flush first, so things appear in the order they were drawn. BeginFrame() refits the
 * logical screen and drops whatever was not sent, so EndFrame() has to come before it. Without a
 * WebGL context meshes are discarded and no face opens.
 */
#include "platform/web/web_canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/screen_fit.h"
#include "platform/web/page_calls.h"

namespace lt {
namespace {

// A batch holds at most this many vertices: their indices must fit 16 bits, which every
// WebGL offers.
constexpr size_t kMaxBatchVertices = 65535;
constexpr int kFloatsPerVertex = 6;

float Channel(float c) { return std::clamp(c, 0.0f, 1.0f); }

}  // namespace

WebCanvas::WebCanvas(Vec2 logicalSize) : logicalSize_(logicalSize) {
    ok_ = lt_web_gl_init() != 0;
    if (!ok_) Log::Error("the browser gives no WebGL context; nothing will be drawn");
    SetFringeWidth(1.0f);
    // Gives the canvas a fit and a reset drawing state before the first real frame.
    BeginFrame();
}

// A page that reports a zero width or height leaves the logical size as it was.
void WebCanvas::Refit() {
    int w = 0;
    int h = 0;
    lt_web_output_size(&w, &h);
    // The logical screen follows the page's shape: the game fills the whole viewport.
    if (w > 0 && h > 0) logicalSize_ = LogicalScreenFor({static_cast<float>(w), static_cast<float>(h)});
    FitOutput(logicalSize_, w, h);
}

void WebCanvas::BeginFrame() {
    Refit();
    vertices_.clear();
    indices_.clear();
    lt_web_begin_frame();
    ResetState();
}

void WebCanvas::EndFrame() { Flush(); }

bool WebCanvas::OutputResized() const {
    int w = 0;
    int h = 0;
    lt_web_output_size(&w, &h);
    return OutputDiffers(w, h);
}

void WebCanvas::Flush() {
    if (indices_.empty()) return;
    lt_web_draw_triangles(vertices_.data(), static_cast<int>(vertices_.size() / kFloatsPerVertex), indices_.data(),
                          static_cast<int>(indices_.size()));
    vertices_.clear();
    indices_.clear();
}

void WebCanvas::Clear(Color color) {
    if (!ok_) return;
    vertices_.clear();
    indices_.clear();
    const PixelRect& v = Viewport();
    lt_web_clear(barColor_.r, barColor_.g, barColor_.b, Channel(color.r), Channel(color.g), Channel(color.b), v.x, v.y,
                 v.w, v.h);
    SetClip(Clip());
}

void WebCanvas::ApplyClip(std::optional<Rect> outputClip) {
    // The waiting triangles were made under the clip before this one, so they must go out before
    // the scissor changes.
    Flush();
    // Nothing is ever drawn on the bars.
    const PixelRect r = ClipPixels(outputClip);
    // An empty clip leaves the scissor untouched; SubmitMesh() drops meshes by this flag instead.
    clipEmpty_ = r.Empty();
    if (!clipEmpty_ && ok_) lt_web_scissor(r.x, r.y, r.w, r.h);
}

void WebCanvas::SubmitMesh(const Mesh& mesh) {
    if (clipEmpty_ || !ok_) return;
    if (mesh.vertices.size() > kMaxBatchVertices) {
        // Far larger than any shape of the game; drawn as its own batches of whole triangles.
        Flush();
        // Every corner becomes a vertex of its own, so the mesh's indices never have to fit 16
        // bits. A full batch is 65535 / 3 = 21845 whole triangles, and indices left over after the
        // last whole three are ignored.
        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            if (vertices_.size() / kFloatsPerVertex + 3 > kMaxBatchVertices) Flush();
            for (size_t k = 0; k < 3; ++k) {
                const MeshVertex& v = mesh.vertices[static_cast<size_t>(mesh.indices[t + k])];
                indices_.push_back(static_cast<uint16_t>(vertices_.size() / kFloatsPerVertex));
                vertices_.insert(vertices_.end(), {v.position.x, v.position.y, Channel(v.color.r), Channel(v.color.g),
                                                   Channel(v.color.b), Channel(v.color.a)});
            }
        }
        Flush();
        return;
    }
    if (vertices_.size() / kFloatsPerVertex + mesh.vertices.size() > kMaxBatchVertices) Flush();
    // Must be read after the flush above, which brings it back to 0: with 65000 vertices waiting,
    // a mesh of 600 would make 65600, so the 65000 are sent first.
    const size_t base = vertices_.size() / kFloatsPerVertex;
    for (const MeshVertex& v : mesh.vertices) {
        vertices_.insert(vertices_.end(), {v.position.x, v.position.y, Channel(v.color.r), Channel(v.color.g),
                                           Channel(v.color.b), Channel(v.color.a)});
    }
    // Mesh indices count from the mesh's own first vertex: with 100 vertices already batched,
    // index 2 becomes 102.
    for (const int i : mesh.indices) indices_.push_back(static_cast<uint16_t>(base + static_cast<size_t>(i)));
}

// ---- Text ----

bool WebCanvas::OpenFace(FontWeight weight, int pixels) {
    if (!ok_) return false;
    facePixels_ = pixels;
    faceBold_ = weight == FontWeight::Bold;
    lt_web_text_metrics(faceBold_ ? 1 : 0, facePixels_, &faceLineHeight_, &faceLineSkip_);
    return true;
}

// Measures in the face opened last, so OpenFace() must come first.
int WebCanvas::LineWidth(std::string_view line) {
    return lt_web_text_width(line.data(), static_cast<int>(line.size()), faceBold_ ? 1 : 0, facePixels_);
}

void WebCanvas::DrawFaceLine(std::string_view line, int width, Vec2 topLeft, float scale, Color color) {
    const std::array<Vec2, 4> corners = TextLineCorners(
        CurrentTransform(), topLeft, {static_cast<float>(width), static_cast<float>(faceLineHeight_)}, scale);
    const float quad[8] = {corners[0].x, corners[0].y, corners[1].x, corners[1].y,
                           corners[2].x, corners[2].y, corners[3].x, corners[3].y};
    // Text and shapes keep their order on the screen.
    Flush();
    lt_web_draw_text(line.data(), static_cast<int>(line.size()), faceBold_ ? 1 : 0, facePixels_, quad,
                     Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a));
}

}  // namespace lt
