// Loading, rasterising and caching sprites, with a visible checker for broken files.
#include "platform/present/texture_cache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/present/render_device.h"
#include "platform/present/svg_layers.h"
#include "platform/present/svg_panels.h"
#include "platform/present/svg_size.h"
#include "platform/store/log.h"

namespace platform {

namespace {

// Hands out a texture for an image path at the size it will be drawn, loading and rasterising on
// demand. get() finds or loads the path's Source. An ordinary image has a single texture under key
// 0, an SVG of one flat colour a tiny one, and other SVGs keep their text and gain a raster per
// size, keyed by the larger side. A new size is looked for on disk before it is painted. Failures
// mark the source broken, are reported, and are answered with one shared checker.
constexpr int kMinBucket = 8;
// Also the upper limit for exact sizes in get(), not only for the size steps.
constexpr int kMaxBucket = 4096;

// Only `s` is lowercased, so the suffix has to be given in lower case: "A.SVG" matches ".svg".
bool ends_with(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i])
            return false;
    return true;
}

// Asset paths come from data files; they must stay inside the assets folder.
bool safe_relative_path(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
    // A colon would allow a drive letter, which leads away from the root without a leading slash.
    if (path.find(':') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        // Only a whole component of ".." is refused: "a/../b.png" fails, while "a..b/c.png"
        // passes. Both kinds of slash separate components.
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

// Does no bounds check and assumes four bytes per pixel, so callers pass 32-bit surfaces and
// coordinates inside them. Rows are found by pitch because they may be padded.
void put_pixel(SDL_Surface* s, int x, int y, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
    Uint8* p = row + x * 4;  // RGBA32: bytes in this order
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

// Stops at the first pixel that is not fully opaque. A surface that is not four bytes per pixel
// counts as not opaque.
bool every_pixel_opaque(const SDL_Surface& s) {
    if (!s.format || s.format->BytesPerPixel != 4) return false;
    const Uint32 amask = s.format->Amask;
    if (amask == 0) return false;  // no alpha channel: such a raster is not what blending expects
    for (int y = 0; y < s.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) +
                                                          static_cast<ptrdiff_t>(y) * s.pitch);
        for (int x = 0; x < s.w; ++x)
            if ((row[x] & amask) != amask) return false;
    }
    return true;
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, std::string assets_root, Log& log,
                           uint32_t output_format)
    : renderer_(renderer), output_format_(output_format), log_(log), root_(std::move(assets_root)) {
    SDL_RendererInfo info{};
    // Decided once, because it picks the route for every SVG raster. A null renderer or a failed
    // query counts as hardware.
    software_ = renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 &&
                (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

TextureCache::~TextureCache() {
    // An entry marked as fallback would share the checker's texture, which is destroyed once at
    // the end; skipping it here avoids destroying it twice.
    for (auto& [path, src] : sources_)
        for (auto& [bucket, info] : src.rasters)
            if (!info.fallback && info.texture) SDL_DestroyTexture(info.texture);
    for (auto& [kind, info] : builtins_) SDL_DestroyTexture(info.texture);
    if (fallback_.texture) SDL_DestroyTexture(fallback_.texture);
}

// For 20 pixels the steps run 8, 11, 16, 23 and 23 is returned. Odd steps are computed from the
// exact power of two before them, so rounding does not pile up. Zero or negative input gives 8,
// and anything above the maximum gives 4096.
int TextureCache::size_bucket(float pixels) {
    int bucket = kMinBucket;
    // Steps of 8, 11, 16, 23, 32, 45, 64, ...: each about sqrt(2) above the one before.
    int half_step = kMinBucket;
    bool odd = false;
    while (bucket < pixels && bucket < kMaxBucket) {
        if (odd) {
            half_step *= 2;
            bucket = half_step;
        } else {
            bucket = static_cast<int>(std::lround(half_step * 1.41421356));
        }
        odd = !odd;
    }
    return std::min(bucket, kMaxBucket);
}

void TextureCache::report(std::string message) {
    // Logged first, since the next line moves the message away.
    log_.warn(message);
    problems_.push_back(std::move(message));
}

TextureCache::Source& TextureCache::source(std::string_view path) {
    auto it = sources_.find(path);
    if (it != sources_.end()) return it->second;
    std::string key(path);
    // The entry is made before loading and stays even if loading fails, so a bad file is read and
    // reported once, not on each draw.
    Source& src = sources_[key];
    load_source(key, src);
    return src;
}

void TextureCache::load_source(const std::string& path, Source& src) {
    src.svg = ends_with(path, ".svg");
    if (!safe_relative_path(path)) {
        src.broken = true;
        report("sprite \"" + path +
               "\" is not a path inside the assets folder; drawing a placeholder");
        return;
    }
    const std::string full = root_ + "/" + path;
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        src.broken = true;
        report("sprite \"" + path + "\" is missing (looked for " + full +
               "); drawing a placeholder");
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // An SVG keeps these bytes to be rasterised at other sizes later; other images drop them once
    // decoded.
    src.bytes = text.str();
    if (src.svg) {
        // The root element tells the proportions; the SVG reader cannot place a picture
        // without a size (and leaks its parse of such a file), so such files are refused here.
        const std::optional<SvgSize> size = svg_natural_size(src.bytes);
        if (!size) {
            src.broken = true;
            src.bytes.clear();
            report("sprite \"" + path +
                   "\" is not an SVG picture with a size (its root <svg> needs a width and " +
                   "height or a viewBox); drawing a placeholder");
            return;
        }
        src.natural_w = size->width;
        src.natural_h = size->height;
        // Names the content in disk cache keys, so an edited picture does not pick up rasters of
        // its old text.
        src.text_hash = RasterCache::hash(src.bytes);
        // With a flat colour set, get() goes to flat_texture() and the SVG is not rasterised at
        // all.
        if (const std::optional<SvgFlatFill> fill = svg_flat_fill(src.bytes))
            src.flat = SDL_Color{fill->r, fill->g, fill->b, 255};
        return;
    }
    // The stream reads straight from `bytes` without copying, so they may be cleared only after
    // decoding. An empty file gives no stream and ends up in the error below.
    SDL_RWops* rw = SDL_RWFromConstMem(src.bytes.data(), static_cast<int>(src.bytes.size()));
    // The 1 makes SDL_image close the stream, even when decoding fails.
    SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
    src.bytes.clear();
    if (!s) {
        src.broken = true;
        report("sprite \"" + path + "\" could not be read as an image (" + IMG_GetError() +
               "); drawing a placeholder");
        return;
    }
    src.natural_w = s->w;
    src.natural_h = s->h;
    TextureInfo info = upload(s, true);
    SDL_FreeSurface(s);
    if (!info.texture) {
        src.broken = true;
        report("sprite \"" + path + "\" could not be uploaded (" + SDL_GetError() + ")");
        return;
    }
    // The only raster of such a source; get() returns the first entry whatever size is asked for.
    src.rasters[0] = info;
}

// The surface stays the caller's to free. On failure the texture is null and the size zero, which
// callers test for.
TextureInfo TextureCache::upload(SDL_Surface* surface, bool linear) {
    TextureInfo info;
    info.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    if (!info.texture) return info;
    info.width = surface->w;
    info.height = surface->h;
    SDL_SetTextureBlendMode(info.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(info.texture, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return info;
}

// `side` is the length of the larger side, and a square picture counts as wide. The disk cache
// comes first, then the two shortcuts for wide pictures, then the general SVG reader.
TextureInfo TextureCache::rasterise_svg(const std::string& path, Source& src, int side) {
    const bool wide = src.natural_w >= src.natural_h;
    const std::string key = RasterCache::key(src.text_hash, src.bytes.size(), side, wide);
    // A software renderer decodes the cached file straight into a texture; otherwise it is loaded
    // as a surface and uploaded.
    TextureInfo info = software_ ? load_into_texture(key) : TextureInfo{};
    if (info.texture) {
        ++stats_.from_disk;
    } else if (const CachedRaster cached = software_ ? CachedRaster{} : disk_.load(key)) {
        ++stats_.from_disk;
        info = upload(cached.surface(), true);
    } else {
        // A backdrop with a field of flat bands is made without painting the bands, a panel
        // without painting its flat middle.
        SDL_Surface* s = wide ? rasterise_svg_in_layers(src.bytes, side) : nullptr;
        // Each shortcut gives null when it yields no raster, which passes the picture on to the
        // next way of painting it.
        if (!s && wide) s = rasterise_svg_panel(src.bytes, side);
        if (!s) {
            SDL_RWops* rw =
                SDL_RWFromConstMem(src.bytes.data(), static_cast<int>(src.bytes.size()));
            // A zero lets SDL_image derive that side from the proportions: a 400 by 200 picture at
            // side 100 becomes 100 by 50.
            s = rw ? IMG_LoadSizedSVG_RW(rw, wide ? side : 0, wide ? 0 : side) : nullptr;
            // Unlike the image load above, this call leaves the stream open.
            if (rw) SDL_RWclose(rw);
        }
        // An opaque raster (a backdrop) is kept in the output's format, so that a software
        // renderer can copy and scale it into the output directly.
        const bool opaque = s && software_ && output_format_ != SDL_PIXELFORMAT_UNKNOWN &&
                            SDL_BITSPERPIXEL(output_format_) == 32 && every_pixel_opaque(*s);
        if (s && software_) {
            // Only an opaque raster takes the output's format, which may have no alpha; others
            // keep their own so transparency survives.
            info = into_texture(*s, opaque ? output_format_ : s->format->format, key, opaque);
            if (info.texture) ++stats_.rasterised;
            SDL_FreeSurface(s);
            // Cleared so that the upload path below does not store and free the surface a second
            // time.
            s = nullptr;
        }
        if (s) {
            ++stats_.rasterised;
            disk_.store(key, *s, opaque);
            info = upload(s, true);
            SDL_FreeSurface(s);
        }
    }
    if (!info.texture) {
        // Breaks the whole source, not just this size: get() then answers with the checker even
        // for sizes made earlier.
        src.broken = true;
        report("sprite \"" + path + "\" could not be rasterised at " + std::to_string(side) +
               " pixels");
        return fallback();
    }
    return info;
}

TextureInfo TextureCache::into_texture(const SDL_Surface& raster, uint32_t format,
                                       const std::string& key, bool opaque) {
    // A software renderer's streaming texture is a plain surface: the fresh raster is converted
    // straight into it (one pass, no surface between) and kept on disk from there.
    TextureInfo info;
    info.texture =
        SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, raster.w, raster.h);
    void* pixels = nullptr;
    int pitch = 0;
    // The order matters: the texture must exist before it is locked, and `pixels` is valid only
    // once the lock has succeeded.
    if (!info.texture || SDL_LockTexture(info.texture, nullptr, &pixels, &pitch) != 0 ||
        SDL_ConvertPixels(raster.w, raster.h, raster.format->format, raster.pixels, raster.pitch,
                          format, pixels, pitch) != 0) {
        if (info.texture) SDL_DestroyTexture(info.texture);
        return {};
    }
    // The view borrows the locked pixels and owns none of them, so it has to be stored and freed
    // before the unlock. If it cannot be made, only the disk copy is skipped.
    if (SDL_Surface* view =
            SDL_CreateRGBSurfaceWithFormatFrom(pixels, raster.w, raster.h, 32, pitch, format)) {
        disk_.store(key, *view, opaque);
        SDL_FreeSurface(view);
    }
    SDL_UnlockTexture(info.texture);
    info.width = raster.w;
    info.height = raster.h;
    SDL_SetTextureBlendMode(info.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(info.texture, SDL_ScaleModeLinear);
    if (opaque) RenderDevice::mark_opaque(info.texture);
    return info;
}

TextureInfo TextureCache::load_into_texture(const std::string& key) {
    // A software renderer's streaming texture is a plain surface: the cached pixels are decoded
    // straight into it, with no surface between (a hardware one would keep a second copy).
    TextureInfo info;
    bool opaque = false;
    // The cache calls back with the size and format it found, and the callback answers with the
    // memory to decode into. Empty Pixels mean there is no texture to write to.
    const bool read = disk_.load_into(
        key,
        [&](int w, int h, uint32_t format) {
            info.texture = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, w, h);
            RasterCache::Pixels out;
            if (!info.texture ||
                SDL_LockTexture(info.texture, nullptr, &out.first_row, &out.pitch) != 0)
                return RasterCache::Pixels{};
            info.width = w;
            info.height = h;
            return out;
        },
        &opaque);
    // Done whether or not the read succeeded, because the callback leaves the texture locked.
    if (info.texture) SDL_UnlockTexture(info.texture);
    if (!read) {
        // A read can fail after the texture was created. The half-filled texture is dropped, and
        // the empty result sends rasterise_svg() on to paint the picture.
        if (info.texture) SDL_DestroyTexture(info.texture);
        return {};
    }
    SDL_SetTextureBlendMode(info.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(info.texture, SDL_ScaleModeLinear);
    if (opaque) RenderDevice::mark_opaque(info.texture);
    return info;
}

// One small texture under key 0 serves every drawn size. `flat` has to be set, as it is read
// without a check.
const TextureInfo& TextureCache::flat_texture(Source& src) {
    auto it = src.rasters.find(0);
    if (it != src.rasters.end()) return it->second;
    // A few pixels of the colour serve the triangles of a turned quad; upright quads are filled.
    constexpr int kSize = 4;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return fallback();
    const SDL_Color c = *src.flat;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) put_pixel(s, x, y, c.r, c.g, c.b, c.a);
    TextureInfo info = upload(s, true);
    SDL_FreeSurface(s);
    // Not marked broken, so the next draw tries again.
    if (!info.texture) return fallback();
    RenderDevice::mark_flat(info.texture, &*src.flat);
    return src.rasters[0] = info;
}

const TextureInfo& TextureCache::get(std::string_view path, float pixel_width, float pixel_height) {
    Source& src = source(path);
    if (src.broken) return fallback();
    // A source that is not broken and not an SVG has its key 0 raster, so begin() is valid. This
    // relies on the broken check coming first.
    if (!src.svg) return src.rasters.begin()->second;
    if (src.flat) return flat_texture(src);
    // The raster's larger side, so that the drawn size is covered along both axes.
    const float need =
        std::max(std::abs(pixel_width) / src.natural_w, std::abs(pixel_height) / src.natural_h) *
        std::max(src.natural_w, src.natural_h);
    // A size of zero still gives a raster of one pixel.
    const int side = std::clamp(static_cast<int>(std::lround(need)), 1, kMaxBucket);
    auto it = src.rasters.find(side);
    if (it != src.rasters.end()) {
        it->second.last_drawn = frame_;
        return it->second;
    }
    int make = side;
    if (src.exact_sizes < kExactSizes) {
        // Counts the exact sizes made, not those still held: dropping a raster gives nothing back,
        // so a long zoom uses up the allowance and moves on to size steps.
        ++src.exact_sizes;
        drop_left_sizes(src);
    } else {
        // Drawn at too many sizes: a larger raster already made serves when it is not
        // wastefully large, else one at the size step.
        make = size_bucket(need);
        // Takes the smallest raster that is large enough. For a need of 20 the step is 23, so an
        // existing raster from 20 to 92 is reused and scaled down.
        it = src.rasters.lower_bound(side);
        if (it != src.rasters.end() && it->first <= make * 4) {
            it->second.last_drawn = frame_;
            return it->second;
        }
    }
    TextureInfo info = rasterise_svg(std::string(path), src, make);
    if (info.fallback) return fallback();
    info.last_drawn = frame_;
    // Cannot overwrite a live texture: an exact size was just looked up and not found, and a
    // raster already at the step size would have been returned above.
    return src.rasters[make] = info;
}

void TextureCache::drop_left_sizes(Source& src) {
    // A picture that grows or shrinks (an opening zoom) would otherwise keep a raster of every
    // size it passed through. Sizes drawn this frame or the one before stay: two copies of a
    // picture at different sizes are drawn every frame.
    for (auto it = src.rasters.begin(); it != src.rasters.end();) {
        // In frame 10 a raster last drawn in frame 9 stays and one from frame 8 goes.
        if (it->second.last_drawn + 1 < frame_ && !it->second.fallback) {
            SDL_DestroyTexture(it->second.texture);
            it = src.rasters.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::forget_sized_rasters() {
    for (auto& [path, src] : sources_) {
        // Ordinary images and flat colours do not depend on the drawn size, and an ordinary
        // image's bytes are gone, so clearing its raster would leave get() with nothing to return.
        if (!src.svg || src.flat) continue;
        for (auto& [side, info] : src.rasters)
            if (!info.fallback && info.texture) SDL_DestroyTexture(info.texture);
        src.rasters.clear();
        // Gives the source a fresh allowance of exact sizes. Textures handed out earlier for these
        // sizes are no longer valid.
        src.exact_sizes = 0;
    }
}

// Loads the source if needed. A broken one reports 1, the shape of the square checker.
float TextureCache::aspect(std::string_view path) {
    const Source& src = source(path);
    return src.broken ? 1.0f
                      : static_cast<float>(src.natural_w) / static_cast<float>(src.natural_h);
}

// Can turn true after a first false answer, since an SVG that loads may still fail to rasterise
// later.
bool TextureCache::broken(std::string_view path) {
    return source(path).broken;
}

size_t TextureCache::raster_count() const {
    size_t n = 0;
    for (const auto& [path, src] : sources_) n += src.rasters.size();
    return n;
}

const TextureInfo& TextureCache::fallback() {
    // Made on first need and then shared, so holders of the result must not destroy its texture.
    if (fallback_.texture) return fallback_;
    constexpr int kSize = 32;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return fallback_;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool magenta = ((x / 8) + (y / 8)) % 2 == 0;
            // Two diagonals about three pixels wide, painted over 8-pixel squares of magenta and
            // black.
            const bool cross = std::abs(x - y) <= 1 || std::abs(x + y - (kSize - 1)) <= 1;
            if (cross)
                put_pixel(s, x, y, 255, 255, 255, 255);
            else if (magenta)
                put_pixel(s, x, y, 255, 0, 255, 255);
            else
                put_pixel(s, x, y, 0, 0, 0, 255);
        }
    // Uploaded without smoothing, so the squares keep hard edges when enlarged.
    fallback_ = upload(s, false);
    fallback_.fallback = true;
    SDL_FreeSurface(s);
    return fallback_;
}

const TextureInfo& TextureCache::builtin(BuiltinTexture which) {
    auto it = builtins_.find(which);
    if (it != builtins_.end()) return it->second;
    constexpr int kSize = 64;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Measures from pixel centres, mapping the square to -1..1: column 0 is about -0.98
            // and column 63 about 0.98, which keeps the shape symmetric.
            const float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Stays 1 for a kind with no branch below, which gives a plain white square.
            float alpha = 1;
            if (which == BuiltinTexture::SoftDot) {
                alpha = std::clamp(1 - r, 0.0f, 1.0f);
                // Eases the straight fall-off so it starts and ends gently: 0.75 becomes about
                // 0.84, while 0.5 stays 0.5.
                alpha = alpha * alpha * (3 - 2 * alpha);
            } else if (which == BuiltinTexture::Spark) {
                // A four-pointed glint: bright core, thin rays along the axes.
                const float core = std::clamp(1 - r * 2.2f, 0.0f, 1.0f);
                // The first factor keeps alpha within about 0.07 of either axis, a little over two
                // pixels; the second fades the rays out towards the rim.
                const float rays =
                    std::clamp(1 - std::min(std::abs(dx), std::abs(dy)) * 14, 0.0f, 1.0f) *
                    std::clamp(1 - r, 0.0f, 1.0f);
                // Core and rays add up to nearly 2 at the centre, which would overflow the byte
                // written below.
                alpha = std::clamp(core + rays, 0.0f, 1.0f);
            }
            // The colour stays white throughout and alpha alone carries the shape, so smoothing
            // does not draw dark fringes in.
            put_pixel(s, x, y, 255, 255, 255, static_cast<Uint8>(alpha * 255));
        }
    TextureInfo info = upload(s, true);
    SDL_FreeSurface(s);
    return builtins_[which] = info;
}

}  // namespace platform
