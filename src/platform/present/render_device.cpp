// The drawing surface: window or headless target, letterboxing, quads, clipping, read-back.
#include "platform/present/render_device.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "platform/store/log.h"

namespace platform {

namespace {

// Clamped before the cast, since converting an out-of-range float to an integer is undefined; the
// added half rounds to nearest, so 0.5 becomes 127.5 + 0.5 = 128.
uint8_t to_byte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

SDL_BlendMode to_sdl(Blend blend) {
    return blend == Blend::Add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// The smaller of the two ratios lets the canvas fit both ways. The other axis has room left over,
// which is split evenly into a bar on each side.
Letterbox fit_16_9(int width, int height) {
    Letterbox box;
    box.scale = std::min(static_cast<float>(width) / kCanvasWidth,
                         static_cast<float>(height) / kCanvasHeight);
    box.area.w = kCanvasWidth * box.scale;
    box.area.h = kCanvasHeight * box.scale;
    box.area.x = (static_cast<float>(width) - box.area.w) * 0.5f;
    box.area.y = (static_cast<float>(height) - box.area.h) * 0.5f;
    return box;
}

// Rounds outwards, so a pixel touched in part is kept whole: x 10.2 with width 5 covers pixels 10
// to 16, a width of 6.
SDL_Rect to_pixel_rect(const SDL_FRect& r) {
    const int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
    const int x1 = static_cast<int>(std::ceil(r.x + r.w)),
              y1 = static_cast<int>(std::ceil(r.y + r.h));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Rectangles that do not meet give a width or height of 0, never a negative one, so an empty
// result stays empty when it is intersected again.
SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Narrows one axis of a scaled copy (source pixels s0..s0+sn onto d0..d0+dn, mirrored or not)
// to the part within lo..hi, keeping whole source pixels: SDL's software renderer scales a copy
// that reaches past the output into a temporary surface of the whole copy, on every call.
void crop_axis(float lo, float hi, int& s0, int& sn, float& d0, float& dn, bool mirror) {
    // Example: ten source pixels drawn onto -25..75 with an output of 0..100. The visible part
    // starts a quarter in, at source pixel 2.5, so it is widened to pixel 2: s0 grows by 2, sn
    // becomes 8, and the copy lands on 0..75.
    const float v0 = std::max(d0, lo), v1 = std::min(d0 + dn, hi);
    if (v0 <= d0 && v1 >= d0 + dn) return;
    // An sn of 0 tells copy_upright() that nothing is left to draw. This also keeps the divisions
    // by dn and sn below away from zero.
    if (v1 <= v0 || sn <= 0 || dn <= 0) {
        sn = 0;
        return;
    }
    float f0 = (v0 - d0) / dn, f1 = (v1 - d0) / dn;
    // The fractions run along the destination, while a mirrored source runs the other way. They
    // are turned round to pick the source pixels and turned back below to place them.
    if (mirror) std::tie(f0, f1) = std::pair(1 - f1, 1 - f0);
    const int a = static_cast<int>(std::floor(f0 * static_cast<float>(sn)));
    const int b = static_cast<int>(std::ceil(f1 * static_cast<float>(sn)));
    float g0 = static_cast<float>(a) / static_cast<float>(sn);
    float g1 = static_cast<float>(b) / static_cast<float>(sn);
    if (mirror) std::tie(g0, g1) = std::pair(1 - g1, 1 - g0);
    // Whole source pixels reach a little past the edge; held to it, they scale a hair more.
    const float n0 = std::max(d0 + g0 * dn, lo), n1 = std::min(d0 + g1 * dn, hi);
    s0 += a;
    sn = b - a;
    d0 = n0;
    dn = n1 - n0;
}

}  // namespace

SDL_Color to_sdl(Color c) {
    return {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)};
}

// An empty optional means success; otherwise the text says what failed. A failed read_pixels()
// gives an image of 0 by 0, which ends here as "nothing to save". The surface only borrows the
// bytes of rgba, so freeing it leaves the image intact.
std::optional<std::string> PixelImage::save_png(const std::string& path) const {
    if (width <= 0 || height <= 0) return "nothing to save in " + path;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(rgba.data()), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return "could not prepare " + path + ": " + SDL_GetError();
    const int rc = IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    if (rc != 0) return "could not write " + path + ": " + IMG_GetError();
    return std::nullopt;
}

// On failure this returns null with `error` set, and the half-built device goes through the
// destructor, which skips the parts that were not made. The device keeps a pointer to `log`, so
// the log has to outlive it.
std::unique_ptr<RenderDevice> RenderDevice::create(const DeviceOptions& options, std::string& error,
                                                   Log& log) {
    std::unique_ptr<RenderDevice> device(new RenderDevice());
    device->log_ = &log;
    if (options.headless) {
        device->surface_ = SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32,
                                                          SDL_PIXELFORMAT_ARGB8888);
        if (!device->surface_) {
            error = std::string("could not make the headless image: ") + SDL_GetError();
            return nullptr;
        }
        // The software renderer draws straight into surface_, so the surface has to live as long
        // as the renderer.
        device->renderer_ = SDL_CreateSoftwareRenderer(device->surface_);
    } else {
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        device->fullscreen_ = options.fullscreen;
        device->window_ =
            SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options.width, options.height, flags);
        if (!device->window_) {
            error = std::string("could not open the window: ") + SDL_GetError();
            return nullptr;
        }
        SDL_SetWindowMinimumSize(device->window_, 320, 180);
        // No vsync: the frame pacer keeps the rate, so a display without vsync still gets 60.
        if (!options.software)
            device->renderer_ = SDL_CreateRenderer(device->window_, -1, SDL_RENDERER_ACCELERATED);
        // Reached with no renderer in two cases: software drawing was asked for, or the hardware
        // renderer failed. Only the second is worth a warning.
        if (!device->renderer_) {
            if (!options.software)
                log.warn(std::string("no hardware renderer (") + SDL_GetError() +
                         "), drawing in software");
            device->renderer_ = SDL_CreateRenderer(device->window_, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (!device->renderer_) {
        error = std::string("could not make a renderer: ") + SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(device->renderer_, &info) == 0) {
        if (info.name) device->renderer_name_ = info.name;
        // software_ turns on the scratch copies of copy_scaled_through_scratch(), which draw into
        // a texture, so the renderer must support texture targets as well.
        device->software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0 &&
                            (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    }
    SDL_SetRenderDrawBlendMode(device->renderer_, SDL_BLENDMODE_BLEND);
    device->refresh_size();
    return device;
}

RenderDevice::~RenderDevice() {
    // Destroying the renderer also frees its textures, so the scratch textures have to go first,
    // while their handles are still valid. The surface and the window go last because the renderer
    // draws to them.
    for (Scratch& s : scratch_) SDL_DestroyTexture(s.texture);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
}

// Takes the size from the renderer, as a high-DPI window has more pixels than its window size
// says. If that fails, the headless surface's size is used, or 1 by 1 for a window. The letterbox
// is derived from the same numbers and has to change with them.
void RenderDevice::refresh_size() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
        w = surface_ ? surface_->w : 1;
        h = surface_ ? surface_->h : 1;
    }
    width_ = w;
    height_ = h;
    letterbox_ = fit_16_9(w, h);
}

void RenderDevice::toggle_fullscreen() {
    if (!window_) return;
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    refresh_size();
}

// Clears to black, then fills with the background without blending, so its alpha is written rather
// than mixed with the black. The old clip is lifted first because it would cut the fill. The whole
// output becomes the bottom entry of the clip stack, and later clips are cut to it.
void RenderDevice::begin_frame(Color background) {
    stats_ = {};
    clip_stack_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Color bg = to_sdl(background);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, bg.a);
    const SDL_FRect whole{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    SDL_RenderFillRectF(renderer_, &whole);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    push_clip(whole);
}

// Gives tightly packed RGBA rows, the layout save_png() expects. SDL does not promise the back
// buffer's contents after present(), so a window's frame has to be read before that call. A
// failure is logged and gives an empty image of 0 by 0.
PixelImage RenderDevice::read_pixels() const {
    PixelImage image;
    image.width = width_;
    image.height = height_;
    image.rgba.resize(static_cast<size_t>(width_) * height_ * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(),
                             width_ * 4) != 0) {
        log_->error(std::string("could not read the frame back: ") + SDL_GetError());
        image.width = image.height = 0;
        image.rgba.clear();
    }
    return image;
}

void RenderDevice::present() {
    SDL_RenderPresent(renderer_);
}

namespace {

// The user data of an opaque texture; any other non-null user data is a flat colour.
SDL_Color g_opaque_mark{0, 0, 0, 255};

}  // namespace

// The texture keeps the pointer, not a copy, so the colour must stay alive for as long as the
// texture may be drawn. There is one user data slot, shared with mark_opaque(): the later call
// wins, and null clears the mark.
void RenderDevice::mark_flat(SDL_Texture* texture, const SDL_Color* color) {
    SDL_SetTextureUserData(texture, const_cast<SDL_Color*>(color));
}

// draw_quad() recognises the mark by its address, so a flat colour that happens to be the same
// black is not mistaken for it. Marked textures may be copied without blending, so any transparent
// pixel in one would overwrite what lies beneath.
void RenderDevice::mark_opaque(SDL_Texture* texture) {
    SDL_SetTextureUserData(texture, &g_opaque_mark);
}

uint32_t RenderDevice::output_format() const {
    if (surface_) return surface_->format->format;
    return window_ ? SDL_GetWindowPixelFormat(window_)
                   : static_cast<uint32_t>(SDL_PIXELFORMAT_UNKNOWN);
}

// Blend mode and colour are renderer state that other draws change, so both are set again for each
// fill.
void RenderDevice::fill_rect(const SDL_FRect& rect, Color color, Blend blend) {
    if (!clip_visible()) return;
    const SDL_Color c = to_sdl(color);
    SDL_SetRenderDrawBlendMode(renderer_, to_sdl(blend));
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(renderer_, &rect);
    ++stats_.fills;
}

void RenderDevice::outline_rect(const SDL_FRect& r, Color color, float t) {
    // The top and bottom bars take the corners and the side bars fit between them, so a
    // translucent colour is not laid twice on a corner. With a height of 40 and t of 2, the sides
    // start 2 lower and are 36 high.
    fill_rect({r.x, r.y, r.w, t}, color);
    fill_rect({r.x, r.y + r.h - t, r.w, t}, color);
    fill_rect({r.x, r.y + t, t, r.h - 2 * t}, color);
    fill_rect({r.x + r.w - t, r.y + t, t, r.h - 2 * t}, color);
}

// True when the quad is an upright rectangle (corners TL, TR, BR, BL), as most sprites,
// images and text lines are.
static bool upright(const Quad& q) {
    constexpr float e = 0.01f;
    return std::abs(q.p[0].y - q.p[1].y) < e && std::abs(q.p[2].y - q.p[3].y) < e &&
           std::abs(q.p[0].x - q.p[3].x) < e && std::abs(q.p[1].x - q.p[2].x) < e;
}

// Returns false only when the texture cannot be queried, which sends draw_quad() on to its
// triangles. True also covers the cases where nothing is left to draw.
bool RenderDevice::copy_upright(SDL_Texture* texture, const Quad& quad, SDL_Color c, Blend blend,
                                const UvRect& uv, bool opaque) {
    int tw = 0, th = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0) return false;
    const float u0 = std::min(uv.u0, uv.u1), u1 = std::max(uv.u0, uv.u1);
    const float v0 = std::min(uv.v0, uv.v1), v1 = std::max(uv.v0, uv.v1);
    // Turns the sorted texture coordinates into whole source pixels: 0.25 to 0.5 of a texture 200
    // wide is x 50, width 50.
    SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
                 static_cast<int>(std::lround((u1 - u0) * tw)),
                 static_cast<int>(std::lround((v1 - v0) * th))};
    if (src.w <= 0 || src.h <= 0) return true;
    // The quad's own corners say whether it is mirrored, on top of the texture coordinates.
    const bool mirror_x = (quad.p[1].x < quad.p[0].x) != (uv.u1 < uv.u0);
    // Reversed corners and reversed texture coordinates cancel out; only one of the two alone
    // mirrors the copy.
    const bool mirror_y = (quad.p[3].y < quad.p[0].y) != (uv.v1 < uv.v0);
    const float x0 = std::min(quad.p[0].x, quad.p[1].x), x1 = std::max(quad.p[0].x, quad.p[1].x);
    const float y0 = std::min(quad.p[0].y, quad.p[3].y), y1 = std::max(quad.p[0].y, quad.p[3].y);
    SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
    // A raster made for this size is copied at its own size, pixel for pixel: what rounding the
    // drawn size left over would otherwise send the whole copy through the scaler.
    if (std::abs(dst.w - static_cast<float>(src.w)) < 1 &&
        std::abs(dst.h - static_cast<float>(src.h)) < 1) {
        // Both axes must be less than a pixel off: 63.6 by 32.3 drawn from 64 by 32 becomes 64 by
        // 32, with the top left corner kept in place.
        dst.w = static_cast<float>(src.w);
        dst.h = static_cast<float>(src.h);
    }
    const bool scaled = std::lround(dst.w) != src.w || std::lround(dst.h) != src.h;
    if (scaled) {
        const float w = static_cast<float>(width_), h = static_cast<float>(height_);
        // Cropped to the whole output, not to the current clip, which SDL still applies. The
        // statistics below therefore count a scaled copy after this crop.
        crop_axis(0, w, src.x, src.w, dst.x, dst.w, mirror_x);
        crop_axis(0, h, src.y, src.h, dst.y, dst.h, mirror_y);
        if (src.w <= 0 || src.h <= 0) return true;
    }
    ++stats_.copies;
    stats_.copied_pixels += static_cast<double>(dst.w) * dst.h;
    if (scaled) {
        ++stats_.scaled_copies;
        stats_.scaled_pixels += static_cast<double>(dst.w) * dst.h;
    }
    const int flip = (mirror_x ? SDL_FLIP_HORIZONTAL : 0) | (mirror_y ? SDL_FLIP_VERTICAL : 0);
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    // Opaque pixels blended untinted are the pixels themselves: copied as they are.
    const bool untinted = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
    const bool unblended = opaque && untinted && blend == Blend::Alpha && flip == 0;
    SDL_SetTextureBlendMode(texture, unblended ? SDL_BLENDMODE_NONE : to_sdl(blend));
    // A false return comes before the scratch path has touched the texture's tint or blend mode,
    // so the direct copy below can still rely on the values set above.
    if (scaled && flip == 0 && !unblended &&
        copy_scaled_through_scratch(texture, src, dst, c, to_sdl(blend))) {
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        return true;
    }
    if (flip == 0)
        SDL_RenderCopyF(renderer_, texture, &src, &dst);
    else
        SDL_RenderCopyExF(renderer_, texture, &src, &dst, 0, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
    // The tint stays with the texture, so it is put back to white for whoever draws the texture
    // next.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    return true;
}

