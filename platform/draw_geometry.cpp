/*
 * Turns circles, arcs, polylines, polygons and rectangles into coloured triangles whose soft edge
 * is a fringe, a narrow band that fades to alpha 0. A MeshCanvas drawing call runs Begin, which
 * fits fringe and curve tolerance to the current scale and empties the shared mesh, then a
 * Tessellator method, which appends geometry in local coordinates, then Finish, which applies
 * transform and group alpha and submits the mesh. The Tessellator's scratch vectors are
 * overwritten from shape to shape, so one instance works on one shape at a time. Letterboxing,
 * clips and text corners are worked out here too, in output pixels.
 */
#include "platform/draw_geometry.h"

#include <algorithm>
#include <cmath>

namespace lt {
namespace {

constexpr float kTwoPi = 2.0f * kPi;
constexpr float kHalfPi = 0.5f * kPi;

bool Finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }
float SqrDistance(Vec2 a, Vec2 b) { return Dot(a - b, a - b); }
// Positive when b lies clockwise of a on the screen, because y points down: (1,0) and (0,1) give
// 1. The joins, the ear test and the winding all rest on this sign.
float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
// The left-hand normal in the usual maths sense: d turned by +90 degrees.
Vec2 Perp(Vec2 d) { return {-d.y, d.x}; }
// Uses the same sense as Cross: a positive angle takes (1,0) towards (0,1). AddJoin depends on
// that when it feeds the signed turn from atan2 straight into this rotation.
Vec2 RotateRadians(Vec2 v, float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
// The direction of a clock angle on the screen: 0 up, growing clockwise (y points down).
Vec2 ClockDirection(float radians) { return {std::sin(radians), -std::cos(radians)}; }

// The shoelace sum, taken in double because large products nearly cancel for small shapes far from
// the origin. The sign tells the winding: (0,0), (1,0), (1,1), (0,1) runs clockwise on the screen
// and gives +1.
float SignedArea(std::span<const Vec2> points) {
    double twice = 0.0;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec2 a = points[i];
        const Vec2 b = points[(i + 1) % points.size()];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return static_cast<float>(twice * 0.5);
}

Color Faded(Color color, float alphaScale) { return color.WithAlpha(color.a * alphaScale); }

// Zero-area triangles (a join's fixed inner side, a sector's tip) are left out: they cover
// nothing, and SDL's software renderer mistakes some of them, paired with the next
// triangle, for a rectangle and then drops that next triangle too.
void AddTriangle(Mesh& mesh, int a, int b, int c) {
    // Takes the vertices by index, so they must already be in the mesh. The test is for an area of
    // exactly zero; thin slivers are kept.
    const Vec2 pa = mesh.vertices[a].position;
    if (Cross(mesh.vertices[b].position - pa, mesh.vertices[c].position - pa) == 0.0f) return;
    mesh.indices.push_back(a);
    mesh.indices.push_back(b);
    mesh.indices.push_back(c);
}

// The corners must go round the quad in order, since it is split along the diagonal from a to c.
// Either half is dropped by itself when it has no area, so a quad with two coinciding corners
// still gives one triangle.
void AddQuad(Mesh& mesh, int a, int b, int c, int d) {
    AddTriangle(mesh, a, b, c);
    AddTriangle(mesh, a, c, d);
}

// Returns the index of the new vertex, which callers use as the base for the vertices they append
// right after it.
int AddVertex(Mesh& mesh, Vec2 position, Color color) {
    mesh.vertices.push_back({position, color});
    return static_cast<int>(mesh.vertices.size()) - 1;
}

// One axis of an anti-aliased rectangle: where the full-alpha part and the fringe end, and
// how much a rectangle thinner than the fringe is faded so that its coverage stays right.
struct RectSpan {
    float inner0, inner1, outer0, outer1, alphaScale;
};

// The ramps on both sides are centred on the true edges, so each adds half a fringe of coverage. A
// length below the fringe has no full part: it becomes a tent of width length + fringe whose peak
// is lowered to keep the area. With length 0.5 and fringe 1 the base is 1.5 and the peak 0.667,
// and half their product is 0.5 again.
RectSpan SpanFor(float from, float length, float fringe) {
    const float half = fringe * 0.5f;
    if (length >= fringe) return {from + half, from + length - half, from - half, from + length + half, 1.0f};
    const float middle = from + length * 0.5f;
    return {middle, middle, from - half, from + length + half, 2.0f * length / (length + fringe)};
}

// Gives the same area with non-negative sides: x 10 with width -4 becomes x 6 with width 4. The
// code that computes insets and corner centres relies on this.
Rect Normalized(const Rect& rect) {
    Rect r = rect;
    if (r.w < 0.0f) {
        r.x += r.w;
        r.w = -r.w;
    }
    if (r.h < 0.0f) {
        r.y += r.h;
        r.h = -r.h;
    }
    return r;
}

bool FiniteRect(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

}  // namespace

// Takes the smaller of the two ratios so that the whole logical screen fits, and centres it along
// the other axis. A logical 720 x 1280 on an output of 1080 x 2400 gets scale 1.5, the smaller of
// 1.5 and 1.875, and a vertical offset of (2400 - 1920) / 2 = 240. A size that is zero, negative
// or NaN returns early with the default scale and offset.
Letterbox Letterbox::Fit(Vec2 logicalSize, Vec2 outputSize) {
    Letterbox box;
    box.logicalSize = logicalSize;
    box.outputSize = outputSize;
    if (!(logicalSize.x > 0.0f && logicalSize.y > 0.0f && outputSize.x > 0.0f && outputSize.y > 0.0f)) return box;
    box.scale = std::min(outputSize.x / logicalSize.x, outputSize.y / logicalSize.y);
    // Whole-pixel offsets keep axis-aligned edges and text on the pixel grid.
    box.offset = {std::round((outputSize.x - logicalSize.x * box.scale) * 0.5f),
                  std::round((outputSize.y - logicalSize.y * box.scale) * 0.5f)};
    return box;
}

// ---- Tessellator: settings ----

void Tessellator::SetFringe(float fringe) {
    // The fringe is a divisor in WidthFor and in the thin arc, so zero, tiny, infinite and NaN
    // values fall back to 1.
    fringe_ = (std::isfinite(fringe) && fringe > 1e-6f) ? fringe : 1.0f;
}

void Tessellator::SetTolerance(float tolerance) {
    tolerance_ = (std::isfinite(tolerance) && tolerance > 1e-6f) ? tolerance : 0.25f;
}

// Solves for the largest step whose chord stays within the tolerance of the arc. Radius 100 with
// tolerance 0.25 gives a step of 0.1414 radians, and 2 pi over that is 44.4, so 45 segments. The
// result lies between 8 and 1024.
int Tessellator::CircleSegments(float radius) const {
    // Written as a negated comparison so that a NaN radius also ends here. It keeps the argument
    // of acos below between 0 and 1.
    if (!(radius > tolerance_)) return 8;
    // Each chord may stray from the arc by at most the tolerance.
    const float step = 2.0f * std::acos(1.0f - tolerance_ / radius);
    // Clamped while still a float: a huge radius makes the step 0 and the count infinite.
    const float segments = std::ceil(kTwoPi / step);
    return segments >= 1024.0f ? 1024 : std::max(8, static_cast<int>(segments));
}

// The arc's share of the full circle's segments, rounded up: a quarter of a 45-segment circle gets
// 12. Scaling the circle's count keeps the step of an arc at or below that of the whole circle.
int Tessellator::ArcSegments(float radius, float radians) const {
    const float share = std::min(std::fabs(radians) / kTwoPi, 4.0f);  // NaN and huge angles stay in range
    const float segments = std::ceil(static_cast<float>(CircleSegments(radius)) * share);
    // A NaN count fails the comparison and becomes 1, so it is not converted to an integer.
    return segments >= 1.0f ? static_cast<int>(segments) : 1;
}

// The result holds half-widths measured from the centre line: full alpha up to core, alpha 0 at
// outer. Thickness 3 with fringe 1 gives core 1 and outer 2. Thickness 0.5 gives core 0, outer 1
// and peak alpha 0.5, a tent with a base of 2 and an area of 0.5.
Tessellator::StrokeWidth Tessellator::WidthFor(float thickness) const {
    // A stroke thinner than the fringe keeps a fringe-wide profile and fades instead, so its
    // coverage still equals its thickness.
    if (thickness < fringe_) return {0.0f, fringe_, thickness / fringe_};
    const float half = thickness * 0.5f;
    return {half - fringe_ * 0.5f, half + fringe_ * 0.5f, 1.0f};
}

// ---- Circles and arcs ----

// Rows of vertices at the given radii, joined row to row. Angles are clock angles. An open
// sweep gets a fringe along its two radial edges too.
void Tessellator::AddRingRows(Mesh& mesh, Vec2 center, std::span<const float> radii, std::span<const float> alphas,
                              float startRadians, float sweepRadians, bool closed, Color color) {
    // The last radius must be the largest, because it decides the number of segments for the whole
    // shape. The alphas run parallel to the radii.
    const float outerRadius = radii.back();
    // An open sweep takes at least two segments, which leaves one or more plain columns between
    // the inset columns at its ends.
    const int segments = closed ? CircleSegments(outerRadius) : std::max(2, ArcSegments(outerRadius, sweepRadians));
    const float half = fringe_ * 0.5f;
    // Half the sweep, capped at a quarter turn, so that its sine grows up to 1 and does not fall
    // again for sweeps beyond a half circle.
    const float halfSweep = std::min(sweepRadians, kPi) * 0.5f;

    // Columns: for an open sweep, an outer fringe column and an inset column at each end.
    struct Column {
        float angle;
        float offset;  // along the tangent, towards larger angles
        float alpha;
        bool inset;    // offset shrinks near the centre so the two ends never cross
    };
    // A closed ring links its last column back to the first and so needs no repeated one. An open
    // sweep has segments - 1 plain columns plus two at each end, which makes segments + 3.
    const int columnCount = closed ? segments : segments + 3;
    auto columnAt = [&](int j) -> Column {
        if (closed) return {startRadians + sweepRadians * static_cast<float>(j) / segments, 0.0f, 1.0f, false};
        const float end = startRadians + sweepRadians;
        // The columns at both ends share the end's angle and are pushed apart along the tangent,
        // half a fringe either way. That gives the radial edge a fringe of constant width, where a
        // difference in angle would widen it with the radius.
        if (j == 0) return {startRadians, -half, 0.0f, false};
        if (j == 1) return {startRadians, half, 1.0f, true};
        if (j == columnCount - 2) return {end, -half, 1.0f, true};
        if (j == columnCount - 1) return {end, half, 0.0f, false};
        return {startRadians + sweepRadians * static_cast<float>(j - 1) / segments, 0.0f, 1.0f, false};
    };

    // Vertices sit a little outside the circle so that each chord's polygon has the
    // circle's area: the shape neither shrinks nor grows on average.
    const float step = (closed ? kTwoPi : sweepRadians) / static_cast<float>(segments);
    // A polygon with corners on the circle has sin(step) / step of its area, so the radius grows
    // by the root of the inverse. With 8 segments the step is 0.785 and the factor about 1.054.
    // The minimum of 8 segments a circle keeps the step near or below an eighth of a turn, where
    // the sine is positive; for tiny steps the factor is taken as 1.
    const float areaFix = step > 1e-4f ? std::sqrt(step / std::sin(step)) : 1.0f;

    std::vector<int>& rowStart = rows_;  // first vertex of each row
    rowStart.clear();
    for (size_t r = 0; r < radii.size(); ++r) {
        rowStart.push_back(static_cast<int>(mesh.vertices.size()));
        const float radius = std::max(0.0f, radii[r]) * areaFix;
        // At the centre of a closed ring the columns would coincide, so the row is a single vertex
        // and the linking loop below makes a fan from it. An open sweep keeps its full row there,
        // since its fringe columns stand apart even at radius 0.
        if (closed && radius == 0.0f) {
            AddVertex(mesh, center, Faded(color, alphas[r]));
            continue;
        }
        for (int j = 0; j < columnCount; ++j) {
            const Column column = columnAt(j);
            float offset = column.offset;
            // The inset shrinks to the half-width of the sector at this radius. For a 60 degree
            // sweep at radius 0.4 that is 0.4 * sin 30 = 0.2, less than the 0.5 that a fringe of 1
            // would ask for, so the two ends meet in the middle without crossing.
            if (column.inset) offset = std::copysign(std::min(half, radius * std::sin(halfSweep)), offset);
            const Vec2 position = center + ClockDirection(column.angle) * radius +
                                  Vec2{std::cos(column.angle), std::sin(column.angle)} * offset;
            AddVertex(mesh, position, Faded(color, alphas[r] * column.alpha));
        }
    }

    const int links = closed ? columnCount : columnCount - 1;
    for (size_t r = 0; r + 1 < radii.size(); ++r) {
        const int inner = rowStart[r];
        const int outer = rowStart[r + 1];
        // A row of one vertex is the centre point made above. Full rows have at least five
        // vertices, so the difference of the row starts tells the two apart.
        const bool innerIsPoint = (outer - inner) == 1;
        for (int j = 0; j < links; ++j) {
            const int k = (j + 1) % columnCount;
            if (innerIsPoint) {
                AddTriangle(mesh, inner, outer + j, outer + k);
            } else {
                AddQuad(mesh, inner + j, outer + j, outer + k, inner + k);
            }
        }
    }
}

void Tessellator::FillCircle(Mesh& mesh, Vec2 center, float radius, Color color) {
    if (!Finite(center) || !std::isfinite(radius) || !(radius > 0.0f)) return;
    const float half = fringe_ * 0.5f;
    if (radius <= half) {
        // A dot smaller than the fringe: a faded cone with the dot's area.
        const float outer = radius + half;
        const float radii[] = {0.0f, outer};
        // The volume of a cone is a third of base times height, so a peak of 3 r² / outer² gives
        // it the volume of a disc of radius r at full alpha. With fringe 1 and radius 0.5 the
        // outer radius is 1 and the peak 0.75.
        const float alphas[] = {std::min(1.0f, 3.0f * radius * radius / (outer * outer)), 0.0f};
        AddRingRows(mesh, center, radii, alphas, 0.0f, kTwoPi, true, color);
        return;
    }
    const float radii[] = {0.0f, radius - half, radius + half};
    const float alphas[] = {1.0f, 1.0f, 0.0f};
    AddRingRows(mesh, center, radii, alphas, 0.0f, kTwoPi, true, color);
}

void Tessellator::StrokeCircle(Mesh& mesh, Vec2 center, float radius, float thickness, Color color) {
    if (!Finite(center) || !std::isfinite(radius) || !std::isfinite(thickness)) return;
    if (!(thickness > 0.0f) || !(radius + thickness * 0.5f > 0.0f)) return;
    // The inner radius may be negative when the stroke is thicker than the circle is wide, and
    // FillArc then clamps it to 0. Radius 3 with thickness 10 spans -2 to 8 and comes out as a
    // disc of radius 8.
    FillArc(mesh, center, radius - thickness * 0.5f, radius + thickness * 0.5f, 0.0f, 360.0f, color);
}

void Tessellator::FillArc(Mesh& mesh, Vec2 center, float innerRadius, float outerRadius, float startDegrees,
                          float sweepDegrees, Color color) {
    if (!Finite(center) || !std::isfinite(innerRadius) || !std::isfinite(outerRadius) ||
        !std::isfinite(startDegrees) || !std::isfinite(sweepDegrees) || sweepDegrees == 0.0f) {
        return;
    }
    // The order of the next steps matters: the radii are sorted before the inner one is clamped,
    // and the test for an empty ring comes after both.
    if (outerRadius < innerRadius) std::swap(innerRadius, outerRadius);
    innerRadius = std::max(0.0f, innerRadius);
    if (!(outerRadius > 0.0f) || outerRadius == innerRadius) return;
    // A negative sweep is turned into the same sector run clockwise: start 90 with sweep -30
    // becomes start 60 with sweep 30. AddRingRows counts on a positive sweep.
    if (sweepDegrees < 0.0f) {
        startDegrees += sweepDegrees;
        sweepDegrees = -sweepDegrees;
    }
    const bool closed = sweepDegrees >= 360.0f;
    // The pie branch below is for open sweeps; a full one without a hole has no radial edges and
    // is drawn as a disc.
    if (closed && innerRadius == 0.0f) {
        FillCircle(mesh, center, outerRadius, color);
        return;
    }
    const float start = startDegrees * kDegToRad;
    const float sweep = std::min(sweepDegrees, 360.0f) * kDegToRad;
    const float half = fringe_ * 0.5f;
    const float width = outerRadius - innerRadius;

    // A pie slice has no inner edge to soften, so its first row sits at the centre with full alpha
    // and the fringe lies on the outer arc and the two radial edges.
    if (innerRadius == 0.0f) {
        const float radii[] = {0.0f, std::max(0.0f, outerRadius - half), outerRadius + half};
        const float alphas[] = {1.0f, 1.0f, 0.0f};
        AddRingRows(mesh, center, radii, alphas, start, sweep, closed, color);
    } else if (width < fringe_) {
        // A ring thinner than the fringe becomes a tent around its middle radius, one fringe to
        // either side. Width 0.5 with fringe 1 peaks at alpha 0.5, and half of 2 * 0.5 is the
        // width again.
        const float middle = (innerRadius + outerRadius) * 0.5f;
        const float radii[] = {std::max(0.0f, middle - fringe_), middle, middle + fringe_};
        const float alphas[] = {0.0f, width / fringe_, 0.0f};
        AddRingRows(mesh, center, radii, alphas, start, sweep, closed, color);
    } else {
        const float radii[] = {std::max(0.0f, innerRadius - half), innerRadius + half, outerRadius - half,
                               outerRadius + half};
        const float alphas[] = {0.0f, 1.0f, 1.0f, 0.0f};
        AddRingRows(mesh, center, radii, alphas, start, sweep, closed, color);
    }
}

// ---- Polylines ----

void Tessellator::CleanPolyline(std::span<const Vec2> points, std::span<const Color> colors, bool closed) {
    // Fills points_ and colors_ side by side, one colour a point, and the two must stay the same
    // length. The colour span must not be empty, because its last index is computed below;
    // Polyline checks that first.
    points_.clear();
    colors_.clear();
    const float minDistance = fringe_ * 0.01f;
    const float minSqr = minDistance * minDistance;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec2 p = points[i];
        if (!Finite(p)) continue;
        // Points closer than a hundredth of the fringe to the last kept one are dropped. Polyline
        // divides by the length of its segments, so coinciding neighbours must not reach it.
        if (!points_.empty() && SqrDistance(p, points_.back()) <= minSqr) continue;
        points_.push_back(p);
        // The index stops at the last colour, which is how a single colour serves the whole line.
        // It counts the points given, not those kept, so colours stay with their points when some
        // are dropped.
        colors_.push_back(colors[std::min(i, colors.size() - 1)]);
    }
    if (!closed) {
        DropStraightRuns();
        return;
    }
    // The closing segment runs from the last point to the first, so a last point repeating the
    // first would give a segment of almost no length.
    while (points_.size() > 1 && SqrDistance(points_.back(), points_.front()) <= minSqr) {
        points_.pop_back();
        colors_.pop_back();
    }
}

// A line drawn point by point as it runs (a trail) has many points on nearly straight
// stretches and gentle bends. Those that lie within a quarter of an output pixel (the
// tolerance every curve of the canvas is drawn to) of the straight line between the points
// kept either side, with the colour that line would give them to within a
// level, add triangles and no picture: they are left out. The ends always stay.
void Tessellator::DropStraightRuns() {
    if (points_.size() < 3) return;
    const float tolerance = fringe_ * kStraightTolerance;
    constexpr float kColourTolerance = 1.0f / 255.0f;
    // Whether one straight segment can stand in for the points strictly between the two indices.
    // It measures the distance across the segment and the position along it; a point before the
    // start or past the end means that the line doubles back, and that must stay visible.
    auto fits = [&](size_t from, size_t to) {
        const Vec2 a = points_[from];
        const Vec2 d = points_[to] - a;
        const float length = Length(d);
        if (!(length > 0.0f)) return false;
        for (size_t k = from + 1; k < to; ++k) {
            const Vec2 v = points_[k] - a;
            const float along = Dot(v, d) / length;
            if (std::fabs(Cross(d, v)) / length > tolerance || along < 0.0f || along > length) return false;
            const Color expected = Mix(colors_[from], colors_[to], along / length);
            const Color c = colors_[k];
            if (std::fabs(c.r - expected.r) > kColourTolerance || std::fabs(c.g - expected.g) > kColourTolerance ||
                std::fabs(c.b - expected.b) > kColourTolerance || std::fabs(c.a - expected.a) > kColourTolerance) {
                return false;
            }
        }
        return true;
    };
    // Kept points are moved down in place; `anchor` is the last kept one, at its old index.
    size_t kept = 1;
    // Traced on (0,0), (1,0), (2,0), (2,1), (2,2): the run from 0 holds up to index 2 and fails at
    // index 3, so index 2 is kept and becomes the anchor. The run from there holds to the end, and
    // three points remain. Writing in place is possible because kept does not pass anchor, so
    // points still to be read are intact.
    size_t anchor = 0;
    for (size_t next = 2; next < points_.size(); ++next) {
        if (fits(anchor, next)) continue;
        // The point before the failing one is the furthest that the run could reach. The loop then
        // goes on two past the new anchor, since the segment between neighbours needs no test.
        anchor = next - 1;
        points_[kept] = points_[anchor];
        colors_[kept] = colors_[anchor];
        ++kept;
    }
    // The last point is added here, outside the loop, which closes the final run and leaves the
    // end of the line where it was.
    points_[kept] = points_.back();
    colors_[kept] = colors_.back();
    points_.resize(kept + 1);
    colors_.resize(kept + 1);
}

void Tessellator::Polyline(Mesh& mesh, std::span<const Vec2> points, float thickness, std::span<const Color> colors,
                           bool closed) {
    if (colors.empty() || !std::isfinite(thickness) || !(thickness > 0.0f)) return;
    CleanPolyline(points, colors, closed);
    const size_t count = points_.size();
    if (count == 0) return;
    if (count == 1) {
        // The line has shrunk to one place: a dot with half the thickness as its radius.
        FillCircle(mesh, points_[0], thickness * 0.5f, colors_[0]);
        return;
    }
    // Closing a line of two points would only run back over the same segment, so it is drawn as an
    // open line with caps.
    if (count == 2) closed = false;

    // Segment directions and lengths; segment i runs from point i to point i + 1.
    const size_t segmentCount = closed ? count : count - 1;
    // The directions become unit vectors, which the caps and joins below take for granted.
    // CleanPolyline has removed the segments of no length that would make the division fail.
    directions_.clear();
    lengths_.clear();
    for (size_t i = 0; i < segmentCount; ++i) {
        const Vec2 delta = points_[(i + 1) % count] - points_[i];
        const float length = Length(delta);
        directions_.push_back(delta * (1.0f / length));
        lengths_.push_back(length);
    }

    const StrokeWidth width = WidthFor(thickness);
    // The stroke is built as a row of cross-sections in drawing order: cap, joins, cap, or joins
    // alone when closed. EmitSections then stitches neighbours together, so a straight segment is
    // simply the strip between the last section at one point and the first at the next.
    sections_.clear();
    if (closed) {
        for (size_t i = 0; i < count; ++i) {
            const size_t before = (i + count - 1) % count;
            AddJoin(points_[i], directions_[before], directions_[i], lengths_[before], lengths_[i], width,
                    colors_[i]);
        }
    } else {
        AddCap(points_[0], directions_[0], width, colors_[0], true);
        for (size_t i = 1; i + 1 < count; ++i) {
            AddJoin(points_[i], directions_[i - 1], directions_[i], lengths_[i - 1], lengths_[i], width,
                    colors_[i]);
        }
        AddCap(points_[count - 1], directions_[segmentCount - 1], width, colors_[count - 1], false);
    }
    EmitSections(mesh, closed, width.alphaScale, width.core > 0.0f);
}

void Tessellator::AddCap(Vec2 p, Vec2 dir, const StrokeWidth& width, Color color, bool start) {
    // Half a disc swept in slices across the line: from the tip to full width at the start,
    // from full width to the tip at the end.
    const Vec2 normal = Perp(dir);
    // The number of steps follows the outer half-width, the largest radius of the cap, and two is
    // the least that still looks like a curve.
    const int steps = std::max(2, ArcSegments(width.outer, kHalfPi));
    for (int k = 0; k <= steps; ++k) {
        // At the start phi runs from 0 to 90 degrees: the first section lies wholly at the tip,
        // behind the point, and the last at full width across it. At the end phi runs from 90 to
        // 180, where the cosine is negative and carries the tip ahead of the point.
        const float phi = (start ? 0.0f : kHalfPi) + kHalfPi * static_cast<float>(k) / steps;
        const Vec2 across = normal * std::sin(phi);
        const Vec2 back = dir * std::cos(phi);
        sections_.push_back({p + (across - back) * width.outer, p + (across - back) * width.core,
                             p - (across + back) * width.core, p - (across + back) * width.outer, color});
    }
}

void Tessellator::AddJoin(Vec2 p, Vec2 dirIn, Vec2 dirOut, float lengthIn, float lengthOut,
                          const StrokeWidth& width, Color color) {
    // The signed angle between the two directions, positive when the line bends towards the normal
    // side.
    const float turn = std::atan2(Cross(dirIn, dirOut), Dot(dirIn, dirOut));
    const Vec2 normalIn = Perp(dirIn);
    const Vec2 normalOut = Perp(dirOut);
    // Turning towards the normal puts the normal's side (A) on the inside of the bend.
    const float outerSide = turn > 0.0f ? -1.0f : 1.0f;
    const float absTurn = std::fabs(turn);

    // The inner edges of the two segments meet at a miter point; it is used only while
    // it stays within half of each segment, so neighbouring joins never cross.
    const float reach = width.outer * std::tan(absTurn * 0.5f);
    // The miter uses up width.outer * tan(turn / 2) of both segments. An outer half-width of 2 in
    // a right angle has a reach of 2, so both segments must be at least 4 long. Close to a full
    // reversal the two normals cancel and the bisector has no usable direction, hence the limit on
    // the angle.
    const bool innerMiter = absTurn < 0.95f * kPi && reach <= 0.5f * std::min(lengthIn, lengthOut);
    Vec2 innerOffset;
    if (innerMiter) {
        const Vec2 sum = normalIn + normalOut;
        const Vec2 bisector = sum * (1.0f / Length(sum));
        // Dividing by the cosine of half the turn makes the offset long enough to land on both
        // inner edges: 1.414 half-widths for a right angle. The sign points it to the inside of
        // the bend.
        innerOffset = bisector * (-outerSide / Dot(bisector, normalIn));
    }

    int steps = ArcSegments(width.outer, absTurn);
    if (steps <= 1 && innerMiter) {
        // Nearly straight: one mitred slice.
        const Vec2 miter = innerOffset * -outerSide;
        sections_.push_back({p + miter * width.outer, p + miter * width.core, p - miter * width.core,
                             p - miter * width.outer, color});
        return;
    }
    steps = std::max(steps, 1);
    for (int k = 0; k <= steps; ++k) {
        // Sweeps the outer side from the normal of the incoming segment to that of the outgoing
        // one, which gives the round join.
        const Vec2 out = RotateRadians(normalIn * outerSide, turn * static_cast<float>(k) / steps);
        const Vec2 outerCore = p + out * width.core;
        const Vec2 outerEdge = p + out * width.outer;
        // With a miter the inner points stand still while the outer ones fan out, and the
        // triangles between them have no area on that side. Without one, the inner points are
        // mirrored through the corner and the slices overlap there.
        const Vec2 innerCore = innerMiter ? p + innerOffset * width.core : p - out * width.core;
        const Vec2 innerEdge = innerMiter ? p + innerOffset * width.outer : p - out * width.outer;
        // Side A must come first in every section. A join that swapped its sides would twist the
        // strip to its neighbour into a bow tie.
        if (outerSide > 0.0f) {
            sections_.push_back({outerEdge, outerCore, innerCore, innerEdge, color});
        } else {
            sections_.push_back({innerEdge, innerCore, outerCore, outerEdge, color});
        }
    }
}

void Tessellator::EmitSections(Mesh& mesh, bool closed, float alphaScale, bool hasCore) {
    // Each section gives four vertices in the order outerA, coreA, coreB, outerB, so section i
    // starts at base + 4 * i. The base allows for vertices that the mesh already holds.
    const int base = static_cast<int>(mesh.vertices.size());
    for (const Section& s : sections_) {
        const Color edge = s.color.WithAlpha(0.0f);
        const Color core = Faded(s.color, alphaScale);
        AddVertex(mesh, s.outerA, edge);
        AddVertex(mesh, s.coreA, core);
        AddVertex(mesh, s.coreB, core);
        AddVertex(mesh, s.outerB, edge);
    }
    const int count = static_cast<int>(sections_.size());
    const int links = closed ? count : count - 1;
    for (int i = 0; i < links; ++i) {
        const int s = base + 4 * i;
        const int t = base + 4 * ((i + 1) % count);
        AddQuad(mesh, s, s + 1, t + 1, t);
        // A stroke thinner than the fringe has a core of no width, so its two fringe strips meet
        // on the centre line and the middle strip is left out.
        if (hasCore) AddQuad(mesh, s + 1, s + 2, t + 2, t + 1);
        AddQuad(mesh, s + 2, s + 3, t + 3, t + 2);
    }
}

// ---- Polygons ----

void Tessellator::CleanPolygon(std::span<const Vec2> points) {
    points_.clear();
    const float minDistance = fringe_ * 0.01f;
    const float minSqr = minDistance * minDistance;
    for (const Vec2 p : points) {
        if (!Finite(p)) continue;
        if (!points_.empty() && SqrDistance(p, points_.back()) <= minSqr) continue;
        points_.push_back(p);
    }
    while (points_.size() > 1 && SqrDistance(points_.back(), points_.front()) <= minSqr) points_.pop_back();

    // Points on a straight run (and the tips of zero-width spikes) add nothing but trouble
    // for the ear test and the fringe.
    bool removed = true;
    while (removed && points_.size() >= 3) {
        removed = false;
        // Removing a point gives its neighbours new neighbours, so the passes repeat until one
        // removes nothing.
        for (size_t i = 0; i < points_.size() && points_.size() >= 3; ++i) {
            const size_t n = points_.size();
            const Vec2 a = points_[(i + n - 1) % n];
            const Vec2 b = points_[i];
            const Vec2 c = points_[(i + 1) % n];
            const Vec2 ab = b - a;
            const Vec2 bc = c - b;
            const float cross = Cross(ab, bc);
            // Compares the squared sine of the turn with 1e-10, free of scale and without a root.
            // The sine is 0 for a full reversal too, so for (4,0), (4,5), (4,0) the tip goes
            // first; the two equal points left then have an edge of zero length, which also passes
            // this test, and one of them goes.
            if (cross * cross <= 1e-10f * Dot(ab, ab) * Dot(bc, bc)) {
                points_.erase(points_.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
                // The next point has slid into this place and must be tested as well. At 0 the
                // unsigned index wraps round, and the loop's increment brings it back to 0.
                --i;
            }
        }
    }
}

// Appends n - 2 triangles as indices into the points, without clearing what the vector holds. It
// returns false, with nothing appended, for fewer than three points or an area of practically
// zero. The polygon_ scratch list is overwritten for concave outlines.
bool Tessellator::Triangulate(std::span<const Vec2> points, std::vector<int>& indices) {
    const int n = static_cast<int>(points.size());
    if (n < 3) return false;
    const float area = SignedArea(points);
    if (!(std::fabs(area) > 1e-12f)) return false;
    const float wind = area > 0.0f ? 1.0f : -1.0f;

    // Multiplying by the winding makes a positive result mean a convex corner whichever way the
    // outline runs.
    auto turnAt = [&](int i0, int i1, int i2) { return Cross(points[i1] - points[i0], points[i2] - points[i1]) * wind; };

    bool convex = true;
    for (int i = 0; i < n && convex; ++i) convex = turnAt((i + n - 1) % n, i, (i + 1) % n) >= 0.0f;
    if (convex) {
        // A convex outline is cut as a fan from its first point: five points give (0,1,2), (0,2,3)
        // and (0,3,4).
        for (int i = 1; i + 1 < n; ++i) {
            indices.push_back(0);
            indices.push_back(i);
            indices.push_back(i + 1);
        }
        return true;
    }

    auto inside = [&](Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
        return Cross(b - a, p - a) * wind >= 0.0f && Cross(c - b, p - b) * wind >= 0.0f &&
               Cross(a - c, p - c) * wind >= 0.0f;
    };
    // An ear is a convex corner whose triangle holds no other remaining point, so cutting it off
    // removes nothing but inside area. A point on the triangle's edge counts as inside and blocks
    // the ear.
    auto isEar = [&](int i0, int i1, int i2) {
        if (turnAt(i0, i1, i2) <= 0.0f) return false;
        const Vec2 a = points[i0];
        const Vec2 b = points[i1];
        const Vec2 c = points[i2];
        for (const int j : polygon_) {
            if (j == i0 || j == i1 || j == i2) continue;
            const Vec2 p = points[j];
            // An outline that touches itself repeats positions under other indices. Such a copy of
            // one of the corners must not block the ear.
            if (p == a || p == b || p == c) continue;
            if (inside(p, a, b, c)) return false;
        }
        return true;
    };

    polygon_.clear();
    for (int i = 0; i < n; ++i) polygon_.push_back(i);
    size_t k = 0;
    // One point is cut off per pass, by the ear or by the fallback, so the loop ends with the last
    // triangle left over.
    while (polygon_.size() > 3) {
        const size_t m = polygon_.size();
        size_t chosen = m;
        for (size_t tried = 0; tried < m; ++tried) {
            const size_t at = (k + tried) % m;
            if (isEar(polygon_[(at + m - 1) % m], polygon_[at], polygon_[(at + 1) % m])) {
                chosen = at;
                break;
            }
        }
        if (chosen == m) {
            // Only a self-intersecting outline gets here: clip a convex corner (or any) so
            // that the outline still ends up filled.
            chosen = 0;
            for (size_t at = 0; at < m; ++at) {
                if (turnAt(polygon_[(at + m - 1) % m], polygon_[at], polygon_[(at + 1) % m]) > 0.0f) {
                    chosen = at;
                    break;
                }
            }
        }
        indices.push_back(polygon_[(chosen + m - 1) % m]);
        indices.push_back(polygon_[chosen]);
        indices.push_back(polygon_[(chosen + 1) % m]);
        polygon_.erase(polygon_.begin() + static_cast<std::ptrdiff_t>(chosen));
        // After the erase this index names the point that followed the ear, so the search goes on
        // round the outline; the remainder takes it back to 0 when the last point was cut.
        k = chosen % polygon_.size();
    }
    indices.push_back(polygon_[0]);
    indices.push_back(polygon_[1]);
    indices.push_back(polygon_[2]);
    return true;
}

void Tessellator::FillCleanPolygon(Mesh& mesh, Color color) {
    const int n = static_cast<int>(points_.size());
    if (n < 3) return;
    std::vector<int>& triangles = triangles_;
    triangles.clear();
    if (!Triangulate(points_, triangles)) return;
    // Triangulate has turned away outlines without area, so the sign is meaningful here. With it
    // the edge normals below point outwards for both windings.
    const float wind = SignedArea(points_) > 0.0f ? 1.0f : -1.0f;
    const float half = fringe_ * 0.5f;

    // Each corner gets an inner vertex (full alpha) and an outer one (alpha 0), half a
    // fringe either side of the outline along the corner's miter.
    const int base = static_cast<int>(mesh.vertices.size());
    const Color edge = color.WithAlpha(0.0f);
    for (int i = 0; i < n; ++i) {
        const Vec2 p = points_[i];
        const Vec2 before = p - points_[(i + n - 1) % n];
        const Vec2 after = points_[(i + 1) % n] - p;
        const Vec2 normalBefore = Vec2{before.y, -before.x} * (wind / Length(before));
        const Vec2 normalAfter = Vec2{after.y, -after.x} * (wind / Length(after));
        Vec2 miter = (normalBefore + normalAfter) * 0.5f;
        const float sqr = Dot(miter, miter);
        // Sharp spikes would throw the miter far out; four fringe widths is plenty.
        miter = miter * std::min(1.0f / std::max(sqr, 1e-12f), 4.0f / std::sqrt(std::max(sqr, 1e-12f)));
        AddVertex(mesh, p - miter * half, color);
        AddVertex(mesh, p + miter * half, edge);
    }
    for (size_t t = 0; t < triangles.size(); t += 3) {
        // Inner and outer vertices alternate, so the inner one of point i is at base + 2 * i. The
        // triangles of the outline fill the inner ring, and the loop below adds the fringe around
        // it.
        AddTriangle(mesh, base + 2 * triangles[t], base + 2 * triangles[t + 1], base + 2 * triangles[t + 2]);
    }
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        AddQuad(mesh, base + 2 * i, base + 2 * i + 1, base + 2 * j + 1, base + 2 * j);
    }
}

void Tessellator::FillPolygon(Mesh& mesh, std::span<const Vec2> points, Color color) {
    CleanPolygon(points);
    FillCleanPolygon(mesh, color);
}

// ---- Rectangles ----

void Tessellator::FillRect(Mesh& mesh, const Rect& rect, Color color) {
    if (!FiniteRect(rect)) return;
    const Rect r = Normalized(rect);
    // Without this test a rectangle with one empty side would go through SpanFor as a tent and
    // leave triangles of alpha 0 in the mesh.
    if (r.w == 0.0f || r.h == 0.0f) return;
    const RectSpan x = SpanFor(r.x, r.w, fringe_);
    const RectSpan y = SpanFor(r.y, r.h, fringe_);
    // The two axes fade independently, so a speck that is thinner than the fringe both ways is
    // dimmed by both factors.
    const Color core = Faded(color, x.alphaScale * y.alphaScale);
    const Color edge = color.WithAlpha(0.0f);
    // The four core corners and then the four outer ones are added in the same order round the
    // rectangle, which lets the loop below join side i by plain offsets.
    const int i0 = AddVertex(mesh, {x.inner0, y.inner0}, core);
    AddVertex(mesh, {x.inner1, y.inner0}, core);
    AddVertex(mesh, {x.inner1, y.inner1}, core);
    AddVertex(mesh, {x.inner0, y.inner1}, core);
    const int o0 = AddVertex(mesh, {x.outer0, y.outer0}, edge);
    AddVertex(mesh, {x.outer1, y.outer0}, edge);
    AddVertex(mesh, {x.outer1, y.outer1}, edge);
    AddVertex(mesh, {x.outer0, y.outer1}, edge);
    // A rectangle thinner than the fringe has its core squeezed to a line or a point, and the four
    // fringe strips alone make up the shape.
    if (x.inner1 > x.inner0 && y.inner1 > y.inner0) AddQuad(mesh, i0, i0 + 1, i0 + 2, i0 + 3);
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        AddQuad(mesh, i0 + i, o0 + i, o0 + j, i0 + j);
    }
}

