// How widgets, shapes and trails put themselves on the canvas, and the renderer's frame.
#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/camera.h"
#include "platform/draw.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/picture_registry.h"
#include "platform/prefs.h"
#include "platform/scroll_view.h"
#include "platform/trail.h"
#include "platform/widgets.h"
#include "platform/world_sprites.h"

namespace lt {

namespace {

// The table is a function-local static, built on first use, so a registration that runs during
// another file's static initialisation still finds it ready. The transparent std::less<> lets
// Pictures::Draw look a name up by string_view without building a std::string.
std::map<std::string, PictureFunction, std::less<>>& PictureTable() {
    static std::map<std::string, PictureFunction, std::less<>> table;
    return table;
}

// Scale applies first, then rotation, then translation. For widgets both the y position and the
// angle change sign but the scale does not, so a widget's content is drawn in y-down local units
// while its placement still follows the y-up layout: a widget at y = 100 moves 100 pixels up the
// screen.
Affine2 LocalAffine(const Transform& t, bool yDown) {
    const Vec3 p = t.Position();
    const Vec2 s = t.LossyScale();
    if (!yDown) return Affine2::Translation(p.Xy()) * Affine2::Rotation(t.Rotation()) * Affine2::Scale(s.x, s.y);
    // Interface widgets: y up in the layout, drawn y down about their centre.
    return Affine2::Translation({p.x, -p.y}) * Affine2::Rotation(-t.Rotation()) * Affine2::Scale(s.x, s.y);
}

Rect Centered(Vec2 size) { return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y}; }

// Draws a shape centred on the local origin. Circles and rings take the shorter side as diameter,
// so a non-square size never stretches them.
void DrawShape(Canvas& canvas, ShapeKind shape, Vec2 size, float radius, float thickness, Color color) {
    switch (shape) {
        case ShapeKind::Rect: canvas.FillRect(Centered(size), color); break;
        case ShapeKind::RoundedRect: canvas.FillRoundedRect(Centered(size), radius, color); break;
        case ShapeKind::Circle: canvas.FillCircle({}, std::min(size.x, size.y) * 0.5f, color); break;
        case ShapeKind::Ring:
            // The stroke's centre line sits half a thickness inside the bounds, which puts the
            // ring's outer edge on them: size 120 and thickness 16 give radius 52, covering 44 to
            // 60.
            canvas.StrokeCircle({}, std::min(size.x, size.y) * 0.5f - thickness * 0.5f, thickness, color);
            break;
        // No outline reaches this function, so nothing is drawn here; SpriteRenderer::Draw handles
        // its polygons before calling it.
        case ShapeKind::Polygon: break;
    }
}

// The screen rectangle covered by a local rectangle under the canvas map (axis-aligned maps).
Rect ScreenBox(const Affine2& m, const Rect& local) {
    const Vec2 a = m.Apply(local.Min());
    const Vec2 b = m.Apply(local.Max());
    // A mirrored or flipped map can swap the two corners, so the origin is taken with min and the
    // size with fabs.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

// The first `share` of an open line's length, its last segment cut where the share ends,
// into `part` (kept by the caller, so that drawing it every frame allocates nothing).
void LeadingPart(const std::vector<Vec2>& line, float share, std::vector<Vec2>& part) {
    // Two passes: the first measures the whole line, the second spends the wanted length segment
    // by segment. For (0,0), (30,0), (30,10) and share 0.5, total is 40 and left is 20; the first
    // segment is 30 long, so it is cut at 20/30 and the part is (0,0), (20,0).
    float total = 0.0f;
    for (size_t i = 1; i < line.size(); ++i) total += Length(line[i] - line[i - 1]);
    float left = total * std::clamp(share, 0.0f, 1.0f);
    part.clear();
    if (part.capacity() < line.size()) part.reserve(line.size());
    if (line.empty()) return;
    // With share 0 this is the only point, so callers must check for two points before drawing a
    // line.
    part.push_back(line.front());
    for (size_t i = 1; i < line.size() && left > 0.0f; ++i) {
        const Vec2 step = line[i] - line[i - 1];
        const float length = Length(step);
        if (length <= left) {
            part.push_back(line[i]);
        } else {
            // Reached only when length exceeds a positive left, so the division never meets a
            // zero-length segment. The subtraction below then makes left negative, which ends the
            // loop.
            part.push_back(line[i - 1] + step * (left / length));
        }
        left -= length;
    }
}

}  // namespace

// Registering a name again replaces the earlier drawing.
void Pictures::Register(std::string name, PictureFunction draw) { PictureTable()[std::move(name)] = std::move(draw); }

bool Pictures::Draw(std::string_view name, Canvas& canvas, Vec2 size, Color tint) {
    const auto& table = PictureTable();
    const auto it = table.find(name);
    // The false result lets SpriteRenderer and Image fall back to their plain shape; Button
    // ignores it, so an unknown icon leaves a gap.
    if (it == table.end()) return false;
    it->second(canvas, size, tint);
    return true;
}

// Read the product from right to left: move the camera to the origin, undo its rotation, scale
// world units to pixels with y flipped, then shift to the screen centre. With 0.01 world units per
// pixel, an unrotated camera at (2,1) and a 1080x1920 screen, the point (3,1) becomes (1,0), then
// (100,0), then (640,960).
Affine2 CameraAffine(const Camera& camera, Vec2 screenSize) {
    const float k = camera.WorldPerPixel();
    // A zero or negative scale falls back to one pixel per unit instead of dividing by it.
    const float inv = k > 0.0f ? 1.0f / k : 1.0f;
    const Transform& t = camera.GetTransform();
    const Vec2 p = t.Position().Xy();
    return Affine2::Translation({screenSize.x * 0.5f, screenSize.y * 0.5f}) *
           Affine2::Scale(camera.mirrored ? -inv : inv, -inv) * Affine2::Rotation(-t.Rotation()) *
           Affine2::Translation({-p.x, -p.y});
}

Affine2 DrawContext::ObjectToScreen(const Transform& transform, DrawSpace space) const {
    if (space == DrawSpace::World) return worldToScreen * LocalAffine(transform, false);
    const float k = fit.Scale();
    return Affine2::Translation({screenSize.x * 0.5f, screenSize.y * 0.5f}) * Affine2::Scale(k, k) *
           LocalAffine(transform, true);
}

void SpriteRenderer::Draw(Canvas& canvas, const DrawContext& context) const {
    const ScopedTransform place(canvas, context.ObjectToScreen(GetTransform(), space));
    const Color c = EffectiveColor();
    // A picture name that is not registered falls through to the plain shape.
    if (!picture.empty() && Pictures::Draw(picture, canvas, size, c)) return;
    if (shape == ShapeKind::Polygon) {
        if (points.size() >= 3) canvas.FillPolygon(points, c);
        return;
    }
    // A sprite has no corner radius of its own, so a rounded rectangle gets a quarter of its
    // shorter side.
    DrawShape(canvas, shape, size, std::min(size.x, size.y) * 0.25f, thickness, c);
}

void Image::Draw(Canvas& canvas, const DrawContext& context) const {
    const Color tint = Shown(color);
    if (tint.a <= 0.0f) return;
    const Affine2 m = context.ObjectToScreen(GetTransform(), space);
    const ScopedTransform place(canvas, m);
    const float fill = std::clamp(fillAmount, 0.0f, 1.0f);
    // A radial fill replaces both shape and picture: a ring becomes a band of its thickness,
    // anything else a pie slice. The sweep starts at angle 0, and its sign gives the direction: a
    // fill of 0.25 sweeps 90 degrees, or -90 when not clockwise.
    if (fillMethod == FillMethod::Radial) {
        if (fill <= 0.0f) return;
        const float outer = std::min(size.x, size.y) * 0.5f;
        const float inner = shape == ShapeKind::Ring ? std::max(0.0f, outer - thickness) : 0.0f;
        canvas.FillArc({}, inner, outer, 0.0f, (fillClockwise ? 360.0f : -360.0f) * fill, tint);
        return;
    }
    const bool clipped = fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical;
    if (clipped) {
        if (fill <= 0.0f) return;
        Rect part = Centered(size);
        if (fillMethod == FillMethod::Horizontal) {
            // For width 200 and fill 0.25, the part starts at -100 and is 50 wide; from the end, x
            // moves to -100 + 150 = 50 so that the right edge stays put. Shift x before shrinking
            // w, since the shift needs the full width.
            if (fillFromEnd) part.x += part.w * (1.0f - fill);
            part.w *= fill;
        } else {
            // Local y runs down, so filling from the bottom is the case that moves y: height 100
            // and fill 0.3 give y = -50 + 70 = 20 and h = 30.
            if (!fillFromEnd) part.y += part.h * (1.0f - fill);
            part.h *= fill;
        }
        // The shape is still drawn at full size and only cut by the clip, so its corners and
        // picture do not squash as the fill changes. The clip is in screen pixels, hence the
        // mapping through m. No return may come between this and PopClip; the one below runs only
        // for Along, which is not clipped.
        canvas.PushClip(ScreenBox(m, part));
    }
    // Along affects only the "outline" picture; other pictures and shapes are drawn whole with it.
    // The name is handled here before the picture table is asked, so an Image never reaches a
    // registered picture called "outline".
    if (picture == "outline" && fillMethod == FillMethod::Along) {
        if (fill <= 0.0f) return;
        const Color one[] = {tint};
        thread_local std::vector<Vec2> part;
        for (const auto& line : outline) {
            LeadingPart(line, fill, part);
            if (part.size() >= 2) canvas.Polyline(part, thickness, one, false);
        }
    } else if (picture == "outline") {
        for (const auto& line : outline) {
            const Color one[] = {tint};
            canvas.Polyline(line, thickness, one, true);
        }
    } else if (picture.empty() || !Pictures::Draw(picture, canvas, size, tint)) {
        DrawShape(canvas, shape, size, cornerRadius, thickness, tint);
    }
    if (clipped) canvas.PopClip();
}

float TextScale(const Engine& engine) { return engine.SwitchOn(kLargerTextKey) ? kLargerTextScale : 1.0f; }

float Text::DrawnSize(Canvas* canvas) const {
    const float scale = Attached() && !keepsSize ? TextScale(GetEngine()) : 1.0f;
    const float pixels = fontSize * scale;
    if (scale <= 1.0f || maxWidth <= 0.0f || canvas == nullptr) return pixels;
    const float width = canvas->MeasureText(text, pixels, bold ? FontWeight::Bold : FontWeight::Regular).x;
    return width > maxWidth ? std::max(fontSize, pixels * maxWidth / width) : pixels;
}

std::string Text::Lines(Canvas& canvas) const {
    const FontWeight weight = bold ? FontWeight::Bold : FontWeight::Regular;
    const float pixels = DrawnSize(&canvas);
    if (wrapWidth <= 0.0f || canvas.MeasureText(text, pixels, weight).x <= wrapWidth) return text;
    // Word by word: a line takes the next word while it still fits; a word wider than the
    // whole line stands on a line of its own.
    std::string out;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        const size_t gap = text.find(' ', at);
        const size_t end = gap == std::string::npos ? text.size() : gap;
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        const std::string longer = line.empty() ? word : line + " " + word;
        if (!line.empty() && canvas.MeasureText(longer, pixels, weight).x > wrapWidth) {
            out += line + "\n";
            line = word;
        } else {
            line = longer;
        }
    }
    return out + line;
}

