// Picture sizes read from the root element, and the on-disk raster cache: sizes agree with the
// rasteriser, rasters come back pixel for pixel, damaged entries are misses, and a second
// texture cache on the same folder makes no raster of its own.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/present/raster_cache.h"
#include "platform/present/render_device.h"
#include "platform/present/svg_size.h"
#include "platform/present/texture_cache.h"
#include "platform/store/log.h"
#include "present_fixture.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

const fs::path& kAssets = present_test::kShippedAssets;
using present_test::read_file;

// The rasteriser's own idea of the size: a raster at the author's size.
SDL_Surface* raster(const std::string& svg, int width = 0, int height = 0) {
    // Reads straight from the string's memory without copying it, so the text must stay alive
    // until the load below is done.
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    // With both sizes 0 the picture's own size is used; with a width alone the height follows the
    // proportions. The result is null on failure, and otherwise the caller frees it with
    // SDL_FreeSurface.
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, width, height);
    // The loader leaves the stream open, so it is closed here whether or not the load worked.
    SDL_RWclose(rw);
    return s;
}

// An empty folder for one test, removed with the object. The process id and the object's address
// in its name keep tests running side by side apart.
class TempDir {
  public:
    TempDir() {
        path_ = fs::temp_directory_path() / ("raster_test_" + std::to_string(::getpid()) + "_" +
                                             std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(path_);
    }
    ~TempDir() {
        // With an error code remove_all reports failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// Puts the attributes into the root element as they are, so a test can vary spelling, quotes and
// units. The small rectangle only gives the rasteriser something to paint.
std::string svg_with(const std::string& root_attributes) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + root_attributes +
           "><rect x=\"1\" y=\"1\" width=\"8\" height=\"6\" fill=\"#c4572f\"/></svg>";
}

TEST(SvgNaturalSize, AgreesWithTheRasteriserOnEveryShippedPicture) {
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kAssets)) {
        if (entry.path().extension() != ".svg") continue;
        const std::string text = read_file(entry.path());
        SDL_Surface* s = raster(text);
        // Asserted before the surface's size is read below; a picture that the rasteriser refuses
        // ends the test with its path.
        ASSERT_NE(s, nullptr) << entry.path();
        const std::optional<SvgSize> size = svg_natural_size(text);
        ASSERT_TRUE(size) << entry.path();
        EXPECT_EQ(size->width, s->w) << entry.path();
        EXPECT_EQ(size->height, s->h) << entry.path();
        SDL_FreeSurface(s);
        ++checked;
    }
    // Guards against a wrong or empty folder, where the loop would compare nothing and pass.
    EXPECT_GT(checked, 100);
}

TEST(SvgNaturalSize, AgreesWithTheRasteriserOnUnitsAndViewBoxes) {
    // No sizes are listed because the rasteriser supplies them. At 96 pixels to the inch, 1in by
    // 48pt is 96 by 64. Other entries leave a side to the viewBox, separate its numbers with
    // commas, or use single quotes and spaces around the equals sign.
    const char* roots[] = {
        "width=\"12.5\" height=\"7.2\"",
        "width=\"40px\" height=\"30px\" viewBox=\"0 0 10 10\"",
        "width=\"1in\" height=\"48pt\"",
        "width=\"2cm\" height=\"15mm\"",
        "width=\"3pc\" height=\"20\"",
        "viewBox=\"0 0 30 20\"",
        "viewBox=\"5,5,50.5,25\"",
        "width=\"100%\" height=\"100%\" viewBox=\"0 0 40 30\"",
        "width=\"64\" viewBox=\"0 0 32 16\"",
        "height = '33' width = '21'",
    };
    for (const char* root : roots) {
        const std::string text = svg_with(root);
        SDL_Surface* s = raster(text);
        ASSERT_NE(s, nullptr) << root;
        const std::optional<SvgSize> size = svg_natural_size(text);
        ASSERT_TRUE(size) << root;
        EXPECT_EQ(size->width, s->w) << root;
        EXPECT_EQ(size->height, s->h) << root;
        SDL_FreeSurface(s);
    }
}

