// Rasterising a panel whose middle is one flat colour without painting the middle.
//
// The SVG rasteriser's cost is the area each shape covers, so a panel of the interface (a
// shadow, a frame, a face, ornaments along the border) costs its whole area once for each of its
// stacked faces. Where the last opaque face of one flat colour (a rectangle, or a rounded one
// as our art writes it: lines along the sides, a curve at each corner pulled to the corner)
// leaves an upright rectangle that no later shape reaches, that rectangle is filled with the
// face's colour here and only the rest is rasterised: the bands above and below it and the
// pieces beside it, each a picture cut from the whole at whole pixels.
#pragma once

#include <SDL.h>

#include <string_view>

namespace platform {

// The picture with its width `side` pixels in RGBA32, made as above; null when it is not such
// a picture or the flat middle is too small to pay for the pieces (the caller rasterises it
// whole).
SDL_Surface* rasterise_svg_panel(std::string_view text, int side);

}  // namespace platform