void Text::Draw(Canvas& canvas, const DrawContext& context) const {
    const Color tint = Shown(color);
    if (text.empty() || tint.a <= 0.0f) return;
    const ScopedTransform place(canvas, context.ObjectToScreen(GetTransform(), space));
    const FontWeight weight = bold ? FontWeight::Bold : FontWeight::Regular;
    const float pixels = DrawnSize(&canvas);
    // Only a wrapping text needs its lines worked out; the others are drawn as they are.
    if (wrapWidth > 0.0f) {
        canvas.Text(Lines(canvas), {}, pixels, {align, AlignY::Middle}, tint, weight);
    } else {
        canvas.Text(text, {}, pixels, {align, AlignY::Middle}, tint, weight);
    }
}

void Slider::Draw(Canvas& canvas, const DrawContext& context) const {
    const ScopedTransform place(canvas, context.ObjectToScreen(GetTransform(), space));
    const float v = Normalized();
    if (look == SliderLook::Ring) {
        const float outer = std::min(size.x, size.y) * 0.5f;
        canvas.StrokeCircle({}, outer - thickness * 0.5f, thickness, backColor);
        if (v > 0.0f) canvas.FillArc({}, outer - thickness, outer, 0.0f, 360.0f * v, fillColor);
        // Marks between whole units, so a ring of three rounds reads as three parts.
        const Color mark = backColor.WithAlpha(std::min(1.0f, backColor.a * 3.0f));
        // A single tick would divide nothing, so marks need at least two. Three ticks fall at 0,
        // 120 and 240 degrees, each 3 degrees wide and centred on its angle, reaching 2 pixels
        // past both edges of the ring.
        for (int i = 0; i < ticks && ticks > 1; ++i) {
            const float a = 360.0f * static_cast<float>(i) / static_cast<float>(ticks);
            canvas.FillArc({}, outer - thickness - 2.0f, outer + 2.0f, a - 1.5f, 3.0f, mark);
        }
        return;
    }
    const Rect back = Centered(size);
    canvas.FillRoundedRect(back, size.y * 0.5f, backColor);
    if (v > 0.0f) canvas.FillRoundedRect({back.x, back.y, back.w * v, back.h}, size.y * 0.5f, fillColor);
}