TEST(SvgNaturalSize, RefusesPicturesWithoutASize) {
    // Each text fails in its own way: another root element, a side missing with no viewBox to
    // supply it, a side of zero or less, a viewBox with three numbers, a unit that depends on the
    // font, a name that merely begins with svg, and a tag cut off inside an attribute.
    const std::string texts[] = {
        "<html></html>",
        svg_with(""),
        svg_with("width=\"10\""),
        svg_with("width=\"0\" height=\"10\""),
        svg_with("width=\"-4\" height=\"10\""),
        svg_with("viewBox=\"0 0 0 10\""),
        svg_with("viewBox=\"0 0 10\""),
        svg_with("width=\"10em\" height=\"10\""),
        "<svgfont width=\"10\" height=\"10\"/>",
        "<svg width=\"10\" height=\"10",
    };
    for (const std::string& text : texts) EXPECT_FALSE(svg_natural_size(text)) << text;
}

// True when every pixel of the raster is `fill`, fully opaque.
bool all_pixels_are(const SDL_Surface& s, SvgFlatFill fill) {
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            // Rows are found by the pitch, which may be more than four bytes times the width. The
            // bytes are compared as red, green, blue and alpha, so the surface must hold them in
            // that order.
            const auto* p = static_cast<const uint8_t*>(s.pixels) + y * s.pitch + x * 4;
            if (p[0] != fill.r || p[1] != fill.g || p[2] != fill.b || p[3] != 255) return false;
        }
    return true;
}

// Unlike svg_with, the caller gives the whole body, so a test can leave it empty or put several
// shapes in it.
std::string svg_of(const std::string& root, const std::string& inside) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + root + ">" + inside + "</svg>";
}

TEST(SvgFlatFill, FlatPicturesAreTheColourTheRasteriserPaints) {
    // Three ways to cover the whole picture: sides equal to the root's, an origin written out as
    // 0, and percentages with line breaks around the shape. The short colour #c4f stands for
    // #cc44ff.
    const std::string flat[] = {
        svg_of("width=\"64\" height=\"64\" viewBox=\"0 0 64 64\"",
               "<rect width=\"64\" height=\"64\" fill=\"#3a5b26\"/>"),
        svg_of("width=\"20\" height=\"10\"",
               "<rect x=\"0\" y=\"0\" width=\"20\" height=\"10\" "
               "fill=\"#6dbad6\"/>"),
        svg_of("viewBox=\"0 0 30 12\"",
               "\n  <rect width=\"100%\" height=\"100%\" fill=\"#c4f\"/>\n"),
    };
    for (const std::string& text : flat) {
        const std::optional<SvgFlatFill> fill = svg_flat_fill(text);
        ASSERT_TRUE(fill) << text;
        // A width that gives whole rows: a part-covered last row would be the rounding's.
        SDL_Surface* s = raster(text, 180, 0);
        ASSERT_NE(s, nullptr) << text;
        // At 180 wide the three pictures are 180, 90 and 72 rows high, all whole numbers, so no
        // edge pixel is partly covered.
        EXPECT_TRUE(all_pixels_are(*s, *fill)) << text;
        SDL_FreeSurface(s);
    }
    // What is shipped: the rasteriser agrees wherever a picture is taken for flat.
    int shipped_flat = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kAssets)) {
        if (entry.path().extension() != ".svg") continue;
        const std::string text = read_file(entry.path());
        const std::optional<SvgFlatFill> fill = svg_flat_fill(text);
        // Only one direction is checked: a picture taken for flat must be one colour. One that is
        // flat but not recognised just costs a raster.
        if (!fill) continue;
        ++shipped_flat;
        SDL_Surface* s = raster(text, 50, 0);
        ASSERT_NE(s, nullptr) << entry.path();
        EXPECT_TRUE(all_pixels_are(*s, *fill)) << entry.path();
        SDL_FreeSurface(s);
    }
    // Also fails if the detector stops recognising anything, when the loop would check nothing.
    EXPECT_GE(shipped_flat, 2);  // the sky and the ground beyond the scenery
}

