// The tessellator's promises: shapes cover what they should with full alpha, nothing beyond
// their one-pixel fringe, never twice (so translucent shapes blend evenly), and degenerate
// input gives no NaN. Also the letterbox, the mesh canvas's state and the recording canvas.
#include "platform/draw_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/recording_canvas.h"

namespace lt {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Alpha of one makes the coverage read off a mesh equal to the share of the pixel that is covered.
// The polyline tests pass it as {&kWhite, 1}, a span of one colour that serves the whole line.
const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// The z part of the cross product: twice the signed area of the triangle the two vectors span. The
// sign tells the winding, and with y pointing down a positive value is clockwise on the screen.
float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// How much alpha the mesh puts on a point: the sum over the triangles containing it of the
// alpha interpolated there. 1 inside an opaque shape, 0 outside, and never above 1 where
// the mesh does not overlap itself.
float CoverageAt(const Mesh& mesh, Vec2 p) {
    float sum = 0.0f;
    // Writing the bound as t + 2 < size keeps the unsigned arithmetic from wrapping on an empty
    // mesh, and leaves out an incomplete triple at the end.
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const MeshVertex& a = mesh.vertices[mesh.indices[t]];
        const MeshVertex& b = mesh.vertices[mesh.indices[t + 1]];
        const MeshVertex& c = mesh.vertices[mesh.indices[t + 2]];
        const float area = Cross(b.position - a.position, c.position - a.position);
        // A triangle with no area covers nothing, and dividing by its area below would give
        // infinities or NaN.
        if (std::fabs(area) < 1e-9f) continue;
        // Barycentric weights: each is the area opposite a corner over the whole area. For a
        // (0,0), b (10,0), c (0,10) and p (2,3) the area is 100 and the weights are 0.5, 0.2 and
        // 0.3. Dividing by the signed area cancels the winding, so triangles wound either way
        // count alike.
        const float wa = Cross(b.position - p, c.position - p) / area;
        const float wb = Cross(c.position - p, a.position - p) / area;
        const float wc = 1.0f - wa - wb;
        // A point exactly on an edge passes here for both triangles that share the edge and would
        // be counted twice. That is why the tests probe odd positions such as 50.3 and not whole
        // pixels.
        if (wa < 0.0f || wb < 0.0f || wc < 0.0f) continue;
        sum += wa * a.color.a + wb * b.color.a + wc * c.color.a;
    }
    return sum;
}

// The integral of alpha over the mesh: the area an opaque shape covers.
float CoveredArea(const Mesh& mesh) {
    double sum = 0.0;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const MeshVertex& a = mesh.vertices[mesh.indices[t]];
        const MeshVertex& b = mesh.vertices[mesh.indices[t + 1]];
        const MeshVertex& c = mesh.vertices[mesh.indices[t + 2]];
        // The absolute value keeps triangles of opposite winding from cancelling out. Ground
        // covered by two triangles is counted twice.
        const float area = std::fabs(Cross(b.position - a.position, c.position - a.position)) * 0.5f;
        // Alpha runs linearly over a triangle, so its integral is the area times the mean of the
        // three corners: an area of 6 with alphas 1, 1 and 0 adds 4.
        sum += area * (a.color.a + b.color.a + c.color.a) / 3.0f;
    }
    return static_cast<float>(sum);
}

// Checks the indices as well as the numbers. CoverageAt and CoveredArea index the vertices without
// a check of their own, so a test that may meet a bad mesh should assert this first.
bool AllFinite(const Mesh& mesh) {
    for (const MeshVertex& v : mesh.vertices) {
        if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y) || !std::isfinite(v.color.a)) return false;
    }
    for (const int i : mesh.indices) {
        if (i < 0 || i >= static_cast<int>(mesh.vertices.size())) return false;
    }
    return true;
}

float DistanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = Dot(ab, ab);
    // Clamping keeps the nearest point on the segment and not on the endless line through it. Two
    // equal ends would give 0/0, so they count as the single point a.
    const float t = len2 > 0.0f ? std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return Length(p - (a + ab * t));
}

// Needs at least one point: with none, n - 1 wraps round to a huge unsigned count. A single point
// in an open line has no segments and gives the largest float.
float DistanceToPolyline(Vec2 p, const std::vector<Vec2>& points, bool closed) {
    float best = std::numeric_limits<float>::max();
    const size_t n = points.size();
    const size_t segments = closed ? n : n - 1;
    // The modulo matters for a closed line only, where the last segment runs from the last point
    // back to the first.
    for (size_t i = 0; i < segments; ++i) best = std::min(best, DistanceToSegment(p, points[i], points[(i + 1) % n]));
    return best;
}

