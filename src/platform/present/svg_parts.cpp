// Reading a picture's root, its top-level elements and where its shapes reach.
#include "platform/present/svg_parts.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/present/svg_text.h"

namespace platform::svg_parts {

namespace {

using svg_text::is_space;

// The elements directly inside the root, with what follows the root's start tag; nothing for
// text this does not follow (declarations, unbalanced tags).
std::optional<std::vector<Element>> top_elements(std::string_view text, size_t body) {
    // The elements are views into `text` and copy nothing, so they last only as long as the text
    // they were read from.
    std::vector<Element> out;
    size_t p = body;
    while (true) {
        p = text.find('<', p);
        if (p == std::string_view::npos) return std::nullopt;
        // The order of the tests matters: a comment also begins with "<!" and the root's end tag
        // with "</", so both have to be matched before the test below that refuses those openings.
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
        // For `<rect x="1"/>` the name is `rect` and the tag is ` x="1"`, with its leading space
        // kept and the closing slash dropped.
        Element e{name, text.substr(name_end, gt - name_end - (closed ? 1 : 0)), {}};
        size_t end = gt + 1;
        if (!closed) {
            // Content is taken whole up to the element's end tag (gradients' stops, defs).
            const std::string closing = "</" + std::string(name) + ">";
            // This takes the first matching end tag and counts no nesting. With `<g><g></g></g>`
            // the element ends at the inner `</g>`, and the next turn of the loop meets the outer
            // one as a stray "</" and refuses the picture.
            const size_t close = text.find(closing, end);
            if (close == std::string_view::npos) return std::nullopt;
            end = close + closing.size();
        }
        e.text = text.substr(p, end - p);
        out.push_back(e);
        p = end;
    }
}

// A cursor over path data or a point list. done() moves past spaces and commas before it answers,
// and next() and flag() go through it, so callers never skip separators themselves. peek() does
// not check the range, so it may be called only after done() has returned false.
class Numbers {
  public:
    explicit Numbers(std::string_view text) : text_(text) {}
    bool done() {
        while (p_ < text_.size() && (is_space(text_[p_]) || text_[p_] == ',')) ++p_;
        return p_ >= text_.size();
    }
    [[nodiscard]] char peek() const { return text_[p_]; }
    void advance() { ++p_; }
    bool next(float& v) { return !done() && svg_text::read_number(text_, p_, v); }
    // An arc's flag is one character and may touch what follows, so it can't be read as a number:
    // in "0110,5" the flags are 0 and 1 and the end point is 10,5, where read_number would take
    // 0110 as one number.
    bool flag() {
        if (done() || (peek() != '0' && peek() != '1')) return false;
        ++p_;
        return true;
    }