TEST(SvgFlatFill, AnythingMoreIsAPicture) {
    const std::string root = "width=\"64\" height=\"64\" viewBox=\"0 0 64 64\"";
    // Near misses, most of them one change away from a flat picture. A width of 63 leaves a column
    // bare, a viewBox starting at 8 shows units 64 to 72 beyond the rectangle, and #3a5b2 has five
    // digits. The colour name red is refused too, although it would paint a single colour.
    const std::string texts[] = {
        svg_of(root, "<rect width=\"63\" height=\"64\" fill=\"#3a5b26\"/>"),
        svg_of(root, "<rect x=\"1\" width=\"64\" height=\"64\" fill=\"#3a5b26\"/>"),
        svg_of(root, "<rect width=\"64\" height=\"64\" fill=\"#3a5b26\" opacity=\"0.5\"/>"),
        svg_of(root, "<rect width=\"64\" height=\"64\" fill=\"#3a5b26\" rx=\"4\"/>"),
        svg_of(root, "<rect width=\"64\" height=\"64\" fill=\"red\"/>"),
        svg_of(root, "<rect width=\"64\" height=\"64\" fill=\"#3a5b2\"/>"),
        svg_of(root, "<rect width=\"64\" height=\"64\"/>"),
        svg_of(root, "<rect width=\"64\" height=\"64\" fill=\"#3a5b26\"/><circle r=\"3\"/>"),
        svg_of(root, "<g><rect width=\"64\" height=\"64\" fill=\"#3a5b26\"/></g>"),
        svg_of(root + " opacity=\"0.5\"", "<rect width=\"64\" height=\"64\" fill=\"#3a5b26\"/>"),
        svg_of("width=\"64\" height=\"64\" viewBox=\"8 0 64 64\"",
               "<rect width=\"64\" height=\"64\" fill=\"#3a5b26\"/>"),
        svg_of(root, ""),
        "<svg width=\"64\" height=\"64\"><rect width=\"64\" height=\"64\" fill=\"#3a5b26\"/>",
    };
    for (const std::string& text : texts) EXPECT_FALSE(svg_flat_fill(text)) << text;
}

