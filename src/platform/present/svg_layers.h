// Rasterising a backdrop whose field is bands of flat colour without painting the bands.
//
// The SVG rasteriser's cost is the area each shape covers: a screen-sized backdrop whose ground
// is an opaque rectangle under translucent bands, all across the picture, pays several screens
// of pixel blending for rows that are one colour each. Such a picture (a root at one unit a
// pixel; from one opaque rectangle across the whole width down to the bottom, every later
// rectangle across the whole width of one flat colour a "strip") is made in three parts: the
// rasteriser paints what lies above that rectangle, with everything before it, and the other
// shapes after it over a transparent ground; the strips are blended row by row here, as the
// rasteriser blends them, and the shapes laid over them. A shape that an earlier one would be
// under is kept in order: a picture where a strip lies over an earlier shape is left whole.
#pragma once

#include <SDL.h>

#include <string_view>

namespace platform {

// The picture with its width `side` pixels in RGBA32, made in parts as above; null when it is
// not such a picture (the caller rasterises it whole).
SDL_Surface* rasterise_svg_in_layers(std::string_view text, int side);

}  // namespace platform