float Button::LabelPixels(Canvas* measure) const {
    float pixels = OwnLabelPixels(measure);
    for (const Button* other : labelRow) {
        if (other != nullptr && other != this) pixels = std::min(pixels, other->OwnLabelPixels(measure));
    }
    return pixels;
}

float Button::OwnLabelPixels(Canvas* measure) const {
    const float normal = labelSize > 0.0f ? labelSize : size.y * 0.36f;
    const float pixels = normal * (Attached() ? TextScale(GetEngine()) : 1.0f);
    if (pixels <= normal || labelMaxWidth <= 0.0f || measure == nullptr) return pixels;
    const float width = measure->MeasureText(label, pixels, FontWeight::Bold).x;
    return width > labelMaxWidth ? std::max(normal, pixels * labelMaxWidth / width) : pixels;
}

void Button::Draw(Canvas& canvas, const DrawContext& context) const {
    const ScopedTransform place(canvas, context.ObjectToScreen(GetTransform(), space));
    const Rect r = Centered(size);
    const float faded = interactable ? 1.0f : 0.45f;
    const Color fill = color.WithAlpha(color.a * faded);
    const Color ink = labelColor.WithAlpha(labelColor.a * faded);
    const float radius = cornerRadius < 0.0f ? size.y * 0.5f : cornerRadius;
    if (fill.a > 0.0f) canvas.FillRoundedRect(r, radius, fill);
    if (!icon.empty()) {
        const float s = IconSize();
        canvas.PushTransform(Affine2::Translation({IconX(), 0.0f}));
        Pictures::Draw(icon, canvas, {s, s}, ink);
        canvas.PopTransform();
    }
    if (!label.empty()) {
        canvas.Text(label, {LabelX(), 0.0f}, LabelPixels(&canvas), {AlignX::Center, AlignY::Middle}, ink, FontWeight::Bold);
    }
    // Under a finger: a shade over the whole control, its label and what lies on it.
    if (pressed_ && interactable) canvas.FillRoundedRect(r, radius, Color{0.05f, 0.07f, 0.1f, 0.18f});
}