TEST(TextureCache, RastersAreMadeAtTheDrawnSizeUntilASizeKeepsChanging) {
    // The software renderer draws into this surface, so the surface is freed after the renderer.
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    Log quiet;
    quiet.set_stderr(false);
    TextureCache textures(renderer, kAssets.string(), quiet);
    const char* sprite = "hud/btn_pause.svg";  // square
    // Asks for kExactSizes different sizes, 101 and up, and each must get its own raster. The
    // extra 0.3 in the height must not add a pixel: 101 by 101.3 gives 101 by 101. The request for
    // 103 below needs kExactSizes to be at least 3.
    for (int pixels = 101; pixels < 101 + TextureCache::kExactSizes; ++pixels) {
        const TextureInfo& t = textures.get(sprite, static_cast<float>(pixels), pixels + 0.3f);
        EXPECT_EQ(t.width, pixels);
        EXPECT_EQ(t.height, pixels);
    }
    EXPECT_EQ(textures.raster_stats().rasterised, size_t{TextureCache::kExactSizes});
    // Drawn again at a size it has: no new raster.
    EXPECT_EQ(textures.get(sprite, 103, 103).width, 103);
    // A size among ever new ones: the nearest larger raster serves, none is made.
    EXPECT_EQ(textures.get(sprite, 98.2f, 98.2f).width, 101);
    // The count has not moved, so both requests above were served from rasters already held.
    EXPECT_EQ(textures.raster_stats().rasterised, size_t{TextureCache::kExactSizes});
    // After a change of screen size the drawn size is exact again.
    textures.forget_sized_rasters();
    // The held rasters are gone, but the count of rasters made keeps running; the check at the end
    // relies on that.
    EXPECT_EQ(textures.raster_count(), 0u);
    EXPECT_EQ(textures.get(sprite, 98.2f, 98.2f).width, 98);

    // A flat picture has no raster to make, at any size.
    const TextureInfo& sky = textures.get("battle/sky_extension.svg", 4000, 900);
    EXPECT_FALSE(sky.fallback);
    EXPECT_LE(sky.width, 8);
    // The one extra raster is the 98 pixel one made after forgetting; the sky added none.
    EXPECT_EQ(textures.raster_stats().rasterised, size_t{TextureCache::kExactSizes} + 1);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

// A 200x120 headless output, or null.
std::unique_ptr<RenderDevice> small_device(Log& log) {
    // The error text is dropped here; callers check for null and print SDL_GetError() instead.
    std::string error;
    DeviceOptions options;
    options.headless = true;
    options.width = 200;
    options.height = 120;
    return RenderDevice::create(options, error, log);
}

TEST(TextureCache, SizesAPictureHasLeftAreDropped) {
    Log quiet;
    quiet.set_stderr(false);
    auto device = small_device(quiet);
    ASSERT_NE(device, nullptr) << SDL_GetError();
    // Declared after the device, so the cache and its textures go before the renderer they belong
    // to.
    TextureCache textures(device->sdl(), kAssets.string(), quiet);
    const char* sprite = "hud/btn_pause.svg";
    // Two copies at different sizes, every frame: both stay.
    for (int frame = 0; frame < 3; ++frame) {
        textures.get(sprite, 101, 101);
        textures.get(sprite, 150, 150);
        textures.end_frame();
    }
    // Each size was asked for in every frame, so neither was dropped at the end of one.
    EXPECT_EQ(textures.raster_count(), 2u);
    // A zoom: each frame one new size. The sizes of the frame before stay; older ones go.
    for (int pixels : {110, 120, 130}) {
        EXPECT_EQ(
            textures.get(sprite, static_cast<float>(pixels), static_cast<float>(pixels)).width,
            pixels);
        textures.end_frame();
    }
    // When the last frame ends, 130 was used in it and 120 in the one before. 101, 150 and 110
    // have gone unused for longer.
    EXPECT_EQ(textures.raster_count(), 2u) << "120 and 130 are left";
    // 101, 150, 110, 120 and 130 were made once each, so the three frames at two sizes did not
    // make theirs again.
    EXPECT_EQ(textures.raster_stats().rasterised, 5u);
    // Drawn again at a dropped size it gets the same raster size again.
    EXPECT_EQ(textures.get(sprite, 101, 101).width, 101);
}

// Compares exactly, without tolerance: a channel of 0.2 must read 51 and one of 0.4 must read 102.
bool is_ground(Pixel p, Color ground) {
    return p.r == std::lround(ground.r * 255) && p.g == std::lround(ground.g * 255) &&
           p.b == std::lround(ground.b * 255);
}

// Pixels of a 200x120 headless frame: red, with `texture` copied over most of it, scaled.
PixelImage draw_scaled(RenderDevice& device, SDL_Texture* texture, Color tint) {
    // Red lies under everything, so any part of the texture that lets the ground through changes
    // the result.
    device.begin_frame(Color::red());
    // The quad is 183 by 108, which makes the copy a scaled one and leaves a red border around it.
    device.draw_quad(texture, Quad{{{7, 5}, {190, 5}, {190, 113}, {7, 113}}}, tint);
    return device.read_pixels();
}

TEST(TextureCache, OpaqueRastersAreKeptInTheOutputFormatAndDrawAsBlended) {
    TempDir dir;
    Log quiet;
    quiet.set_stderr(false);
    auto device = small_device(quiet);
    ASSERT_NE(device, nullptr) << SDL_GetError();
    const uint32_t output = device->output_format();
    ASSERT_EQ(SDL_BITSPERPIXEL(output), 32u);
    const char* backdrop = "menu/background.svg";  // opaque in every pixel
    // Both turns share one folder. The first finds it empty and has to make the raster; the second
    // has a new cache with nothing in memory and reads the entry the first one stored, so format
    // and mark must survive the disk.
    for (const char* run : {"rasterised", "from disk"}) {
        TextureCache textures(device->sdl(), kAssets.string(), quiet, output);
        textures.use_disk_cache(RasterCache(dir.path()));
        SDL_Texture* texture = textures.get(backdrop, 160, 90).texture;
        ASSERT_NE(texture, nullptr) << run;
        uint32_t format = 0;
        SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr);
        EXPECT_EQ(format, output) << run;
        // The texture's user data serves as the opaque mark: set means that every pixel is opaque.
        ASSERT_NE(SDL_GetTextureUserData(texture), nullptr) << run << ": marked opaque";

        // Copied without blending it must give what blending gives, and a tint still blends.
        const PixelImage copied = draw_scaled(*device, texture, Color::white());
        const Color half{1, 1, 1, 0.5f};
        const PixelImage tinted = draw_scaled(*device, texture, half);
        // Without the mark the same texture is drawn by blending, which gives the reference for
        // the two images above.
        SDL_SetTextureUserData(texture, nullptr);
        const PixelImage blended = draw_scaled(*device, texture, Color::white());
        const PixelImage blended_tint = draw_scaled(*device, texture, half);
        EXPECT_TRUE(copied.rgba == blended.rgba) << run;
        EXPECT_TRUE(tinted.rgba == blended_tint.rgba) << run;
        // Shows that the tint was not skipped for an opaque texture. At half alpha a red value of
        // 100 over red 255 comes out near 178.
        EXPECT_GT(tinted.at(100, 60).r, copied.at(100, 60).r) << run << ": red shows through";
    }
    // A picture with transparent pixels is not marked.
    TextureCache textures(device->sdl(), kAssets.string(), quiet, output);
    EXPECT_EQ(SDL_GetTextureUserData(textures.get("menu/logo.svg", 100, 40).texture), nullptr);
}

