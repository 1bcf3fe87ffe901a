// Drawing the widgets of the interface canvases; see ui_drawer.h.
#include "platform/present/ui_drawer.h"

#include <algorithm>
#include <cmath>

#include "platform/game_object.h"
#include "platform/present/render_device.h"
#include "platform/present/text_renderer.h"
#include "platform/present/texture_cache.h"
#include "platform/scene.h"

namespace platform {

namespace {

// Turns the interface widgets into quads, triangles and glyphs, once per call of draw(). For each
// object in draw order it works out the alpha and the scroll clip inherited from above and the
// button tint, then sends the image and after it the text down their own paths. An image is fitted
// to its rectangle, given a texture of that size, and passed on to the cover or fill drawing, the
// latter handing partial circles to a triangle fan. Widget rectangles are in canvas units with y
// up, and to_pixels turns them into output pixels with y down before anything is drawn. The order,
// vertex and index buffers are members reused between calls, so their contents mean nothing once a
// call is over.
constexpr double kCaretBlink = 0.53;  // seconds shown, then as long hidden

Color multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The object's own group counts as well as those above it, and the factors multiply: a group at
// 0.5 inside another at 0.5 draws at 0.25.
float group_alpha(const GameObject& o) {
    float alpha = 1;
    for (const GameObject* p = &o; p; p = p->parent())
        if (const auto* g = p->get_component<CanvasGroup>()) alpha *= g->alpha;
    return alpha;
}

// The intersection of the rectangles of every scroll view above `o` (canvas units).
bool scroll_clip(const GameObject& o, Rect& clip) {
    // The walk starts at the parent, so a scroll view does not clip its own background. `clip` is
    // written only when the result is true; callers must not read it otherwise.
    bool clipped = false;
    for (const GameObject* p = o.parent(); p; p = p->parent()) {
        if (!p->get_component<ScrollRect>()) continue;
        const auto* r = p->get_component<RectTransform>();
        if (!r) continue;
        const Rect own = r->canvas_rect();
        if (!clipped) {
            clip = own;
            clipped = true;
            continue;
        }
        const float x0 = std::max(clip.x, own.x), y0 = std::max(clip.y, own.y);
        const float x1 = std::min(clip.x + clip.w, own.x + own.w),
                    y1 = std::min(clip.y + clip.h, own.y + own.h);
        // Views that do not overlap give a size of 0, not a negative one: spans 0..100 and
        // 150..250 give x0 = 150, x1 = 100 and so a width of 0.
        clip = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    return clipped;
}

HAlign to_halign(TextAlign a) {
    switch (a) {
        case TextAlign::Right:
            return HAlign::Right;
        case TextAlign::Left:
            return HAlign::Left;
        case TextAlign::Center:
            break;
    }
    return HAlign::Center;
}

VAlign to_valign(TextVAlign a) {
    switch (a) {
        case TextVAlign::Top:
            return VAlign::Top;
        case TextVAlign::Bottom:
            return VAlign::Bottom;
        case TextVAlign::Middle:
            break;
    }
    return VAlign::Middle;
}

// Whether the last strongly directional letter reads left to right (the caret then goes right).
bool ends_left_to_right(const std::string& text) {
    // Decoded first, because the tests below compare whole code points, not UTF-8 bytes. Digits,
    // spaces and punctuation match no test and are stepped over, so "abc 12" is decided by the
    // "c".
    const std::u32string cps = utf8_to_utf32(text);
    for (size_t i = cps.size(); i-- > 0;) {
        const char32_t c = cps[i];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
        // This range covers the Hebrew and Arabic blocks; the next one covers their presentation
        // forms.
        if (c >= 0x0590 && c <= 0x08FF) return false;
        if (c >= 0xFB1D && c <= 0xFEFF) return false;
    }
    return false;
}

}  // namespace

// The top edge in pixels comes from the rectangle's upper canvas edge, measured up from the bottom
// of the letterbox area. With area y 10, height 200 and scale 2, a rectangle at y 20 with height
// 30 starts at 10 + 200 - 50 * 2 = 110.
SDL_FRect UiDrawer::to_pixels(const Rect& r) const {
    const Letterbox& box = device_.letterbox();
    return {box.area.x + r.x * box.scale, box.area.y + box.area.h - (r.y + r.h) * box.scale,
            r.w * box.scale, r.h * box.scale};
}

void UiDrawer::draw(Scene& scene, const UiSystem& ui, double unscaled_time) {
    drawn_ = 0;
    const InputField* focused = ui.focused_field();
    // The remainder runs from 0 to 1.06 s and the caret shows in its first half: at 0.8 s it is
    // hidden, at 1.2 s (remainder 0.14) it shows again.
    const bool caret_on = std::fmod(unscaled_time, 2 * kCaretBlink) < kCaretBlink;
    UiSystem::draw_order(scene, order_);
    for (GameObject* o : order_) {
        const auto* rect = o->get_component<RectTransform>();
        if (!rect) continue;
        const auto* image = o->get_component<Image>();
        const auto* text = o->get_component<Text>();
        if (!image && !text) continue;
        const float alpha = group_alpha(*o);
        if (alpha <= 0) continue;
        Rect clip;
        const bool clipped = scroll_clip(*o, clip);
        // Each push needs the pop at the end of this pass, so no `continue` may be added between
        // the two, or the clip would stay on for later widgets.
        if (clipped) device_.push_clip(to_pixels(clip));
        const Color tint = button_tint(*o);
        if (image) {
            Color c = multiply(image->color, tint);
            c.a *= alpha;
            draw_image(*image, *rect, c);
        }
        // Text comes after the image so that, on an object with both, it lies on top.
        if (text) {
            // Compared by address: only the text component that belongs to the focused field gets
            // the caret.
            const bool caret = focused && caret_on && focused->text_component.get() == text;
            draw_text(*text, *rect, tint, alpha, caret);
        }
        if (clipped) device_.pop_clip();
        ++drawn_;
    }
}

void UiDrawer::draw_image(const Image& image, const RectTransform& rect, Color color) {
    if (color.a <= 0) return;
    SDL_FRect px = to_pixels(rect.canvas_rect());
    // Also guards the divisions by width and height below and in draw_cover.
    if (px.w <= 0 || px.h <= 0) return;
    SDL_Texture* texture = nullptr;
    if (!image.sprite.empty()) {
        if (image.preserve_aspect) {
            const float aspect = textures_.aspect(image.sprite);
            // Shrinks the box to the picture's proportions and centres it: a 200x100 box with
            // aspect 1 becomes 100x100, moved right by 50.
            if (px.w / px.h > aspect) {
                const float w = px.h * aspect;
                px = {px.x + (px.w - w) / 2, px.y, w, px.h};
            } else {
                const float h = px.w / aspect;
                px = {px.x, px.y + (px.h - h) / 2, px.w, h};
            }
        }
        // Cover works only without a fill method; with one, the image goes on to draw_fill and is
        // stretched over its box.
        if (image.cover && image.fill_method == FillMethod::None) {
            draw_cover(image, px, color, rect.pivot.y);
            return;
        }
        // Asked for at the fitted size, after the aspect step, so that an SVG is rasterised at the
        // size it is drawn.
        texture = textures_.get(image.sprite, px.w, px.h).texture;
    }
    draw_fill(texture, px, image, color);
}

void UiDrawer::draw_cover(const Image& image, const SDL_FRect& px, Color color, float pivot_y) {
    const float aspect = textures_.aspect(image.sprite);
    if (aspect <= 0) return;
    const auto quad = [](float x, float y, float w, float h) {
        return Quad{{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}};
    };
    if (px.w / px.h > aspect) {
        // Wider than the picture: it fills the width, cropped evenly above and below.
        const float h = px.w / aspect;
        // Only the middle band of the picture is shown. With aspect 1 in a 200x100 box, h is 200,
        // so v runs from 0.25 to 0.75. The texture is still requested at the full uncropped
        // height, to keep its pixels at drawn scale.
        UvRect uv;
        uv.v0 = (1 - px.h / h) / 2;
        uv.v1 = 1 - uv.v0;
        SDL_Texture* texture = textures_.get(image.sprite, px.w, h).texture;
        device_.draw_quad(texture, quad(px.x, px.y, px.w, px.h), color, Blend::Alpha, uv);
        return;
    }
    // Taller: the whole picture across the width, held at the rectangle's pivot height (0 on
    // the bottom edge, 0.5 in the middle), its first and last rows drawn on to the top and the
    // bottom.
    const float h = px.w / aspect;
    // With aspect 2 in a 100x200 box, h is 50 and 150 pixels are spare: pivot 0 puts the picture
    // 150 down, 0.5 puts it 75 down, 1 puts it at the top.
    const float top = px.y + (px.h - h) * (1 - std::clamp(pivot_y, 0.0f, 1.0f));
    const float bottom = top + h;
    SDL_Texture* texture = textures_.get(image.sprite, px.w, h).texture;
    constexpr float kEdgeRows = 0.004f;
    // The stretched edge reaches one pixel into the picture's area, so rounding leaves no gap; the
    // picture is drawn last, over that overlap.
    if (top > px.y) {
        UvRect first;
        first.v1 = kEdgeRows;
        device_.draw_quad(texture, quad(px.x, px.y, px.w, top - px.y + 1), color, Blend::Alpha,
                          first);
    }
    if (bottom < px.y + px.h) {
        UvRect last;
        last.v0 = 1 - kEdgeRows;
        device_.draw_quad(texture, quad(px.x, bottom - 1, px.w, px.y + px.h - bottom + 1), color,
                          Blend::Alpha, last);
    }
    device_.draw_quad(texture, quad(px.x, top, px.w, h), color, Blend::Alpha, {});
}

void UiDrawer::draw_fill(SDL_Texture* texture, const SDL_FRect& px, const Image& image,
                         Color color) {
    const float f = image.fill_amount();
    SDL_FRect r = px;
    UvRect uv;
    switch (image.fill_method) {
        case FillMethod::None:
            break;
        case FillMethod::Horizontal:
            if (f <= 0) return;
            // Rectangle and texture range are cut by the same fraction, so the picture is
            // uncovered rather than squeezed. For f = 0.25 and width 200 from the right, x moves
            // by 150, u starts at 0.75 and the width is 50.
            if (image.fill_origin == 1) {
                r.x = px.x + px.w * (1 - f);
                uv.u0 = 1 - f;
            } else {
                uv.u1 = f;
            }
            r.w = px.w * f;
            break;
        case FillMethod::Vertical:
            if (f <= 0) return;
            if (image.fill_origin == 1) {
                uv.v1 = f;  // from the top down
            } else {
                r.y = px.y + px.h * (1 - f);
                uv.v0 = 1 - f;
            }
            r.h = px.h * f;
            break;
        case FillMethod::Radial360:
            if (f <= 0) return;
            // A full circle is the whole rectangle, so it takes the plain quad below instead of
            // the fan.
            if (f < 1) {
                draw_radial(texture, px, f, image.fill_origin, color);
                return;
            }
            break;
    }
    device_.draw_quad(
        texture, Quad{{{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}}},
        color, Blend::Alpha, uv);
}

// A clockwise sector from the origin side (0 top, 1 right, 2 bottom, 3 left), as a fan of
// triangles. Angles are taken in the rectangle's own square space, so the rectangle's corners
// sit at multiples of 45 degrees and every fan edge between them is straight.
void UiDrawer::draw_radial(SDL_Texture* texture, const SDL_FRect& px, float amount, int origin,
                           Color color) {
    constexpr float kPi = 3.14159265358979f;
    // Origins 0, 1, 2 and 3 give 90, 0, -90 and -180 degrees; clockwise then means falling angles.
    const float start =
        90.0f - 90.0f * static_cast<float>(origin % 4);  // degrees, counter-clockwise from +x
    const float sweep = 360.0f * amount;
    const float end = start - sweep;
    std::vector<float> angles{start};
    // Adds the multiples of 45 strictly between start and end; the small offsets keep either end
    // from being added twice. Start 90 with amount 0.3 ends at -18 and gives 90, 45, 0, -18.
    for (float a = std::floor((start - 1e-3f) / 45.0f) * 45.0f; a > end + 1e-3f; a -= 45.0f)
        angles.push_back(a);
    angles.push_back(end);

    const SDL_Color c = to_sdl(color);
    auto vertex = [&](float u, float v) {
        return SDL_Vertex{{px.x + u * px.w, px.y + v * px.h}, c, {u, v}};
    };
    vertices_.clear();
    indices_.clear();
    vertices_.push_back(vertex(0.5f, 0.5f));
    for (float deg : angles) {
        const float a = deg * kPi / 180.0f;
        const float dx = std::cos(a), dy = std::sin(a);
        // Stretches the direction from the unit circle out to the edge of the square: at 45
        // degrees t is about 1.414, which gives (1, 1), the top right corner.
        const float t = 1.0f / std::max(std::abs(dx), std::abs(dy));
        // Square space (-1..1, y up) to texture space (0..1, v down).
        vertices_.push_back(vertex(0.5f + 0.5f * dx * t, 0.5f - 0.5f * dy * t));
    }
    // Vertex 0 is the centre, and each neighbouring pair of edge points makes a triangle with it;
    // four angles give three triangles.
    for (size_t i = 1; i + 1 < vertices_.size(); ++i) {
        indices_.push_back(0);
        indices_.push_back(static_cast<int>(i));
        indices_.push_back(static_cast<int>(i + 1));
    }
    device_.draw_triangles(texture, vertices_, indices_);
}

void UiDrawer::draw_text(const Text& text, const RectTransform& rect, Color tint, float alpha,
                         bool caret) {
    const UiTransform t = rect.to_canvas();
    const float sy = std::abs(t.scale.y), sx = std::abs(t.scale.x);
    const Letterbox& box = device_.letterbox();
    const float pixel_size = text.font_size * box.scale * sy;
    // A vertical scale of 0 makes pixel_size 0 and leaves here, so the division by sy below is
    // never by zero.
    if (pixel_size < 2 || sx <= 0) return;
    const SDL_FRect px = to_pixels(rect.canvas_rect());
    const float x_stretch = sx / sy;
    TextStyle style;
    style.pixel_size = pixel_size;
    style.font.bold = text.bold;
    // Lines are broken at the width before stretching: a box 300 pixels wide with a stretch of 1.5
    // wraps at 200.
    style.max_width = text.wrap ? px.w / x_stretch : 0;
    style.line_spacing = text.line_spacing;
    Color color = multiply(text.color, tint);
    color.a *= alpha;
    const HAlign halign = to_halign(text.align);
    const VAlign valign = to_valign(text.valign);
    const TextBlock& block = text_.layout(text.text, style);
    text_.draw(device_, block, px, halign, valign, color, x_stretch);
    if (!caret) return;
    // The caret sits where the next typed letter goes: after the end of the last line.
    float x = halign == HAlign::Right  ? px.x + px.w
              : halign == HAlign::Left ? px.x
                                       : px.x + px.w / 2;
    float y = px.y + px.h / 2;
    const float height = pixel_size * 1.25f;
    // An empty text has no line to measure, so the caret keeps the place set above: the aligned
    // edge, at half the box's height.
    if (!block.lines.empty() && !text.text.empty()) {
        const SDL_FRect line =
            TextRenderer::line_rect(block, block.lines.size() - 1, px, halign, valign, x_stretch);
        x = ends_left_to_right(text.text) ? line.x + line.w : line.x;
        y = line.y + line.h / 2;
    }
    // A fourteenth of the text size but at least 2 pixels, so it stays visible in small text; 42
    // pixel text gets a caret 3 wide.
    const float width = std::max(2.0f, pixel_size / 14);
    device_.fill_rect({x - width / 2, y - height / 2, width, height}, color);
}

}  // namespace platform