  private:
    std::string_view text_;
    size_t p_ = 0;
};

// Where path data can reach: its end and control points (a curve lies within them), an arc's
// ends widened by twice its larger radius.
bool path_box(std::string_view data, Box& box) {
    Numbers n(data);
    // The command in force, which stays for further sets of numbers that come without a letter.
    // Zero means that a letter has to come next, as at the start of the data and after a Z.
    char command = 0;
    float x = 0, y = 0, start_x = 0, start_y = 0;
    // Reads one point, makes it absolute and adds it to the box. Relative points count from x, y,
    // which move only at the end of the loop, so all points of one curve share the segment's
    // start: after "M10 10", "c0 5 5 10 10 10" gives 10,15 then 15,20 then 20,20.
    const auto point = [&](bool rel, float& px, float& py) {
        if (!n.next(px) || !n.next(py)) return false;
        if (rel) {
            px += x;
            py += y;
        }
        box.add(px, py);
        return true;
    };
    while (!n.done()) {
        const char c = n.peek();
        if (std::isalpha(static_cast<unsigned char>(c))) {
            command = c;
            n.advance();
            if (c == 'Z' || c == 'z') {
                // Closing brings the current point back to where the subpath began, so a relative
                // command after the Z counts from there.
                x = start_x;
                y = start_y;
                command = 0;
                continue;
            }
        } else if (command == 0) {
            return false;
        }
        const bool rel = std::islower(static_cast<unsigned char>(command)) != 0;
        // The end point starts as the current point, so H, which reads only an x, keeps the y, and
        // V keeps the x.
        float px = x, py = y, cx = 0, cy = 0;
        switch (std::toupper(static_cast<unsigned char>(command))) {
            case 'M':
                if (!point(rel, px, py)) return false;
                start_x = px;
                start_y = py;
                // Further pairs after a move are lines, in the move's own relative or absolute
                // form: "m1 1 2 2" is a move by 1,1 and then a line by 2,2. The subpath's start
                // therefore stays at the first pair.
                command = rel ? 'l' : 'L';
                break;
            case 'L':
            case 'T':
                if (!point(rel, px, py)) return false;
                break;
            case 'H':
                if (!n.next(px)) return false;
                px += rel ? x : 0;
                box.add(px, py);
                break;
            case 'V':
                if (!n.next(py)) return false;
                py += rel ? y : 0;
                box.add(px, py);
                break;
            case 'C':
                // C has one control point more than the cases below. It is read here, and the
                // shared code then reads the second control point and the end.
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
                // The turn is read only to step past it, since the larger radius bounds the
                // ellipse at any turn. For a half circle of radius 5 from 0,0 to 10,0 the chord is
                // 10, so the reach is 20 and the box runs from -20 to 20 both ways.
                box.add(x - reach, y - reach);
                box.add(x + reach, y + reach);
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

}  // namespace

// Builds the box of the bare geometry from the element's own attributes, then widens it by the
// stroke. A transform would move the shape and a style could set a stroke that the attributes
// don't show, so either one gives nothing.
std::optional<Box> shape_box(const Element& e) {
    if (svg_text::attribute(e.tag, "transform") || svg_text::attribute(e.tag, "style"))
        return std::nullopt;
    Box box;
    if (e.name == "rect") {
        const auto x = number(e.tag, "x", 0), y = number(e.tag, "y", 0);
        // The NAN fallback marks a required attribute that is absent: it passes the test for an
        // unreadable value but makes the sum non-finite, so the rectangle is refused. x and y may
        // be absent, as SVG takes them as 0.
        const auto w = number(e.tag, "width", NAN), h = number(e.tag, "height", NAN);
        if (!x || !y || !w || !h || !std::isfinite(*w + *h)) return std::nullopt;
        box.add(*x, *y);
        box.add(*x + *w, *y + *h);
    } else if (e.name == "circle" || e.name == "ellipse") {
        const bool circle = e.name == "circle";
        const auto cx = number(e.tag, "cx", 0), cy = number(e.tag, "cy", 0);
        const auto rx = number(e.tag, circle ? "r" : "rx", NAN);
        const auto ry = number(e.tag, circle ? "r" : "ry", NAN);
        if (!cx || !cy || !rx || !ry || !std::isfinite(*rx + *ry)) return std::nullopt;
        box.add(*cx - std::abs(*rx), *cy - std::abs(*ry));
        box.add(*cx + std::abs(*rx), *cy + std::abs(*ry));
    } else if (e.name == "line") {
        const auto x1 = number(e.tag, "x1", 0), y1 = number(e.tag, "y1", 0);
        const auto x2 = number(e.tag, "x2", 0), y2 = number(e.tag, "y2", 0);
        if (!x1 || !y1 || !x2 || !y2) return std::nullopt;
        box.add(*x1, *y1);
        box.add(*x2, *y2);
    } else if (e.name == "path" || e.name == "polygon" || e.name == "polyline") {
        const bool path = e.name == "path";
        const auto data = svg_text::attribute(e.tag, path ? "d" : "points");
        if (!data) return std::nullopt;
        if (path) {
            if (!path_box(*data, box)) return std::nullopt;
        } else {
            Numbers n(*data);
            float x = 0, y = 0;
            while (!n.done()) {
                // An odd count of coordinates fails on the missing y, and the shape is refused.
                if (!n.next(x) || !n.next(y)) return std::nullopt;
                box.add(x, y);
            }
        }
    } else {
        return std::nullopt;
    }
    const auto paint = svg_text::attribute(e.tag, "stroke");
    // No stroke attribute means no stroke: read_picture refuses presentation attributes on the
    // root, and its elements stand directly inside the root, so there is nothing to inherit one
    // from.
    if (paint && *paint != "none") {
        const auto w = number(e.tag, "stroke-width", 1);
        const auto miter = number(e.tag, "stroke-miterlimit", 4);
        if (!w || !miter) return std::nullopt;
        // A miter reaches its limit times half the width, a square cap √2 times, round and
        // bevelled joins with round or flat caps half the width.
        const auto join = svg_text::attribute(e.tag, "stroke-linejoin");
        const auto cap = svg_text::attribute(e.tag, "stroke-linecap");
        const bool mitred = !join || *join == "miter" || *join == "miter-clip" || *join == "arcs";
        // With a stroke 2 wide and nothing else set, the join is mitred with limit 4, so the reach
        // is 2 / 2 * 4 = 4. With round joins and square caps it is 1.5, which is a little over √2.
        const float reach = *w / 2 *
                            (mitred                    ? std::max(*miter, 1.5f)
                             : cap && *cap == "square" ? 1.5f
                                                       : 1.0f);
        box.x0 -= reach;
        box.y0 -= reach;
        box.x1 += reach;
        box.y1 += reach;
    }
    return box;
}

// A new box runs from +infinity to -infinity, so the first point sets all four sides. A box that
// got no point, as from empty path data, meets no other box.
void Box::add(float x, float y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
}

// Splits the text into prolog, root and elements, and refuses it at the first thing outside the
// plain form. A root closed by its own slash has no content and is refused too.
std::optional<Picture> read_picture(std::string_view text) {
    size_t body = 0;
    const std::optional<std::string_view> root = svg_text::root_tag(text, &body);
    if (!root || root->empty() || root->back() == '/') return std::nullopt;
    const auto root_attributes = svg_text::attributes(*root);
    if (!root_attributes) return std::nullopt;
    Picture picture;
    // The root's view begins just after "<svg", so its offset less 4 is where the root's "<"
    // stands.
    picture.prolog =
        std::string(text.substr(0, static_cast<size_t>(root->data() - text.data()) - 4));
    picture.open = "<svg";
    std::optional<std::string> width_text, height_text, box_text;
    for (const svg_text::Attribute& a : *root_attributes) {
        // Cuts the value out of name="value" by counting: for width="24" it starts at 5 + 2 = 7
        // and is 10 - 5 - 3 = 2 long. Spaces around the equals sign would leave it or the opening
        // quote in the slice, and the size would then not be read.
        const std::string value(
            a.text.substr(a.name.size() + 2, a.text.size() - a.name.size() - 3));
        if (a.name == "width") {
            width_text = value;
        } else if (a.name == "height") {
            height_text = value;
        } else if (a.name == "viewBox") {
            box_text = value;
        } else if (a.name == "xmlns" || a.name == "version") {
            picture.open += ' ';
            picture.open += a.text;
        } else {
            return std::nullopt;  // presentation on the root reaches every part
        }
    }
    if (!width_text || !height_text || !box_text) return std::nullopt;
    const auto width = svg_text::absolute_length(*width_text);
    const auto height = svg_text::absolute_length(*height_text);
    const auto box = svg_text::view_box(*box_text);
    // One unit a pixel with the view box at the origin: a part's pixels are the picture's.
    if (!width || !height || !box || (*box)[0] != 0 || (*box)[1] != 0 || (*box)[2] != *width ||
        (*box)[3] != *height || !(*width > 0) || !(*height > 0))
        return std::nullopt;
    std::optional<std::vector<Element>> elements = top_elements(text, body);
    if (!elements) return std::nullopt;
    picture.width_text = *width_text;
    picture.height_text = *height_text;
    picture.width = *width;
    picture.height = *height;
    picture.elements = std::move(*elements);
    return picture;
}

// An absent attribute gives the fallback, while one that is present but unreadable, such as "50%",
// gives nothing, so callers can tell the two apart.
std::optional<float> number(std::string_view tag, std::string_view name, float fallback) {
    const std::optional<std::string> value = svg_text::attribute(tag, name);
    if (!value) return fallback;
    return svg_text::absolute_length(*value);
}

// A name not listed counts as painting, so an unknown element is not passed over as harmless;
// shape_box then gives nothing for it.
bool draws(const Element& e) {
    for (std::string_view kept :
         {"defs", "linearGradient", "radialGradient", "title", "desc", "metadata"})
        if (e.name == kept) return false;
    return true;
}

// Nine significant digits are enough to bring any float back unchanged.
std::string number_text(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", v);
    return buffer;
}

// The stream reads the string's own memory without a copy, and it is closed before returning.
// Height 0 lets SDL_image derive the height from the picture's proportions. The caller owns the
// surface.
SDL_Surface* rasterise(const std::string& text, int side) {
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    if (!rw) return nullptr;
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, side, 0);
    SDL_RWclose(rw);
    // Callers are promised RGBA32, so a surface in another format is freed and reported as a
    // failure.
    if (s && s->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

}  // namespace platform::svg_parts