void Tessellator::RoundedRectOutline(const Rect& rect, float radius, std::vector<Vec2>& outline) {
    outline.clear();
    const Rect r = Normalized(rect);
    radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) * 0.5f);
    // The corners go clockwise from the top right, so the arc of corner n starts at the clock
    // angle n * 90 degrees and the ends of neighbouring arcs are joined by the straight sides.
    const Vec2 centers[4] = {{r.x + r.w - radius, r.y + radius},
                             {r.x + r.w - radius, r.y + r.h - radius},
                             {r.x + radius, r.y + r.h - radius},
                             {r.x + radius, r.y + radius}};
    // With radius 0 every corner gives a single point. At the largest radius the ends of
    // neighbouring arcs coincide, and the cleaning that the callers run on the outline takes out
    // the repeats.
    const int steps = radius > 0.0f ? ArcSegments(radius, kHalfPi) : 0;
    for (int corner = 0; corner < 4; ++corner) {
        for (int k = 0; k <= steps; ++k) {
            const float angle = kHalfPi * (static_cast<float>(corner) + (steps ? static_cast<float>(k) / steps : 0.0f));
            outline.push_back(centers[corner] + ClockDirection(angle) * radius);
        }
    }
}

void Tessellator::FillRoundedRect(Mesh& mesh, const Rect& rect, float radius, Color color) {
    if (!FiniteRect(rect) || !std::isfinite(radius)) return;
    const Rect r = Normalized(rect);
    // The polygon path insets its outline by half a fringe on both sides, which would cross in a
    // narrower shape. FillRect has the faded profile for that case, so the rounding is given up
    // there.
    if (radius <= 0.0f || std::min(r.w, r.h) < fringe_) {
        FillRect(mesh, r, color);
        return;
    }
    // The outline has a vector of its own because the cleaning clears points_ while it reads its
    // input; an outline built in points_ would be wiped before it was read. StrokeRoundedRect
    // depends on the same separation.
    RoundedRectOutline(r, radius, outline_);
    CleanPolygon(outline_);
    FillCleanPolygon(mesh, color);
}