TEST(RenderDevice, ScaledCopiesMatchSdlsOwnWithoutItsImagePerCopy) {
    Log quiet;
    quiet.set_stderr(false);
    auto device = small_device(quiet);
    ASSERT_NE(device, nullptr) << SDL_GetError();
    TextureCache textures(device->sdl(), kAssets.string(), quiet, device->output_format());
    SDL_Texture* logo = textures.get("menu/logo.svg", 90, 36).texture;  // transparent edges
    ASSERT_NE(logo, nullptr);
    // One placement of the logo, drawn first by draw_quad and then by SDL itself, to be compared
    // byte for byte.
    struct Case {
        const char* name;
        SDL_FRect to;
        Color tint;
        bool clipped;
    };
    // The positions and sizes with fractions matter, because both ways must round edges alike. The
    // logo is made for 90 by 36, so 150.2 by 61.3 enlarges it and 47.5 by 19 shrinks it.
    const Case cases[] = {
        {"enlarged", {10.4f, 7.7f, 150.2f, 61.3f}, Color::white(), false},
        {"shrunk and tinted", {30, 20, 47.5f, 19}, {0.9f, 0.5f, 0.2f, 0.6f}, false},
        {"partly clipped", {10.4f, 7.7f, 150.2f, 61.3f}, {1, 1, 1, 0.8f}, true},
    };
    // Covers 40 to 140 across and 0 to 50 down. The third case spans 10.4 to 160.6 and 7.7 to 69,
    // so it is cut on the left, the right and the bottom, while its centre stays visible for the
    // last check.
    const SDL_FRect clip{40, 0, 100, 50};
    const Color ground{0.2f, 0.3f, 0.4f, 1};
    for (const Case& c : cases) {
        // Corners run clockwise from the top left and form the same upright rectangle that SDL
        // gets below.
        const Quad quad{{{c.to.x, c.to.y},
                         {c.to.x + c.to.w, c.to.y},
                         {c.to.x + c.to.w, c.to.y + c.to.h},
                         {c.to.x, c.to.y + c.to.h}}};
        device->begin_frame(ground);
        if (c.clipped) device->push_clip(clip);
        device->draw_quad(logo, quad, c.tint);
        if (c.clipped) device->pop_clip();
        const PixelImage ours = device->read_pixels();

        // The second drawing starts from the same ground and clip, so only the way of copying
        // differs.
        device->begin_frame(ground);
        if (c.clipped) device->push_clip(clip);
        const SDL_Color sc = to_sdl(c.tint);
        SDL_SetTextureColorMod(logo, sc.r, sc.g, sc.b);
        SDL_SetTextureAlphaMod(logo, sc.a);
        SDL_SetTextureBlendMode(logo, SDL_BLENDMODE_BLEND);
        SDL_RenderCopyF(device->sdl(), logo, nullptr, &c.to);
        // The modulation stays on the texture, so it is put back to neutral before the next case
        // draws the same logo.
        SDL_SetTextureColorMod(logo, 255, 255, 255);
        SDL_SetTextureAlphaMod(logo, 255);
        if (c.clipped) device->pop_clip();
        const PixelImage sdls = device->read_pixels();
        EXPECT_TRUE(ours.rgba == sdls.rgba) << c.name;
        // Two frames with nothing drawn would also be equal, so the centre of the target must
        // differ from the ground.
        EXPECT_FALSE(is_ground(
            ours.at(static_cast<int>(c.to.x + c.to.w / 2), static_cast<int>(c.to.y + c.to.h / 2)),
            ground))
            << c.name << ": drawn at all";
    }
}