namespace {

// A trail drawn in lanes: each run of points that keeps one lane width is its own line,
// moved across to its lane; a lane's change of place is eased over a few points each way, and
// a change of width comes at the narrower one's end, so a line makes room for the one beside
// it without a step.
struct LaneRuns {
    static constexpr int kEase = 3;  // points each way

    // Scratch kept from frame to frame.
    std::vector<Vec2> rights;
    std::vector<float> centres;
    std::vector<float> widths;
    std::vector<Vec2> moved;

    void Reserve(size_t n) {
        if (rights.capacity() >= n) return;
        rights.reserve(n);
        centres.reserve(n);
        widths.reserve(n);
        moved.reserve(n);
    }

    // Right of the running direction at each point, y up as the world is.
    void Normals(const std::vector<Vec2>& pts) {
        rights.clear();
        const size_t n = pts.size();
        Vec2 last{0.0f, -1.0f};
        for (size_t k = 0; k < n; ++k) {
            const Vec2 d = pts[std::min(k + 1, n - 1)] - pts[k > 0 ? k - 1 : 0];
            const float len = Length(d);
            if (len > 1e-6f) last = Vec2{d.y, -d.x} * (1.0f / len);
            rights.push_back(last);
        }
        // The first point takes its neighbour's direction when it had none of its own.
        if (n > 1 && Length(pts[1] - pts[0]) <= 1e-6f) rights[0] = rights[1];
    }