void Tessellator::StrokeRoundedRect(Mesh& mesh, const Rect& rect, float radius, float thickness, Color color) {
    if (!FiniteRect(rect) || !std::isfinite(radius)) return;
    RoundedRectOutline(rect, radius, outline_);
    // The single colour is passed as a span over the parameter, which lives until the call
    // returns. Polyline also turns away a thickness that is not finite or not positive.
    Polyline(mesh, outline_, thickness, {&color, 1}, true);
}

// ---- MeshCanvas ----

bool MeshCanvas::Begin() {
    const float scale = current_.UniformScale();
    if (!(CurrentAlpha() > 0.0f) || !(scale > 1e-6f) || !std::isfinite(scale)) return false;
    // The tessellator works before the transform, so widths in output pixels are divided by the
    // scale. At scale 2 a fringe of one pixel is 0.5 local units and grows back to one pixel in
    // Finish. The tolerance of a quarter pixel is treated the same way.
    tessellator_.SetFringe(fringeWidth_ / scale);
    tessellator_.SetTolerance(0.25f / scale);
    // The mesh is emptied here and not after submitting, so whatever an abandoned drawing call
    // left in it is gone before the next shape.
    mesh_.Clear();
    return true;
}

void MeshCanvas::Finish() {
    // A shape that the tessellator turned away leaves the mesh empty, and nothing is submitted for
    // it.
    if (mesh_.Empty()) return;
    const float alpha = CurrentAlpha();
    for (MeshVertex& v : mesh_.vertices) {
        v.position = current_.Apply(v.position);
        // Group alpha is applied once, here, so the tessellator deals with the shape's own colour
        // alone.
        v.color.a = std::clamp(v.color.a * alpha, 0.0f, 1.0f);
    }
    SubmitMesh(mesh_);
}