bool RenderDevice::copy_scaled_through_scratch(SDL_Texture* texture, const SDL_Rect& src,
                                               const SDL_FRect& dst, SDL_Color c,
                                               SDL_BlendMode mode) {
    // What SDL's software renderer does for a blended scaled copy (scale into an image of the
    // drawn size without blending, then blend that image at its size), with the image kept.
    // Only where nothing of it is clipped: SDL scales a clipped copy's visible part alone.
    constexpr int kMaxScratchPixels = 512 * 512;
    if (!software_) return false;
    const SDL_Rect out{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                       static_cast<int>(dst.h)};  // as the software renderer rounds
    const SDL_Rect clip = current_clip();
    // The limit is on the area, not the sides: 600 by 400 is 240000 pixels and passes, as 512 by
    // 512 allows 262144.
    if (out.w <= 0 || out.h <= 0 || out.w * out.h > kMaxScratchPixels || out.x < clip.x ||
        out.y < clip.y || out.x + out.w > clip.x + clip.w || out.y + out.h > clip.y + clip.h ||
        out.x + out.w > width_ || out.y + out.h > height_)
        return false;
    uint32_t format = 0;
    if (SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr) != 0) return false;
    SDL_Texture* scratch = scratch_for(format, out.w, out.h);
    if (!scratch || SDL_SetRenderTarget(renderer_, scratch) != 0) return false;
    const SDL_Rect into{0, 0, out.w, out.h};
    // Without blending, the scaled pixels replace whatever an earlier copy left in the scratch,
    // alpha included, so it needs no clearing. The tint is taken off here and put on the scratch
    // instead; otherwise it would apply twice.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_RenderCopy(renderer_, texture, &src, &into);
    // Back to the real output before the second copy. SDL sets the output's clip aside while a
    // texture is the target and restores it here.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetTextureColorMod(scratch, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(scratch, c.a);
    SDL_SetTextureBlendMode(scratch, mode);
    SDL_RenderCopy(renderer_, scratch, &into, &out);
    return true;
}