// The first row of `pixels` (rows `pitch` bytes apart) that differs from `made`'s, or -1.
int first_different_row(const void* pixels, int pitch, const SDL_Surface& made) {
    // Compares only the four bytes of each pixel in a row. Padding is skipped and the two pitches
    // may differ.
    for (int y = 0; y < made.h; ++y)
        if (std::memcmp(static_cast<const char*>(pixels) + static_cast<ptrdiff_t>(y) * pitch,
                        static_cast<const char*>(made.pixels) + y * made.pitch,
                        static_cast<size_t>(made.w) * 4) != 0)
            return y;
    return -1;
}

TEST(RasterCache, GivesBackTheSamePixels) {
    TempDir dir;
    const RasterCache cache(dir.path());
    const std::string text = read_file(kAssets / "menu" / "logo.svg");
    SDL_Surface* made = raster(text, 300, 0);
    ASSERT_NE(made, nullptr);
    // The key combines the text's hash and length with the width, so an edited picture or another
    // size looks for a different entry.
    const std::string key = RasterCache::key(RasterCache::hash(text), text.size(), 300, true);
    ASSERT_TRUE(cache.store(key, *made));

    const CachedRaster loaded = cache.load(key);
    ASSERT_TRUE(loaded);
    // Borrowed from the loaded raster, so unlike the one made above it is not freed here.
    const SDL_Surface* back = loaded.surface();
    EXPECT_EQ(back->w, made->w);
    EXPECT_EQ(back->h, made->h);
    EXPECT_EQ(back->format->format, made->format->format);
    EXPECT_EQ(first_different_row(back->pixels, back->pitch, *made), -1);

    // Straight into memory the caller hands out, with room to spare after each row as a
    // texture's may have.
    const int pitch = made->w * 4 + 12;
    // Filled with 0xee so that a pixel byte the cache failed to write shows up as a difference. At
    // a width of 300 each row takes 1212 bytes, 12 of them spare.
    std::vector<uint8_t> memory(static_cast<size_t>(pitch) * static_cast<size_t>(made->h), 0xee);
    uint32_t format = 0;
    // The callback learns the size and format first and answers with the memory and its row pitch,
    // so the pixels can go straight where they are needed.
    ASSERT_TRUE(cache.load_into(key, [&](int w, int h, uint32_t f) {
        EXPECT_EQ(w, made->w);
        EXPECT_EQ(h, made->h);
        format = f;
        return RasterCache::Pixels{memory.data(), pitch};
    }));
    EXPECT_EQ(format, made->format->format);
    EXPECT_EQ(first_different_row(memory.data(), pitch, *made), -1);
    EXPECT_FALSE(cache.load_into(key, [](int, int, uint32_t) { return RasterCache::Pixels{}; }))
        << "a caller that declines reads nothing";
    // Starts as true so that the false expected below must have been written by load_into.
    bool opaque = true;
    EXPECT_TRUE(cache.load_into(
        key,
        [&](int, int, uint32_t) {
            return RasterCache::Pixels{memory.data(), pitch};
        },
        &opaque));
    EXPECT_FALSE(opaque) << "stored without the mark";
    // Storing again under the same key replaces the entry, this time with the opaque mark; the
    // flag is false before the next load and must turn true.
    ASSERT_TRUE(cache.store(key, *made, true));
    EXPECT_TRUE(cache.load_into(
        key,
        [&](int, int, uint32_t) {
            return RasterCache::Pixels{memory.data(), pitch};
        },
        &opaque));
    EXPECT_TRUE(opaque);
    EXPECT_EQ(first_different_row(memory.data(), pitch, *made), -1);

    // The text is the same and only the width differs, 301 against 300, which must be a miss.
    EXPECT_FALSE(cache.load(RasterCache::key(RasterCache::hash(text), text.size(), 301, true)));
    // A cache made without a folder is switched off: it refuses to store and finds nothing, and
    // callers need no special case for it.
    const RasterCache off;
    EXPECT_FALSE(off.store(key, *made));
    EXPECT_FALSE(off.load(key));
    SDL_FreeSurface(made);
}

