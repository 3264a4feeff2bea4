// A window drawn on its own surface: which renderers count as drawing in software, the areas
// of a picture that changed since it was last shown, and a window canvas (on SDL's dummy
// video driver, whose windows have only a surface) that sends the screen only those areas.
#include "platform/sdl/window_surface.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/sdl/sdl_canvas.h"

namespace lt {
namespace {

struct RendererCase {
    const char* name;
    const char* glRenderer;
    bool software;
};
void PrintTo(const RendererCase& c, std::ostream* os) { *os << c.name; }

class Rasteriser : public ::testing::TestWithParam<RendererCase> {};

TEST_P(Rasteriser, IsToldBySoftwareOrHardware) {
    EXPECT_EQ(IsSoftwareRasteriser(GetParam().glRenderer), GetParam().software) << GetParam().glRenderer;
}

INSTANTIATE_TEST_SUITE_P(
    GlRenderers, Rasteriser,
    ::testing::Values(RendererCase{"LlvmPipe", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
                      RendererCase{"SoftPipe", "softpipe", true},
                      RendererCase{"OldMesa", "Mesa X11 Software Rasterizer", true},
                      RendererCase{"Swift", "Google SwiftShader", true},
                      // A GPU whose shader compiler is LLVM is still a GPU.
                      RendererCase{"RadeonWithLlvm", "AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49)", false},
                      RendererCase{"Intel", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                      RendererCase{"Unnamed", "", false}),
    [](const ::testing::TestParamInfo<RendererCase>& c) { return std::string(c.param.name); });

constexpr int kW = 40;
constexpr int kH = 60;

struct Picture {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(kW * kH, 0xFF000000u);
    void Set(int x, int y, uint32_t v) { pixels[static_cast<size_t>(y * kW + x)] = v; }
    const std::vector<SDL_Rect>& Find(ChangedAreas& areas) const { return areas.Find(pixels.data(), kW, kH, kW * 4); }
};

bool Same(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

std::string Text(const std::vector<SDL_Rect>& rects) {
    std::string t;
    for (const SDL_Rect& r : rects) t += std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h) + "; ";
    return t;
}

struct ChangeCase {
    const char* name;
    std::vector<std::pair<int, int>> changed;  // pixels set in the second picture
    std::vector<SDL_Rect> areas;
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class Changes : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(Changes, AreTheRowsThatDifferAsWideAsTheirChangedColumns) {
    ChangedAreas areas;
    Picture first;
    const std::vector<SDL_Rect> whole = first.Find(areas);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_TRUE(Same(whole[0], {0, 0, kW, kH}));
    Picture second = first;
    for (const auto& [x, y] : GetParam().changed) second.Set(x, y, 0xFFFFFFFFu);
    const std::vector<SDL_Rect> found = second.Find(areas);
    ASSERT_EQ(found.size(), GetParam().areas.size()) << Text(found);
    for (size_t i = 0; i < found.size(); ++i) EXPECT_TRUE(Same(found[i], GetParam().areas[i])) << Text(found);
    // Shown once, the same picture has nothing left to send.
    EXPECT_TRUE(second.Find(areas).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, Changes,
    ::testing::Values(ChangeCase{"NothingChanged", {}, {}},
                      ChangeCase{"OnePixel", {{7, 9}}, {{7, 9, 1, 1}}},
                      ChangeCase{"TwoInOneRow", {{3, 20}, {30, 20}}, {{3, 20, 28, 1}}},
                      ChangeCase{"CloseRowsJoin", {{5, 10}, {12, 10 + ChangedAreas::kJoinRows}}, {{5, 10, 8, 1 + ChangedAreas::kJoinRows}}},
                      ChangeCase{"FarRowsApart", {{5, 0}, {6, 59}}, {{5, 0, 1, 1}, {6, 59, 1, 1}}},
                      ChangeCase{"Corners", {{0, 0}, {kW - 1, 0}}, {{0, 0, kW, 1}}}),
    [](const ::testing::TestParamInfo<ChangeCase>& c) { return std::string(c.param.name); });

TEST(ChangedAreas, ANewSizeOrAForgottenScreenSendsTheWholePicture) {
    ChangedAreas areas;
    Picture p;
    p.Find(areas);
    areas.Forget();
    const std::vector<SDL_Rect> again = p.Find(areas);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(Same(again[0], {0, 0, kW, kH}));
    std::vector<uint32_t> smaller(20 * 20, 0xFF000000u);
    const std::vector<SDL_Rect> resized = areas.Find(smaller.data(), 20, 20, 20 * 4);
    ASSERT_EQ(resized.size(), 1u);
    EXPECT_TRUE(Same(resized[0], {0, 0, 20, 20}));
}

// Told where the picture was drawn on, only that part is compared (and kept); the whole picture
// still goes out when the screen lost it, whatever part is named.
TEST(ChangedAreas, ComparesOnlyThePartDrawnOn) {
    ChangedAreas areas;
    Picture p;
    p.Find(areas);
    p.Set(5, 5, 0xFFFFFFFFu);
    p.Set(30, 40, 0xFFFFFFFFu);
    const SDL_Rect drawn{20, 30, 15, 15};
    const std::vector<SDL_Rect> found = areas.Find(p.pixels.data(), kW, kH, kW * 4, &drawn);
    ASSERT_EQ(found.size(), 1u) << Text(found);
    EXPECT_TRUE(Same(found[0], {30, 40, 1, 1})) << Text(found);
    const SDL_Rect nothing{0, 0, 0, 0};
    EXPECT_TRUE(areas.Find(p.pixels.data(), kW, kH, kW * 4, &nothing).empty());
    areas.Forget();
    const std::vector<SDL_Rect> whole = areas.Find(p.pixels.data(), kW, kH, kW * 4, &nothing);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_TRUE(Same(whole[0], {0, 0, kW, kH}));
}

// The dummy driver has no OpenGL: the window gets SDL's software renderer, and asked to, the
// canvas draws on the window's surface.
TEST(WindowSurface, TheCanvasFillsTheWindowsPixelsAndSendsOnlyWhatChanged) {
    ASSERT_EQ(setenv("LOOPTRAIL_WINDOW_DRAWING", "auto", 1), 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("surface", 0, 0, 200, 200, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        std::string error;
        std::unique_ptr<SdlCanvas> canvas = CreateWindowCanvas(window, {200, 200}, &error);
        ASSERT_TRUE(canvas) << error;
        ASSERT_TRUE(canvas->OnWindowSurface());
        const auto frame = [&](float x) {
            canvas->BeginFrame();
            canvas->Clear({0.0f, 0.0f, 0.0f, 1.0f});
            canvas->FillRect({x, 50, 30, 30}, {1.0f, 1.0f, 1.0f, 1.0f});
            canvas->EndFrame();
            canvas->Present();
        };
        frame(20);
        EXPECT_EQ(canvas->PresentedPixels(), 200 * 200);
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        ASSERT_NE(surface, nullptr);
        const auto at = [&](int x, int y) {
            return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch)[x] & 0xFFFFFFu;
        };
        EXPECT_EQ(at(35, 65), 0xFFFFFFu);
        EXPECT_EQ(at(100, 65), 0u);
        frame(20);
        EXPECT_EQ(canvas->PresentedPixels(), 200 * 200);
        // Moved by 40 pixels: the rows of the square, from its old left edge to its new right one.
        frame(60);
        const int64_t sent = canvas->PresentedPixels() - 200 * 200;
        EXPECT_GT(sent, 0);
        EXPECT_LE(sent, 80 * 40);
        EXPECT_EQ(at(75, 65), 0xFFFFFFu);
        EXPECT_EQ(at(25, 65), 0u);
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    unsetenv("LOOPTRAIL_WINDOW_DRAWING");
}

// The layer is put back only where something was drawn over it, and only what changed is
// compared and sent: a shape moved across the layer leaves nothing behind, on the window nor
// on the screen's copy.
TEST(WindowSurface, AShapeMovedOverTheLayerLeavesNothingBehind) {
    ASSERT_EQ(unsetenv("LOOPTRAIL_WINDOW_DRAWING"), 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("layer", 0, 0, 200, 200, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        std::string error;
        std::unique_ptr<SdlCanvas> canvas = CreateWindowCanvas(window, {200, 200}, &error);
        ASSERT_TRUE(canvas) << error;
        ASSERT_TRUE(canvas->OnWindowSurface());
        ASSERT_NE(canvas->Layer(), nullptr);
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        ASSERT_NE(surface, nullptr);
        const auto at = [&](int x, int y) {
            return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch)[x] & 0xFFFFFFu;
        };
        const Color grey{0.5f, 0.5f, 0.5f, 1.0f};
        canvas->BeginFrame();
        ASSERT_TRUE(canvas->BeginLayer());
        canvas->Clear({0.0f, 0.0f, 0.0f, 1.0f});
        canvas->FillRect({0, 100, 200, 100}, grey);
        canvas->EndLayer();
        canvas->FillRect({10, 90, 20, 20}, {1.0f, 1.0f, 1.0f, 1.0f});
        canvas->EndFrame();
        canvas->Present();
        const int64_t first = canvas->PresentedPixels();
        const uint32_t greyPixel = at(100, 150);
        for (const float x : {50.0f, 90.0f, 130.0f}) {
            canvas->BeginFrame();
            ASSERT_TRUE(canvas->DrawLayer());
            canvas->FillRect({x, 90, 20, 20}, {1.0f, 1.0f, 1.0f, 1.0f});
            canvas->EndFrame();
            canvas->Present();
        }
        for (const int x : {15, 55, 95}) {
            EXPECT_EQ(at(x, 95), 0u) << x;
            EXPECT_EQ(at(x, 105), greyPixel) << x;
        }
        EXPECT_EQ(at(135, 95), 0xFFFFFFu);
        // Each move sent the square's old and new places, little more.
        const int64_t sent = canvas->PresentedPixels() - first;
        EXPECT_GT(sent, 0);
        EXPECT_LE(sent, 3 * 62 * 22);
        // What the screen was sent is the picture: drawn again as it is, nothing is sent.
        canvas->BeginFrame();
        ASSERT_TRUE(canvas->DrawLayer());
        canvas->FillRect({130, 90, 20, 20}, {1.0f, 1.0f, 1.0f, 1.0f});
        canvas->EndFrame();
        const int64_t before = canvas->PresentedPixels();
        canvas->Present();
        EXPECT_EQ(canvas->PresentedPixels(), before);
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

struct DrawingCase {
    std::string name;
    const char* value;  // null: unset
    WindowDrawing drawing;
    bool onSurface;  // under the dummy driver, which has only SDL's software renderer
};

class Drawing : public testing::TestWithParam<DrawingCase> {};

// Unset, the window draws on its surface where GL would draw in software (the dummy driver
// has no GL at all); "gl" keeps the renderer the window gets.
TEST_P(Drawing, IsChosenByTheVariable) {
    const DrawingCase& c = GetParam();
    if (c.value == nullptr) {
        ASSERT_EQ(unsetenv("LOOPTRAIL_WINDOW_DRAWING"), 0);
    } else {
        ASSERT_EQ(setenv("LOOPTRAIL_WINDOW_DRAWING", c.value, 1), 0);
    }
    EXPECT_EQ(WindowDrawingFromEnvironment(), c.drawing);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("drawing", 0, 0, 100, 100, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        std::string error;
        std::unique_ptr<SdlCanvas> canvas = CreateWindowCanvas(window, {100, 100}, &error);
        ASSERT_TRUE(canvas) << error;
        EXPECT_EQ(canvas->OnWindowSurface(), c.onSurface);
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    unsetenv("LOOPTRAIL_WINDOW_DRAWING");
}

INSTANTIATE_TEST_SUITE_P(Window, Drawing,
                         testing::Values(DrawingCase{"Unset", nullptr, WindowDrawing::Auto, true},
                                         DrawingCase{"Auto", "auto", WindowDrawing::Auto, true},
                                         DrawingCase{"Surface", "surface", WindowDrawing::Surface, true},
                                         DrawingCase{"Gl", "gl", WindowDrawing::Renderer, false},
                                         DrawingCase{"Unknown", "fast", WindowDrawing::Auto, true}),
                         [](const testing::TestParamInfo<DrawingCase>& c) { return c.param.name; });

}  // namespace
}  // namespace lt