// Starts inside out, so the first point added sets both ends. Bounds of no points stay that way,
// and ForEachSample then visits nothing.
struct Bounds {
    Vec2 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec2 max{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
};

Bounds BoundsOf(const std::vector<Vec2>& points, float margin) {
    Bounds b;
    for (const Vec2 p : points) {
        b.min = {std::min(b.min.x, p.x - margin), std::min(b.min.y, p.y - margin)};
        b.max = {std::max(b.max.x, p.x + margin), std::max(b.max.y, p.y + margin)};
    }
    return b;
}

// Sample points off the lattice, so none lands exactly on a shared triangle edge.
template <typename Check>
void ForEachSample(const Bounds& b, float step, Check check) {
    // The step must be positive or the walk would not end. The check is called row by row, and its
    // return leaves that one sample only.
    for (float y = b.min.y + 0.137f; y < b.max.y; y += step) {
        for (float x = b.min.x + 0.291f; x < b.max.x; x += step) check(Vec2{x, y});
    }
}

// Angles here start at the x axis and grow towards positive y, unlike the clock angles of AtClock.
// The count must be at least 2, as the steps are count - 1: 120 points over 270 degrees lie about
// 2.27 degrees apart, or 2.4 pixels at radius 60.
std::vector<Vec2> ArcPoints(Vec2 center, float radius, float fromDeg, float toDeg, int count) {
    std::vector<Vec2> points;
    for (int i = 0; i < count; ++i) {
        const float a = (fromDeg + (toDeg - fromDeg) * i / (count - 1)) * kDegToRad;
        points.push_back(center + Vec2{std::cos(a), std::sin(a)} * radius);
    }
    return points;
}

// One stroke to draw. The expected coverage is worked out from the points and the thickness, so a
// new case needs no expected numbers of its own.
struct StrokeCase {
    const char* name;
    std::vector<Vec2> points;
    float thickness;
    bool closed;
};

// Joins here all have segments long enough for clean inner corners, so the stroke must
// cover every point within its half-width exactly once.
TEST(PolylineTest, CoversItsWidthOnceAndNothingBeyondTheFringe) {
    const std::vector<StrokeCase> cases = {
        {"straight", {{10, 50}, {110, 50}}, 10.0f, false},
        {"staircase of right angles", {{10, 10}, {50, 10}, {50, 50}, {90, 50}, {90, 90}, {130, 90}}, 20.0f, false},
        {"sharp zigzag", {{10, 10}, {60, 30}, {10, 50}, {60, 70}}, 8.0f, false},
        {"smooth curve of many points", ArcPoints({100, 100}, 60.0f, 0.0f, 270.0f, 120), 12.0f, false},
        {"closed square", {{20, 20}, {100, 20}, {100, 100}, {20, 100}}, 10.0f, true},
        {"closed with the first point repeated", {{20, 20}, {100, 20}, {60, 90}, {20, 20}}, 6.0f, true},
        {"hairline", {{10, 10}, {80, 40}, {150, 10}}, 1.0f, false},
    };
    // The alpha falls from 1 to 0 across this width, centred on the edge of the stroke. The limits
    // below are therefore half a fringe to either side of the half-width.
    const float fringe = 1.0f;
    for (const StrokeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tessellator tess;
        tess.SetFringe(fringe);
        Mesh mesh;
        tess.Polyline(mesh, c.points, c.thickness, {&kWhite, 1}, c.closed);
        ASSERT_TRUE(AllFinite(mesh));
        const float half = c.thickness * 0.5f;
        int inside = 0;
        // The margin of 3 pixels beyond the half-width takes the samples past the fringe, so that
        // paint spilled outside the stroke is seen. A failed ASSERT in the lambda ends that sample
        // only, and the walk goes on.
        ForEachSample(BoundsOf(c.points, half + 3.0f), 0.7f, [&](Vec2 p) {
            const float d = DistanceToPolyline(p, c.points, c.closed);
            const float coverage = CoverageAt(mesh, p);
            // Holds at every sample, the fringe too: a sum above 1 means two triangles lie over
            // the same point, which would show as a darker patch in a translucent line.
            ASSERT_LE(coverage, 1.0f + 1e-3f) << "overlap at " << p.x << "," << p.y;
            // Round caps and joins are polygons within a quarter pixel of the true curve.
            if (d < half - fringe * 0.5f - 0.3f) {
                ASSERT_NEAR(coverage, 1.0f, 2e-3f) << "gap at " << p.x << "," << p.y;
                ++inside;
            }
            // For a thickness of 10 the half-width is 5: closer than 4.2 must be full, farther
            // than 5.8 must be exactly empty, and the band between is held only to the limit of 1.
            if (d > half + fringe * 0.5f + 0.3f) {
                ASSERT_EQ(coverage, 0.0f) << "spill at " << p.x << "," << p.y;
            }
        });
        // Makes sure the check for gaps really ran. The hairline is left out because its limit is
        // 0.5 - 0.5 - 0.3, below zero, so no sample can count as inside.
        if (c.thickness > 2.0f) {
            EXPECT_GT(inside, 0);
        }
    }
}

TEST(PolylineTest, CoveredAreaMatchesTheStrokeEvenWhenThinnerThanThePixel) {
    // Open line of length 100: the area is length x thickness plus the two round caps.
    const std::vector<Vec2> line = {{0, 0}, {100, 0}};
    for (const float thickness : {0.25f, 0.5f, 1.0f, 3.0f, 12.0f}) {
        SCOPED_TRACE(thickness);
        Tessellator tess;
        Mesh mesh;
        tess.Polyline(mesh, line, thickness, {&kWhite, 1}, false);
        // The two caps make one disc, pi times thickness squared over 4. At thickness 1 that gives
        // 100.8 with a tolerance of about 3.3; at 0.25 it gives 25.05 within about 1.05, so a line
        // thinner than a pixel must fade and not keep a full pixel's weight.
        const float expected = 100.0f * thickness + kPi * thickness * thickness * 0.25f;
        EXPECT_NEAR(CoveredArea(mesh), expected, expected * 0.03f + 0.3f);
    }
}

TEST(PolylineTest, DegenerateInputGivesFiniteMeshes) {
    const Vec2 p{10, 10};
    const Vec2 q{40, 10};
    const std::vector<StrokeCase> cases = {
        {"no points", {}, 4.0f, false},
        {"one point", {p}, 4.0f, false},
        {"one point repeated", {p, p, p, p}, 4.0f, true},
        {"repeats between moves", {p, p, q, q, q, p}, 4.0f, false},
        {"NaN among the points", {p, {kNaN, 3.0f}, q, {1.0f, kNaN}}, 4.0f, false},
        {"closed pair", {p, q}, 4.0f, true},
        {"full reversal", {p, q, p, q}, 6.0f, false},
        {"near reversal with tiny steps", {p, {p.x + 0.01f, p.y}, {p.x, p.y + 0.0001f}}, 6.0f, false},
        {"thickness NaN", {p, q}, kNaN, false},
        {"thickness zero", {p, q}, 0.0f, false},
        {"thickness negative", {p, q}, -3.0f, false},
    };
    // These cases ask only for finite numbers and valid indices. What some of them must draw, or
    // leave undrawn, is pinned down after the loop.
    for (const StrokeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tessellator tess;
        Mesh mesh;
        tess.Polyline(mesh, c.points, c.thickness, {&kWhite, 1}, c.closed);
        EXPECT_TRUE(AllFinite(mesh));
    }

    // One mesh goes through the three calls and must still be empty after each of them.
    Tessellator tess;
    Mesh mesh;
    tess.Polyline(mesh, std::vector<Vec2>{}, 4.0f, {&kWhite, 1}, false);
    EXPECT_TRUE(mesh.Empty());
    tess.Polyline(mesh, std::vector<Vec2>{p, q}, 0.0f, {&kWhite, 1}, false);
    EXPECT_TRUE(mesh.Empty());
    tess.Polyline(mesh, std::vector<Vec2>{p, q}, 4.0f, {}, false);
    EXPECT_TRUE(mesh.Empty()) << "no colour, nothing to draw";

    // A line that collapses to one point is a dot of its thickness, like a round cap.
    tess.Polyline(mesh, std::vector<Vec2>{p, p, p}, 8.0f, {&kWhite, 1}, false);
    EXPECT_NEAR(CoverageAt(mesh, p + Vec2{0.31f, 0.17f}), 1.0f, 1e-3f);
    // Thickness 8 makes a dot of radius 4 whose alpha falls between 3.5 and 4.5. A point 3 pixels
    // out is therefore full and one 5 pixels out is empty.
    EXPECT_NEAR(CoverageAt(mesh, p + Vec2{3.0f, 0.1f}), 1.0f, 1e-3f);
    EXPECT_EQ(CoverageAt(mesh, p + Vec2{5.0f, 0.1f}), 0.0f);

    // A reversal still covers both ends (overlap is allowed there).
    mesh.Clear();
    tess.Polyline(mesh, std::vector<Vec2>{p, q, p}, 6.0f, {&kWhite, 1}, false);
    // This point lies 1.9 pixels past the turn, where only the cap or join reaches, well within
    // the half-width of 3. The test is for at least 0.99 because the way out and the way back
    // overlap, and their alphas add up to more than 1.
    EXPECT_GE(CoverageAt(mesh, q + Vec2{1.9f, 0.1f}), 0.99f);
    EXPECT_GE(CoverageAt(mesh, Vec2{25.1f, 11.3f}), 0.99f);
}

TEST(PolylineTest, PerPointColoursBlendAlongTheLine) {
    const std::vector<Vec2> points = {{0, 0}, {100, 0}, {100, 100}};
    const Color colors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0.5f}};
    Tessellator tess;
    Mesh mesh;
    tess.Polyline(mesh, points, 10.0f, colors, false);
    // Every vertex carries one of the point colours (fringe vertices with alpha 0).
    bool sawBlueHalf = false;
    for (const MeshVertex& v : mesh.vertices) {
        // The comparisons are exact, so a vertex with a mixed colour such as half red and half
        // green fails. The blending is left to the interpolation across the triangles.
        const bool known = (v.color.r == 1 && v.color.g == 0) || (v.color.g == 1 && v.color.r == 0) ||
                           (v.color.b == 1 && v.color.r == 0);
        EXPECT_TRUE(known);
        // The last point's own alpha of 0.5 must arrive on some vertex, which shows that alpha is
        // taken per point and not from the first colour.
        if (v.color.b == 1 && v.color.a == 0.5f) sawBlueHalf = true;
    }
    EXPECT_TRUE(sawBlueHalf);
    // Fewer colours than points: the last one carries on.
    mesh.Clear();
    // The span holds only red and green, so the third point takes green. Any blue in the mesh
    // would have been read from beyond the end of the span.
    tess.Polyline(mesh, points, 10.0f, std::span<const Color>(colors, 2), false);
    EXPECT_TRUE(AllFinite(mesh));
    for (const MeshVertex& v : mesh.vertices) EXPECT_EQ(v.color.b, 0.0f);
}

