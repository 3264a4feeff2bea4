// Fills triangles straight into an ARGB8888 surface, for the canvas on an offscreen picture.
// SDL's software renderer blends every translucent triangle through a temporary surface of
// its own (made, filled, blitted and freed for each), which made an anti-aliased running
// round cost most of its frame in allocations and blits; this fills each triangle's rows in
// place. Vertices keep their position to a 256th of a pixel, as GL's rasterisers keep them;
// a pixel belongs to a triangle when its centre lies inside, or on an edge the triangle owns
// (of two triangles that share an edge, exactly one owns it), so a mesh that never overlaps
// itself covers every pixel once: no seams, no doubled fringes. Colours are taken at the
// pixel's centre, so a shape comes out as a GL window draws it at one sample a pixel.
#pragma once

#include <SDL.h>

#include <span>

namespace lt {

// The part of the surface drawn on: whole pixels, within the surface.
struct FillClip {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// Whether FillTriangles draws on the surface: ARGB8888, or XRGB8888 (RGB888), whose
// fourth byte it fills but nothing reads.
bool FillsFormat(const SDL_Surface& surface);

// Draws the triangles (three indices each into `vertices`) onto `surface`, which must be
// ARGB8888 or XRGB8888. Colours are straight alpha and interpolated across each triangle. Blended: the
// colour over what is there (alpha over alpha); otherwise written as it is. Vertices'
// texture coordinates are ignored.
void FillTriangles(SDL_Surface& surface, const FillClip& clip, std::span<const SDL_Vertex> vertices,
                   std::span<const int> indices, bool blend);

}  // namespace lt
