// The size an SVG picture is drawn at by its author, read from its root element alone, in the
// pixels the SVG rasteriser gives it (96 dots per inch), so learning a picture's proportions
// costs no raster.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

struct SvgSize {
    int width = 0;
    int height = 0;
};

// Each side is the root <svg>'s width or height in an absolute unit (none, px, pt, pc, mm, cm,
// in), else the viewBox's, rounded up to whole pixels as the rasteriser does. Nothing when the
// text has no root element or a side is missing, zero or negative.
std::optional<SvgSize> svg_natural_size(std::string_view text);

struct SvgFlatFill {
    uint8_t r = 0, g = 0, b = 0;
};

// A #rgb or #rrggbb colour.
std::optional<SvgFlatFill> svg_hex_colour(std::string_view value);

// The colour of a picture that is one opaque rectangle over its whole view box (a root <svg>
// holding a single <rect> with x and y 0 or absent, the view box's width and height or 100 %,
// and a #rgb or #rrggbb fill, nothing else). Such a picture is drawn as a filled rectangle at
// any size, so it never needs a raster. Nothing for any other picture.
std::optional<SvgFlatFill> svg_flat_fill(std::string_view text);

}  // namespace platform
