// The on-disk raster cache: file layout, run-length coding and checks.
#include "platform/present/raster_cache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

namespace platform {

namespace {

namespace fs = std::filesystem;

// Bumped whenever the layout below or the rasteriser's output changes.
constexpr char kMagic[8] = {'D', 'Z', 'R', 'A', 'S', 'T', '0', '1'};
constexpr uint32_t kMaxSide = 8192;
constexpr uint32_t kRunBit = 0x80000000u;
constexpr uint32_t kOpaque = 1;  // every pixel has full alpha

struct Header {
    char magic[8];
    uint32_t width;
    uint32_t height;
    uint32_t format;  // an SDL_PixelFormatEnum of 32 bits per pixel
    uint32_t flags;   // kOpaque; entries written before it was kept have 0
    uint64_t payload_bytes;
    uint64_t payload_hash;
};

// Serves both the entry names and the payload checksums, so any change to the constants or the
// order of the two steps turns every stored entry into a miss.
uint64_t fnv1a(const void* data, size_t size, uint64_t h = 1469598103934665603ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Words: a control word (count, with kRunBit for a run) then one pixel for a run or `count`
// pixels as they are. Flat colour and transparent margins shrink to a few words.
std::vector<uint32_t> encode(const uint32_t* pixels, size_t count) {
    std::vector<uint32_t> out;
    out.reserve(count / 4 + 16);
    size_t i = 0;
    while (i < count) {
        size_t run = 1;
        while (i + run < count && pixels[i + run] == pixels[i] && run < kRunBit - 1) ++run;
        if (run >= 3) {
            out.push_back(kRunBit | static_cast<uint32_t>(run));
            out.push_back(pixels[i]);
            i += run;
            continue;
        }
        // Literal pixels up to the next run of three.
        size_t end = i;
        while (end < count && end - i < kRunBit - 1) {
            if (end + 2 < count && pixels[end] == pixels[end + 1] && pixels[end] == pixels[end + 2])
                break;
            ++end;
        }
        out.push_back(static_cast<uint32_t>(end - i));
        out.insert(out.end(), pixels + i, pixels + end);
        i = end;
    }
    return out;
}

// False when the words do not make exactly `count` pixels.
bool decode(const std::vector<uint32_t>& words, uint32_t* out, size_t count) {
    size_t w = 0, p = 0;
    while (w < words.size()) {
        const uint32_t control = words[w++];
        const size_t n = control & ~kRunBit;
        if (n == 0 || n > count - p) return false;
        if (control & kRunBit) {
            if (w >= words.size()) return false;
            std::fill_n(out + p, n, words[w++]);
        } else {
            if (n > words.size() - w) return false;
            std::memcpy(out + p, words.data() + w, n * sizeof(uint32_t));
            w += n;
        }
        p += n;
    }
    return p == count;
}

}  // namespace

fs::path RasterCache::default_dir() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "dezhban" / "rasters";
    // A home that does not exist is not made by the game (a service user's "/nonexistent").
    const char* home = std::getenv("HOME");
    std::error_code ec;
    // The error_code overload reports an unreadable home as "not a directory" instead of throwing.
    if (home && *home && fs::is_directory(home, ec))
        return fs::path(home) / ".cache" / "dezhban" / "rasters";
    return {};
}

uint64_t RasterCache::hash(std::string_view bytes) {
    return fnv1a(bytes.data(), bytes.size());
}

std::string RasterCache::key(uint64_t text_hash, size_t text_length, int bucket, bool wide) {
    // The rasteriser's version is part of the name: an upgraded library may draw differently;
    // so is ours of backdrops and panels made in parts ("l1").
    const SDL_version* image = IMG_Linked_Version();
    char name[96];
    std::snprintf(name, sizeof name, "%016llx-%zu-%c%d-i%d.%d.%d-l1",
                  static_cast<unsigned long long>(text_hash), text_length, wide ? 'w' : 'h', bucket,
                  image->major, image->minor, image->patch);
    return name;
}

fs::path RasterCache::file(const std::string& key) const {
    return dir_ / (key + ".raster");
}

bool RasterCache::load_into(const std::string& key,
                            const std::function<Pixels(int, int, uint32_t)>& target,
                            bool* opaque) const {
    if (!enabled()) return false;
    std::ifstream in(file(key), std::ios::binary);
    Header h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return false;
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.width == 0 || h.height == 0 ||
        h.width > kMaxSide || h.height > kMaxSide || SDL_BITSPERPIXEL(h.format) != 32 ||
        h.payload_bytes % sizeof(uint32_t) != 0 ||
        h.payload_bytes > (uint64_t{h.width} * h.height * 2 + 2) * sizeof(uint32_t))
        return false;
    std::vector<uint32_t> words(h.payload_bytes / sizeof(uint32_t));
    if (!in.read(reinterpret_cast<char*>(words.data()),
                 static_cast<std::streamsize>(h.payload_bytes)))
        return false;
    if (in.peek() != std::ifstream::traits_type::eof()) return false;  // longer than written
    if (fnv1a(words.data(), h.payload_bytes) != h.payload_hash) return false;
    if (opaque) *opaque = (h.flags & kOpaque) != 0;
    const Pixels out = target(static_cast<int>(h.width), static_cast<int>(h.height), h.format);
    if (!out.first_row) return false;
    const size_t row = size_t{h.width} * sizeof(uint32_t);
    const size_t count = size_t{h.width} * h.height;
    if (static_cast<size_t>(out.pitch) == row)
        return decode(words, static_cast<uint32_t*>(out.first_row), count);
    // Padded rows: decoded whole, then laid out row by row.
    std::vector<uint32_t> packed(count);
    if (!decode(words, packed.data(), count)) return false;
    for (uint32_t y = 0; y < h.height; ++y)
        std::memcpy(static_cast<char*>(out.first_row) + size_t{y} * static_cast<size_t>(out.pitch),
                    packed.data() + size_t{y} * h.width, row);
    return true;
}

