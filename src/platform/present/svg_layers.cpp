// A backdrop rasterised as the part above its field, the shapes on the field, and the field's
// strips blended here.
#include "platform/present/svg_layers.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/present/svg_parts.h"
#include "platform/present/svg_size.h"
#include "platform/present/svg_text.h"

namespace platform {

namespace {

using svg_parts::Element;

// The rasteriser samples five rows a pixel, each adding 51 of the 255 a pixel's coverage.
constexpr int kSamples = 5;
constexpr int kSampleWeight = 255 / kSamples;
// Fewer field rows than this are not worth three passes.
constexpr int kMinFieldRows = 64;
// Nor strips that paint the field less than this many times over: the rasteriser's pass over
// one opaque rectangle costs about what blending the shapes over the strips here costs.
constexpr float kMinStripCover = 1.5f;
// Shapes fewer rows apart than this are rasterised together: each run costs a pass over the
// picture's text and the rasteriser's start.
constexpr int kRunGap = 8;

int div255(int x) {
    return ((x + 1) * 257) >> 16;
}

// A rectangle of one flat colour across the whole width.
struct Strip {
    float top = 0, bottom = 0;  // units, as the rasteriser adds them up
    uint8_t r = 0, g = 0, b = 0;
    int alpha = 255;  // the colour's alpha with the opacities applied, as the rasteriser does
};

std::optional<Strip> strip(const Element& e, float width) {
    if (e.name != "rect" ||
        !svg_text::has_only_attributes(
            e.tag, {"x", "y", "width", "height", "fill", "opacity", "fill-opacity"}))
        return std::nullopt;
    const auto x = svg_parts::number(e.tag, "x", 0), y = svg_parts::number(e.tag, "y", 0);
    const auto w = svg_parts::number(e.tag, "width", NAN),
               h = svg_parts::number(e.tag, "height", NAN);
    const auto opacity = svg_parts::number(e.tag, "opacity", 1),
               fill_opacity = svg_parts::number(e.tag, "fill-opacity", 1);
    const auto fill = svg_text::attribute(e.tag, "fill");
    if (!x || !y || !w || !h || !opacity || !fill_opacity || !fill || !(*h > 0) || *x > 0 ||
        !(*x + *w >= width))
        return std::nullopt;
    const std::optional<SvgFlatFill> colour = svg_hex_colour(*fill);
    if (!colour) return std::nullopt;
    Strip s;
    s.top = *y;
    s.bottom = *y + *h;
    s.r = colour->r;
    s.g = colour->g;
    s.b = colour->b;
    const int fill_alpha = static_cast<int>(std::clamp(*fill_opacity, 0.0f, 1.0f) * 255);
    const int weight = static_cast<int>(std::clamp(*opacity, 0.0f, 1.0f) * 256.0f);
    s.alpha = (fill_alpha * weight) >> 8;
    return s;
}

struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;  // premultiplied, as the rasteriser keeps them
};

// One flat colour at `cover` (0..255) over a pixel, in the rasteriser's arithmetic.
void blend(Pixel& p, const Strip& s, int cover) {
    if (cover == 0) return;
    const int a = div255(cover * s.alpha);
    const int keep = 255 - a;
    p.r = div255(s.r * a) + div255(keep * p.r);
    p.g = div255(s.g * a) + div255(keep * p.g);
    p.b = div255(s.b * a) + div255(keep * p.b);
    p.a = a + div255(keep * p.a);
}

// A straight (not premultiplied) pixel laid over one.
void over(Pixel& p, const Uint8* rgba) {
    const int a = rgba[3];
    if (a == 0) return;
    const int keep = 255 - a;
    p.r = div255(rgba[0] * a) + div255(keep * p.r);
    p.g = div255(rgba[1] * a) + div255(keep * p.g);
    p.b = div255(rgba[2] * a) + div255(keep * p.b);
    p.a = a + div255(keep * p.a);
}

void store(Uint8* out, const Pixel& p) {
    if (p.a == 0) {
        std::memset(out, 0, 4);
        return;
    }
    out[0] = static_cast<Uint8>(std::min(255, p.r * 255 / p.a));
    out[1] = static_cast<Uint8>(std::min(255, p.g * 255 / p.a));
    out[2] = static_cast<Uint8>(std::min(255, p.b * 255 / p.a));
    out[3] = static_cast<Uint8>(p.a);
}

Pixel load(const Uint8* rgba) {
    const int a = rgba[3];
    return {div255(rgba[0] * a), div255(rgba[1] * a), div255(rgba[2] * a), a};
}

// The rasteriser's coverage of pixels by a strip in one row: `inner` for every column but the
// last, which the right edge may cover in part.
struct RowCover {
    int inner = 0;
    int last = 0;
};

// A strip's coverage of one row: five samples a pixel, at the heights the rasteriser samples,
// each counting a full share for every column the strip spans and the right edge's share, as
// the rasteriser's fixed-point edges (8 bits of a pixel) give it, for the last.
RowCover cover(const Strip& s, int row, float scale, float right_edge, int width) {
    const float top = s.top * scale * kSamples;
    const float bottom = s.bottom * scale * kSamples;
    int samples = 0;
    for (int k = 0; k < kSamples; ++k) {
        const float at = static_cast<float>(row * kSamples + k) + 0.5f;
        if (top <= at && at < bottom) ++samples;
    }
    const int fixed = static_cast<int>(right_edge * 256.0f);
    const int last_share =
        (fixed >> 8) >= width ? kSampleWeight : ((fixed & 255) * kSampleWeight) >> 8;
    return {samples * kSampleWeight, samples * last_share};
}

// Rows of the field's shapes that reach each other (within kRunGap rows), with the shapes.
struct Run {
    int first_row = 0;
    int end_row = 0;
    std::vector<size_t> elements;  // in the picture's order
};

std::vector<Run> runs(const std::vector<std::pair<size_t, svg_parts::Box>>& shapes, float scale,
                      int rows) {
    struct Reach {
        int first, end;
        size_t element;
    };
    std::vector<Reach> reaches;
    for (const auto& [element, box] : shapes) {
        // Two rows to spare each side: antialiased edges, and the rasteriser's rounding.
        const int first = std::max(0, static_cast<int>(std::floor(box.y0 * scale)) - 2);
        const int end = std::min(rows, static_cast<int>(std::ceil(box.y1 * scale)) + 2);
        if (first < end) reaches.push_back({first, end, element});
    }
    std::sort(reaches.begin(), reaches.end(),
              [](const Reach& a, const Reach& b) { return a.first < b.first; });
    std::vector<Run> out;
    for (const Reach& r : reaches) {
        if (out.empty() || r.first > out.back().end_row + kRunGap)
            out.push_back({r.first, r.end, {}});
        out.back().end_row = std::max(out.back().end_row, r.end);
        out.back().elements.push_back(r.element);
    }
    for (Run& run : out) std::sort(run.elements.begin(), run.elements.end());
    return out;
}

}  // namespace