TEST(RasterCache, DamagedEntriesAreMissesAndAreWrittenAfresh) {
    TempDir dir;
    const RasterCache cache(dir.path());
    const std::string text = read_file(kAssets / "hud" / "btn_pause.svg");
    SDL_Surface* made = raster(text, 128, 0);
    ASSERT_NE(made, nullptr);
    const std::string key = RasterCache::key(RasterCache::hash(text), text.size(), 128, true);

    // A way to spoil the bytes of a stored file, applied in place.
    struct Damage {
        const char* name;
        std::function<void(std::string&)> apply;
    };
    // Emptying, cutting and adding a byte change the file's length. The flipped pixel byte, the
    // changed magic and the changed width leave it as it was, so checking the length alone would
    // not catch them.
    const Damage damages[] = {
        {"emptied", [](std::string& b) { b.clear(); }},
        {"cut in half", [](std::string& b) { b.resize(b.size() / 2); }},
        {"header only", [](std::string& b) { b.resize(40); }},
        {"one pixel byte flipped", [](std::string& b) { b[b.size() - 7] ^= 0x5a; }},
        {"a byte too many", [](std::string& b) { b.push_back('x'); }},
        {"magic changed", [](std::string& b) { b[0] = 'X'; }},
        {"width doubled", [](std::string& b) { b[9] = static_cast<char>(b[9] + 1); }},
    };
    for (const Damage& d : damages) {
        ASSERT_TRUE(cache.store(key, *made)) << d.name;
        // Reaches past the cache to the file itself, so this depends on entries being named by
        // their key with .raster at the end.
        const fs::path file = dir.path() / (key + ".raster");
        std::string bytes = read_file(file);
        d.apply(bytes);
        // The stream is a temporary that closes at the end of the statement, so the damaged bytes
        // are written out before the load below opens the file.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        EXPECT_FALSE(cache.load(key)) << d.name;

        // Storing must replace the damaged file and not take its presence for a finished entry. It
        // also checks that the miss above came from the damage.
        ASSERT_TRUE(cache.store(key, *made)) << d.name;
        EXPECT_TRUE(cache.load(key)) << d.name;
    }
    SDL_FreeSurface(made);
}