void MeshCanvas::FillCircle(Vec2 center, float radius, Color color) {
    if (!Begin()) return;
    tessellator_.FillCircle(mesh_, center, radius, color);
    Finish();
}

void MeshCanvas::StrokeCircle(Vec2 center, float radius, float thickness, Color color) {
    if (!Begin()) return;
    tessellator_.StrokeCircle(mesh_, center, radius, thickness, color);
    Finish();
}

void MeshCanvas::FillArc(Vec2 center, float innerRadius, float outerRadius, float startDegrees,
                         float sweepDegrees, Color color) {
    if (!Begin()) return;
    tessellator_.FillArc(mesh_, center, innerRadius, outerRadius, startDegrees, sweepDegrees, color);
    Finish();
}

void MeshCanvas::Polyline(std::span<const Vec2> points, float thickness, std::span<const Color> colors,
                          bool closed) {
    if (!Begin()) return;
    tessellator_.Polyline(mesh_, points, thickness, colors, closed);
    Finish();
}

void MeshCanvas::FillPolygon(std::span<const Vec2> points, Color color) {
    if (!Begin()) return;
    tessellator_.FillPolygon(mesh_, points, color);
    Finish();
}

void MeshCanvas::FillRect(const Rect& rect, Color color) {
    if (!Begin()) return;
    // Begin has run by now, so the transform has a scale other than zero. ReachingTheBounds needs
    // that for its way back to local units.
    tessellator_.FillRect(mesh_, ReachingTheBounds(rect), color);
    Finish();
}