SDL_Surface* rasterise_svg_in_layers(std::string_view text, int side) {
    const std::optional<svg_parts::Picture> picture = svg_parts::read_picture(text);
    if (!picture) return nullptr;
    const std::vector<Element>& elements = picture->elements;
    const float width = picture->width;
    const float height = picture->height;
    const std::string root_open = picture->open + " width=\"" + picture->width_text + '"';

    // The field starts at the first opaque strip that reaches the bottom: everything before it
    // is hidden from its top down.
    size_t field = elements.size();
    for (size_t i = 0; i < elements.size(); ++i) {
        const std::optional<Strip> s = strip(elements[i], width);
        if (s && s->alpha == 255 && s->bottom >= height) {
            field = i;
            break;
        }
    }
    if (field == elements.size()) return nullptr;

    const float scale = static_cast<float>(side) / width;
    const int w = static_cast<int>(std::ceil(width * scale));
    const int h = static_cast<int>(std::ceil(height * scale));
    std::vector<Strip> strips;
    std::vector<std::pair<size_t, svg_parts::Box>> shapes;  // the field's other shapes, by element
    for (size_t i = field; i < elements.size(); ++i) {
        const Element& e = elements[i];
        if (!svg_parts::draws(e)) continue;
        if (std::optional<Strip> s = strip(e, width)) {
            // A strip over an earlier shape would be under it once the strips are blended first;
            // one whose edge row only grazes the shape is let be.
            const float graze = 1 / scale;
            for (const auto& [index, box] : shapes)
                if (box.y1 > s->top + graze && box.y0 < s->bottom - graze) return nullptr;
            strips.push_back(*s);
            continue;
        }
        const std::optional<svg_parts::Box> box = svg_parts::shape_box(e);
        if (!box) return nullptr;
        shapes.emplace_back(i, *box);
    }
    const float field_top = strips.front().top;
    const int field_row = std::max(0, static_cast<int>(std::floor(field_top * scale)));
    if (h - field_row < kMinFieldRows) return nullptr;
    // Worth the three passes only when the strips cover the field more than once over.
    float strip_rows = 0;
    for (const Strip& s : strips)
        strip_rows += (std::min(s.bottom, height) - std::max(s.top, 0.0f)) * scale;
    if (strip_rows < kMinStripCover * static_cast<float>(h - field_row)) return nullptr;

    const std::string& prolog = picture->prolog;
    const auto kept = [&](size_t from, size_t to, auto take) {
        std::string out;
        for (size_t i = from; i < to; ++i)
            if (!svg_parts::draws(elements[i]) || take(i)) out += elements[i].text;
        return out;
    };
    // Above the field: everything before it, cut at the field's top.
    SDL_Surface* above = nullptr;
    if (field_top > 0) {
        const std::string top = svg_text::attribute(elements[field].tag, "y").value_or("0");
        std::string part = prolog + root_open + " height=\"" + top + "\" viewBox=\"0 0 " +
                           picture->width_text + ' ' + top + "\">" +
                           kept(0, field, [](size_t) { return true; }) +
                           kept(field, elements.size(), [](size_t) { return false; }) + "</svg>";
        above = svg_parts::rasterise(part, side);
        if (!above || above->w != w) {
            if (above) SDL_FreeSurface(above);
            return nullptr;
        }
    }
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) {
        if (above) SDL_FreeSurface(above);
        return nullptr;
    }
    const auto row_of = [](SDL_Surface* s, int y) {
        return static_cast<Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
    };
    const int above_rows = above ? above->h : 0;
    const float right_edge = width * scale;
    for (int y = 0; y < h; ++y) {
        Uint8* dst = row_of(out, y);
        if (y < std::min(above_rows, field_row)) std::memcpy(dst, row_of(above, y), size_t(w) * 4);
        if (y >= field_row) {
            // Every column but the last sees the same strips; a row the first strips leave
            // open shows the picture above through them, pixel by pixel.
            std::vector<RowCover> covers;
            covers.reserve(strips.size());
            bool open = true;
            for (const Strip& s : strips) {
                covers.push_back(cover(s, y, scale, right_edge, w));
                if (covers.back().inner == 255 && s.alpha == 255) open = false;
            }
            if (open && y < above_rows) {
                const Uint8* src = row_of(above, y);
                for (int x = 0; x < w; ++x) {
                    Pixel p = load(src + 4 * x);
                    for (size_t k = 0; k < strips.size(); ++k)
                        blend(p, strips[k], x + 1 < w ? covers[k].inner : covers[k].last);
                    store(dst + 4 * x, p);
                }
            } else {
                Pixel inner, last;
                for (size_t k = 0; k < strips.size(); ++k) {
                    blend(inner, strips[k], covers[k].inner);
                    blend(last, strips[k], covers[k].last);
                }
                Uint8 inner_px[4], last_px[4];
                store(inner_px, inner);
                store(last_px, last);
                for (int x = 0; x + 1 < w; ++x) std::memcpy(dst + 4 * x, inner_px, 4);
                std::memcpy(dst + 4 * (w - 1), last_px, 4);
            }
        }
    }
    if (above) SDL_FreeSurface(above);

    // The shapes on the field, over nothing, in runs of rows that reach each other: a run is
    // rasterised on its own with only its shapes, and rows no shape reaches are not rasterised.
    for (const Run& run : runs(shapes, scale, h)) {
        const std::string top = svg_parts::number_text(run.first_row / static_cast<double>(scale));
        const std::string rows =
            svg_parts::number_text((run.end_row - run.first_row) / static_cast<double>(scale));
        size_t next = 0;
        const std::string part =
            prolog + root_open + " height=\"" + rows + "\" viewBox=\"0 " + top + ' ' +
            picture->width_text + ' ' + rows + "\">" +
            kept(0, field, [](size_t) { return false; }) +
            kept(field, elements.size(),
                 [&](size_t i) {
                     while (next < run.elements.size() && run.elements[next] < i) ++next;
                     return next < run.elements.size() && run.elements[next] == i;
                 }) +
            "</svg>";
        SDL_Surface* on_field = svg_parts::rasterise(part, side);
        if (!on_field || on_field->w != w || on_field->h < run.end_row - run.first_row) {
            if (on_field) SDL_FreeSurface(on_field);
            SDL_FreeSurface(out);
            return nullptr;
        }
        for (int y = run.first_row; y < run.end_row; ++y) {
            Uint8* dst = row_of(out, y);
            const Uint8* src = row_of(on_field, y - run.first_row);
            for (int x = 0; x < w; ++x) {
                if (src[4 * x + 3] == 0) continue;
                Pixel p = load(dst + 4 * x);
                over(p, src + 4 * x);
                store(dst + 4 * x, p);
            }
        }
        SDL_FreeSurface(on_field);
    }
    return out;
}

}  // namespace platform
