/*
 * Turns each drawing call into a stored DrawCall instead of pixels. Each shape or text method goes
 * through Record, which copies the transform, group alpha and clip in force at that moment, and
 * then fills in the fields its kind uses. The push and pop methods keep two stacks whose entries
 * are already combined with those below, so the top entry is the whole state. Count, Find,
 * FindText and Texts read the list back in drawing order until Reset empties it.
 */
#include "platform/recording_canvas.h"

#include <algorithm>

namespace lt {
namespace {

// DejaVu Sans averages a little over half an em per character; bold runs wider. The line
// height is the font's ascent plus descent.
constexpr float kAdvancePerEm = 0.55f;
// Both advances are shares of the pixel size: ten bold characters at size 100 measure 10 * 62 =
// 620 wide, ten regular ones 550.
constexpr float kBoldAdvancePerEm = 0.62f;
constexpr float kLineHeightPerEm = 1.17f;

// Code points, not bytes: Turkish letters take two bytes each.
size_t CodePoints(std::string_view utf8) {
    // Bytes of the form 10xxxxxx continue a character, so counting the others counts characters:
    // the two bytes C5 9F give 1. The encoding is not validated.
    size_t count = 0;
    for (const char c : utf8) {
        if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) ++count;
    }
    return count;
}

}  // namespace

// There is no default case, so a compiler that checks enum switches can report a kind left out
// here; a value outside the enum comes back as "?".
const char* DrawKindName(DrawKind kind) {
    switch (kind) {
        case DrawKind::Clear: return "Clear";
        case DrawKind::FillCircle: return "FillCircle";
        case DrawKind::StrokeCircle: return "StrokeCircle";
        case DrawKind::FillArc: return "FillArc";
        case DrawKind::Polyline: return "Polyline";
        case DrawKind::FillPolygon: return "FillPolygon";
        case DrawKind::FillRect: return "FillRect";
        case DrawKind::FillRoundedRect: return "FillRoundedRect";
        case DrawKind::StrokeRoundedRect: return "StrokeRoundedRect";
        case DrawKind::FillShaded: return "FillShaded";
        case DrawKind::Text: return "Text";
    }
    return "?";
}

// Multiplies the two alphas: a half-transparent colour under a group alpha of 0.5 comes out at a
// quarter. Only the first colour counts, even for a polyline or shaded shape with several.
Color DrawCall::EffectiveColor() const {
    const Color c = FirstColor();
    return c.WithAlpha(c.a * alpha);
}

// The reference points into calls_, and the next recorded call may move the vector's storage, so
// callers must finish filling it in before anything else is recorded.
DrawCall& RecordingCanvas::Record(DrawKind kind, Color color) {
    DrawCall& call = calls_.emplace_back();
    call.kind = kind;
    call.colors.push_back(color);
    // State is copied, not referenced, so later pushes, pops and clip changes leave this call as
    // it was. An empty stack means identity or full opacity.
    call.transform = transforms_.empty() ? Affine2{} : transforms_.back();
    call.alpha = alphas_.empty() ? 1.0f : alphas_.back();
    call.clip = clip_;
    return call;
}

void RecordingCanvas::Clear(Color color) {
    DrawCall& call = Record(DrawKind::Clear, color);
    // A clear covers the whole canvas whatever is pushed, so the state Record copied is replaced
    // by neutral values. The stacks themselves stay as they are for later calls.
    call.transform = {};
    call.alpha = 1.0f;
    call.clip.reset();
    call.rect = {0.0f, 0.0f, size_.x, size_.y};
}

void RecordingCanvas::FillCircle(Vec2 center, float radius, Color color) {
    DrawCall& call = Record(DrawKind::FillCircle, color);
    call.points.push_back(center);
    call.radius = radius;
}

void RecordingCanvas::StrokeCircle(Vec2 center, float radius, float thickness, Color color) {
    DrawCall& call = Record(DrawKind::StrokeCircle, color);
    call.points.push_back(center);
    call.radius = radius;
    call.thickness = thickness;
}

void RecordingCanvas::FillArc(Vec2 center, float innerRadius, float outerRadius, float startDegrees,
                              float sweepDegrees, Color color) {
    DrawCall& call = Record(DrawKind::FillArc, color);
    call.points.push_back(center);
    // The outer radius goes into the field shared with circles; only arcs fill in innerRadius.
    call.innerRadius = innerRadius;
    call.radius = outerRadius;
    call.startDegrees = startDegrees;
    call.sweepDegrees = sweepDegrees;
}

void RecordingCanvas::Polyline(std::span<const Vec2> points, float thickness, std::span<const Color> colors,
                               bool closed) {
    // The colour passed here is a placeholder that the assign below replaces. With an empty colour
    // list the call ends up with no colours, and FirstColor then falls back to a default Color.
    DrawCall& call = Record(DrawKind::Polyline, Color{});
    call.points.assign(points.begin(), points.end());
    call.colors.assign(colors.begin(), colors.end());
    call.thickness = thickness;
    call.closed = closed;
}

void RecordingCanvas::FillPolygon(std::span<const Vec2> points, Color color) {
    DrawCall& call = Record(DrawKind::FillPolygon, color);
    call.points.assign(points.begin(), points.end());
}