// Keeps one texture per pixel format, which only grows, so the result may be larger than asked and
// the caller must use just its w by h corner. After 100 by 50, a request for 60 by 80 makes it 100
// by 80. Null means it could not be made; the next call tries again.
SDL_Texture* RenderDevice::scratch_for(uint32_t format, int w, int h) {
    Scratch* slot = nullptr;
    for (Scratch& s : scratch_)
        if (s.format == format) slot = &s;
    if (!slot) slot = &scratch_.emplace_back(Scratch{nullptr, format, 0, 0});
    if (slot->texture && slot->width >= w && slot->height >= h) return slot->texture;
    // Grown to the largest copy so far; SDL draws a queued copy of the old one before it goes.
    if (slot->texture) SDL_DestroyTexture(slot->texture);
    slot->width = std::max(slot->width, w);
    slot->height = std::max(slot->height, h);
    slot->texture =
        SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, slot->width, slot->height);
    return slot->texture;
}

// Takes the cheapest route that fits. An upright quad with no texture or a flat one becomes a
// fill, and an upright textured one a rectangle copy. Anything else, or a copy that could not
// query its texture, is drawn as two triangles.
void RenderDevice::draw_quad(SDL_Texture* texture, const Quad& quad, Color tint, Blend blend,
                             const UvRect& uv) {
    if (!clip_visible() || tint.a <= 0) return;
    const SDL_Color c = to_sdl(tint);
    // Copying a rectangle is many times faster than filling two triangles in software.
    if (upright(quad)) {
        const void* mark = texture ? SDL_GetTextureUserData(texture) : nullptr;
        const bool opaque = mark == &g_opaque_mark;
        const auto* flat = opaque ? nullptr : static_cast<const SDL_Color*>(mark);
        if (!texture || flat) {
            const float x0 = std::min(quad.p[0].x, quad.p[1].x),
                        y0 = std::min(quad.p[0].y, quad.p[3].y);
            Color fill = tint;
            if (flat) {
                // The flat colour is multiplied by the tint, as a texture's pixels would be: a red
                // of 128 under a tint of 0.5 gives about 0.25. The alpha comes from the tint
                // alone.
                fill.r *= flat->r / 255.0f;
                fill.g *= flat->g / 255.0f;
                fill.b *= flat->b / 255.0f;
            }
            fill_rect(
                {x0, y0, std::abs(quad.p[1].x - quad.p[0].x), std::abs(quad.p[3].y - quad.p[0].y)},
                fill, blend);
            return;
        }
        if (copy_upright(texture, quad, c, blend, uv, opaque)) return;
    }
    // In the same order as the corners: top left, top right, bottom right, bottom left. The two
    // triangles below share the diagonal from corner 0 to corner 2.
    const SDL_FPoint uvs[4] = {{uv.u0, uv.v0}, {uv.u1, uv.v0}, {uv.u1, uv.v1}, {uv.u0, uv.v1}};
    for (int i = 0; i < 4; ++i) quad_vertices_[i] = {{quad.p[i].x, quad.p[i].y}, c, uvs[i]};
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    // SDL takes the blend mode from the texture when there is one, and from the renderer's draw
    // state when there is none.
    if (texture)
        SDL_SetTextureBlendMode(texture, to_sdl(blend));
    else
        SDL_SetRenderDrawBlendMode(renderer_, to_sdl(blend));
    SDL_RenderGeometry(renderer_, texture, quad_vertices_.data(), 4, kIndices, 6);
    ++stats_.triangle_batches;
}