// A line drawn as it runs has many points on straight stretches: those that change the
// picture by less than a quarter of a pixel (or its colour by less than a level) are left
// out, the rest stay, and the line covers what it covered.
TEST(PolylineTest, PointsOnAStraightRunAreLeftOutAndBendsStay) {
    struct Case {
        const char* name;
        float bend;      // how far the middle point lies off the straight line, pixels
        bool gradient;   // colours running from red to blue along the points
        bool keepsAll;
    };
    const Case cases[] = {
        {"a straight run of one colour", 0.0f, false, false},
        {"a straight run from red to blue", 0.0f, true, false},
        {"a bend a hundredth of a pixel deep", 0.01f, false, false},
        {"a bend a tenth of a pixel deep", 0.1f, false, false},
        {"a bend half a pixel deep", 0.5f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 41 points along 200 pixels; the middle one is pushed aside by the bend.
        std::vector<Vec2> points;
        std::vector<Color> colors;
        for (int i = 0; i <= 40; ++i) {
            const float t = static_cast<float>(i) / 40.0f;
            // The middle point is number 20, at x = 100. The bend moves it in y only, so the two
            // ends are the same in each case.
            points.push_back({200.0f * t, 50.0f + (i == 20 ? c.bend : 0.0f)});
            colors.push_back(c.gradient ? Color{1.0f - t, 0.0f, t, 1.0f} : kWhite);
        }
        Tessellator tess;
        Mesh all;
        Mesh ends;
        tess.Polyline(all, points, 8.0f, colors, false);
        const Vec2 two[] = {points.front(), points.back()};
        const Color twoColors[] = {colors.front(), colors.back()};
        // The yardstick: the same stroke drawn from its two end points alone. Equal triangle
        // counts then mean that none of the 39 points between added anything.
        tess.Polyline(ends, two, 8.0f, twoColors, false);
        if (c.keepsAll) {
            EXPECT_GT(all.TriangleCount(), ends.TriangleCount());
        } else {
            EXPECT_EQ(all.TriangleCount(), ends.TriangleCount()) << "only the two ends remain";
        }
        EXPECT_NEAR(CoveredArea(all), CoveredArea(ends), 0.5f);
        // Two pixels off the straight line at the place of the bend, well inside the half-width of
        // 4. It must be full whether the middle point was kept or dropped.
        EXPECT_NEAR(CoverageAt(all, {100.0f, 52.0f}), 1.0f, 1e-4f);
    }

    // Colours that do not run evenly along the points keep the points where they turn.
    std::vector<Vec2> points;
    std::vector<Color> colors;
    for (int i = 0; i <= 40; ++i) {
        points.push_back({5.0f * static_cast<float>(i), 50.0f});
        // Points 0 to 19 are white, ending at x = 95, and points 20 to 40 are red, starting at x =
        // 100. The positions are on a straight line, so only the change of colour can keep points
        // here.
        colors.push_back(i < 20 ? kWhite : Color{1.0f, 0.0f, 0.0f, 1.0f});
    }
    Tessellator tess;
    Mesh mesh;
    tess.Polyline(mesh, points, 8.0f, colors, false);
    bool red = false;
    bool white = false;
    for (const MeshVertex& v : mesh.vertices) {
        // The window takes in x = 95 and x = 100, the two sides of the step, and the alpha test
        // leaves out the fringe. Had the points been dropped, no vertex would lie here and the
        // colour would smear along the line.
        if (v.position.x > 94.0f && v.position.x < 101.0f && v.color.a > 0.0f) {
            red = red || (v.color.g == 0.0f);
            white = white || (v.color.g == 1.0f);
        }
    }
    EXPECT_TRUE(red && white) << "the step from white to red stays where it is";
}

struct PolygonCase {
    const char* name;
    std::vector<Vec2> points;
};

// Outlines with corners that turn inward, shared by the triangulation test and the fill test. Each
// is simple, without crossing edges, as the area and inside checks expect.
std::vector<PolygonCase> ConcavePolygons() {
    std::vector<Vec2> star;
    // Ten corners 36 degrees apart, with the radius going between 50 and 20 about (60, 60). The
    // first is the tip straight up, at (60, 10).
    for (int i = 0; i < 10; ++i) {
        const float r = i % 2 == 0 ? 50.0f : 20.0f;
        const float a = static_cast<float>(i) * 36.0f * kDegToRad;
        star.push_back(Vec2{60, 60} + Vec2{std::sin(a), -std::cos(a)} * r);
    }
    // The same corners in reverse order change the sign of the area and nothing else, so both
    // windings are tried on one shape.
    std::vector<Vec2> starReversed(star.rbegin(), star.rend());
    return {
        {"L shape", {{10, 10}, {40, 10}, {40, 70}, {90, 70}, {90, 100}, {10, 100}}},
        {"star", star},
        {"star wound the other way", starReversed},
        {"comb", {{0, 0}, {100, 0}, {100, 60}, {80, 60}, {80, 20}, {60, 20}, {60, 60}, {40, 60}, {40, 20},
                  {20, 20}, {20, 60}, {0, 60}}},
        {"arrow", {{50, 0}, {100, 50}, {70, 50}, {70, 100}, {30, 100}, {30, 50}, {0, 50}}},
    };
}

// The area with its sign, positive for an outline that runs clockwise on the screen: the square
// (0,0), (10,0), (10,10), (0,10) gives 100. Callers that want the size alone take the absolute
// value.
float ShoelaceArea(const std::vector<Vec2>& p) {
    float twice = 0.0f;
    for (size_t i = 0; i < p.size(); ++i) twice += Cross(p[i], p[(i + 1) % p.size()]);
    return twice * 0.5f;
}

// The even-odd rule: a ray from q towards positive x flips the answer at each edge it crosses, so
// the winding of the outline does not matter.
bool InsidePolygon(Vec2 q, const std::vector<Vec2>& p) {
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        // An edge counts only when its ends lie on different sides of the ray, with a corner level
        // with the ray taken as not below it. A shared corner is thus not counted twice by
        // mistake, and a level edge is skipped before the division by its height.
        if ((p[i].y > q.y) != (p[j].y > q.y) && q.x < (p[j].x - p[i].x) * (q.y - p[i].y) / (p[j].y - p[i].y) + p[i].x) {
            in = !in;
        }
    }
    return in;
}