    // Eased centres and the narrowest width near each point, from each point's [lo, hi].
    template <typename Span>
    void Ease(size_t n, Span span) {
        centres.clear();
        widths.clear();
        for (size_t k = 0; k < n; ++k) {
            const size_t from = k >= kEase ? k - kEase : 0;
            const size_t to = std::min(n - 1, k + kEase);
            float sum = 0.0f;
            float narrowest = 1e9f;
            for (size_t j = from; j <= to; ++j) {
                const auto [lo, hi] = span(j);
                sum += (lo + hi) * 0.5f;
                narrowest = std::min(narrowest, hi - lo);
            }
            centres.push_back(sum / static_cast<float>(to - from + 1));
            widths.push_back(narrowest);
        }
    }

    // Draws each run of one width, `scale` world units a part of the width, less `trim`
    // where a lane is narrower than the whole line.
    void Draw(Canvas& canvas, const std::vector<Vec2>& pts, std::span<const Color> colors, float scale, float full,
              float trim) {
        const size_t n = pts.size();
        size_t start = 0;
        while (start < n) {
            size_t end = start + 1;
            while (end < n && widths[end] == widths[start]) ++end;
            // Each run reaches the first point of the next, so the two meet without a gap.
            const size_t last = std::min(end, n - 1);
            moved.clear();
            for (size_t k = start; k <= last; ++k) moved.push_back(pts[k] + rights[k] * (centres[k] * scale));
            const float thickness = widths[start] * scale - (widths[start] < full ? trim : 0.0f);
            const std::span<const Color> c = colors.size() == n ? colors.subspan(start, last - start + 1) : colors;
            if (thickness > 0.0f) canvas.Polyline(moved, thickness, c, false);
            start = end;
        }
    }
};

}  // namespace

