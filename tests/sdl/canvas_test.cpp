// The SDL canvas drawn offscreen and read back: shapes land where they are drawn with soft
// narrow edges, translucent shapes blend evenly, the letterbox keeps the portrait screen
// whole, Turkish text renders, the text cache stays bounded, and PNG files round-trip.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/log.h"
#include "platform/sdl/font.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/sdl_canvas.h"

namespace lt {
namespace {

// All three colours are opaque, so a pixel they cover fully reads back with alpha 255, as the
// exact Rgba8 comparisons below expect.
const Color kBlack{0.0f, 0.0f, 0.0f, 1.0f};
const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Color kRed{1.0f, 0.0f, 0.0f, 1.0f};

// Bounding box and count of lit pixels, filled by LitPixels. The box starts inside out so that the
// first lit pixel sets all four sides. With nothing lit, count stays 0 and the box means nothing,
// so check count before trusting the sides.
struct Lit {
    int count = 0;
    // 1 << 30 is larger than any picture coordinate here, yet maxX - minX on an empty box (-1 -
    // 1073741824) still fits in an int.
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
};

// Fixture that pairs an offscreen picture with a canvas drawing into it. SetUp gives each test a
// 200 by 200 picture at scale 1, so logical coordinates are pixel coordinates unless the test
// calls Make again or builds its own pair.
class CanvasTest : public ::testing::Test {
protected:
    // A target of the given output size with a canvas of the given logical size.
    void Make(int width, int height, Vec2 logical) {
        target = std::make_unique<OffscreenTarget>(width, height);
        // A fatal assertion only leaves Make, not the test that called it, and canvas is then not
        // replaced. Wrapping the call in ASSERT_NO_FATAL_FAILURE stops the test body as well; a
        // failure during SetUp keeps the body from running at all.
        ASSERT_TRUE(target->Ok()) << target->Error();
        canvas = std::make_unique<SdlCanvas>(target->Renderer(), logical);
        canvas->BeginFrame();
    }
    void SetUp() override { Make(200, 200, {200, 200}); }

    // Ends the frame first, so that everything drawn has reached the picture.
    Rgba8 At(int x, int y) {
        // This runs for each pixel read, so ending an already ended frame has to be harmless.
        // Tests also go on drawing after a read without a new BeginFrame, and that drawing must
        // still reach the picture.
        canvas->EndFrame();
        return target->PixelAt(x, y);
    }
    // The pixels whose red channel is above a threshold.
    Lit LitPixels(int threshold = 0) {
        // Only red is examined, so this works for white or red ink on black. A threshold of 0
        // counts the faintest edge pixel; a higher one, such as 40, leaves faint antialiasing out
        // of the box.
        Lit lit;
        for (int y = 0; y < target->Height(); ++y) {
            for (int x = 0; x < target->Width(); ++x) {
                if (At(x, y).r <= threshold) continue;
                ++lit.count;
                lit.minX = std::min(lit.minX, x);
                lit.maxX = std::max(lit.maxX, x);
                lit.minY = std::min(lit.minY, y);
                lit.maxY = std::max(lit.maxY, y);
            }
        }
        return lit;
    }
    // The values strictly between black and full along a row.
    int PartialAlongRow(int y) {
        // Both crossings of a shape add to the same count, so a bound of 4 allows two soft pixels
        // on each side.
        int partial = 0;
        for (int x = 0; x < target->Width(); ++x) {
            const int v = At(x, y).r;
            if (v > 0 && v < 255) ++partial;
        }
        return partial;
    }

