// What the part-by-part rasterisers (svg_layers.h, svg_panels.h) share: a picture's root and
// the elements directly inside it, where a shape can reach, and the rasteriser's own call.
// They read the plain forms our art is written in; for anything else they answer nothing and
// the picture is rasterised whole.
#pragma once

#include <SDL.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::svg_parts {

struct Element {
    std::string_view name;
    std::string_view tag;   // its attributes
    std::string_view text;  // the whole element
};

// A picture at one unit a pixel: a root with a view box at the origin of the root's own size.
struct Picture {
    std::string prolog;      // what comes before the root
    std::string open;        // "<svg" and the root's namespace attributes
    std::string width_text;  // the root's width and height as written
    std::string height_text;
    float width = 0, height = 0;
    std::vector<Element> elements;  // views into the text read
};
// Nothing for a picture of another kind, or with presentation attributes on its root.
std::optional<Picture> read_picture(std::string_view text);

struct Box {
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    void add(float x, float y);
    [[nodiscard]] bool meets(const Box& other) const {
        return x0 < other.x1 && other.x0 < x1 && y0 < other.y1 && other.y0 < y1;
    }
};
// Where a shape can paint, its stroke included (end and control points: a curve lies within
// them); nothing for an element this does not read.
std::optional<Box> shape_box(const Element& e);

// A number attribute (a length in pixels), `fallback` when it is absent.
std::optional<float> number(std::string_view tag, std::string_view name, float fallback);
// False for what does not paint by itself (definitions, gradients, descriptions).
bool draws(const Element& e);
// A number written back exactly enough for a float to read it again.
std::string number_text(double v);

// The rasteriser's picture of SVG text `width` pixels wide, in RGBA32; null when it fails.
SDL_Surface* rasterise(const std::string& text, int width);

}  // namespace platform::svg_parts
