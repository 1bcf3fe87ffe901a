// A backdrop rasterised as the part above its field, the shapes on the field, and the field's
// strips blended here.
#include "platform/present/svg_layers.h"

#include <SDL_image.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/present/svg_size.h"
#include "platform/present/svg_text.h"

namespace platform {

namespace {

using svg_text::is_space;

// The rasteriser samples five rows a pixel, each adding 51 of the 255 a pixel's coverage.
constexpr int kSamples = 5;
constexpr int kSampleWeight = 255 / kSamples;
// Fewer field rows than this are not worth three passes.
constexpr int kMinFieldRows = 64;
// Nor strips that paint the field less than this many times over: the rasteriser's pass over
// one opaque rectangle costs about what blending the shapes over the strips here costs.
constexpr float kMinStripCover = 1.5f;

int div255(int x) {
    return ((x + 1) * 257) >> 16;
}

struct Element {
    std::string_view name;
    std::string_view tag;   // its attributes
    std::string_view text;  // the whole element
};

// The elements directly inside the root, with what follows the root's start tag; nothing for
// text this does not follow (declarations, unbalanced tags).
std::optional<std::vector<Element>> top_elements(std::string_view text, size_t body) {
    std::vector<Element> out;
    size_t p = body;
    while (true) {
        p = text.find('<', p);
        if (p == std::string_view::npos) return std::nullopt;
        if (text.compare(p, 4, "<!--") == 0) {
            p = text.find("-->", p);
            if (p == std::string_view::npos) return std::nullopt;
            p += 3;
            continue;
        }
        if (text.compare(p, 5, "</svg") == 0) return out;
        if (text.compare(p, 2, "<!") == 0 || text.compare(p, 2, "<?") == 0 ||
            text.compare(p, 2, "</") == 0)
            return std::nullopt;
        size_t name_end = p + 1;
        while (name_end < text.size() && !is_space(text[name_end]) && text[name_end] != '/' &&
               text[name_end] != '>')
            ++name_end;
        const size_t gt = text.find('>', name_end);
        if (gt == std::string_view::npos) return std::nullopt;
        const std::string_view name = text.substr(p + 1, name_end - p - 1);
        const bool closed = text[gt - 1] == '/';
        Element e{name, text.substr(name_end, gt - name_end - (closed ? 1 : 0)), {}};
        size_t end = gt + 1;
        if (!closed) {
            // Content is taken whole up to the element's end tag (gradients' stops, defs).
            const std::string closing = "</" + std::string(name) + ">";
            const size_t close = text.find(closing, end);
            if (close == std::string_view::npos) return std::nullopt;
            end = close + closing.size();
        }
        e.text = text.substr(p, end - p);
        out.push_back(e);
        p = end;
    }
}

std::optional<float> number(std::string_view tag, std::string_view name, float fallback) {
    const std::optional<std::string> value = svg_text::attribute(tag, name);
    if (!value) return fallback;
    return svg_text::absolute_length(*value);
}

bool only(std::string_view tag, std::initializer_list<std::string_view> allowed) {
    const auto attributes = svg_text::attributes(tag);
    if (!attributes) return false;
    for (const svg_text::Attribute& a : *attributes)
        if (std::find(allowed.begin(), allowed.end(), a.name) == allowed.end()) return false;
    return true;
}

// A rectangle of one flat colour across the whole width.
struct Strip {
    float top = 0, bottom = 0;  // units, as the rasteriser adds them up
    uint8_t r = 0, g = 0, b = 0;
    int alpha = 255;  // the colour's alpha with the opacities applied, as the rasteriser does
};

std::optional<Strip> strip(const Element& e, float width) {
    if (e.name != "rect" ||
        !only(e.tag, {"x", "y", "width", "height", "fill", "opacity", "fill-opacity"}))
        return std::nullopt;
    const auto x = number(e.tag, "x", 0), y = number(e.tag, "y", 0);
    const auto w = number(e.tag, "width", NAN), h = number(e.tag, "height", NAN);
    const auto opacity = number(e.tag, "opacity", 1), fill_opacity = number(e.tag, "fill-opacity", 1);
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

// Numbers of a path or point list: any separators, signs and second points start a number.
class Numbers {
  public:
    explicit Numbers(std::string_view text) : text_(text) {}
    bool done() {
        while (p_ < text_.size() && (is_space(text_[p_]) || text_[p_] == ',')) ++p_;
        return p_ >= text_.size();
    }
    [[nodiscard]] char peek() const { return text_[p_]; }
    void advance() { ++p_; }
    bool next(float& v) {
        if (done()) return false;
        size_t start = p_;
        if (text_[start] == '+') ++start;
        const auto [end, error] = std::from_chars(text_.data() + start, text_.data() + text_.size(), v);
        if (error != std::errc() || !std::isfinite(v)) return false;
        p_ = static_cast<size_t>(end - text_.data());
        return true;
    }
    bool flag() {
        if (done() || (peek() != '0' && peek() != '1')) return false;
        ++p_;
        return true;
    }

  private:
    std::string_view text_;
    size_t p_ = 0;
};

struct Span {
    float top = INFINITY, bottom = -INFINITY;
    void add(float y) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

// The rows path data can reach: its end and control points (a curve lies within them), an
// arc's ends widened by twice its larger radius.
bool path_span(std::string_view data, Span& span) {
    Numbers n(data);
    char command = 0;
    float x = 0, y = 0, start_x = 0, start_y = 0;
    const auto point = [&](bool rel, float& px, float& py) {
        if (!n.next(px) || !n.next(py)) return false;
        if (rel) {
            px += x;
            py += y;
        }
        span.add(py);
        return true;
    };
    while (!n.done()) {
        const char c = n.peek();
        if (std::isalpha(static_cast<unsigned char>(c))) {
            command = c;
            n.advance();
            if (c == 'Z' || c == 'z') {
                x = start_x;
                y = start_y;
                command = 0;
                continue;
            }
        } else if (command == 0) {
            return false;
        }
        const bool rel = std::islower(static_cast<unsigned char>(command)) != 0;
        float px = x, py = y, cx = 0, cy = 0;
        switch (std::toupper(static_cast<unsigned char>(command))) {
            case 'M':
                if (!point(rel, px, py)) return false;
                start_x = px;
                start_y = py;
                command = rel ? 'l' : 'L';
                break;
            case 'L':
            case 'T':
                if (!point(rel, px, py)) return false;
                break;
            case 'H':
                if (!n.next(px)) return false;
                px += rel ? x : 0;
                break;
            case 'V':
                if (!n.next(py)) return false;
                py += rel ? y : 0;
                span.add(py);
                break;
            case 'C':
                if (!point(rel, cx, cy)) return false;
                [[fallthrough]];
            case 'S':
            case 'Q':
                if (!point(rel, cx, cy) || !point(rel, px, py)) return false;
                break;
            case 'A': {
                float rx = 0, ry = 0, turn = 0;
                if (!n.next(rx) || !n.next(ry) || !n.next(turn) || !n.flag() || !n.flag() ||
                    !point(rel, px, py))
                    return false;
                // Radii too small for the chord are grown to it.
                const float reach =
                    2 * std::max({std::abs(rx), std::abs(ry), std::hypot(px - x, py - y)});
                span.add(y - reach);
                span.add(y + reach);
                break;
            }
            default:
                return false;
        }
        x = px;
        y = py;
    }
    return true;
}

// The rows a shape can reach, its stroke included; nothing for an element this does not read.
std::optional<Span> shape_span(const Element& e) {
    if (svg_text::attribute(e.tag, "transform") || svg_text::attribute(e.tag, "style"))
        return std::nullopt;
    Span span;
    if (e.name == "rect") {
        const auto y = number(e.tag, "y", 0), h = number(e.tag, "height", NAN);
        if (!y || !h || !std::isfinite(*h)) return std::nullopt;
        span.add(*y);
        span.add(*y + *h);
    } else if (e.name == "circle" || e.name == "ellipse") {
        const auto cy = number(e.tag, "cy", 0);
        const auto r = number(e.tag, e.name == "circle" ? "r" : "ry", NAN);
        if (!cy || !r || !std::isfinite(*r)) return std::nullopt;
        span.add(*cy - std::abs(*r));
        span.add(*cy + std::abs(*r));
    } else if (e.name == "line") {
        const auto y1 = number(e.tag, "y1", 0), y2 = number(e.tag, "y2", 0);
        if (!y1 || !y2) return std::nullopt;
        span.add(*y1);
        span.add(*y2);
    } else if (e.name == "path" || e.name == "polygon" || e.name == "polyline") {
        const bool path = e.name == "path";
        const auto data = svg_text::attribute(e.tag, path ? "d" : "points");
        if (!data) return std::nullopt;
        if (path) {
            if (!path_span(*data, span)) return std::nullopt;
        } else {
            Numbers n(*data);
            float x = 0, y = 0;
            while (!n.done()) {
                if (!n.next(x) || !n.next(y)) return std::nullopt;
                span.add(y);
            }
        }
    } else {
        return std::nullopt;
    }
    const auto paint = svg_text::attribute(e.tag, "stroke");
    if (paint && *paint != "none") {
        const auto w = number(e.tag, "stroke-width", 1);
        const auto miter = number(e.tag, "stroke-miterlimit", 4);
        if (!w || !miter) return std::nullopt;
        // A miter reaches its limit times half the width, a square cap √2 times, round and
        // bevelled joins with round or flat caps half the width.
        const auto join = svg_text::attribute(e.tag, "stroke-linejoin");
        const auto cap = svg_text::attribute(e.tag, "stroke-linecap");
        const bool mitred = !join || *join == "miter" || *join == "miter-clip" || *join == "arcs";
        const float reach =
            *w / 2 * (mitred ? std::max(*miter, 1.5f) : cap && *cap == "square" ? 1.5f : 1.0f);
        span.top -= reach;
        span.bottom += reach;
    }
    return span;
}

bool draws(const Element& e) {
    for (std::string_view kept : {"defs", "linearGradient", "radialGradient", "title", "desc",
                                  "metadata"})
        if (e.name == kept) return false;
    return true;
}

std::string number_text(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", v);
    return buffer;
}

SDL_Surface* rasterise(const std::string& text, int side) {
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    if (!rw) return nullptr;
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, side, 0);
    SDL_RWclose(rw);
    if (s && s->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_FreeSurface(s);
        return nullptr;
    }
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
    const int last_share = (fixed >> 8) >= width ? kSampleWeight : ((fixed & 255) * kSampleWeight) >> 8;
    return {samples * kSampleWeight, samples * last_share};
}

}  // namespace

SDL_Surface* rasterise_svg_in_layers(std::string_view text, int side) {
    size_t body = 0;
    const std::optional<std::string_view> root = svg_text::root_tag(text, &body);
    if (!root || root->empty() || root->back() == '/') return nullptr;
    const auto root_attributes = svg_text::attributes(*root);
    if (!root_attributes) return nullptr;
    std::optional<std::string> width_text, height_text, box_text;
    std::string root_open = "<svg";
    for (const svg_text::Attribute& a : *root_attributes) {
        const std::string value(a.text.substr(a.name.size() + 2, a.text.size() - a.name.size() - 3));
        if (a.name == "width") {
            width_text = value;
            root_open += ' ';
            root_open += a.text;
        } else if (a.name == "height") {
            height_text = value;
        } else if (a.name == "viewBox") {
            box_text = value;
        } else if (a.name == "xmlns" || a.name == "version") {
            root_open += ' ';
            root_open += a.text;
        } else {
            return nullptr;  // presentation on the root would reach the strips too
        }
    }
    if (!width_text || !height_text || !box_text) return nullptr;
    const auto width = svg_text::absolute_length(*width_text);
    const auto height = svg_text::absolute_length(*height_text);
    const auto box = svg_text::view_box(*box_text);
    // One unit a pixel with the view box at the origin: the parts' rows are the picture's rows.
    if (!width || !height || !box || (*box)[0] != 0 || (*box)[1] != 0 || (*box)[2] != *width ||
        (*box)[3] != *height || !(*width > 0) || !(*height > 0))
        return nullptr;
    const std::optional<std::vector<Element>> elements = top_elements(text, body);
    if (!elements) return nullptr;

    // The field starts at the first opaque strip that reaches the bottom: everything before it
    // is hidden from its top down.
    size_t field = elements->size();
    for (size_t i = 0; i < elements->size(); ++i) {
        const std::optional<Strip> s = strip((*elements)[i], *width);
        if (s && s->alpha == 255 && s->bottom >= *height) {
            field = i;
            break;
        }
    }
    if (field == elements->size()) return nullptr;

    const float scale = static_cast<float>(side) / *width;
    const int w = static_cast<int>(std::ceil(*width * scale));
    const int h = static_cast<int>(std::ceil(*height * scale));
    std::vector<Strip> strips;
    std::vector<std::pair<size_t, Span>> shapes;  // the field's other shapes, by element
    float shapes_top = INFINITY;
    for (size_t i = field; i < elements->size(); ++i) {
        const Element& e = (*elements)[i];
        if (!draws(e)) continue;
        if (std::optional<Strip> s = strip(e, *width)) {
            // A strip over an earlier shape would be under it once the strips are blended first;
            // one whose edge row only grazes the shape is let be.
            const float graze = 1 / scale;
            for (const auto& [index, span] : shapes)
                if (span.bottom > s->top + graze && span.top < s->bottom - graze) return nullptr;
            strips.push_back(*s);
            continue;
        }
        const std::optional<Span> span = shape_span(e);
        if (!span) return nullptr;
        shapes.emplace_back(i, *span);
        shapes_top = std::min(shapes_top, span->top);
    }
    const float field_top = strips.front().top;
    const int field_row = std::max(0, static_cast<int>(std::floor(field_top * scale)));
    if (h - field_row < kMinFieldRows) return nullptr;
    // Worth the three passes only when the strips cover the field more than once over.
    float strip_rows = 0;
    for (const Strip& s : strips)
        strip_rows += (std::min(s.bottom, *height) - std::max(s.top, 0.0f)) * scale;
    if (strip_rows < kMinStripCover * static_cast<float>(h - field_row)) return nullptr;

    const std::string prolog(text.substr(0, static_cast<size_t>(root->data() - text.data()) - 4));
    const auto kept = [&](size_t from, size_t to, auto take) {
        std::string out;
        for (size_t i = from; i < to; ++i)
            if (!draws((*elements)[i]) || take(i)) out += (*elements)[i].text;
        return out;
    };
    // Above the field: everything before it, cut at the field's top.
    SDL_Surface* above = nullptr;
    if (field_top > 0) {
        const std::string top = svg_text::attribute((*elements)[field].tag, "y").value_or("0");
        std::string picture = prolog + root_open + " height=\"" + top + "\" viewBox=\"0 0 " +
                              *width_text + ' ' + top + "\">" +
                              kept(0, field, [](size_t) { return true; }) +
                              kept(field, elements->size(), [](size_t) { return false; }) + "</svg>";
        above = rasterise(picture, side);
        if (!above || above->w != w) {
            if (above) SDL_FreeSurface(above);
            return nullptr;
        }
    }
    // The shapes on the field, over nothing, from the first row they or the field reach.
    const int shapes_row = std::clamp(
        static_cast<int>(std::floor(std::min(field_top, shapes_top) * scale)) - 1, 0, field_row);
    SDL_Surface* on_field = nullptr;
    if (!shapes.empty()) {
        const std::string top = number_text(shapes_row / static_cast<double>(scale));
        const std::string rest = number_text(*height - shapes_row / static_cast<double>(scale));
        size_t next = 0;
        std::string picture =
            prolog + root_open + " height=\"" + rest + "\" viewBox=\"0 " + top + ' ' +
            *width_text + ' ' + rest + "\">" + kept(0, field, [](size_t) { return false; }) +
            kept(field, elements->size(), [&](size_t i) {
                while (next < shapes.size() && shapes[next].first < i) ++next;
                return next < shapes.size() && shapes[next].first == i;
            }) +
            "</svg>";
        on_field = rasterise(picture, side);
        if (!on_field || on_field->w != w || on_field->h < h - shapes_row) {
            if (on_field) SDL_FreeSurface(on_field);
            if (above) SDL_FreeSurface(above);
            return nullptr;
        }
    }

    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) {
        if (above) SDL_FreeSurface(above);
        if (on_field) SDL_FreeSurface(on_field);
        return nullptr;
    }
    const auto row_of = [](SDL_Surface* s, int y) {
        return static_cast<Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
    };
    const int above_rows = above ? above->h : 0;
    const float right_edge = *width * scale;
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
        if (on_field && y >= shapes_row) {
            const Uint8* src = row_of(on_field, y - shapes_row);
            for (int x = 0; x < w; ++x) {
                if (src[4 * x + 3] == 0) continue;
                Pixel p = load(dst + 4 * x);
                over(p, src + 4 * x);
                store(dst + 4 * x, p);
            }
        }
    }
    if (above) SDL_FreeSurface(above);
    if (on_field) SDL_FreeSurface(on_field);
    return out;
}

}  // namespace platform
