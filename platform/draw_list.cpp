/*
 * Records drawing calls as small fixed-size entries and keeps their points, colours, indices and
 * text in shared buffers. Each drawing method goes through Add, which stamps the entry with the
 * combined transform, alpha and clip, so an entry can be replayed without the pushes and pops
 * around it. Replay hands entries to ReplayCall, which must read the numbers in p in the order the
 * recording method wrote them. Comparison works on raw bytes, first the entries and then the
 * buffer ranges they name. Reset has to come before a new frame, or its calls are added to the old
 * ones.
 */
#include "platform/draw_list.h"

#include <algorithm>
#include <cstring>

#include "platform/recording_canvas.h"

namespace lt {

namespace {

template <class T>
bool SameSpan(const std::vector<T>& a, uint32_t aFrom, const std::vector<T>& b, uint32_t bFrom, uint32_t count) {
    // The zero test comes first because an empty vector may return a null data pointer, which
    // memcmp must not be given even for zero bytes.
    return count == 0 || std::memcmp(a.data() + aFrom, b.data() + bFrom, count * sizeof(T)) == 0;
}

}  // namespace

// Padding bytes have no defined value, so a type that gained any could make equal calls look
// different. The build stops here instead.
static_assert(sizeof(Vec2) == 2 * sizeof(float) && sizeof(Color) == 4 * sizeof(float) &&
                  sizeof(Affine2) == 6 * sizeof(float) && sizeof(Rect) == 4 * sizeof(float),
              "draw lists compare these as plain bytes");

DrawList::DrawList(Vec2 size) : size_(size) {
    // Room for a busy frame (a round's twelve lines at their longest) from the start.
    calls_.reserve(512);
    points_.reserve(16384);
    colors_.reserve(16384);
}

// Clearing the vectors keeps their capacity, which is what lets the next frame record without
// allocating. The measure pointer is not owned and must stay valid for as long as text is measured
// through this list.
void DrawList::Reset(Vec2 size, Canvas* measure) {
    size_ = size;
    measure_ = measure;
    calls_.clear();
    points_.clear();
    colors_.clear();
    indices_.clear();
    text_.clear();
    transforms_.clear();
    alphas_.clear();
    clip_.reset();
}

// Appends an entry carrying the state in force now; a later push, pop or clip change does not
// touch it. The returned reference points into calls_, so it holds only until the next Add, which
// may move the vector.
DrawList::Call& DrawList::Add(Op op, Color color) {
    Call& call = calls_.emplace_back();
    call.op = op;
    call.color = color;
    // The top of the stack is already the product of the pushes below it, so one copy is enough.
    // With an empty stack the entry keeps its defaults.
    if (!transforms_.empty()) call.transform = transforms_.back();
    if (!alphas_.empty()) call.alpha = alphas_.back();
    if (clip_) {
        call.clipped = 1;
        call.clip = *clip_;
    }
    return call;
}

// Stores an offset, not a pointer, because points_ may move as it grows. With 10 points already
// held, a call with 4 gets points = 10 and pointCount = 4.
void DrawList::AddPoints(Call& call, std::span<const Vec2> points) {
    // The offset must be read before the insert, while size() is still the index of the first new
    // point.
    call.points = static_cast<uint32_t>(points_.size());
    call.pointCount = static_cast<uint32_t>(points.size());
    points_.insert(points_.end(), points.begin(), points.end());
}

void DrawList::AddColors(Call& call, std::span<const Color> colors) {
    call.colors = static_cast<uint32_t>(colors_.size());
    call.colorCount = static_cast<uint32_t>(colors.size());
    colors_.insert(colors_.end(), colors.begin(), colors.end());
}

// Add stamps the current state as usual, and the lines below take it off again. Two clears of one
// colour therefore compare equal whatever was pushed when they were recorded.
void DrawList::Clear(Color color) {
    Call& call = Add(Op::Clear, color);
    // A clear covers the whole screen whatever the state.
    call.transform = {};
    call.alpha = 1.0f;
    call.clipped = 0;
    call.clip = {};
}

void DrawList::FillCircle(Vec2 center, float radius, Color color) {
    Call& call = Add(Op::FillCircle, color);
    call.p[0] = center.x;
    call.p[1] = center.y;
    call.p[2] = radius;
}

void DrawList::StrokeCircle(Vec2 center, float radius, float thickness, Color color) {
    Call& call = Add(Op::StrokeCircle, color);
    call.p[0] = center.x;
    call.p[1] = center.y;
    call.p[2] = radius;
    call.p[3] = thickness;
}

// The centre goes in p[0] and p[1], as for circles and text, because ReplayCall builds its centre
// from those two slots for every operation that has one.
void DrawList::FillArc(Vec2 center, float innerRadius, float outerRadius, float startDegrees, float sweepDegrees,
                       Color color) {
    Call& call = Add(Op::FillArc, color);
    call.p[0] = center.x;
    call.p[1] = center.y;
    call.p[2] = innerRadius;
    call.p[3] = outerRadius;
    call.p[4] = startDegrees;
    call.p[5] = sweepDegrees;
}

void DrawList::Polyline(std::span<const Vec2> points, float thickness, std::span<const Color> colors, bool closed) {
    Call& call = Add(Op::Polyline, Color{});
    // The entry's own colour stays at its default, since the line takes its colours from the span.
    // Thickness sits in p[0] because there is no centre to store.
    call.p[0] = thickness;
    call.closed = closed ? 1 : 0;
    AddPoints(call, points);
    AddColors(call, colors);
}

void DrawList::FillPolygon(std::span<const Vec2> points, Color color) {
    Call& call = Add(Op::FillPolygon, color);
    AddPoints(call, points);
}

void DrawList::FillRect(const Rect& rect, Color color) {
    Call& call = Add(Op::FillRect, color);
    call.p[0] = rect.x;
    call.p[1] = rect.y;
    call.p[2] = rect.w;
    call.p[3] = rect.h;
}

void DrawList::FillRoundedRect(const Rect& rect, float radius, Color color) {
    Call& call = Add(Op::FillRoundedRect, color);
    call.p[0] = rect.x;
    call.p[1] = rect.y;
    call.p[2] = rect.w;
    call.p[3] = rect.h;
    call.p[4] = radius;
}

void DrawList::StrokeRoundedRect(const Rect& rect, float radius, float thickness, Color color) {
    Call& call = Add(Op::StrokeRoundedRect, color);
    call.p[0] = rect.x;
    call.p[1] = rect.y;
    call.p[2] = rect.w;
    call.p[3] = rect.h;
    call.p[4] = radius;
    call.p[5] = thickness;
}

void DrawList::FillShaded(std::span<const Vec2> points, std::span<const Color> colors, std::span<const int> indices) {
    Call& call = Add(Op::FillShaded, Color{});
    AddPoints(call, points);
    AddColors(call, colors);
    // Index values are stored as given, counted from this call's first point. They need no
    // shifting, because replay passes a span that starts at that same point.
    call.indices = static_cast<uint32_t>(indices_.size());
    call.indexCount = static_cast<uint32_t>(indices.size());
    indices_.insert(indices_.end(), indices.begin(), indices.end());
}

void DrawList::DrawText(std::string_view utf8, Vec2 anchor, float pixelSize, TextAlign align, Color color,
                        FontWeight weight) {
    Call& call = Add(Op::Text, color);
    call.p[0] = anchor.x;
    call.p[1] = anchor.y;
    call.p[2] = pixelSize;
    call.alignX = static_cast<uint8_t>(align.x);
    call.alignY = static_cast<uint8_t>(align.y);
    call.weight = static_cast<uint8_t>(weight);
    call.text = static_cast<uint32_t>(text_.size());
    // The length is in bytes, not characters, so a multi-byte UTF-8 character counts more than
    // once.
    call.textSize = static_cast<uint32_t>(utf8.size());
    text_.append(utf8);
}

Vec2 DrawList::Measure(std::string_view utf8, float pixelSize, FontWeight weight) {
    return measure_ != nullptr ? measure_->MeasureText(utf8, pixelSize, weight) : EstimateTextSize(utf8, pixelSize, weight);
}

// Stores the product with the transform below rather than the bare argument, so popping restores
// the outer transform without any inverse.
void DrawList::PushTransform(const Affine2& transform) {
    const Affine2 below = transforms_.empty() ? Affine2{} : transforms_.back();
    transforms_.push_back(below * transform);
}

// A pop without a matching push is ignored, since calling pop_back on an empty vector is
// undefined.
void DrawList::PopTransform() {
    if (!transforms_.empty()) transforms_.pop_back();
}

void DrawList::PushAlpha(float alpha) {
    // NaN and infinities become 0, so the group vanishes; other values are held within 0 to 1.
    // Nested groups multiply: 0.5 inside 0.5 records 0.25.
    const float clamped = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 0.0f;
    alphas_.push_back((alphas_.empty() ? 1.0f : alphas_.back()) * clamped);
}

void DrawList::PopAlpha() {
    if (!alphas_.empty()) alphas_.pop_back();
}

void DrawList::SetClip(std::optional<Rect> clip) { clip_ = clip; }

// ---- comparing ----

bool DrawList::SameCall(size_t index, const DrawList& other) const {
    // Both lists must have an entry at index; CommonPrefix ensures this by stopping at the shorter
    // list.
    const Call& a = calls_[index];
    const Call& b = other.calls_[index];
    if (std::memcmp(&a, &b, sizeof(Call)) != 0) {
        // The calls may be alike at other places in their buffers.
        Call shifted = b;
        // Offsets depend on what was recorded earlier, not on what the call draws. If a's points
        // start at 10 and b's at 14, taking a's offsets leaves only real differences; the counts
        // are still compared.
        shifted.points = a.points;
        shifted.colors = a.colors;
        shifted.indices = a.indices;
        shifted.text = a.text;
        if (std::memcmp(&a, &shifted, sizeof(Call)) != 0) return false;
    }
    // The entries match by now, so both have the same counts and a's counts serve for both
    // buffers. The contents are read at each list's own offset.
    return SameSpan(points_, a.points, other.points_, b.points, a.pointCount) &&
           SameSpan(colors_, a.colors, other.colors_, b.colors, a.colorCount) &&
           SameSpan(indices_, a.indices, other.indices_, b.indices, a.indexCount) &&
           (a.textSize == 0 || std::memcmp(text_.data() + a.text, other.text_.data() + b.text, a.textSize) == 0);
}

// Stops at the first difference, so equal calls after it are not counted. Lists A B C and A X C
// have a prefix of 1.
size_t DrawList::CommonPrefix(const DrawList& other) const {
    const size_t n = std::min(calls_.size(), other.calls_.size());
    size_t i = 0;
    while (i < n && SameCall(i, other)) ++i;
    return i;
}

bool DrawList::operator==(const DrawList& other) const {
    // The cheap checks on size and call count come first, so the buffers are read only when those
    // agree.
    return size_ == other.size_ && calls_.size() == other.calls_.size() && CommonPrefix(other) == calls_.size();
}

// ---- replaying ----

void DrawList::ReplayCall(Canvas& canvas, const Call& call) const {
    const std::span<const Vec2> points(points_.data() + call.points, call.pointCount);
    const std::span<const Color> colors(colors_.data() + call.colors, call.colorCount);
    // Both are built for every operation, though only some use them; for a polyline, p[0] is a
    // thickness and neither value is read.
    const Vec2 center{call.p[0], call.p[1]};
    const Rect rect{call.p[0], call.p[1], call.p[2], call.p[3]};
    switch (call.op) {
        case Op::Clear: canvas.Clear(call.color); break;
        case Op::FillCircle: canvas.FillCircle(center, call.p[2], call.color); break;
        case Op::StrokeCircle: canvas.StrokeCircle(center, call.p[2], call.p[3], call.color); break;
        case Op::FillArc: canvas.FillArc(center, call.p[2], call.p[3], call.p[4], call.p[5], call.color); break;
        case Op::Polyline: canvas.Polyline(points, call.p[0], colors, call.closed != 0); break;
        case Op::FillPolygon: canvas.FillPolygon(points, call.color); break;
        case Op::FillRect: canvas.FillRect(rect, call.color); break;
        case Op::FillRoundedRect: canvas.FillRoundedRect(rect, call.p[4], call.color); break;
        case Op::StrokeRoundedRect: canvas.StrokeRoundedRect(rect, call.p[4], call.p[5], call.color); break;
        case Op::FillShaded:
            canvas.FillShaded(points, colors, std::span<const int>(indices_.data() + call.indices, call.indexCount));
            break;
        case Op::Text:
            canvas.Text(std::string_view(text_.data() + call.text, call.textSize), center, call.p[2],
                        {static_cast<AlignX>(call.alignX), static_cast<AlignY>(call.alignY)}, call.color,
                        static_cast<FontWeight>(call.weight));
            break;
    }
}

void DrawList::Replay(Canvas& canvas, size_t from, size_t to) const {
    // The default end, SIZE_MAX, is cut to the list's length here. If from is at or past the end,
    // nothing is drawn.
    to = std::min(to, calls_.size());
    // The clip is set only when it changes from call to call.
    canvas.SetClip(std::nullopt);
    std::optional<Rect> clip;
    for (size_t i = from; i < to; ++i) {
        const Call& call = calls_[i];
        // A recorded clear carries no clip, so a clip left by the call before it is lifted before
        // the screen is cleared.
        const std::optional<Rect> wanted = call.clipped ? std::optional<Rect>(call.clip) : std::nullopt;
        if (wanted != clip) {
            canvas.SetClip(wanted);
            clip = wanted;
        }
        if (call.op == Op::Clear) {
            ReplayCall(canvas, call);
            continue;
        }
        const bool faded = call.alpha != 1.0f;
        if (faded) canvas.PushAlpha(call.alpha);
        // The recorded transform is already the full product, so one push per call is enough, and
        // its pop keeps it from reaching the next call.
        canvas.PushTransform(call.transform);
        ReplayCall(canvas, call);
        canvas.PopTransform();
        if (faded) canvas.PopAlpha();
    }
    if (clip) canvas.SetClip(std::nullopt);
}

}  // namespace lt
