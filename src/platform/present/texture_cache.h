// Textures of the art under assets/: SVG rasterised at the size it is drawn, PNG as it is.
//
// SVG files are kept as text and rasterised at the pixel size they are drawn at, so static art is
// copied pixel for pixel (the fast path of a software renderer, and the sharpest picture). A
// picture drawn at ever new sizes (a pulse, a scaled animation) gets rasters in size steps of
// about 1.4x after its first few sizes, so it costs a few rasters, not one per frame. A picture
// that is one flat rectangle gets no raster at all: it is drawn as a filled rectangle. Rasters
// are made again at the new sizes when the screen changes size (forget_sized_rasters).
// Proportions come from the root element, never from a raster; with a disk cache in use, rasters
// made once are read back in later runs instead of being made again.
// A missing or broken file is reported once, naming the file, and draws a magenta and black
// checker with a cross instead, so the game goes on and the fault is plain to see.
#pragma once

#include <SDL.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math.h"
#include "platform/present/raster_cache.h"

namespace platform {

class Log;

struct TextureInfo {
    SDL_Texture* texture = nullptr;
    int width = 0;  // texture pixels
    int height = 0;
    bool fallback = false;    // the file was missing or broken; this is the checker
    uint64_t last_drawn = 0;  // the frame (TextureCache::end_frame) it was last asked for
};

enum class BuiltinTexture { SoftDot, Spark, Square };

class TextureCache {
  public:
    // `output_format` is what the renderer draws on (an SDL pixel format), when known.
    TextureCache(SDL_Renderer* renderer, std::string assets_root, Log& log,
                 uint32_t output_format = SDL_PIXELFORMAT_UNKNOWN);
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    ~TextureCache();

    // `path` is relative to the assets folder ("units/swordman/torso.svg"); the size is the
    // drawn size in output pixels (the larger stretch of a non-uniform scale). A flat picture
    // gives a tiny texture that RenderDevice knows to draw as a filled rectangle.
    const TextureInfo& get(std::string_view path, float pixel_width, float pixel_height);
    // Width over height of the picture as drawn by its author; 1 for a broken file.
    float aspect(std::string_view path);
    bool broken(std::string_view path);
    // Procedural textures for particles and flat shapes.
    const TextureInfo& builtin(BuiltinTexture which);

    // Drops every SVG raster; each is made again at the size it is next drawn at. For a change
    // of screen size, after which the old sizes would only be scaled.
    void forget_sized_rasters();
    // Counts frames, for dropping the rasters of sizes a picture has left; call once per frame.
    void end_frame() { ++frame_; }

    // Keeps SVG rasters in (and takes them from) this on-disk cache from now on.
    void use_disk_cache(RasterCache cache) { disk_ = std::move(cache); }
    struct RasterStats {
        size_t rasterised = 0;  // SVG rasters made by the rasteriser
        size_t from_disk = 0;   // SVG rasters read back from the disk cache
    };
    [[nodiscard]] const RasterStats& raster_stats() const { return stats_; }

    // Every problem reported so far, one line each, in order.
    const std::vector<std::string>& problems() const { return problems_; }
    size_t raster_count() const;
    const std::string& assets_root() const { return root_; }
    // Size bucket (in pixels) that a drawn size of `pixels` is rasterised at once a picture has
    // been drawn at too many sizes.
    static int size_bucket(float pixels);
    // How many sizes of one picture get rasters of their own before size steps take over.
    static constexpr int kExactSizes = 6;

  private:
    struct Source {
        bool svg = false;
        bool broken = false;
        std::string bytes;  // SVG text, kept for rasterising at new sizes
        int natural_w = 1;
        int natural_h = 1;
        uint64_t text_hash = 0;              // of `bytes`, naming its rasters in the disk cache
        std::map<int, TextureInfo> rasters;  // by the larger side in pixels; PNG, flat: one, 0
        int exact_sizes = 0;                 // rasters made at a drawn size, not a size step
        std::optional<SDL_Color> flat;       // the colour of a one-rectangle picture
    };

    Source& source(std::string_view path);
    void load_source(const std::string& path, Source& src);
    TextureInfo rasterise_svg(const std::string& path, Source& src, int side);
    const TextureInfo& flat_texture(Source& src);
    TextureInfo load_into_texture(const std::string& key);
    TextureInfo into_texture(const SDL_Surface& raster, uint32_t format, const std::string& key,
                             bool opaque);
    TextureInfo upload(SDL_Surface* surface, bool linear);
    void drop_left_sizes(Source& src);
    void report(std::string message);
    const TextureInfo& fallback();

    SDL_Renderer* renderer_;
    uint32_t output_format_;
    bool software_ = false;  // the renderer draws on the processor: textures are surfaces
    Log& log_;
    std::string root_;
    // Looked up by the drawn path's view, without making a string of it on every draw.
    struct PathHash {
        using is_transparent = void;
        size_t operator()(std::string_view path) const {
            return std::hash<std::string_view>{}(path);
        }
    };
    std::unordered_map<std::string, Source, PathHash, std::equal_to<>> sources_;
    std::map<BuiltinTexture, TextureInfo> builtins_;
    TextureInfo fallback_;
    std::vector<std::string> problems_;
    RasterCache disk_;
    RasterStats stats_;
    uint64_t frame_ = 0;
};

}  // namespace platform