TEST(PolygonTest, EarClippingPreservesAreaWithoutFlippedTriangles) {
    for (const PolygonCase& c : ConcavePolygons()) {
        SCOPED_TRACE(c.name);
        Tessellator tess;
        std::vector<int> indices;
        ASSERT_TRUE(tess.Triangulate(c.points, indices));
        // A simple polygon of n corners splits into n - 2 triangles using its own corners: the L
        // shape has 6, so 4 triangles and 12 indices. The indices point into c.points.
        ASSERT_EQ(indices.size(), (c.points.size() - 2) * 3);
        const float polygonArea = ShoelaceArea(c.points);
        float sum = 0.0f;
        for (size_t t = 0; t < indices.size(); t += 3) {
            const float twice = Cross(c.points[indices[t + 1]] - c.points[indices[t]],
                                      c.points[indices[t + 2]] - c.points[indices[t]]);
            // The product is positive only when the triangle and the outline have the same sign,
            // so one test serves both windings. A triangle with no area gives 0 and fails too.
            EXPECT_GT(twice * polygonArea, 0.0f) << "triangle " << t / 3 << " winds against the polygon";
            sum += std::fabs(twice) * 0.5f;
        }
        // With no triangle flipped, the areas must add up to the outline's own: 4200 for the L
        // shape, within 0.042.
        EXPECT_NEAR(sum, std::fabs(polygonArea), std::fabs(polygonArea) * 1e-5f);
    }
}

