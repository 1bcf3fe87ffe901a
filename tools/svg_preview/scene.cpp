// The scene command: composes a mock-up screen (world sprites, rigs, interface art, Persian
// labels) from a small layout file, so the art can be judged together before the game's scenes
// exist.
#include <SDL2/SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "raster.h"
#include "rig.h"
#include "tool.h"

namespace preview {
namespace {

using nlohmann::json;

// Draws a whole screen from a JSON layout. compose_scene reads the canvas size, camera and
// background, then draws the items in file order, so later ones cover earlier ones. World, grid
// and rig items are placed in world units with y up through world_to_canvas, while ui, rect and
// text items use canvas pixels with y down. An item that fails to draw is printed and counted, the
// rest still follow, and the count decides the return value. Fonts and successfully loaded rigs
// are kept for reuse until the call ends.
SDL_Color parse_color(const std::string& s, SDL_Color fallback) {
    if (s.size() != 7 && s.size() != 9) return fallback;
    // Skips the first character and reads the rest as one hex number; each Uint8 cast below keeps
    // the lowest eight bits. "#2b1d16" gives 43, 29, 22 and full opacity, and "#00000080" gives
    // black with alpha 128.
    const unsigned long v = std::strtoul(s.c_str() + 1, nullptr, 16);
    if (s.size() == 7) return {Uint8(v >> 16), Uint8(v >> 8), Uint8(v), 255};
    return {Uint8(v >> 24), Uint8(v >> 16), Uint8(v >> 8), Uint8(v)};
}

// One such letter is enough, so mixed text counts as right-to-left. The bytes are read as unsigned
// because a signed char would be negative here and never reach 0xD8.
bool has_arabic_letters(const std::string& utf8) {
    // Arabic-script code points are encoded with lead bytes 0xD8 to 0xDB.
    for (unsigned char c : utf8) {
        if (c >= 0xD8 && c <= 0xDB) return true;
    }
    return false;
}

// Owns the fonts it opens, so a pointer from get is good only while this object lives, and the
// object must be gone before TTF_Quit runs.
class Fonts {
  public:
    explicit Fonts(std::string dir) : dir_(std::move(dir)) {}
    ~Fonts() {
        for (auto& [k, f] : fonts_) TTF_CloseFont(f);
    }
    TTF_Font* get(const std::string& weight, int size, bool rtl) {
        // Direction and script are set on the font itself, so each direction needs its own opened
        // copy: Bold at 36 is kept as "Bold36r" and "Bold36l".
        const std::string key = weight + std::to_string(size) + (rtl ? "r" : "l");
        if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
        TTF_Font* f = TTF_OpenFont((dir_ + "/Vazirmatn-" + weight + ".ttf").c_str(), size);
        if (!f) f = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", size);
        if (f) {
            TTF_SetFontDirection(f, rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
            TTF_SetFontScriptName(f, rtl ? "Arab" : "Latn");
        }
        // A null is stored too, so a font that could not be opened is not tried again for the next
        // label.
        fonts_[key] = f;
        return f;
    }

  private:
    std::string dir_;
    std::map<std::string, TTF_Font*> fonts_;
};

// Returns exactly n values, so callers can index without checking. Asking for 2 with fallback 1
// turns [5] into {5, 1}, and anything but an array into {1, 1}. An element that is not a number
// throws, which ends the whole scene in main's handler.
std::vector<float> floats(const json& j, size_t n, float fallback) {
    std::vector<float> v(n, fallback);
    if (j.is_array()) {
        for (size_t i = 0; i < n && i < j.size(); ++i) v[i] = j[i].get<float>();
    }
    return v;
}

}  // namespace

int compose_scene(const std::string& assets_dir, const std::string& layout_file,
                  const std::string& out) {
    std::ifstream in(layout_file);
    // With exceptions turned off, bad input gives a discarded value. A file that cannot be opened
    // reads as empty and ends up there as well.
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
        std::fprintf(stderr, "%s: not valid JSON\n", layout_file.c_str());
        return 1;
    }
    const auto size = floats(doc.value("size", json()), 2, 0);
    const int W = size[0] > 0 ? static_cast<int>(size[0]) : 1920;
    const int H = size[1] > 0 ? static_cast<int>(size[1]) : 1080;
    const auto centre = floats(doc.value("camera", json::object()).value("centre", json()), 2, 0);
    const float half_h = doc.value("camera", json::object()).value("half_height", 10.5f);
    const float ppu = static_cast<float>(H) / (2 * half_h);
    // Puts the camera centre in the middle of the canvas and flips y. On 1920 by 1080 with
    // half_height 10.8, ppu is 50; for centre (2, 1) the shift is (860, 590), so the point (2, 1)
    // lands on 860 + 100 = 960 and 590 - 50 = 540.
    const Affine world_to_canvas =
        Affine::translate(W * 0.5f - centre[0] * ppu, H * 0.5f + centre[1] * ppu) *
        Affine::scale(ppu, -ppu);
    Canvas canvas(W, H);
    canvas.fill(parse_color(doc.value("background", std::string("#000000")), {0, 0, 0, 255}));
    const char* env_fonts = std::getenv("DEZHBAN_FONT_DIR");
    Fonts fonts(env_fonts ? env_fonts
                          : assets_dir + "/../.deps/npm/node_modules/vazirmatn/fonts/ttf");
    std::map<std::string, Rig> rigs;
    int failures = 0;
    auto fail = [&](const std::string& msg) {
        std::fprintf(stderr, "%s\n", msg.c_str());
        ++failures;
    };
    auto draw_world = [&](const std::string& file, float x, float y, float w, float h, float px,
                          float py, float rot, SDL_Color tint) {
        // Read from the right: the pivot moves to the origin, then the picture is sized, turned,
        // moved to (x, y) and taken to the canvas. The pivot is a fraction of the picture with y
        // up, so (0.5, 0) stands its bottom centre on the point.
        const Affine m = world_to_canvas * Affine::translate(x, y) * Affine::rotate_deg(rot) *
                         Affine::scale(w, h) * Affine::translate(-px, -py);
        std::string error;
        // A negative w or h mirrors the picture through the matrix, but the raster size must be
        // positive, hence the abs.
        if (!canvas.draw_image(assets_dir + "/" + file, m,
                               static_cast<int>(std::abs(w) * ppu + 0.5f),
                               static_cast<int>(std::abs(h) * ppu + 0.5f), tint, error))
            fail(error);
    };
    const json items = doc.value("items", json::array());
    for (const auto& item : items) {
        SDL_Color tint =
            parse_color(item.value("tint", std::string("#ffffff")), {255, 255, 255, 255});
        // Opacity comes from the alpha field alone; alpha digits in the tint are overwritten.
        tint.a = static_cast<Uint8>(item.value("alpha", 1.0f) * 255);
        if (item.contains("world")) {
            const auto at = floats(item.value("at", json()), 2, 0),
                       sz = floats(item.value("size", json()), 2, 1),
                       pv = floats(item.value("pivot", json()), 2, 0.5f);
            draw_world(item["world"], at[0], at[1], sz[0], sz[1], pv[0], pv[1],
                       item.value("rot", 0.0f), tint);
        } else if (item.contains("grid")) {
            const auto o = floats(item.value("origin", json()), 2, 0),
                       st = floats(item.value("step", json()), 2, 1),
                       n = floats(item.value("count", json()), 2, 1),
                       sz = floats(item.value("size", json()), 2, 1);
            // Without an alternate both names are the same and the grid is uniform; otherwise the
            // two pictures take turns like a chessboard. The origin is the centre of the first
            // cell, not its corner.
            const std::string a = item["grid"], b = item.value("alternate", a);
            for (int j = 0; j < static_cast<int>(n[1]); ++j)
                for (int i = 0; i < static_cast<int>(n[0]); ++i)
                    draw_world((i + j) % 2 ? b : a, o[0] + i * st[0], o[1] + j * st[1], sz[0],
                               sz[1], 0.5f, 0.5f, 0, tint);
        } else if (item.contains("rig")) {
            const std::string file = item["rig"];
            if (!rigs.count(file)) {
                std::vector<std::string> errors;
                auto rig = load_rig(assets_dir + "/" + file, errors);
                for (const auto& e : errors) fail(e);
                // A rig that failed is not stored, so another item naming the same file tries
                // again and is counted again.
                if (!rig) continue;
                rigs[file] = *rig;
            }
            const auto at = floats(item.value("at", json()), 2, 0);
            const float s = item.value("scale", 1.0f);
            const Affine m =
                world_to_canvas * Affine::translate(at[0], at[1]) * Affine::scale(s, s);
            std::string error;
            // The scale goes into the pixels per unit as well as the matrix, so an enlarged rig
            // gets larger rasters instead of stretched ones.
            if (!draw_rig(canvas, assets_dir, rigs[file], item.value("anim", std::string()),
                          item.value("t", 0.0f), m, ppu * s, tint, error))
                fail(error);
        } else if (item.contains("ui")) {
            // This case must stay ahead of the plain rectangle, because a ui item carries a rect
            // key too and would otherwise be drawn as a filled box.
            const auto r = floats(item.value("rect", json()), 4, 0);
            // The unit square has y up, so its origin goes to the bottom edge and the height is
            // negated. Rect [10, 20, 100, 50] sends (0, 0) to (10, 70) and (0, 1) to (10, 20).
            const Affine m = Affine::translate(r[0], r[1] + r[3]) * Affine::scale(r[2], -r[3]);
            std::string error;
            if (!canvas.draw_image(assets_dir + "/" + item["ui"].get<std::string>(), m,
                                   static_cast<int>(r[2]), static_cast<int>(r[3]), tint, error))
                fail(error);
        } else if (item.contains("rect")) {
            const auto r = floats(item.value("rect", json()), 4, 0);
            canvas.rect({int(r[0]), int(r[1]), int(r[2]), int(r[3])},
                        parse_color(item.value("color", std::string("#00000080")), {0, 0, 0, 128}));
        } else if (item.contains("text")) {
            const std::string text = item["text"];
            const bool rtl = has_arabic_letters(text);
            TTF_Font* font =
                fonts.get(item.value("weight", std::string("Bold")), item.value("size", 36), rtl);
            if (!font) {
                fail("no font for text");
                continue;
            }
            SDL_Surface* s = TTF_RenderUTF8_Blended(
                font, text.c_str(),
                parse_color(item.value("color", std::string("#2b1d16")), {0, 0, 0, 255}));
            if (!s) {
                fail(std::string("text: ") + TTF_GetError());
                continue;
            }
            const auto at = floats(item.value("at", json()), 2, 0);
            const std::string align = item.value("align", std::string("center"));
            // The point is the left edge unless align says otherwise: text 200 wide at x 960
            // starts at 860 when centred and at 760 when right-aligned. Vertically it is the
            // middle of the text.
            int x = static_cast<int>(at[0]);
            if (align == "center")
                x -= s->w / 2;
            else if (align == "right")
                x -= s->w;
            canvas.blit(s, x, static_cast<int>(at[1]) - s->h / 2, tint.a / 255.0f);
            // blit made its own texture from the surface, so it can be freed at once.
            SDL_FreeSurface(s);
        }
    }
    if (!canvas.save_png(out)) return 1;
    std::printf("%s: %d problems\n", out.c_str(), failures);
    // The PNG has been written even when problems were counted; the 1 only tells the caller that
    // it is incomplete.
    return failures ? 1 : 0;
}

}  // namespace preview