// A full-screen cover drawn with its fringe on the screen's edge would cover the outermost
// pixels only half, and what lies under it would show there as a faint frame. An edge of an
// upright rectangle that reaches the edge of the screen is moved past it, fringe and all;
// the part beyond is never drawn.
Rect MeshCanvas::ReachingTheBounds(const Rect& rect) const {
    // Without bounds, or with a turn or shear in the transform, the rectangle is returned as it
    // came, since its sides then do not follow those of the screen.
    if (!bounds_ || current_.b != 0.0f || current_.c != 0.0f || !FiniteRect(rect)) return rect;
    const Rect r = Normalized(rect);
    const Vec2 p = current_.Apply(r.Min());
    const Vec2 q = current_.Apply(r.Max());
    float x0 = std::min(p.x, q.x);
    float x1 = std::max(p.x, q.x);
    float y0 = std::min(p.y, q.y);
    float y1 = std::max(p.y, q.y);
    const Rect& b = *bounds_;
    constexpr float kNear = 0.5f;  // output pixels
    const float beyond = 2.0f * fringeWidth_;
    bool moved = false;
    auto reach = [&](float& edge, bool reaches, float to) {
        if (reaches) {
            edge = to;
            moved = true;
        }
    };
    // An edge moves when it lies up to half a pixel inside the border or outside it by less than
    // two fringes. With the border at 0 and a fringe of 1, an edge at 0.3 goes to -2, one at 0.6
    // stays, and one at -5 stays because its fringe is already off the screen.
    reach(x0, x0 <= b.x + kNear && x0 > b.x - beyond, b.x - beyond);
    reach(x1, x1 >= b.x + b.w - kNear && x1 < b.x + b.w + beyond, b.x + b.w + beyond);
    reach(y0, y0 <= b.y + kNear && y0 > b.y - beyond, b.y - beyond);
    reach(y1, y1 >= b.y + b.h - kNear && y1 < b.y + b.h + beyond, b.y + b.h + beyond);
    // When no edge moved, the caller's rectangle is returned itself, free of the rounding that a
    // trip through the transform and back would add.
    if (!moved || x1 <= x0 || y1 <= y0) return rect;
    // Back through the upright transform (a mirror flips a side, Normalized puts it right).
    const Vec2 s = {(x0 - current_.tx) / current_.a, (y0 - current_.ty) / current_.d};
    const Vec2 t = {(x1 - current_.tx) / current_.a, (y1 - current_.ty) / current_.d};
    return Normalized(Rect{s.x, s.y, t.x - s.x, t.y - s.y});
}

