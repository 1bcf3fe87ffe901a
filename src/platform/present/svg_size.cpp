// Reading an SVG root element's width, height and viewBox.
#include "platform/present/svg_size.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/present/svg_text.h"

namespace platform {

namespace {

using svg_text::absolute_length;
using svg_text::attribute;
using svg_text::is_space;
using svg_text::root_tag;
using svg_text::view_box;

// A side in whole pixels, or 0 when it is not positive or too large to be a picture.
int whole_pixels(float v) {
    // Written as a negated test so that a NaN also gives 0. The upper limit has to come before the
    // cast, because converting a float beyond int's range is undefined. 24.2 becomes 25.
    if (!(v > 0) || v > 1e6f) return 0;
    return static_cast<int>(std::ceil(v));
}

// An absent x or y is 0 in SVG and counts as zero. One that can't be read as a length, even "0%",
// does not.
bool is_zero(const std::optional<std::string>& value) {
    if (!value) return true;
    const std::optional<float> v = absolute_length(*value);
    return v && *v == 0;
}

// True when `value` is "100%" or the length `side`.
bool covers(const std::optional<std::string>& value, float side) {
    if (!value) return false;
    // Tested first because absolute_length gives nothing for a percentage.
    if (*value == "100%") return true;
    const std::optional<float> v = absolute_length(*value);
    // The tolerance absorbs unit conversion: 10mm comes to about 37.79528, which still covers a
    // view box written as 37.7953.
    return v && std::abs(*v - side) < 1e-3f;
}

}  // namespace

// The length is tested before the first character is read, so empty text is refused. Each digit is
// checked before std::stoi sees it, as stoi throws on text that is no number.
std::optional<SvgFlatFill> svg_hex_colour(std::string_view value) {
    if (value.size() != 4 && value.size() != 7) return std::nullopt;
    if (value[0] != '#') return std::nullopt;
    for (size_t i = 1; i < value.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(value[i]))) return std::nullopt;
    const auto digit = [&](size_t i) {
        return static_cast<uint8_t>(std::stoi(std::string(1, value[i]), nullptr, 16));
    };
    // A short digit stands for itself doubled, which is a product with 17: #f80 gives 255, 136, 0.
    // The long form joins two digits, so #ff8000 gives 255, 128, 0.
    if (value.size() == 4)
        return SvgFlatFill{static_cast<uint8_t>(digit(1) * 17), static_cast<uint8_t>(digit(2) * 17),
                           static_cast<uint8_t>(digit(3) * 17)};
    return SvgFlatFill{static_cast<uint8_t>(digit(1) * 16 + digit(2)),
                       static_cast<uint8_t>(digit(3) * 16 + digit(4)),
                       static_cast<uint8_t>(digit(5) * 16 + digit(6))};
}

std::optional<SvgSize> svg_natural_size(std::string_view text) {
    const std::optional<std::string_view> root = root_tag(text);
    if (!root) return std::nullopt;
    const std::string_view tag = *root;

    std::optional<float> width, height;
    if (auto w = attribute(tag, "width")) width = absolute_length(*w);
    if (auto h = attribute(tag, "height")) height = absolute_length(*h);
    // Each side falls back on its own: width="48" height="100%" with viewBox="0 0 24 30" gives 48
    // by 30. A side written as 0 was read, so it is not replaced and the size is refused below.
    if (!width || !height) {
        if (auto box_text = attribute(tag, "viewBox")) {
            if (auto box = view_box(*box_text)) {
                if (!width) width = (*box)[2];
                if (!height) height = (*box)[3];
            }
        }
    }
    if (!width || !height) return std::nullopt;
    const SvgSize size{whole_pixels(*width), whole_pixels(*height)};
    if (size.width <= 0 || size.height <= 0) return std::nullopt;
    return size;
}

// Works by exclusion: the root, the space around the rectangle and the rectangle itself must each
// hold nothing but the listed forms, and only then is the fill read.
std::optional<SvgFlatFill> svg_flat_fill(std::string_view text) {
    size_t body = 0;
    const std::optional<std::string_view> root = root_tag(text, &body);
    // Any other root attribute, such as opacity or a style, could change what is painted.
    if (!root ||
        !svg_text::has_only_attributes(*root, {"xmlns", "width", "height", "viewBox", "version"}))
        return std::nullopt;
    // The view box the rectangle has to cover: the viewBox, else the root's own size.
    float box_w = 0, box_h = 0;
    if (auto box_text = attribute(*root, "viewBox")) {
        const auto box = view_box(*box_text);
        if (!box || (*box)[0] != 0 || (*box)[1] != 0) return std::nullopt;
        box_w = (*box)[2];
        box_h = (*box)[3];
    } else {
        const auto w = attribute(*root, "width"), h = attribute(*root, "height");
        const auto wv = w ? absolute_length(*w) : std::nullopt;
        const auto hv = h ? absolute_length(*h) : std::nullopt;
        if (!wv || !hv) return std::nullopt;
        box_w = *wv;
        box_h = *hv;
    }
    // view_box accepts zero and negative sizes, so they are refused here.
    if (!(box_w > 0) || !(box_h > 0)) return std::nullopt;

    const size_t end = text.find("</svg>", body);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view inside = text.substr(body, end - body);
    while (!inside.empty() && is_space(inside.front())) inside.remove_prefix(1);
    while (!inside.empty() && is_space(inside.back())) inside.remove_suffix(1);
    // Exactly one empty <rect/> element.
    if (inside.size() < 7 || inside.substr(0, 5) != "<rect" || !is_space(inside[5]) ||
        inside.substr(inside.size() - 2) != "/>" || inside.find('<', 1) != std::string_view::npos)
        return std::nullopt;
    // Drops the 5 characters of "<rect" and the 2 of "/>", which is why at least 7 were required
    // above. The space after the name stays and the attribute readers skip it.
    const std::string_view rect = inside.substr(5, inside.size() - 7);
    // Rounded corners, a stroke, an opacity or a transform would keep the rectangle from being a
    // plain fill, so any such attribute ends the reading.
    if (!svg_text::has_only_attributes(rect, {"x", "y", "width", "height", "fill"}))
        return std::nullopt;
    if (!is_zero(attribute(rect, "x")) || !is_zero(attribute(rect, "y")) ||
        !covers(attribute(rect, "width"), box_w) || !covers(attribute(rect, "height"), box_h))
        return std::nullopt;
    const std::optional<std::string> fill = attribute(rect, "fill");
    // A missing fill, which SVG paints black, and a named colour both give nothing, and the
    // picture is left to be rasterised.
    return fill ? svg_hex_colour(*fill) : std::nullopt;
}

}  // namespace platform
