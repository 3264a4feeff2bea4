// Drawing a window in software on its own surface, for systems whose OpenGL is itself a
// software rasteriser: there every frame would be drawn once by our triangle filler's
// equivalent inside the GL driver and copied again to the screen, while the canvas's own
// filler (triangle_fill.h) draws straight into the window's pixels and only the parts of the
// picture that changed since the last frame are sent to the screen.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace lt {

// Whether an OpenGL renderer string (GL_RENDERER) names a rasteriser that runs on the CPU.
bool IsSoftwareRasteriser(std::string_view glRenderer);

// The GL_RENDERER string of a renderer on OpenGL (empty for any other renderer).
std::string_view GlRendererName(SDL_Renderer* renderer);

// How the window is drawn, from LOOPTRAIL_WINDOW_DRAWING: unset, "auto" (or anything else)
// draws on the window's surface where OpenGL is a software rasteriser or SDL has only its
// software renderer, and keeps the accelerated renderer where a GPU draws; "gl" keeps the
// renderer the window gets (OpenGL where there is one) anywhere; "surface" draws on the
// surface anywhere. The surface shows the very picture GL draws (the canvas's filler keeps
// vertices to a 256th of a pixel and GL's one-pixel fringe) for a third of the CPU.
enum class WindowDrawing { Renderer, Surface, Auto };
WindowDrawing WindowDrawingFromEnvironment();

// The parts of a picture that changed since the last time it was shown: the rows that differ,
// grouped into bands as wide as their changed columns. Keeps its own copy of what was shown.
class ChangedAreas {
public:
    // The areas of `pixels` (width × height 32-bit pixels, `pitch` bytes a row) that differ
    // from the picture last given, which becomes this one. Everything after a change of size
    // or Forget(). Given `within`, the picture is known to be the same outside it (only there
    // was anything drawn since), and only it is compared.
    const std::vector<SDL_Rect>& Find(const void* pixels, int width, int height, int pitch,
                                      const SDL_Rect* within = nullptr);
    // The next Find returns the whole picture (the screen lost what it showed).
    void Forget() { width_ = 0; }
    // Rows apart at most this many join one band: fewer, larger updates.
    static constexpr int kJoinRows = 8;

private:
    std::vector<uint32_t> shown_;
    std::vector<SDL_Rect> areas_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace lt