void MeshCanvas::FillRoundedRect(const Rect& rect, float radius, Color color) {
    if (!Begin()) return;
    tessellator_.FillRoundedRect(mesh_, rect, radius, color);
    Finish();
}

void MeshCanvas::FillShaded(std::span<const Vec2> points, std::span<const Color> colors, std::span<const int> indices) {
    // Begin stands last so that it runs only for input of matching sizes. Because it empties the
    // mesh, the caller's indices count from 0 and can be used as they are.
    if (points.size() != colors.size() || indices.size() % 3 != 0 || !Begin()) return;
    for (size_t i = 0; i < points.size(); ++i) {
        // One point that is not finite gives up the whole shape: the vertices added so far are not
        // submitted, and the next Begin clears them.
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return;
        mesh_.vertices.push_back({points[i], colors[i]});
    }
    const int count = static_cast<int>(points.size());
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // An index outside the points drops its own triangle and leaves the others.
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }
    Finish();
}

void MeshCanvas::StrokeRoundedRect(const Rect& rect, float radius, float thickness, Color color) {
    if (!Begin()) return;
    tessellator_.StrokeRoundedRect(mesh_, rect, radius, thickness, color);
    Finish();
}

void MeshCanvas::PushTransform(const Affine2& transform) {
    const Affine2 below = transforms_.empty() ? Affine2{} : transforms_.back();
    // Each entry holds the product of the whole stack up to it, so a pop restores the transform
    // below without inverting anything. The new transform stands on the right and acts on the
    // shape first.
    transforms_.push_back(below * transform);
    UpdateCurrent();
}

