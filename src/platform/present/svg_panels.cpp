// A panel rasterised as the pieces around its flat middle, the middle filled with its colour.
#include "platform/present/svg_panels.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/present/svg_parts.h"
#include "platform/present/svg_size.h"
#include "platform/present/svg_text.h"

namespace platform {

namespace {

using svg_parts::Box;
using svg_parts::Element;

// A flat middle smaller than this share of the picture, or narrower than this, is not worth
// the five pieces.
constexpr float kMinMiddleShare = 0.15f;
constexpr int kMinMiddleSide = 16;
// Nor is a picture this small, where each piece's pass over the text costs more.
constexpr int kMinPixels = 150000;

// A rectangle, or a rounded one: what it covers for certain, inside its corners and its stroke.
struct Outline {
    Box bounds;
    float corner = 0;  // how far a corner's curve reaches in along the sides
};

// "M H Q V Q H Q V Q Z" with every curve pulled to a corner of the bounds, as round_rect_d
// writes a rounded rectangle; or a rect element with its rx/ry.
std::optional<Outline> outline(const Element& e) {
    Outline o;
    if (e.name == "rect") {
        const auto x = svg_parts::number(e.tag, "x", 0), y = svg_parts::number(e.tag, "y", 0);
        const auto w = svg_parts::number(e.tag, "width", NAN);
        const auto h = svg_parts::number(e.tag, "height", NAN);
        const auto rx = svg_parts::number(e.tag, "rx", 0), ry = svg_parts::number(e.tag, "ry", 0);
        if (!x || !y || !w || !h || !rx || !ry || !(*w > 0) || !(*h > 0)) return std::nullopt;
        o.bounds.add(*x, *y);
        o.bounds.add(*x + *w, *y + *h);
        o.corner = std::max(std::abs(*rx), std::abs(*ry));
        return o;
    }
    if (e.name != "path") return std::nullopt;
    const auto data = svg_text::attribute(e.tag, "d");
    if (!data) return std::nullopt;
    std::string commands;
    std::vector<float> numbers;
    const std::string_view d = *data;
    for (size_t p = 0; p < d.size();) {
        const char c = d[p];
        if (svg_text::is_space(c) || c == ',') {
            ++p;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            commands += c;
            ++p;
        } else {
            float v = 0;
            if (!svg_text::read_number(d, p, v)) return std::nullopt;
            numbers.push_back(v);
        }
    }
    if (commands != "MHQVQHQVQZ" || numbers.size() != 2 + 1 + 4 + 1 + 4 + 1 + 4 + 1 + 4)
        return std::nullopt;
    // Each corner's curve runs from a side to the next, pulled to the corner between them.
    const float start_x = numbers[0], start_y = numbers[1];
    float x = start_x, y = start_y;
    o.bounds.add(x, y);
    struct Corner {
        float from_x, from_y, pull_x, pull_y, to_x, to_y;
    };
    std::vector<Corner> corners;
    size_t at = 2;
    for (char c : commands.substr(1, 8)) {
        if (c == 'H') {
            x = numbers[at++];
        } else if (c == 'V') {
            y = numbers[at++];
        } else {
            corners.push_back(
                {x, y, numbers[at], numbers[at + 1], numbers[at + 2], numbers[at + 3]});
            x = numbers[at + 2];
            y = numbers[at + 3];
            at += 4;
        }
        o.bounds.add(x, y);
    }
    if (x != start_x || y != start_y) return std::nullopt;
    const Box& b = o.bounds;
    const auto on_side = [&](float px, float py) {
        return px == b.x0 || px == b.x1 || py == b.y0 || py == b.y1;
    };
    for (const Corner& c : corners) {
        if ((c.pull_x != b.x0 && c.pull_x != b.x1) || (c.pull_y != b.y0 && c.pull_y != b.y1) ||
            !on_side(c.from_x, c.from_y) || !on_side(c.to_x, c.to_y))
            return std::nullopt;
        o.corner = std::max({o.corner, std::abs(c.from_x - c.pull_x), std::abs(c.from_y - c.pull_y),
                             std::abs(c.to_x - c.pull_x), std::abs(c.to_y - c.pull_y)});
    }
    return o;
}

float stroke_reach(const Element& e) {
    const auto paint = svg_text::attribute(e.tag, "stroke");
    if (!paint || *paint == "none") return 0;
    const std::optional<svg_parts::Box> box = svg_parts::shape_box(e);
    const std::optional<Outline> o = outline(e);
    if (!box || !o) return INFINITY;
    return std::max(o->bounds.x0 - box->x0, box->x1 - o->bounds.x1);
}

// What an outline covers for certain: inside its corners' reach and its stroke.
Box inside(const Outline& o, float inset) {
    const float in = o.corner + inset;
    return {o.bounds.x0 + in, o.bounds.y0 + in, o.bounds.x1 - in, o.bounds.y1 - in};
}

float area(const Box& b) {
    return std::max(0.0f, b.x1 - b.x0) * std::max(0.0f, b.y1 - b.y0);
}

std::optional<SvgFlatFill> opaque_fill(const Element& e) {
    const auto fill = svg_text::attribute(e.tag, "fill");
    if (!fill) return std::nullopt;
    const auto opacity = svg_parts::number(e.tag, "opacity", 1);
    const auto fill_opacity = svg_parts::number(e.tag, "fill-opacity", 1);
    if (!opacity || !fill_opacity || *opacity < 1 || *fill_opacity < 1 ||
        svg_text::attribute(e.tag, "transform") || svg_text::attribute(e.tag, "style"))
        return std::nullopt;
    return svg_hex_colour(*fill);
}

// A piece of the picture: the pixels [x, x + w) x [y, y + h) of the whole raster, drawn by
// the rasteriser from the whole text with the root cut to them.
bool draw_piece(const svg_parts::Picture& picture, float scale, int side, int x, int y, int w,
                int h, SDL_Surface* out) {
    if (w <= 0 || h <= 0) return true;
    const bool whole_width = x == 0 && w == out->w;
    const std::string width_text =
        whole_width ? picture.width_text : svg_parts::number_text(w / static_cast<double>(scale));
    const std::string height_text = svg_parts::number_text(h / static_cast<double>(scale));
    std::string text = picture.prolog + picture.open + " width=\"" + width_text + "\" height=\"" +
                       height_text + "\" viewBox=\"" +
                       svg_parts::number_text(x / static_cast<double>(scale)) + ' ' +
                       svg_parts::number_text(y / static_cast<double>(scale)) + ' ' + width_text +
                       ' ' + height_text + "\">";
    for (const Element& e : picture.elements) text += e.text;
    text += "</svg>";
    SDL_Surface* piece = svg_parts::rasterise(text, whole_width ? side : w);
    if (!piece || piece->w < w || piece->h < h) {
        if (piece) SDL_FreeSurface(piece);
        return false;
    }
    for (int row = 0; row < h; ++row)
        std::memcpy(
            static_cast<Uint8*>(out->pixels) + static_cast<ptrdiff_t>(y + row) * out->pitch +
                static_cast<ptrdiff_t>(x) * 4,
            static_cast<const Uint8*>(piece->pixels) + static_cast<ptrdiff_t>(row) * piece->pitch,
            static_cast<size_t>(w) * 4);
    SDL_FreeSurface(piece);
    return true;
}

}  // namespace

SDL_Surface* rasterise_svg_panel(std::string_view text, int side) {
    const std::optional<svg_parts::Picture> picture = svg_parts::read_picture(text);
    if (!picture) return nullptr;
    const std::vector<Element>& elements = picture->elements;
    const float scale = static_cast<float>(side) / picture->width;
    const float pixel = 1 / scale;

    // The last opaque flat face large enough: later shapes are all that can lie over it.
    size_t face = elements.size();
    Box middle;
    SDL_Color colour{};
    for (size_t i = elements.size(); i-- > 0;) {
        const Element& e = elements[i];
        if (!svg_parts::draws(e)) continue;
        const std::optional<Outline> o = outline(e);
        const std::optional<SvgFlatFill> fill = opaque_fill(e);
        if (!o || !fill) continue;
        const Box in = inside(*o, stroke_reach(e) + pixel);
        if (area(in) < kMinMiddleShare * picture->width * picture->height) continue;
        face = i;
        middle = in;
        colour = {fill->r, fill->g, fill->b, 255};
        break;
    }
    if (face == elements.size()) return nullptr;

    // Keep the middle clear of every later shape: a stroked outline only keeps it inside its
    // stroke, anything else is cut away along the side that loses the least.
    for (size_t i = face + 1; i < elements.size(); ++i) {
        const Element& e = elements[i];
        if (!svg_parts::draws(e)) continue;
        const auto fill = svg_text::attribute(e.tag, "fill");
        const std::optional<Outline> o = outline(e);
        if (fill && *fill == "none" && o) {
            const Box in = inside(*o, stroke_reach(e) + pixel);
            middle = {std::max(middle.x0, in.x0), std::max(middle.y0, in.y0),
                      std::min(middle.x1, in.x1), std::min(middle.y1, in.y1)};
            continue;
        }
        std::optional<Box> box = svg_parts::shape_box(e);
        if (!box) return nullptr;
        box = Box{box->x0 - pixel, box->y0 - pixel, box->x1 + pixel, box->y1 + pixel};
        if (!middle.meets(*box)) continue;
        const Box cuts[] = {{middle.x0, middle.y0, box->x0, middle.y1},
                            {box->x1, middle.y0, middle.x1, middle.y1},
                            {middle.x0, middle.y0, middle.x1, box->y0},
                            {middle.x0, box->y1, middle.x1, middle.y1}};
        middle = *std::max_element(std::begin(cuts), std::end(cuts),
                                   [](const Box& a, const Box& b) { return area(a) < area(b); });
    }

    const int w = static_cast<int>(std::ceil(picture->width * scale));
    const int h = static_cast<int>(std::ceil(picture->height * scale));
    if (w * h < kMinPixels) return nullptr;
    const int x0 = std::max(0, static_cast<int>(std::ceil(middle.x0 * scale)));
    const int y0 = std::max(0, static_cast<int>(std::ceil(middle.y0 * scale)));
    const int x1 = std::min(w, static_cast<int>(std::floor(middle.x1 * scale)));
    const int y1 = std::min(h, static_cast<int>(std::floor(middle.y1 * scale)));
    if (x1 - x0 < kMinMiddleSide || y1 - y0 < kMinMiddleSide ||
        static_cast<float>((x1 - x0) * (y1 - y0)) < kMinMiddleShare * static_cast<float>(w * h))
        return nullptr;

    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return nullptr;
    const SDL_Rect flat{x0, y0, x1 - x0, y1 - y0};
    SDL_FillRect(out, &flat, SDL_MapRGBA(out->format, colour.r, colour.g, colour.b, 255));
    const bool drawn = draw_piece(*picture, scale, side, 0, 0, w, y0, out) &&
                       draw_piece(*picture, scale, side, 0, y1, w, h - y1, out) &&
                       draw_piece(*picture, scale, side, 0, y0, x0, y1 - y0, out) &&
                       draw_piece(*picture, scale, side, x1, y0, w - x1, y1 - y0, out);
    if (!drawn) {
        SDL_FreeSurface(out);
        return nullptr;
    }
    return out;
}

}  // namespace platform