TEST(TextureCache, ASecondRunTakesItsRastersFromDisk) {
    TempDir dir;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    Log quiet;
    quiet.set_stderr(false);
    const char* sprites[] = {"menu/logo.svg", "hud/btn_pause.svg", "battle/castle.svg"};

    // Plain copies of what one cache produced, so two runs can be compared after their caches are
    // gone.
    struct Run {
        TextureCache::RasterStats stats;
        std::vector<std::pair<int, int>> sizes;
        std::vector<std::vector<uint8_t>> pixels;  // each texture's rows, as the renderer has them
    };
    auto texture_pixels = [](SDL_Texture* texture, int w, int h) {
        std::vector<uint8_t> bytes;
        void* rows = nullptr;
        int pitch = 0;
        // Locking works only on streaming textures. On failure the bytes stay empty, which the
        // caller reports as an error for that picture.
        if (SDL_LockTexture(texture, nullptr, &rows, &pitch) != 0) return bytes;
        for (int y = 0; y < h; ++y) {
            // Takes only the pixels of each row, since the padding up to the pitch may hold
            // anything.
            const auto* row = static_cast<const uint8_t*>(rows) + static_cast<ptrdiff_t>(y) * pitch;
            bytes.insert(bytes.end(), row, row + static_cast<ptrdiff_t>(w) * 4);
        }
        SDL_UnlockTexture(texture);
        return bytes;
    };
    auto run = [&] {
        // Local to the run, so the second run starts with nothing in memory and can only find
        // rasters in the shared folder.
        TextureCache textures(renderer, kAssets.string(), quiet);
        textures.use_disk_cache(RasterCache(dir.path()));
        Run r;
        for (const char* sprite : sprites)
            for (float pixels : {60.0f, 200.0f}) {
                const TextureInfo& t = textures.get(sprite, pixels, pixels);
                EXPECT_FALSE(t.fallback) << sprite;
                r.sizes.emplace_back(t.width, t.height);
                r.pixels.push_back(texture_pixels(t.texture, t.width, t.height));
                EXPECT_FALSE(r.pixels.back().empty()) << sprite;
            }
        // Read before the cache is destroyed at the end of the run.
        r.stats = textures.raster_stats();
        return r;
    };
    const Run first = run();
    const Run second = run();
    // Three pictures at two sizes make six rasters.
    EXPECT_EQ(first.stats.rasterised, std::size(sprites) * 2);
    // The folder was empty when the first run began, so nothing could come from it.
    EXPECT_EQ(first.stats.from_disk, 0u);
    EXPECT_EQ(second.stats.rasterised, 0u);
    EXPECT_EQ(second.stats.from_disk, first.stats.rasterised);
    EXPECT_EQ(second.sizes, first.sizes);
    // A raster made afresh and the same raster read back hold the same pixels in the same format.
    EXPECT_TRUE(second.pixels == first.pixels);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

}  // namespace

namespace {

// default_dir() reads the environment at each call, so the test changes the process's own
// variables and puts the values back at the end.
TEST(RasterCache, FolderFollowsTheCacheHomeAndNeverMakesAHome) {
    TempDir home;
    const std::string saved_xdg =
        std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
    const std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    // This folder is not created, and the first case still expects a path below it; only a missing
    // home gives no path.
    const fs::path cache_home = home.path() / "cache";
    struct Case {
        const char* xdg;  // null: unset
        std::string home;
        fs::path expected;
    };
    // A relative XDG_CACHE_HOME is ignored, as the XDG convention wants absolute paths, and the
    // cache goes under .cache in the home. A home that does not exist, or an empty one, gives an
    // empty path.
    const Case cases[] = {
        {cache_home.c_str(), home.path().string(), cache_home / "dezhban" / "rasters"},
        {"relative/cache", home.path().string(), home.path() / ".cache" / "dezhban" / "rasters"},
        {nullptr, home.path().string(), home.path() / ".cache" / "dezhban" / "rasters"},
        {nullptr, (home.path() / "missing").string(), fs::path()},
        {"", "", fs::path()},
    };
    for (const Case& c : cases) {
        // An unset variable is a case of its own, and setenv cannot be given a null value to
        // express it.
        if (c.xdg)
            setenv("XDG_CACHE_HOME", c.xdg, 1);
        else
            unsetenv("XDG_CACHE_HOME");
        setenv("HOME", c.home.c_str(), 1);
        EXPECT_EQ(RasterCache::default_dir(), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " " << c.home;
    }
    // The checks above are EXPECT and not ASSERT, so a failed case does not return early and leave
    // the changed variables to later tests.
    setenv("XDG_CACHE_HOME", saved_xdg.c_str(), 1);
    setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