void MeshCanvas::PopTransform() {
    // A pop without a matching push is ignored.
    if (transforms_.empty()) return;
    transforms_.pop_back();
    UpdateCurrent();
}

void MeshCanvas::PushAlpha(float alpha) {
    // Values outside 0 to 1 are clamped, and one that is not finite counts as 0 and hides the
    // group. The stack stores running products: 0.5 pushed twice gives 0.25.
    const float clamped = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 0.0f;
    alphas_.push_back(CurrentAlpha() * clamped);
}

void MeshCanvas::PopAlpha() {
    if (!alphas_.empty()) alphas_.pop_back();
}

void MeshCanvas::SetClip(std::optional<Rect> clip) {
    // The clip is remembered in logical pixels, before it is mapped, so that SetOutputTransform
    // can map it afresh when the output changes.
    clip_ = clip;
    if (!clip_) {
        ApplyClip(std::nullopt);
        return;
    }
    const Rect r = Normalized(*clip_);
    // Uses output_ and not current_, which is what keeps clips independent of the pushed
    // transforms. The minimum and the absolute difference below allow for an output transform that
    // mirrors an axis.
    const Vec2 a = output_.Apply(r.Min());
    const Vec2 b = output_.Apply(r.Max());
    ApplyClip(Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)});
}

std::array<Vec2, 4> MeshCanvas::TextLineCorners(const Affine2& m, Vec2 topLeft, Vec2 texels, float scale) {
    // Snapping suits text that is neither turned nor mirrored and whose two scales agree to a
    // thousandth.
    const bool upright = m.IsAxisAligned() && m.a > 0.0f && m.d > 0.0f && std::fabs(m.a - m.d) <= 1e-3f * m.a;
    if (upright) {
        const Vec2 p = m.Apply(topLeft);
        // The corner moves to a whole pixel and the size is taken in texels, so one texel covers
        // one pixel and the glyphs stay sharp. A line of 80 x 16 texels at (10.4, 20.6) is placed
        // from (10, 21) to (90, 37).
        const Vec2 q{std::round(p.x), std::round(p.y)};
        return {q, q + Vec2{texels.x, 0.0f}, q + texels, q + Vec2{0.0f, texels.y}};
    }
    // Otherwise the texel size is divided by the scale to get back to local units, and the
    // transform places the corners unrounded. They run top left, top right, bottom right, bottom
    // left, as above.
    const Vec2 size = texels * (1.0f / scale);
    return {m.Apply(topLeft), m.Apply(topLeft + Vec2{size.x, 0.0f}), m.Apply(topLeft + size),
            m.Apply(topLeft + Vec2{0.0f, size.y})};
}