// Points and colours are kept but the indices are not, so a recorded call tells where the vertices
// are, not how they are joined.
void RecordingCanvas::FillShaded(std::span<const Vec2> points, std::span<const Color> colors,
                                 std::span<const int> /*indices*/) {
    DrawCall& call = Record(DrawKind::FillShaded, colors.empty() ? Color{} : colors.front());
    call.points.assign(points.begin(), points.end());
    call.colors.assign(colors.begin(), colors.end());
}

void RecordingCanvas::FillRect(const Rect& rect, Color color) { Record(DrawKind::FillRect, color).rect = rect; }

void RecordingCanvas::FillRoundedRect(const Rect& rect, float radius, Color color) {
    DrawCall& call = Record(DrawKind::FillRoundedRect, color);
    call.rect = rect;
    call.radius = radius;
}

void RecordingCanvas::StrokeRoundedRect(const Rect& rect, float radius, float thickness, Color color) {
    DrawCall& call = Record(DrawKind::StrokeRoundedRect, color);
    call.rect = rect;
    call.radius = radius;
    call.thickness = thickness;
}

void RecordingCanvas::DrawText(std::string_view utf8, Vec2 anchor, float pixelSize, TextAlign align, Color color,
                               FontWeight weight) {
    DrawCall& call = Record(DrawKind::Text, color);
    call.points.push_back(anchor);
    call.text.assign(utf8);
    call.pixelSize = pixelSize;
    call.align = align;
    call.weight = weight;
}

Vec2 RecordingCanvas::Measure(std::string_view utf8, float pixelSize, FontWeight weight) {
    return EstimateTextSize(utf8, pixelSize, weight);
}

// Splits the text at newlines and takes the widest line for the width and the number of lines for
// the height. At regular size 100, "ab\nc" gives 2 * 55 = 110 wide and 2 * 117 = 234 high.
Vec2 EstimateTextSize(std::string_view utf8, float pixelSize, FontWeight weight) {
    // Written as a negated comparison so that a NaN size is turned away along with zero and
    // negative ones.
    if (utf8.empty() || !(pixelSize > 0.0f)) return {};
    const float advance = (weight == FontWeight::Bold ? kBoldAdvancePerEm : kAdvancePerEm) * pixelSize;
    size_t widest = 0;
    size_t lines = 0;
    size_t start = 0;
    // The comparison includes the end of the text, so a trailing newline adds an empty last line:
    // "ab\n" counts as two lines.
    while (start <= utf8.size()) {
        const size_t end = std::min(utf8.find('\n', start), utf8.size());
        widest = std::max(widest, CodePoints(utf8.substr(start, end - start)));
        ++lines;
        start = end + 1;
    }
    return {advance * static_cast<float>(widest), kLineHeightPerEm * pixelSize * static_cast<float>(lines)};
}

void RecordingCanvas::PushTransform(const Affine2& transform) {
    const Affine2 below = transforms_.empty() ? Affine2{} : transforms_.back();
    // The product is stored rather than the bare transform, so Record needs only the top entry and
    // a pop restores the outer state exactly. The order of the factors matters: the outer one
    // stays on the left.
    transforms_.push_back(below * transform);
}

void RecordingCanvas::PopTransform() {
    // A pop without a push is ignored, so the depth stops at zero.
    if (!transforms_.empty()) transforms_.pop_back();
}

void RecordingCanvas::PushAlpha(float alpha) {
    const float below = alphas_.empty() ? 1.0f : alphas_.back();
    // Nested groups multiply: 0.5 inside 0.5 gives 0.25. The clamp keeps an inner group from being
    // more opaque than the one around it, so pushing 3 acts like pushing 1.
    alphas_.push_back(below * std::clamp(alpha, 0.0f, 1.0f));
}

void RecordingCanvas::PopAlpha() {
    if (!alphas_.empty()) alphas_.pop_back();
}

// Replaces the clip instead of intersecting it with the one before; no value means unclipped.
void RecordingCanvas::SetClip(std::optional<Rect> clip) { clip_ = clip; }

// Also drops pushes left open by the last frame, so they cannot affect the next. Pointers obtained
// from Find or FindText are invalid afterwards.
void RecordingCanvas::Reset() {
    calls_.clear();
    transforms_.clear();
    alphas_.clear();
    clip_.reset();
    ResetClips();
}

int RecordingCanvas::Count(DrawKind kind) const {
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [kind](const DrawCall& c) { return c.kind == kind; }));
}

// The pointers lead into calls_ and hold only until the next recorded call or Reset.
std::vector<const DrawCall*> RecordingCanvas::Find(DrawKind kind) const {
    std::vector<const DrawCall*> found;
    for (const DrawCall& c : calls_) {
        if (c.kind == kind) found.push_back(&c);
    }
    return found;
}

const DrawCall* RecordingCanvas::FindText(std::string_view text) const {
    // Walks backwards so that the newest of several equal texts is found first.
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it) {
        if (it->kind == DrawKind::Text && it->text == text) return &*it;
    }
    return nullptr;
}

std::vector<std::string> RecordingCanvas::Texts() const {
    std::vector<std::string> texts;
    for (const DrawCall& c : calls_) {
        if (c.kind == DrawKind::Text) texts.push_back(c.text);
    }
    return texts;
}

}  // namespace lt
