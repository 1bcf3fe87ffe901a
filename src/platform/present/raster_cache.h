// Rasters of the art kept on disk between runs, so that a second start and every level load skip
// the SVG rasteriser. An entry is named by a hash and the length of the SVG text, the raster's
// size and the rasteriser's version, so changed art or a new library never meets an old raster.
// Pixels are stored run-length coded with a checksum; a damaged, truncated or unreadable entry is a
// miss (and is written afresh when the raster is made again). Writes go to a temporary file renamed
// into place, so two copies of the game may share the folder.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// A raster read back from the cache: a surface over pixels it owns, decoded straight into them.
class CachedRaster {
  public:
    CachedRaster() = default;
    CachedRaster(std::unique_ptr<uint32_t[]> pixels, SDL_Surface* surface)
        : pixels_(std::move(pixels)), surface_(surface) {}
    CachedRaster(CachedRaster&& other) noexcept
        : pixels_(std::move(other.pixels_)), surface_(std::exchange(other.surface_, nullptr)) {}
    CachedRaster& operator=(CachedRaster&& other) noexcept {
        std::swap(pixels_, other.pixels_);
        std::swap(surface_, other.surface_);
        return *this;
    }
    ~CachedRaster() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    // Null on a miss.
    [[nodiscard]] SDL_Surface* surface() const { return surface_; }
    explicit operator bool() const { return surface_ != nullptr; }

  private:
    std::unique_ptr<uint32_t[]> pixels_;
    SDL_Surface* surface_ = nullptr;
};

class RasterCache {
  public:
    // An empty folder turns the cache off: every load misses, every store does nothing.
    explicit RasterCache(std::filesystem::path dir = {}) : dir_(std::move(dir)) {}

    // $XDG_CACHE_HOME/dezhban/rasters (an absolute XDG_CACHE_HOME only), else
    // $HOME/.cache/dezhban/rasters when $HOME is a folder; empty otherwise (no cache).
    static std::filesystem::path default_dir();

    [[nodiscard]] bool enabled() const { return !dir_.empty(); }
    [[nodiscard]] const std::filesystem::path& dir() const { return dir_; }

    // Names the raster of an SVG text (given by its hash and length) whose larger side, the width
    // when `wide`, is `bucket` pixels.
    [[nodiscard]] static std::string key(uint64_t text_hash, size_t text_length, int bucket,
                                         bool wide);
    [[nodiscard]] static uint64_t hash(std::string_view bytes);

    // The raster, or an empty one on a miss or a damaged entry.
    [[nodiscard]] CachedRaster load(const std::string& key) const;
    // Where load_into() decodes to: the first row and the bytes from one row to the next.
    struct Pixels {
        void* first_row = nullptr;
        int pitch = 0;
    };
    // Decodes the entry straight into memory that `target(width, height, format)` hands out for
    // its size and 32-bit SDL pixel format (a locked texture, say), or declines with a null
    // row. False on a miss, a damaged entry or a decline; the memory may then hold part of it.
    // `opaque`, when given, tells whether the entry was stored as opaque in every pixel.
    [[nodiscard]] bool load_into(const std::string& key,
                                 const std::function<Pixels(int, int, uint32_t)>& target,
                                 bool* opaque = nullptr) const;
    // Keeps the surface's pixels (a 32-bit format), and whether every one of them is opaque;
    // false when it could not be written.
    bool store(const std::string& key, const SDL_Surface& surface, bool opaque = false) const;

  private:
    std::filesystem::path file(const std::string& key) const;

    std::filesystem::path dir_;
};

}  // namespace platform