CachedRaster RasterCache::load(const std::string& key) const {
    std::unique_ptr<uint32_t[]> pixels;
    SDL_Surface* s = nullptr;
    const bool read = load_into(key, [&](int w, int h, uint32_t format) -> Pixels {
        // Decoded once, into the pixels the surface hands out: no cleared buffer, no copy.
        pixels.reset(new uint32_t[static_cast<size_t>(w) * static_cast<size_t>(h)]);
        s = SDL_CreateRGBSurfaceWithFormatFrom(pixels.get(), w, h, 32,
                                               w * static_cast<int>(sizeof(uint32_t)), format);
        return {s ? s->pixels : nullptr, s ? s->pitch : 0};
    });
    if (!read) {
        if (s) SDL_FreeSurface(s);
        return {};
    }
    return CachedRaster(std::move(pixels), s);
}

bool RasterCache::store(const std::string& key, const SDL_Surface& surface, bool opaque) const {
    if (!enabled() || !surface.format || surface.format->BytesPerPixel != 4 || surface.w <= 0 ||
        surface.h <= 0 || static_cast<uint32_t>(surface.w) > kMaxSide ||
        static_cast<uint32_t>(surface.h) > kMaxSide)
        return false;
    const auto w = static_cast<size_t>(surface.w), h = static_cast<size_t>(surface.h);
    // Rows without padding (as SDL makes 32-bit surfaces) are coded in place.
    std::vector<uint32_t> packed;
    const auto* pixels = static_cast<const uint32_t*>(surface.pixels);
    if (static_cast<size_t>(surface.pitch) != w * sizeof(uint32_t)) {
        packed.resize(w * h);
        for (size_t y = 0; y < h; ++y)
            std::memcpy(
                packed.data() + y * w,
                static_cast<const char*>(surface.pixels) + y * static_cast<size_t>(surface.pitch),
                w * sizeof(uint32_t));
        pixels = packed.data();
    }
    const std::vector<uint32_t> words = encode(pixels, w * h);
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.width = static_cast<uint32_t>(w);
    header.height = static_cast<uint32_t>(h);
    header.format = surface.format->format;
    header.flags = opaque ? kOpaque : 0;
    header.payload_bytes = words.size() * sizeof(uint32_t);
    header.payload_hash = fnv1a(words.data(), header.payload_bytes);

    std::error_code ec;
    fs::create_directories(dir_, ec);
    const fs::path target = file(key);
    fs::path temp = target;
    temp += ".tmp" + std::to_string(std::random_device{}());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        out.write(reinterpret_cast<const char*>(words.data()),
                  static_cast<std::streamsize>(header.payload_bytes));
        if (!out.flush()) {
            out.close();
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, target, ec);
    if (!ec) return true;
    fs::remove(temp, ec);
    return false;
}

}  // namespace platform