    // Declared before canvas, so at teardown the canvas is destroyed first, while the renderer it
    // was given still exists.
    std::unique_ptr<OffscreenTarget> target;
    std::unique_ptr<SdlCanvas> canvas;
};

TEST_F(CanvasTest, ShapesLandWhereDrawnWithSoftNarrowEdges) {
    canvas->Clear(kBlack);
    // The circle's top edge is at y = 100 - 40 = 60. Row 62 is just inside and must be full white,
    // row 57 just outside and must be untouched, which leaves only a few rows for the soft edge.
    canvas->FillCircle({100, 100}, 40.0f, kWhite);
    EXPECT_EQ(At(100, 100), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(At(100, 62), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(At(100, 57), (Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(At(5, 5), (Rgba8{0, 0, 0, 255}));
    // Crossing the circle's edge twice along its middle row: a soft pixel or two each.
    const int partial = PartialAlongRow(100);
    EXPECT_GE(partial, 2);
    EXPECT_LE(partial, 4);
    // Diagonal edges are soft too, not just the axis-aligned crossings.
    EXPECT_GE(PartialAlongRow(70), 2);
    // Row 70 cuts the circle about 30 above its centre, near x = 73 and x = 127, where the edge
    // slants. A slanted edge touches more pixels of a row than an upright one, hence 6 here
    // against 4 on the middle row.
    EXPECT_LE(PartialAlongRow(70), 6);
}

TEST_F(CanvasTest, PolylinesPolygonsAndArcsCoverTheirShapes) {
    canvas->Clear(kBlack);
    const Vec2 zigzag[] = {{20, 20}, {180, 20}, {180, 60}, {20, 60}};
    // The last argument leaves the path open: no segment joins (20, 60) back to (20, 20), so (19,
    // 40) stays black. At width 6 each segment reaches 3 to either side, so the space between the
    // two long runs stays black too.
    canvas->Polyline(zigzag, 6.0f, {&kWhite, 1}, false);
    EXPECT_EQ(At(100, 20).r, 255);
    EXPECT_EQ(At(180, 40).r, 255);
    EXPECT_EQ(At(100, 60).r, 255);
    EXPECT_EQ(At(100, 40).r, 0);
    EXPECT_EQ(At(19, 40).r, 0);

    // An L: the notch stays empty.
    const Vec2 ell[] = {{20, 80}, {60, 80}, {60, 140}, {120, 140}, {120, 180}, {20, 180}};
    // The point (100, 100) tested below lies within the L's bounding box but outside its outline,
    // so filling the box would fail.
    canvas->FillPolygon(ell, kWhite);
    EXPECT_EQ(At(40, 100).r, 255);
    EXPECT_EQ(At(100, 160).r, 255);
    EXPECT_EQ(At(100, 100).r, 0);

    // A quarter ring from twelve o'clock clockwise: the upper right quarter only.
    canvas->FillArc({160, 140}, 15.0f, 30.0f, 0.0f, 90.0f, kRed);
    EXPECT_EQ(At(176, 124).r, 255);
    EXPECT_EQ(At(176, 124).g, 0);
    EXPECT_EQ(At(144, 124).r, 0);
    EXPECT_EQ(At(160, 140).r, 0);

    // A pie slice (no inner radius) is solid right up to its centre.
    canvas->Clear(kBlack);
    // The angles are a start and a sweep, not a start and an end: 200 plus 70 runs clockwise to
    // 270, from just past six o'clock to nine. (70, 110) sits at about 252 degrees and is filled;
    // three o'clock (130, 100) and twelve o'clock (100, 70) are not.
    canvas->FillArc({100, 100}, 0.0f, 60.0f, 200.0f, 70.0f, kWhite);
    EXPECT_EQ(At(70, 110).r, 255);
    EXPECT_EQ(At(55, 113).r, 255);
    EXPECT_EQ(At(96, 101).r, 255);
    EXPECT_EQ(At(130, 100).r, 0);
    EXPECT_EQ(At(100, 70).r, 0);
}

TEST_F(CanvasTest, TranslucentShapesBlendEvenlyWithNoSeams) {
    // Half-white over black is 128 everywhere: any triangle drawn twice (a seam or an
    // overlapping join) would show as 191.
    struct Case {
        const char* name;
        bool groupAlpha;
    };
    for (const Case c : {Case{"colour alpha", false}, Case{"group alpha", true}}) {
        SCOPED_TRACE(c.name);
        canvas->BeginFrame();
        canvas->Clear(kBlack);
        // Half opacity comes from one source at a time. With both at once the shapes would be a
        // quarter white, about 64.
        const Color shade = c.groupAlpha ? kWhite : kWhite.WithAlpha(0.5f);
        if (c.groupAlpha) canvas->PushAlpha(0.5f);
        canvas->FillRect({10, 10, 80, 80}, shade);
        // The three shapes are kept apart, since two separate translucent shapes that overlapped
        // would rightly reach 191 and fail the maximum below. The path mixes right-angle and
        // slanted corners at a width of 14, so its joins have plenty of area in which an overlap
        // would show.
        const Vec2 stairs[] = {{110, 20}, {150, 20}, {150, 60}, {190, 60}, {190, 100}, {120, 170}};
        canvas->Polyline(stairs, 14.0f, {&shade, 1}, false);
        canvas->FillRoundedRect({10, 110, 80, 80}, 25.0f, shade);
        if (c.groupAlpha) canvas->PopAlpha();
        int maxValue = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 200; ++x) maxValue = std::max(maxValue, static_cast<int>(At(x, y).r));
        }
        // The whole picture is scanned, so a doubled pixel anywhere is caught; 129 leaves one step
        // for rounding.
        EXPECT_LE(maxValue, 129);
        EXPECT_NEAR(At(50, 50).r, 128, 1);
        EXPECT_NEAR(At(30, 30).r, 128, 1) << "on the rectangle's diagonal";
        EXPECT_NEAR(At(150, 20).r, 128, 1) << "at a join";
        EXPECT_NEAR(At(50, 150).r, 128, 1);
    }
}

TEST_F(CanvasTest, ClipKeepsDrawingInsideAndTheNextFrameClearsIt) {
    canvas->Clear(kBlack);
    // The clip's right edge is exclusive: it covers columns 0 to 99, so pixel 99 is painted and
    // pixel 100 is not.
    canvas->SetClip(Rect{0, 0, 100, 200});
    canvas->FillRect({0, 0, 200, 200}, kWhite);
    EXPECT_EQ(At(99, 100).r, 255);
    EXPECT_EQ(At(100, 100).r, 0);
    canvas->SetClip(Rect{300, 300, 10, 10});  // entirely off the screen: nothing at all
    canvas->FillRect({0, 0, 200, 200}, kRed);
    // Red and white both have a red channel of 255, so green is what tells them apart: still 255
    // means the red rectangle left the earlier white alone. An empty intersection must not be
    // taken for having no clip.
    EXPECT_EQ(At(50, 100).g, 255);

    canvas->BeginFrame();
    // There is no Clear in this frame, and (150, 100) was left black by the clipped drawing above.
    // It can turn white only if BeginFrame dropped the clip.
    canvas->FillRect({0, 0, 200, 200}, kWhite);
    EXPECT_EQ(At(150, 100).r, 255);
}

TEST_F(CanvasTest, LetterboxKeepsThePortraitScreenWholeWithDarkBars) {
    ASSERT_NO_FATAL_FAILURE(Make(400, 400, {90, 160}));
    // The scale is the smaller of 400 / 90 = 4.44 and 400 / 160 = 2.5. The screen is then 225
    // pixels wide, leaving 175 for the bars; half of that is 87.5, and the offset lands on the
    // whole pixel 88. The screen covers columns 88 to 312, which is why 87 and 313 are checked as
    // bar.
    const Letterbox& box = canvas->GetLetterbox();
    EXPECT_FLOAT_EQ(box.scale, 2.5f);
    EXPECT_EQ(box.offset, (Vec2{88, 0}));
    canvas->SetBarColor(Color::FromBytes(10, 20, 30));
    canvas->Clear(kWhite);
    canvas->FillRect({-50, -50, 300, 300}, kRed);  // spills past the logical screen
    EXPECT_EQ(At(10, 200), (Rgba8{10, 20, 30, 255}));
    EXPECT_EQ(At(390, 200), (Rgba8{10, 20, 30, 255}));
    EXPECT_EQ(At(87, 200), (Rgba8{10, 20, 30, 255}));
    EXPECT_EQ(At(88, 200), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(At(312, 399), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(At(313, 200), (Rgba8{10, 20, 30, 255}));

    const Vec2 logical = canvas->OutputToLogical({88 + 45 * 2.5f, 80 * 2.5f});
    EXPECT_NEAR(logical.x, 45.0f, 1e-3f);
    EXPECT_NEAR(logical.y, 80.0f, 1e-3f);
    // The middle of the output is x = 200, and (200 - 88) / 2.5 = 44.8 rather than 45, because the
    // offset was rounded to a whole pixel. The wider tolerance on x allows for that.
    const Vec2 touch = canvas->NormalizedToLogical({0.5f, 0.5f});
    EXPECT_NEAR(touch.x, 45.0f, 0.3f);
    EXPECT_NEAR(touch.y, 80.0f, 1e-3f);
    // No window behind an offscreen renderer: window points are output points.
    const Vec2 mouse = canvas->WindowToLogical({88, 0});
    EXPECT_NEAR(mouse.x, 0.0f, 1e-3f);
}

// A cover as the screens draw one: a rectangle exactly the size of the screen, placed by a
// transform. Nothing of what lies under it may show along the screen's edges, in a window
// of the screen's own size, letterboxed, or supersampled; an edge inside the screen stays soft.
TEST_F(CanvasTest, ACoverTheSizeOfTheScreenHidesItsEdgesToTheLastPixel) {
    struct Case {
        int width, height, supersample;
        Vec2 logical;
    };
    for (const Case c : {Case{90, 160, 1, {90, 160}}, Case{400, 400, 1, {90, 160}},
                         Case{100, 100, 4, {100, 100}}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " x" << c.supersample);
        // The pair is built by hand because Make takes no supersampling factor.
        target = std::make_unique<OffscreenTarget>(c.width, c.height, c.supersample);
        ASSERT_TRUE(target->Ok()) << target->Error();
        canvas = std::make_unique<SdlCanvas>(target->Renderer(), c.logical);
        canvas->BeginFrame();
        canvas->SetBarColor(kBlack);
        canvas->Clear(kWhite);
        canvas->PushTransform(Affine2::Translation(c.logical * 0.5f));
        // The rectangle is centred on the origin and the translation moves it by half the screen,
        // so its edges reach the screen's borders only after the transform.
        canvas->FillRect({-c.logical.x * 0.5f, -c.logical.y * 0.5f, c.logical.x, c.logical.y}, kRed);
        canvas->PopTransform();
        canvas->FillRect({10.5f, 10, 20, 20}, kBlack);  // away from the edges: still soft
        const Letterbox& box = canvas->GetLetterbox();
        const Rect v = box.Viewport();
        // The viewport is in the renderer's pixels, which are finer than the picture's when
        // supersampling, hence the division. The half pixel steps inside the border before
        // truncating: at 400 by 400, 88.5 gives 88 and 312.5 gives 312; at factor 4, 399.5 gives
        // 399, then picture column 99. The top row is taken as 0 because none of these cases has
        // bars above the screen.
        const int x0 = static_cast<int>(v.x + 0.5f) / c.supersample;
        const int x1 = static_cast<int>(v.x + v.w - 0.5f) / c.supersample;
        const int y1 = static_cast<int>(v.y + v.h - 0.5f) / c.supersample;
        for (const auto& [x, y] : {std::pair{x0, 0}, {x1, 0}, {x0, y1}, {x1, y1}, {(x0 + x1) / 2, 0},
                                   {(x0 + x1) / 2, y1}, {x0, y1 / 2}, {x1, y1 / 2}}) {
            EXPECT_EQ(At(x, y), (Rgba8{255, 0, 0, 255})) << "at " << x << "," << y;
        }
        // Finds the picture pixel that the black rectangle's left edge runs through. In the
        // letterboxed case that is 88 + 10.5 * 2.5 = 114.25, so pixel 114 is partly black over
        // red; in the other two the edge falls at 10.5, halfway across pixel 10.
        const Vec2 edge = box.LogicalToOutput({10.5f, 20}) * (1.0f / static_cast<float>(c.supersample));
        const int soft = At(static_cast<int>(edge.x), static_cast<int>(edge.y)).r;
        EXPECT_GT(soft, 0);
        EXPECT_LT(soft, 255);
        // Only the letterboxed case has a bar to the left; in the others x0 is 0 and there is no
        // pixel before it.
        if (x0 > 0) {
            EXPECT_EQ(At(x0 - 1, y1 / 2), (Rgba8{0, 0, 0, 255}));  // the bar stays the bar's
        }
    }
}

TEST_F(CanvasTest, EdgesStaySoftAndNarrowWhenScaledUp) {
    ASSERT_NO_FATAL_FAILURE(Make(180, 320, {90, 160}));  // two output pixels per logical pixel
    canvas->Clear(kBlack);
    // At scale 2 the centre lands on output pixel (90, 160) with a radius of 40 output pixels, so
    // 38 to the right is inside and 42 is outside.
    canvas->FillCircle({45, 80}, 20.0f, kWhite);  // 40 output pixels across
    EXPECT_EQ(At(90, 160).r, 255);
    EXPECT_EQ(At(90 + 38, 160).r, 255);
    EXPECT_EQ(At(90 + 42, 160).r, 0);
    // The bound is the same 4 as at scale 1: the soft edge is measured in output pixels and must
    // not widen with the scale.
    EXPECT_LE(PartialAlongRow(160), 4);
    const int partialAbove = PartialAlongRow(130);
    EXPECT_GE(partialAbove, 2);
    EXPECT_LE(partialAbove, 6);
}

TEST_F(CanvasTest, SupersampledPicturesPlaceEdgesBetweenPixels) {
    target = std::make_unique<OffscreenTarget>(100, 100, 4);
    ASSERT_TRUE(target->Ok()) << target->Error();
    EXPECT_EQ(target->Width(), 100);
    canvas = std::make_unique<SdlCanvas>(target->Renderer(), Vec2{100, 100});
    canvas->BeginFrame();
    // The renderer works at 400 by 400 while the target reports the picture's own 100 by 100, so
    // 100 logical units map at scale 4.
    EXPECT_FLOAT_EQ(canvas->GetLetterbox().scale, 4.0f);
    canvas->Clear(kBlack);
    // Edges at a quarter, half and three quarters of a pixel cover that much of it.
    canvas->FillRect({10.25f, 10, 20, 20}, kWhite);
    canvas->FillRect({40.5f, 10, 20, 20}, kWhite);
    canvas->FillRect({70.75f, 10, 20, 20}, kWhite);
    // A rectangle starting at 10.25 covers the remaining three quarters of pixel 10: 0.75 * 255 is
    // about 191. Starting at 40.5 leaves half, about 128, and at 70.75 a quarter, about 64.
    EXPECT_NEAR(At(10, 20).r, 191, 24);
    EXPECT_NEAR(At(40, 20).r, 128, 24);
    EXPECT_NEAR(At(70, 20).r, 64, 24);
    EXPECT_EQ(At(20, 20).r, 255);
    EXPECT_EQ(At(9, 20).r, 0);
}

TEST(WindowCanvasTest, AWindowGetsACanvasAndMapsItsPointsToTheScreen) {
    // The environment's SDL_VIDEODRIVER wins over this; without one, no display is needed.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_DEFAULT);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("canvas", 0, 0, 180, 400, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        std::string error;
        // The canvas lives in this inner scope so that it is gone before SDL_DestroyWindow takes
        // away the window it was made for.
        std::unique_ptr<SdlCanvas> canvas = CreateWindowCanvas(window, {90, 160}, &error);
        ASSERT_NE(canvas, nullptr) << error;
        canvas->BeginFrame();
        // The scale is the smaller of 180 / 90 = 2 and 400 / 160 = 2.5, so the screen is 320 high
        // and the remaining 80 splits into bars of 40 above and below. Window point (90, 200) is
        // therefore (90 / 2, (200 - 40) / 2) = (45, 80).
        EXPECT_FLOAT_EQ(canvas->GetLetterbox().scale, 2.0f);
        EXPECT_EQ(canvas->GetLetterbox().offset, (Vec2{0, 40}));
        const Vec2 p = canvas->WindowToLogical({90, 200});
        EXPECT_NEAR(p.x, 45.0f, 1e-3f);
        EXPECT_NEAR(p.y, 80.0f, 1e-3f);

        canvas->Clear(kRed);
        canvas->EndFrame();
        std::vector<Uint32> pixels(180 * 400);
        ASSERT_EQ(SDL_RenderReadPixels(canvas->Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 180 * 4),
                  0)
            << SDL_GetError();
        // Pixels are indexed as row times width plus column, and ARGB8888 puts alpha in the top
        // byte, so opaque red is 0xFFFF0000. Row 200 is inside the screen; row 10 is within the 40
        // rows of the upper bar.
        EXPECT_EQ(pixels[200 * 180 + 90], 0xFFFF0000u);
        EXPECT_NE(pixels[10 * 180 + 90], 0xFFFF0000u) << "the bar above the screen";
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);

    std::string error;
    EXPECT_EQ(CreateWindowCanvas(nullptr, {90, 160}, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST_F(CanvasTest, TurkishTextRendersInItsColourAroundItsAnchor) {
    ASSERT_TRUE(canvas->HasFonts()) << canvas->FontError();
    TTF_Font* font = canvas->Fonts().Get(FontWeight::Regular, 24);
    ASSERT_NE(font, nullptr);
    // Checked on the font itself, because a letter it lacks can still draw a placeholder box,
    // which the pixel counts below would accept.
    for (const char32_t c : {U'ı', U'İ', U'ş', U'Ş', U'ğ', U'Ğ', U'ç', U'Ç', U'ö', U'Ö', U'ü', U'Ü'}) {
        EXPECT_NE(TTF_GlyphIsProvided32(font, c), 0) << static_cast<unsigned>(c);
    }

    canvas->Clear(kBlack);
    const std::string text = "çıkmak için İŞĞÖÜ";
    const Vec2 size = canvas->MeasureText(text, 20.0f);
    EXPECT_GT(size.x, 100.0f);
    EXPECT_LT(size.x, 200.0f);
    EXPECT_GT(size.y, 18.0f);
    canvas->Text(text, {100, 100}, 20.0f, {AlignX::Center, AlignY::Middle}, kRed);
    const Lit lit = LitPixels(40);
    ASSERT_GT(lit.count, 100);
    // The lit box is centred on the anchor only roughly: layout goes by the measured line, which
    // has room above and below that the ink need not fill, so the vertical tolerance is the wider
    // one.
    EXPECT_NEAR((lit.minX + lit.maxX) * 0.5f, 100.0f, 3.0f);
    EXPECT_NEAR((lit.minY + lit.maxY) * 0.5f, 100.0f, 6.0f);
    EXPECT_LE(lit.maxX - lit.minX + 1, static_cast<int>(size.x) + 1);
    // The ink is the text's colour: red only, with soft (antialiased) edges.
    int soft = 0;
    for (int y = lit.minY; y <= lit.maxY; ++y) {
        for (int x = lit.minX; x <= lit.maxX; ++x) {
            const Rgba8 p = At(x, y);
            EXPECT_EQ(p.g, 0);
            if (p.r > 0 && p.r < 255) ++soft;
        }
    }
    EXPECT_GT(soft, 10);
}

TEST_F(CanvasTest, TextAlignsLinesAndFollowsTransformsAndAlpha) {
    ASSERT_TRUE(canvas->HasFonts()) << canvas->FontError();
    const Vec2 one = canvas->MeasureText("Ağ", 16.0f);
    const Vec2 two = canvas->MeasureText("Ağ\nAğ", 16.0f);
    // The width of several lines is that of the widest one, and both lines are the same here.
    EXPECT_FLOAT_EQ(two.x, one.x);
    EXPECT_GT(two.y, one.y * 1.8f);
    EXPECT_GT(canvas->MeasureText("Ağ", 16.0f, FontWeight::Bold).x, one.x);

    canvas->Clear(kBlack);
    canvas->Text("sağ", {190, 10}, 16.0f, {AlignX::Right, AlignY::Top}, kRed);
    Lit lit = LitPixels(40);
    // Right alignment puts the end of the line at x = 190; the ink may stop a few pixels short of
    // it but must not pass it.
    EXPECT_LE(lit.maxX, 190);
    EXPECT_GE(lit.maxX, 185);
    EXPECT_GE(lit.minY, 10);

    // Under a group alpha of a half the strongest ink is about half.
    canvas->Clear(kBlack);
    canvas->PushAlpha(0.5f);
    // Large letters have strokes wide enough to contain fully covered pixels, so the maximum shows
    // the alpha itself, 0.5 * 255 or about 128, rather than a soft edge.
    canvas->Text("ŞŞŞ", {100, 100}, 30.0f, {AlignX::Center, AlignY::Middle}, kRed);
    canvas->PopAlpha();
    int strongest = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) strongest = std::max(strongest, static_cast<int>(At(x, y).r));
    }
    EXPECT_NEAR(strongest, 128, 2);

    // Turned a quarter clockwise, a wide word becomes tall.
    canvas->Clear(kBlack);
    // The rotation applies first, about the origin where the text is centred, and the translation
    // then moves the result to (100, 100). In the other order the text would swing around the
    // picture's corner.
    canvas->PushTransform(Affine2::Translation({100, 100}) * Affine2::Rotation(90.0f));
    canvas->Text("çöğüşçöğüş", {0, 0}, 16.0f, {AlignX::Center, AlignY::Middle}, kRed);
    canvas->PopTransform();
    lit = LitPixels(40);
    EXPECT_GT(lit.maxY - lit.minY, 2 * (lit.maxX - lit.minX));
}

TEST_F(CanvasTest, TextCacheReusesLinesAndLetsGoOfOldOnes) {
    ASSERT_TRUE(canvas->HasFonts()) << canvas->FontError();
    for (int frame = 0; frame < 50; ++frame) {
        canvas->BeginFrame();
        canvas->Text("Bölüm 1", {10, 10}, 20.0f, {}, kWhite);
        // The same words at the same size share one cached entry even though the place, colour and
        // alpha differ, so 100 draws leave a single line in the cache.
        canvas->Text("Bölüm 1", {10, 40}, 20.0f, {}, kRed.WithAlpha(frame / 50.0f));  // colour is not a new line
    }
    EXPECT_EQ(canvas->TextCacheSize(), 1u);

    // A counter that changes every frame: old values go once past the limits.
    for (int frame = 0; frame < static_cast<int>(SdlCanvas::kTextCacheMaxLines) + 100; ++frame) {
        canvas->BeginFrame();
        canvas->Text(std::to_string(frame), {10, 10}, 20.0f, {}, kWhite);
    }
    canvas->BeginFrame();
    // The limit is checked straight after BeginFrame, where old lines are let go.
    EXPECT_LE(canvas->TextCacheSize(), SdlCanvas::kTextCacheMaxLines);
    // Runs one frame more than the keep time with no text drawn, so every line outlives its stay.
    // The texel total has to fall to zero along with the line count, or the running sum has
    // drifted from the entries.
    for (uint64_t frame = 0; frame <= SdlCanvas::kTextKeepFrames; ++frame) canvas->BeginFrame();
    EXPECT_EQ(canvas->TextCacheSize(), 0u);
    EXPECT_EQ(canvas->TextCacheTexels(), 0);
}

TEST_F(CanvasTest, TextCacheKeepsNoMoreTexelsThanTwiceTheScreen) {
    Make(540, 960, {1080, 1920});
    ASSERT_TRUE(canvas->HasFonts()) << canvas->FontError();
    const int64_t limit = canvas->TextCacheMaxTexels();
    // The limit follows the output size, not the logical 1080 by 1920: 2 * 540 * 960 = 1036800
    // texels, or the fixed minimum if that is larger.
    EXPECT_EQ(limit, std::max<int64_t>(SdlCanvas::kTextCacheMinTexels, 2 * 540 * 960));
    // Long lines of large text, a new one every frame, as menus and rounds come and go.
    int64_t most = 0;
    for (int frame = 0; frame < 300; ++frame) {
        canvas->BeginFrame();
        most = std::max(most, canvas->TextCacheTexels());
        // The number at the front makes each frame's line new, so nothing is reused and the cache
        // is under constant pressure.
        std::string line = std::to_string(frame);
        line += ". tur: a long line of words across the screen";
        canvas->Text(line, {10, 10}, 90.0f, {}, kWhite);
    }
    canvas->BeginFrame();
    most = std::max(most, canvas->TextCacheTexels());
    // Guards the next check: if nothing had been cached, staying under the limit would prove
    // nothing.
    EXPECT_GT(most, 0);
    EXPECT_LE(most, limit);
}

// A directory of its own for the running test, removed with its contents at the end. It must be
// created inside a test body, since its name is built from the current test's name.
class ScratchDir {
public:
    ScratchDir() {
        path_ = std::filesystem::path(::testing::TempDir()) /
                ("looptrail_canvas_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears leftovers under the same name, so a file from an earlier run cannot satisfy or
        // break a check.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        // The overload taking an error code does not throw on a failed removal, which inside a
        // destructor would end the program.
        std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

TEST(FontTest, MissingFontsAreReportedAndTextIsSkipped) {
    ScratchDir dir;
    std::string error;
    // With no override only the listed directories are searched. The error must name the font
    // file, the variable that overrides the search and the directory tried, so that a user can act
    // on it.
    EXPECT_FALSE(FindFontFiles(nullptr, {dir.Path().string()}, &error).has_value());
    EXPECT_NE(error.find("DejaVuSans.ttf"), std::string::npos) << error;
    EXPECT_NE(error.find("LOOPTRAIL_FONT"), std::string::npos) << error;
    EXPECT_NE(error.find(dir.Path().string()), std::string::npos) << error;

    error.clear();
    const std::string missing = dir.File("nowhere.ttf");
    EXPECT_FALSE(FindFontFiles(missing.c_str(), {}, &error).has_value());
    EXPECT_NE(error.find(missing), std::string::npos) << error;

    // A file that is no font at all.
    const std::string junk = dir.File("DejaVuSans.ttf");
    std::FILE* f = std::fopen(junk.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a font", f);
    std::fclose(f);
    auto files = FindFontFiles(dir.Path().string().c_str(), {}, &error);
    ASSERT_TRUE(files.has_value());
    EXPECT_EQ(files->regular, junk);
    auto broken = FontLibrary::Open(files);
    EXPECT_FALSE(broken->Ok());
    EXPECT_NE(broken->Error().find(junk), std::string::npos) << broken->Error();

    OffscreenTarget target(64, 64);
    ASSERT_TRUE(target.Ok());
    // Emptied just before the canvas is built, so the last line checked below comes from building
    // it.
    Log::Clear();
    SdlCanvas canvas(target.Renderer(), {64, 64}, std::move(broken));
    EXPECT_FALSE(canvas.HasFonts());
    ASSERT_FALSE(Log::Lines().empty());
    EXPECT_EQ(Log::Lines().back().level, LogLevel::Error);
    canvas.BeginFrame();
    canvas.Clear(kBlack);
    // Drawing without fonts must be a quiet no-op: the pixel at the text's centre stays black and
    // the measured size is zero.
    canvas.Text("ışık", {32, 32}, 20.0f, {AlignX::Center, AlignY::Middle}, kWhite);
    canvas.EndFrame();
    EXPECT_EQ(canvas.MeasureText("ışık", 20.0f), (Vec2{0, 0}));
    EXPECT_EQ(target.PixelAt(32, 32), (Rgba8{0, 0, 0, 255}));
}

TEST(FontTest, OverrideNamesAFileOrADirectory) {
    std::string error;
    const auto found = FindDefaultFontFiles(&error);
    ASSERT_TRUE(found.has_value()) << error;
    const std::filesystem::path regular(found->regular);

    const auto byFile = FindFontFiles(found->regular.c_str(), {}, &error);
    ASSERT_TRUE(byFile.has_value());
    EXPECT_EQ(byFile->regular, found->regular);
    // An override naming a single file leaves the bold path empty, and the library must still hand
    // out a bold font from the regular file.
    EXPECT_TRUE(byFile->bold.empty()) << "one file serves both weights";
    auto library = FontLibrary::Open(byFile);
    ASSERT_TRUE(library->Ok()) << library->Error();
    EXPECT_NE(library->Get(FontWeight::Bold, 20), nullptr);

    const auto byDir = FindFontFiles(regular.parent_path().string().c_str(), {}, &error);
    ASSERT_TRUE(byDir.has_value());
    EXPECT_EQ(byDir->regular, found->regular);
}

// One font a weight serves every size: each size asked for, in any order, measures as that
// size opened on its own does.
TEST(FontTest, OneFontAWeightServesEverySizeAskedFor) {
    auto library = FontLibrary::OpenDefault();
    ASSERT_TRUE(library->Ok()) << library->Error();
    // The sizes go up and down and repeat, so a size left over from an earlier request would show
    // as a wrong measurement.
    const int sizes[] = {16, 44, 12, 44, 90, 23, 16, 4, 60};
    for (const FontWeight weight : {FontWeight::Regular, FontWeight::Bold}) {
        for (const int size : sizes) {
            TTF_Font* font = library->Get(weight, size);
            ASSERT_NE(font, nullptr) << size;
            // Picks the file the library should be using: bold falls back to the regular file when
            // there is no bold one.
            const std::string& file =
                weight == FontWeight::Bold && !library->Files().bold.empty() ? library->Files().bold : library->Files().regular;
            TTF_Font* alone = TTF_OpenFont(file.c_str(), size);
            ASSERT_NE(alone, nullptr);
            TTF_SetFontHinting(alone, TTF_HINTING_LIGHT);  // as the library sets its fonts
            int w = 0;
            int h = 0;
            int aloneW = 0;
            int aloneH = 0;
            TTF_SizeUTF8(font, "Tur 1/3", &w, &h);
            TTF_SizeUTF8(alone, "Tur 1/3", &aloneW, &aloneH);
            EXPECT_EQ(TTF_FontHeight(font), TTF_FontHeight(alone)) << size;
            // A bold drawn from the regular file is emboldened, wider than the file alone.
            if (weight == FontWeight::Regular || !library->Files().bold.empty()) {
                EXPECT_EQ(w, aloneW) << size;
            }
            // Only the font opened here is closed; the one from Get stays with the library.
            TTF_CloseFont(alone);
        }
    }
    EXPECT_LE(library->OpenCount(), FontLibrary::kMaxOpenFonts);
    EXPECT_EQ(library->Get(FontWeight::Regular, 0), nullptr);
}

TEST(PngTest, WrittenPictureReadsBackWithItsSizeAndPixels) {
    ScratchDir dir;
    OffscreenTarget target(90, 160);
    ASSERT_TRUE(target.Ok()) << target.Error();
    SdlCanvas canvas(target.Renderer(), {90, 160});
    canvas.BeginFrame();
    canvas.Clear(Color::FromBytes(20, 40, 60));
    canvas.FillRect({0, 0, 45, 80}, kRed);
    canvas.FillCircle({60, 120}, 10.0f, kWhite.WithAlpha(0.5f));
    canvas.EndFrame();

    const std::string path = dir.File("shot.png");
    std::string error;
    ASSERT_TRUE(target.WritePng(path, &error)) << error;
    // The picture is written under a temporary name ending in .part, which must be gone once the
    // write has succeeded.
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    PngImage image;
    ASSERT_TRUE(ReadPng(path, &image, &error)) << error;
    EXPECT_EQ(image.width, 90);
    EXPECT_EQ(image.height, 160);
    EXPECT_EQ(image.At(10, 10), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(image.At(80, 10), (Rgba8{20, 40, 60, 255}));
    // PNG is lossless, so even a blended pixel must match exactly. Its red is half of 255 over a
    // background of 20, about 137.
    EXPECT_EQ(image.At(60, 120), target.PixelAt(60, 120));
    EXPECT_NEAR(image.At(60, 120).r, (20 + 255) / 2, 2);
}

TEST(PngTest, FailuresSayWhyAndLeaveNoFile) {
    ScratchDir dir;
    std::string error;
    OffscreenTarget target(8, 8);
    ASSERT_TRUE(target.Ok());
    // The parent directories do not exist and are not created, so the write must fail, name the
    // path and leave no partial file.
    const std::string nowhere = dir.File("missing/dir/shot.png");
    EXPECT_FALSE(target.WritePng(nowhere, &error));
    EXPECT_NE(error.find(nowhere), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(nowhere + ".part"));

    EXPECT_FALSE(WritePng(nullptr, dir.File("x.png"), &error));
    PngImage image;
    EXPECT_FALSE(ReadPng(dir.File("absent.png"), &image, &error));
    EXPECT_FALSE(error.empty());

    // A width of zero makes the target report failure through Ok and Error, and WritePng on such a
    // target must return false as well.
    OffscreenTarget tooBig(0, 100);
    EXPECT_FALSE(tooBig.Ok());
    EXPECT_FALSE(tooBig.Error().empty());
    EXPECT_FALSE(tooBig.WritePng(dir.File("y.png"), &error));
}

}  // namespace
}  // namespace lt