TEST(PolygonTest, FillCoversTheInsideOnceAndLeavesTheNotchesEmpty) {
    for (const PolygonCase& c : ConcavePolygons()) {
        SCOPED_TRACE(c.name);
        Tessellator tess;
        Mesh mesh;
        tess.FillPolygon(mesh, c.points, kWhite);
        ASSERT_TRUE(AllFinite(mesh));
        EXPECT_NEAR(CoveredArea(mesh), std::fabs(ShoelaceArea(c.points)), std::fabs(ShoelaceArea(c.points)) * 0.01f);
        ForEachSample(BoundsOf(c.points, 3.0f), 1.3f, [&](Vec2 p) {
            const float d = DistanceToPolyline(p, c.points, true);
            const float coverage = CoverageAt(mesh, p);
            ASSERT_LE(coverage, 1.0f + 1e-3f);
            if (d < 2.0f) return;  // the fringe, and the miters of sharp corners
            // The even-odd test decides whether 1 or 0 is expected. A sample in a notch of the
            // comb, 20 pixels wide, must be empty although the notch lies within the bounds of the
            // shape.
            ASSERT_NEAR(coverage, InsidePolygon(p, c.points) ? 1.0f : 0.0f, 1e-3f) << p.x << "," << p.y;
        });
    }
}