void RenderDevice::draw_triangles(SDL_Texture* texture, const std::vector<SDL_Vertex>& vertices,
                                  const std::vector<int>& indices, Blend blend) {
    if (!clip_visible() || vertices.empty()) return;
    if (texture)
        SDL_SetTextureBlendMode(texture, to_sdl(blend));
    else
        SDL_SetRenderDrawBlendMode(renderer_, to_sdl(blend));
    ++stats_.triangle_batches;
    // With no indices SDL gets null and takes the vertices in order, three to a triangle.
    SDL_RenderGeometry(renderer_, texture, vertices.data(), static_cast<int>(vertices.size()),
                       indices.empty() ? nullptr : indices.data(),
                       static_cast<int>(indices.size()));
}

// A nested clip can only narrow the one around it: 50..150 pushed inside 0..100 leaves 50..100. An
// entry is pushed even when the result is empty, so each push needs its own pop.
void RenderDevice::push_clip(const SDL_FRect& rect) {
    SDL_Rect r = to_pixel_rect(rect);
    if (!clip_stack_.empty()) r = intersect(clip_stack_.back(), r);
    clip_stack_.push_back(r);
    apply_clip();
}

// Popping an empty stack does no harm. Once the last entry is gone, apply_clip() lifts the clip
// altogether.
void RenderDevice::pop_clip() {
    if (!clip_stack_.empty()) clip_stack_.pop_back();
    apply_clip();
}

SDL_Rect RenderDevice::current_clip() const {
    return clip_stack_.empty() ? SDL_Rect{0, 0, width_, height_} : clip_stack_.back();
}

void RenderDevice::apply_clip() {
    if (clip_stack_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const SDL_Rect& r = clip_stack_.back();
    // An empty clip is not passed on, so SDL keeps the previous rectangle. Draws are held back by
    // the clip_visible() test in fill_rect(), draw_quad() and draw_triangles(), which a new
    // drawing method needs as well.
    if (r.w > 0 && r.h > 0) SDL_RenderSetClipRect(renderer_, &r);
}

}  // namespace platform