void AnimatedTrail::Draw(Canvas& canvas, const DrawContext& context) const {
    if (points_.size() < 2) return;
    const ScopedTransform place(canvas, context.worldToScreen);
    // Kept from frame to frame: a running round draws its trails without allocating.
    thread_local std::vector<Vec2> pts;
    thread_local std::vector<Color> colors;
    if (pts.capacity() < kReservedPoints) {
        pts.reserve(kReservedPoints);
        colors.reserve(kReservedPoints);
    }
    pts.clear();
    colors.clear();
    for (const Vec3& p : points_) pts.push_back(p.Xy());
    // The newest segment grows toward its point over its duration.
    const Vec2 from = pts[pts.size() - 2];
    pts.back() = from + (pts.back() - from) * Progress();
    const float last = static_cast<float>(pts.size() - 1);
    for (size_t i = 0; i < pts.size(); ++i) colors.push_back(Mix(startColor, endColor, static_cast<float>(i) / last));
    // Made ready with the first trail drawn, before any line shares its track.
    thread_local LaneRuns runs;
    runs.Reserve(std::max(kReservedPoints, pts.size()));
    if (!shared_) {
        if (outlineWidth > 0.0f) {
            // One colour for the whole casing: the canvas takes a single colour for all points.
            canvas.Polyline(pts, width + 2.0f * outlineWidth, {&outlineColor, 1}, false);
        }
        canvas.Polyline(pts, width, colors, false);
        return;
    }
    runs.Normals(pts);
    const size_t n = pts.size();
    constexpr float kEdge = 0.5f - 1e-3f;
    if (outlineWidth > 0.0f && width > 0.0f) {
        // The casing keeps to the lane's own part of the width, reaching out only where the
        // lane is an edge of the whole line: it parts lanes without covering the one beside.
        const float out = outlineWidth / width;
        runs.Ease(n, [&](size_t k) {
            const TrailLane& l = lanes_[k];
            const float lo = l.centre - l.width * 0.5f;
            const float hi = l.centre + l.width * 0.5f;
            return std::pair<float, float>{lo <= -kEdge ? lo - out : lo, hi >= kEdge ? hi + out : hi};
        });
        runs.Draw(canvas, pts, {&outlineColor, 1}, width, 1.0f + 2.0f * out, 0.0f);
    }
    runs.Ease(n, [&](size_t k) {
        const TrailLane& l = lanes_[k];
        return std::pair<float, float>{l.centre - l.width * 0.5f, l.centre + l.width * 0.5f};
    });
    runs.Draw(canvas, pts, colors, width, 1.0f, laneGap);
}

namespace {

// Only a panel on the root itself counts. With that panel disabled, the root is drawn in the
// ordinary passes instead.
bool IsOverlay(const Transform& root) {
    const Panel* panel = root.Object().GetComponent<Panel>();
    return panel != nullptr && panel->overlay && panel->Enabled();
}

// The part of the screen a clipping scroll view shows, within the clip around it (the
// canvas's: the tree pushes each view's clip there while it draws what the view holds).
std::optional<Rect> ViewClip(const GameObject& o, const DrawContext& context, const Canvas& canvas) {
    const ScrollView* view = o.GetComponent<ScrollView>();
    if (view == nullptr || !view->IsLive() || !view->clip) return std::nullopt;
    const ScreenRect r = ScreenRectOf(o.GetTransform(), view->size, context.fit);
    const Rect clip{r.center.x - r.halfSize.x, r.center.y - r.halfSize.y, r.halfSize.x * 2.0f, r.halfSize.y * 2.0f};
    const Rect screen{0.0f, 0.0f, context.screenSize.x, context.screenSize.y};
    const std::optional<Rect> around = canvas.TopClip();
    return Canvas::Intersection(clip, around ? Canvas::Intersection(*around, screen) : screen);
}

// Draws an object's own widgets, then its children in order, so children cover their parent and
// later siblings cover earlier ones. Only the sign of sortingLayer matters here, choosing the
// pass; sortingOrder is not used. Both early returns after the active check come before any push,
// which keeps the clip and alpha stacks balanced.
void DrawScreenTree(Canvas& canvas, const DrawContext& context, const Transform& t, bool backdrop) {
    const GameObject& o = t.Object();
    if (!o.ActiveInHierarchy()) return;
    const std::optional<Rect> clip = ViewClip(o, context, canvas);
    // A view scrolled wholly off the screen (another page) draws nothing at all.
    if (clip && (clip->w <= 0.0f || clip->h <= 0.0f)) return;
    const Panel* panel = o.GetComponent<Panel>();
    const bool grouped = panel != nullptr && panel->Enabled();
    if (grouped) {
        if (panel->alpha <= 0.0f) return;
        canvas.PushAlpha(panel->alpha);
    }
    for (const auto& c : o.Components()) {
        const auto* d = dynamic_cast<const Drawable*>(c.get());
        if (d != nullptr && d->space == DrawSpace::Screen && d->IsLive() && (d->sortingLayer < 0) == backdrop) {
            d->Draw(canvas, context);
        }
    }
    // Pushed after the object's own widgets, so a view's clip cuts what it holds but not the
    // view's own background.
    if (clip) canvas.PushClip(*clip);
    for (const Transform* child : t.Children()) DrawScreenTree(canvas, context, *child, backdrop);
    if (clip) canvas.PopClip();
    if (grouped) canvas.PopAlpha();
}

}  // namespace