TEST(PolygonTest, DegenerateOutlinesDrawNothingAndStayFinite) {
    const std::vector<PolygonCase> cases = {
        {"empty", {}},
        {"two points", {{0, 0}, {10, 10}}},
        {"all on a line", {{0, 0}, {10, 0}, {20, 0}, {5, 0}}},
        {"one point many times", {{3, 3}, {3, 3}, {3, 3}, {3, 3}}},
        {"NaN corners", {{kNaN, 0}, {10, kNaN}, {kNaN, kNaN}}},
    };
    for (const PolygonCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tessellator tess;
        Mesh mesh;
        tess.FillPolygon(mesh, c.points, kWhite);
        EXPECT_TRUE(mesh.Empty());
    }
    // Repeated and collinear points inside a real outline are harmless.
    Tessellator tess;
    Mesh mesh;
    const std::vector<Vec2> square = {{0, 0}, {5, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    tess.FillPolygon(mesh, square, kWhite);
    ASSERT_TRUE(AllFinite(mesh));
    EXPECT_NEAR(CoveredArea(mesh), 100.0f, 0.5f);
    // A self-crossing bow tie is not a simple polygon, but still fills without NaN.
    mesh.Clear();
    // The edges cross at (5, 5) and the two halves wind opposite ways, so the signed area is 0. No
    // area is asked for, only a finite mesh.
    tess.FillPolygon(mesh, std::vector<Vec2>{{0, 0}, {10, 10}, {10, 0}, {0, 10}}, kWhite);
    EXPECT_TRUE(AllFinite(mesh));
}

TEST(CircleTest, FillAndStrokeCoverTheirAreas) {
    Tessellator tess;
    Mesh disc;
    tess.FillCircle(disc, {50, 50}, 20.0f, kWhite);
    EXPECT_NEAR(CoveredArea(disc), kPi * 400.0f, kPi * 400.0f * 0.01f);
    EXPECT_NEAR(CoverageAt(disc, {50.3f, 50.2f}), 1.0f, 1e-3f);
    // The alpha falls between 19.5 and 20.5 from the centre: this point is about 19.2 out and must
    // be full, the next about 20.9 out and must be empty.
    EXPECT_NEAR(CoverageAt(disc, {50.1f, 69.2f}), 1.0f, 1e-3f);
    EXPECT_EQ(CoverageAt(disc, {50.1f, 70.9f}), 0.0f);

    Mesh ring;
    tess.StrokeCircle(ring, {50, 50}, 20.0f, 6.0f, kWhite);
    // The stroke is centred on the circle, so a width of 6 at radius 20 reaches from 17 to 23.
    const float ringArea = kPi * (23.0f * 23.0f - 17.0f * 17.0f);
    EXPECT_NEAR(CoveredArea(ring), ringArea, ringArea * 0.01f);
    EXPECT_EQ(CoverageAt(ring, {50.3f, 50.2f}), 0.0f);
    EXPECT_NEAR(CoverageAt(ring, {70.1f, 50.2f}), 1.0f, 1e-3f);
    // Walks the whole ring, so an overlap where the end of the stroke meets its start would be
    // found as well.
    ForEachSample({{25, 25}, {75, 75}}, 0.9f, [&](Vec2 p) { ASSERT_LE(CoverageAt(ring, p), 1.0f + 1e-3f); });

    // A dot smaller than a pixel still leaves about its area in alpha.
    Mesh dot;
    tess.FillCircle(dot, {5, 5}, 0.3f, kWhite);
    // The disc has an area of about 0.28, far less than one pixel, so the tolerance is 20 percent
    // where the large disc is held to 1.
    EXPECT_NEAR(CoveredArea(dot), kPi * 0.09f, kPi * 0.09f * 0.2f);

    // A radius of zero, a radius of NaN and a stroke of zero width all go into one mesh, which
    // must end up empty.
    Mesh nothing;
    tess.FillCircle(nothing, {5, 5}, 0.0f, kWhite);
    tess.FillCircle(nothing, {5, 5}, kNaN, kWhite);
    tess.StrokeCircle(nothing, {5, 5}, 10.0f, 0.0f, kWhite);
    EXPECT_TRUE(nothing.Empty());
}

// Clock angles: 0 is up, clockwise positive, on a screen whose y points down.
Vec2 AtClock(Vec2 center, float radius, float degrees) {
    // Sine for x and minus cosine for y: 0 degrees gives (0, -radius), which is up, and 90 degrees
    // gives (radius, 0), which is to the right.
    const float a = degrees * kDegToRad;
    return center + Vec2{std::sin(a), -std::cos(a)} * radius;
}

TEST(ArcTest, SweepsClockwiseFromTwelveOClock) {
    const Vec2 c{100, 100};
    struct Case {
        const char* name;
        float start, sweep;
        std::vector<float> covered, empty;  // clock angles at mid radius
    };
    const std::vector<Case> cases = {
        {"quarter", 0.0f, 90.0f, {5.0f, 45.0f, 85.0f}, {-45.0f, 135.0f, 180.0f, 270.0f}},
        {"negative sweep runs counter-clockwise", 0.0f, -90.0f, {-5.0f, -45.0f, -85.0f}, {45.0f, 180.0f}},
        {"from three o'clock", 90.0f, 180.0f, {95.0f, 180.0f, 265.0f}, {0.0f, 45.0f, 300.0f}},
        {"more than a turn is the whole ring", 30.0f, 400.0f, {0.0f, 90.0f, 180.0f, 270.0f, 29.0f, 31.0f}, {}},
        {"a sliver", 10.0f, 2.0f, {11.0f}, {5.0f, 15.0f}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Tessellator tess;
        Mesh mesh;
        tess.FillArc(mesh, c, 40.0f, 60.0f, k.start, k.sweep, kWhite);
        ASSERT_TRUE(AllFinite(mesh));
        // The sliver is the tight case: 2 degrees at radius 50 are about 1.75 pixels, so its
        // middle lies some 0.87 from either side, just clear of the half-pixel ramps, and is still
        // full.
        for (const float a : k.covered) EXPECT_NEAR(CoverageAt(mesh, AtClock(c, 50.0f, a)), 1.0f, 2e-3f) << a;
        for (const float a : k.empty) EXPECT_EQ(CoverageAt(mesh, AtClock(c, 50.0f, a)), 0.0f) << a;
        EXPECT_EQ(CoverageAt(mesh, AtClock(c, 30.0f, k.start + 1.0f)), 0.0f) << "inside the inner radius";
        EXPECT_EQ(CoverageAt(mesh, AtClock(c, 62.0f, k.start + 1.0f)), 0.0f) << "beyond the outer radius";
        // Matters most for the sweep of 400 degrees, which would pass over the clock angles from
        // 30 to 70 twice and reach a coverage of 2 if it were not cut to one turn.
        ForEachSample({{35, 35}, {165, 165}}, 1.7f, [&](Vec2 p) { ASSERT_LE(CoverageAt(mesh, p), 1.0f + 1e-3f); });
    }
}

TEST(ArcTest, AreaOfSectorsAndPiesAndNothingForZeroSweep) {
    Tessellator tess;
    Mesh quarter;
    tess.FillArc(quarter, {0, 0}, 40.0f, 60.0f, 0.0f, 90.0f, kWhite);
    const float ringQuarter = kPi * (3600.0f - 1600.0f) * 0.25f;
    EXPECT_NEAR(CoveredArea(quarter), ringQuarter, ringQuarter * 0.01f);

    Mesh pie;
    tess.FillArc(pie, {0, 0}, 0.0f, 50.0f, 45.0f, 120.0f, kWhite);
    // A sweep of 120 degrees is a third of the disc. The pie runs from 45 to 165, so the probe at
    // 105 below is on its middle line.
    const float pieArea = kPi * 2500.0f / 3.0f;
    EXPECT_NEAR(CoveredArea(pie), pieArea, pieArea * 0.01f);
    EXPECT_NEAR(CoverageAt(pie, AtClock({0, 0}, 25.0f, 105.0f)), 1.0f, 1e-3f);

    // In turn: no sweep, no width between the radii, a start of NaN and a sweep of NaN. None may
    // add a triangle.
    Mesh nothing;
    tess.FillArc(nothing, {0, 0}, 40.0f, 60.0f, 30.0f, 0.0f, kWhite);
    tess.FillArc(nothing, {0, 0}, 40.0f, 40.0f, 30.0f, 90.0f, kWhite);
    tess.FillArc(nothing, {0, 0}, 40.0f, 60.0f, kNaN, 90.0f, kWhite);
    tess.FillArc(nothing, {0, 0}, 40.0f, 60.0f, 0.0f, kNaN, kWhite);
    EXPECT_TRUE(nothing.Empty());

    // Radii given the wrong way round mean the same ring.
    Mesh swapped;
    tess.FillArc(swapped, {0, 0}, 60.0f, 40.0f, 0.0f, 90.0f, kWhite);
    EXPECT_NEAR(CoveredArea(swapped), ringQuarter, ringQuarter * 0.01f);
}

TEST(RectTest, EdgesOnPixelBoundariesAndThinRectsKeepTheirArea) {
    Tessellator tess;
    Mesh rect;
    // The rectangle is given as corner and size, so it spans x from 10 to 40 and y from 20 to 60.
    tess.FillRect(rect, {10, 20, 30, 40}, kWhite);
    // The alpha ramps of the four corners add a twelfth of a pixel each.
    EXPECT_NEAR(CoveredArea(rect), 1200.0f, 0.34f);
    // The ramp lies within the half pixel either side of a whole-pixel edge, so the pixel
    // centres just inside and just outside get all or nothing.
    EXPECT_NEAR(CoverageAt(rect, {10.55f, 30.3f}), 1.0f, 1e-4f);
    EXPECT_NEAR(CoverageAt(rect, {9.45f, 30.3f}), 0.0f, 1e-4f);
    EXPECT_NEAR(CoverageAt(rect, {39.45f, 59.45f}), 1.0f, 1e-4f);
    EXPECT_NEAR(CoverageAt(rect, {40.55f, 59.3f}), 0.0f, 1e-4f);
    EXPECT_NEAR(CoverageAt(rect, {10.0f, 30.3f}), 0.5f, 1e-4f) << "the edge itself is half covered";

    // Narrower than the ramps themselves, so a rectangle of width 0.2 must lower its alpha until
    // the sum is 10, within 0.5, and not come out a pixel wide.
    for (const float w : {0.2f, 0.5f, 1.0f}) {
        Mesh thin;
        tess.FillRect(thin, {10, 10, w, 50}, kWhite);
        EXPECT_NEAR(CoveredArea(thin), w * 50.0f, w * 50.0f * 0.05f) << w;
    }
    Mesh flipped;
    // A negative size runs back from the corner, so this is the same rectangle, from (10, 20) to
    // (40, 60).
    tess.FillRect(flipped, {40, 60, -30, -40}, kWhite);
    EXPECT_NEAR(CoveredArea(flipped), 1200.0f, 0.34f);
}

TEST(RectTest, RoundedCornersAreCutAndStrokesFollowTheEdge) {
    Tessellator tess;
    const Rect r{0, 0, 100, 60};
    Mesh fill;
    tess.FillRoundedRect(fill, r, 20.0f, kWhite);
    // Each corner loses the square of the radius less a quarter disc; the four together lose (4 -
    // pi) x 400, about 343 of the 6000.
    const float area = 100.0f * 60.0f - (4.0f - kPi) * 400.0f;
    EXPECT_NEAR(CoveredArea(fill), area, area * 0.01f);
    EXPECT_EQ(CoverageAt(fill, {1.1f, 1.2f}), 0.0f) << "the corner is cut";
    EXPECT_NEAR(CoverageAt(fill, {50.1f, 1.2f}), 1.0f, 1e-3f);
    EXPECT_NEAR(CoverageAt(fill, {98.7f, 30.2f}), 1.0f, 1e-3f);

    Mesh pill;
    tess.FillRoundedRect(pill, r, 500.0f, kWhite);  // clamped to 30: a pill
    // At radius 30 the two ends are half discs, which make one whole disc, with a block 40 wide
    // between them.
    const float pillArea = 40.0f * 60.0f + kPi * 900.0f;
    EXPECT_NEAR(CoveredArea(pill), pillArea, pillArea * 0.01f);

    Mesh stroke;
    tess.StrokeRoundedRect(stroke, r, 20.0f, 4.0f, kWhite);
    ASSERT_TRUE(AllFinite(stroke));
    // The stroke of 4 lies 2 pixels to either side of the edge. This probe is 0.3 inside the
    // rectangle and the next is 0.3 outside it, and both must be full.
    EXPECT_NEAR(CoverageAt(stroke, {50.1f, 0.3f}), 1.0f, 1e-3f);
    EXPECT_NEAR(CoverageAt(stroke, {100.3f, 30.1f}), 1.0f, 1e-3f);
    EXPECT_EQ(CoverageAt(stroke, {50.1f, 30.2f}), 0.0f);
    ForEachSample({{-5, -5}, {105, 65}}, 0.8f, [&](Vec2 p) { ASSERT_LE(CoverageAt(stroke, p), 1.0f + 1e-3f); });
}

TEST(LetterboxTest, KeepsTheAspectCentredAndMapsBothWays) {
    struct Case {
        Vec2 output;
        float scale;
        Vec2 offset;
    };
    const Vec2 logical{1080, 1920};
    const Case cases[] = {
        {{1080, 1920}, 1.0f, {0, 0}},
        {{540, 960}, 0.5f, {0, 0}},
        {{1920, 1920}, 1.0f, {420, 0}},     // wide: bars left and right
        {{1080, 2400}, 1.0f, {0, 240}},     // tall phone: bars above and below
        {{800, 600}, 0.3125f, {231, 0}},
    };
    for (const Case& c : cases) {
        const Letterbox box = Letterbox::Fit(logical, c.output);
        EXPECT_FLOAT_EQ(box.scale, c.scale);
        // For 800 x 600 the height decides: 600 / 1920 is 0.3125, the picture is 337.5 wide, and
        // half of the 462.5 left over is 231.25. The expected offset is the whole pixel, 231.
        EXPECT_EQ(box.offset, c.offset);
        for (const Vec2 p : {Vec2{0, 0}, Vec2{540, 960}, Vec2{1080, 1920}, Vec2{13.5f, 1700.25f}}) {
            const Vec2 back = box.OutputToLogical(box.LogicalToOutput(p));
            EXPECT_NEAR(back.x, p.x, 1e-3f);
            EXPECT_NEAR(back.y, p.y, 1e-3f);
        }
        const Rect v = box.Viewport();
        // The half pixel leaves room for rounding the offset and size to whole pixels.
        EXPECT_LE(v.x + v.w, c.output.x + 0.5f);
        EXPECT_LE(v.y + v.h, c.output.y + 0.5f);
    }
    // An output without size, as a minimised window may have. Mapping back divides by the scale,
    // so the result has to stay finite here.
    const Letterbox none = Letterbox::Fit(logical, {0, 0});
    const Vec2 p = none.OutputToLogical({10, 10});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

// Keeps what a mesh canvas submits, to check what reaches the output.
class CapturingCanvas : public MeshCanvas {
public:
    // The scale stands for the step from logical to output pixels, and it lies under every
    // transform a test pushes.
    explicit CapturingCanvas(float outputScale) { SetOutputTransform(Affine2::Scale(outputScale, outputScale)); }
    Vec2 Size() const override { return {100, 100}; }
    void Clear(Color) override {}

    std::vector<Mesh> meshes;
    std::vector<std::optional<Rect>> clips;

protected:
    // Stores a copy, so a later draw cannot change a mesh that a test has yet to look at.
    void SubmitMesh(const Mesh& mesh) override { meshes.push_back(mesh); }
    void ApplyClip(std::optional<Rect> clip) override { clips.push_back(clip); }
    void DrawText(std::string_view, Vec2, float, TextAlign, Color, FontWeight) override {}
    Vec2 Measure(std::string_view, float, FontWeight) override { return {}; }
};

TEST(MeshCanvasTest, TransformsComposeAndTheFringeStaysOneOutputPixel) {
    CapturingCanvas canvas(3.0f);
    canvas.PushTransform(Affine2::Translation({10, 0}));
    canvas.PushTransform(Affine2::Scale(2.0f, 2.0f));
    canvas.FillRect({0, 0, 5, 5}, kWhite);  // local 0..5 -> logical 10..20 -> output 30..60
    canvas.PopTransform();
    canvas.PopTransform();
    canvas.PopTransform();  // one too many: ignored
    ASSERT_EQ(canvas.meshes.size(), 1u);
    const Mesh& m = canvas.meshes[0];
    // The meshes are in output pixels, so the area is 900 and not 25. The probes below show the
    // fringe is one output pixel: built in local units it would be scaled by 6, and the points
    // 0.55 from the edge would be partly covered.
    EXPECT_NEAR(CoveredArea(m), 30.0f * 30.0f, 0.34f);
    EXPECT_NEAR(CoverageAt(m, {30.55f, 10.1f}), 1.0f, 1e-4f);
    EXPECT_NEAR(CoverageAt(m, {29.45f, 10.1f}), 0.0f, 1e-4f);

    canvas.FillRect({0, 0, 5, 5}, kWhite);  // back to the output transform alone
    EXPECT_NEAR(CoveredArea(canvas.meshes[1]), 15.0f * 15.0f, 0.34f);

    // A mirrored map (the flipped camera) works the same.
    canvas.PushTransform(Affine2::Scale(-1.0f, 1.0f));
    // The mirror takes x = -20 to 20, and the output scale takes the centre to (60, 60). A mirror
    // reverses the winding of the triangles, which must not make the circle vanish or turn its
    // fringe inward.
    canvas.FillCircle({-20, 20}, 5.0f, kWhite);
    canvas.PopTransform();
    EXPECT_NEAR(CoverageAt(canvas.meshes[2], {60.2f, 60.1f}), 1.0f, 1e-3f);
}

TEST(MeshCanvasTest, GroupAlphaMultipliesAndZeroSkipsDrawing) {
    CapturingCanvas canvas(1.0f);
    canvas.PushAlpha(0.5f);
    canvas.PushAlpha(0.5f);
    canvas.FillCircle({50, 50}, 10.0f, kWhite.WithAlpha(0.8f));
    float top = 0.0f;
    for (const MeshVertex& v : canvas.meshes.back().vertices) top = std::max(top, v.color.a);
    // 0.8 x 0.5 x 0.5. The highest alpha in the mesh is compared because the vertices of the
    // fringe have less.
    EXPECT_FLOAT_EQ(top, 0.2f);
    canvas.PopAlpha();
    canvas.PopAlpha();
    canvas.PopAlpha();  // unbalanced: ignored
    canvas.PushAlpha(0.0f);
    canvas.FillCircle({50, 50}, 10.0f, kWhite);
    canvas.PopAlpha();
    // Still only the first circle: at a group alpha of zero no mesh is submitted at all, not even
    // a transparent one.
    EXPECT_EQ(canvas.meshes.size(), 1u);
    canvas.FillCircle({50, 50}, 10.0f, kWhite);
    top = 0.0f;
    for (const MeshVertex& v : canvas.meshes.back().vertices) top = std::max(top, v.color.a);
    // After the extra pop and the zero group the alpha must be back at 1, so neither leaks into
    // later drawing.
    EXPECT_FLOAT_EQ(top, 1.0f);
}

TEST(MeshCanvasTest, ClipIsGivenInLogicalPixelsAndIgnoresTransforms) {
    CapturingCanvas canvas(2.0f);
    canvas.PushTransform(Affine2::Translation({50, 50}));
    canvas.SetClip(Rect{10, 20, 30, 40});
    canvas.SetClip(std::nullopt);
    // Only the last two clips are looked at, which leaves the canvas free to apply others before
    // them.
    ASSERT_GE(canvas.clips.size(), 2u);
    ASSERT_TRUE(canvas.clips[canvas.clips.size() - 2].has_value());
    // Each number is doubled by the output scale, and the translation of 50 is not added.
    EXPECT_EQ(*canvas.clips[canvas.clips.size() - 2], (Rect{20, 40, 60, 80}));
    EXPECT_FALSE(canvas.clips.back().has_value());
}

TEST(RecordingCanvasTest, RemembersCallsWithTheirState) {
    RecordingCanvas canvas({1080, 1920});
    canvas.Clear({0, 0, 0, 1});
    canvas.PushTransform(Affine2::Translation({540, 960}));
    canvas.PushAlpha(0.5f);
    canvas.SetClip(Rect{0, 0, 100, 100});
    canvas.Text("çıkmak için tekrar bas", {0, 10}, 40.0f, {AlignX::Center, AlignY::Middle}, {1, 1, 1, 0.8f},
                FontWeight::Bold);
    const Vec2 trail[] = {{0, 0}, {10, 0}, {10, 10}};
    const Color colors[] = {{1, 0, 0, 1}, {0, 0, 1, 1}};
    canvas.Polyline(trail, 4.0f, colors, false);
    canvas.PopAlpha();
    canvas.PopTransform();

    EXPECT_EQ(canvas.Count(DrawKind::Text), 1);
    EXPECT_EQ(canvas.TransformDepth(), 0u);
    EXPECT_EQ(canvas.AlphaDepth(), 0u);
    const DrawCall* text = canvas.FindText("çıkmak için tekrar bas");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->weight, FontWeight::Bold);
    // The checks run after the pops, so each call must have kept the transform and alpha it was
    // drawn with: (540, 960) plus (0, 10) here, and 0.8 x 0.5 for the colour below.
    EXPECT_EQ(text->ScreenPoint(0), (Vec2{540, 970}));
    EXPECT_FLOAT_EQ(text->EffectiveColor().a, 0.4f);
    ASSERT_TRUE(text->clip.has_value());
    EXPECT_EQ(canvas.FindText("press again to quit"), nullptr);

    const auto lines = canvas.Find(DrawKind::Polyline);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->points.size(), 3u);
    // The colours are kept as they were given, two for three points, and not filled up to the
    // number of points.
    EXPECT_EQ(lines[0]->colors.size(), 2u);
    EXPECT_EQ(lines[0]->ScreenPoint(2), (Vec2{550, 970}));

    // Turkish letters take two bytes but measure as one character; lines stack.
    const Vec2 one = canvas.MeasureText("ışığ", 20.0f);
    // Both strings have four characters, although the Turkish one is eight bytes long, so a width
    // counted in bytes would come out double.
    const Vec2 same = canvas.MeasureText("abcd", 20.0f);
    EXPECT_FLOAT_EQ(one.x, same.x);
    const Vec2 two = canvas.MeasureText("ab\nabcd", 20.0f);
    // The width is that of the longest line, "abcd", while the height grows by one line for each
    // line break.
    EXPECT_FLOAT_EQ(two.x, same.x);
    EXPECT_FLOAT_EQ(two.y, 2.0f * same.y);

    canvas.Reset();
    EXPECT_TRUE(canvas.Calls().empty());
    EXPECT_TRUE(canvas.Texts().empty());
}

}  // namespace
}  // namespace lt