void MeshCanvas::FitOutput(Vec2 logicalSize, int width, int height) {
    letterbox_ = Letterbox::Fit(logicalSize, {static_cast<float>(width), static_cast<float>(height)});
    const Rect v = letterbox_.Viewport();
    const int x0 = static_cast<int>(std::lround(v.x));
    const int y0 = static_cast<int>(std::lround(v.y));
    // Both edges are rounded and the size is their difference, so the right and bottom edges land
    // on the pixel nearest to their true place; rounding the size by itself could miss it by one.
    viewport_ = {x0, y0, static_cast<int>(std::lround(v.x + v.w)) - x0, static_cast<int>(std::lround(v.y + v.h)) - y0};
    // The viewport is stored before this call, because the call applies the clip again, and a clip
    // turned into pixels by ClipPixels is cut to the viewport.
    SetOutputTransform(letterbox_.Transform());
    bounds_ = Rect{static_cast<float>(viewport_.x), static_cast<float>(viewport_.y), static_cast<float>(viewport_.w),
                   static_cast<float>(viewport_.h)};
}

PixelRect MeshCanvas::ClipPixels(std::optional<Rect> outputClip) const {
    // Starts from the viewport, so no clip at all still keeps drawing out of the bars beside the
    // screen.
    PixelRect r = viewport_;
    if (outputClip) {
        const int x0 = std::max(r.x, static_cast<int>(std::lround(outputClip->x)));
        const int y0 = std::max(r.y, static_cast<int>(std::lround(outputClip->y)));
        // Rounding edges rather than sizes lets neighbouring clips meet without gap or overlap: 0
        // to 10.4 and 10.4 to 20 become 0 to 10 and 10 to 20. A clip wholly outside the viewport
        // ends with a size of 0, not a negative one.
        const int x1 = std::min(r.x + r.w, static_cast<int>(std::lround(outputClip->x + outputClip->w)));
        const int y1 = std::min(r.y + r.h, static_cast<int>(std::lround(outputClip->y + outputClip->h)));
        r = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    return r;
}

void MeshCanvas::SetOutputTransform(const Affine2& transform) {
    output_ = transform;
    // The combined transform must follow the new output before anything is drawn, and the
    // remembered clip is mapped again because its output pixels have changed.
    UpdateCurrent();
    SetClip(clip_);
}

void MeshCanvas::ResetState() {
    // Drops what was pushed and not popped, along with the clips, and keeps the output transform
    // and viewport. The clip stack is emptied before the clip is lifted, so a later PushClip
    // starts from the whole screen.
    transforms_.clear();
    alphas_.clear();
    UpdateCurrent();
    ResetClips();
    SetClip(std::nullopt);
}

// Has to run after a change to output_ or to the transform stack, since drawing reads the cached
// product. The output transform stands on the left: a shape goes through the pushed transforms
// first and is then fitted to the output.
void MeshCanvas::UpdateCurrent() { current_ = transforms_.empty() ? output_ : output_ * transforms_.back(); }

}  // namespace lt