void Renderer::Draw(const Engine& engine, Canvas& canvas) {
    const Camera* camera = engine.MainCamera();
    DrawContext context;
    context.camera = camera;
    context.screenSize = canvas.Size();
    context.fit = {context.screenSize, engine.Fit().safe};
    if (camera != nullptr) context.worldToScreen = CameraAffine(*camera, context.screenSize);
    canvas.Clear(camera != nullptr ? camera->background : Color{0.0f, 0.0f, 0.0f, 1.0f});
    canvas.ResetClips();

    // A world drawable and its place in the walk, which breaks ties in the sort.
    struct Placed {
        const Drawable* drawable;
        size_t walk;
    };
    // Kept from frame to frame: drawing a frame allocates nothing once they have grown.
    thread_local std::vector<const Scene*> scenes;
    thread_local std::vector<Placed> world;
    scenes.clear();
    world.clear();
    for (int i = 0; i < engine.SceneCount(); ++i) scenes.push_back(&engine.SceneAt(i));
    scenes.push_back(&engine.KeepAliveScene());

    for (const Scene* s : scenes) {
        for (const auto& o : s->Objects()) {
            if (!o->ActiveInHierarchy()) continue;
            for (const auto& c : o->Components()) {
                const auto* d = dynamic_cast<const Drawable*>(c.get());
                if (d != nullptr && d->space == DrawSpace::World && d->IsLive()) world.push_back({d, world.size()});
            }
        }
    }
    std::sort(world.begin(), world.end(), [](const Placed& a, const Placed& b) {
        if (a.drawable->sortingLayer != b.drawable->sortingLayer) return a.drawable->sortingLayer < b.drawable->sortingLayer;
        if (a.drawable->sortingOrder != b.drawable->sortingOrder) return a.drawable->sortingOrder < b.drawable->sortingOrder;
        return a.walk < b.walk;
    });
    // Backdrops first: world and screen drawables on negative sorting layers lie behind the rest.
    for (const bool backdrop : {true, false}) {
        if (camera != nullptr) {
            for (const Placed& p : world) {
                if ((p.drawable->sortingLayer < 0) == backdrop) p.drawable->Draw(canvas, context);
            }
        }
        for (const Scene* s : scenes) {
            for (const Transform* root : s->RootTransforms()) {
                if (!IsOverlay(*root)) DrawScreenTree(canvas, context, *root, backdrop);
            }
        }
    }
    // Overlays last, over everything, each whole (its backdrop layers included).
    for (const Scene* s : scenes) {
        for (const Transform* root : s->RootTransforms()) {
            if (!IsOverlay(*root)) continue;
            DrawScreenTree(canvas, context, *root, true);
            DrawScreenTree(canvas, context, *root, false);
        }
    }
    // The keys' focus over all of it.
    engine.GetKeyFocus().Draw(engine, canvas);
}

}  // namespace lt
