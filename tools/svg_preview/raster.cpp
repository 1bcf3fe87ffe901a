// Rasterising and composing images for the preview tool.
#include "raster.h"

#include <SDL2/SDL_image.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

namespace preview {

// Loads pictures as RGBA surfaces and composes them through a software renderer into a surface in
// memory, which can then be saved as a PNG. Canvas::draw_image gets its texture from texture_for,
// which keeps one per path and size for the canvas's lifetime, and places it with an Affine that
// can turn, stretch or mirror it. draw_fitted and blit make a texture for a single draw instead.
// Failed loads come back as null or false with the reason in the error string.
Affine Affine::rotate_deg(float degrees) {
    const float r = degrees * 3.14159265f / 180.0f;
    const float cs = std::cos(r), sn = std::sin(r);
    // For 90 degrees cs is about 0 and sn is 1, so (1, 0) goes to (0, 1): counter-clockwise where
    // y points up, clockwise in canvas pixels.
    return {cs, sn, -sn, cs, 0, 0};
}

// The right-hand matrix acts first. translate(10, 0) * scale(2, 2) takes (1, 1) to (12, 2), while
// the opposite order takes it to (22, 2).
Affine Affine::operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,     a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.e + c * o.f + e, b * o.e + d * o.f + f};
}

static bool ends_with(const std::string& s, const std::string& tail) {
    // The length test has to come first: the subtraction is unsigned and would wrap around for a
    // string shorter than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

SurfacePtr load_image(const std::string& path, int width, int height, std::string& error) {
    SDL_Surface* raw = nullptr;
    if (ends_with(path, ".svg")) {
        SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
        if (!rw) {
            error = "cannot open " + path;
            return nullptr;
        }
        raw = IMG_LoadSizedSVG_RW(rw, width, height);
        // The SVG loader leaves the stream open, so it is closed here whether or not the load
        // worked.
        SDL_RWclose(rw);
    } else {
        raw = IMG_Load(path.c_str());
    }
    if (!raw) {
        error = "cannot load " + path + ": " + IMG_GetError();
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    return SurfacePtr(rgba);
}

std::pair<float, float> svg_natural_size(const std::string& path) {
    std::ifstream in(path);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // Cuts the buffer to what was really read, so a short file is not searched with its zero
    // padding. A file that cannot be opened leaves it empty, and the result is {0, 0}.
    head.resize(static_cast<size_t>(in.gcount()));
    std::smatch m;
    // [^>]* keeps the match inside the opening svg tag, and the whitespace before width stops
    // stroke-width from matching. The quote must follow the digits directly, so "100%" or "100px"
    // does not match and that side stays 0.
    const std::regex w_re("<svg[^>]*\\swidth=\"([0-9.]+)\"");
    const std::regex h_re("<svg[^>]*\\sheight=\"([0-9.]+)\"");
    float w = 0, h = 0;
    if (std::regex_search(head, m, w_re)) w = std::stof(m[1]);
    if (std::regex_search(head, m, h_re)) h = std::stof(m[1]);
    return {w, h};
}

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

Canvas::~Canvas() {
    // Order matters: destroying the renderer also frees its textures, so they go first, and the
    // surface goes last because the renderer draws into it.
    for (auto& [key, tex] : textures_) SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
}

// Clearing ignores the blend mode, so a translucent colour replaces the pixels here, while rect
// mixes it with what is already there.
void Canvas::fill(SDL_Color color) {
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderClear(renderer_);
}

void Canvas::rect(SDL_Rect area, SDL_Color color) {
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderFillRect(renderer_, &area);
}

void Canvas::checker(SDL_Rect area, int cell, SDL_Color a, SDL_Color b) {
    for (int y = 0; y < area.h; y += cell) {
        for (int x = 0; x < area.w; x += cell) {
            const bool odd = ((x / cell) + (y / cell)) % 2 != 0;
            // Squares at the right and bottom edges are cut to the area: a width of 50 with cells
            // of 20 gives 20, 20 and 10.
            rect({area.x + x, area.y + y, std::min(cell, area.w - x), std::min(cell, area.h - y)},
                 odd ? a : b);
        }
    }
}

SDL_Texture* Canvas::texture_for(const std::string& path, int w, int h, std::string& error) {
    // The size is part of the key because an SVG rasterised at another size is a different
    // texture. The canvas owns what is returned.
    const std::string key = path + "@" + std::to_string(w) + "x" + std::to_string(h);
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    SurfacePtr s = load_image(path, w, h, error);
    if (!s) return nullptr;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, s.get());
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    textures_[key] = tex;
    return tex;
}

bool Canvas::draw_image(const std::string& path, const Affine& m, int pixel_w, int pixel_h,
                        SDL_Color tint, std::string& error) {
    SDL_Texture* tex = texture_for(path, std::max(1, pixel_w), std::max(1, pixel_h), error);
    if (!tex) return false;
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        auto [x, y] = m.apply(corners[i][0], corners[i][1]);
        v[i].position = {x, y};
        v[i].color = tint;
        // Texture rows run downwards while the unit square has y up, so v is flipped: corner (0,
        // 0) takes the bottom row, at v = 1.
        v[i].tex_coord = {corners[i][0], 1.0f - corners[i][1]};
    }
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    return SDL_RenderGeometry(renderer_, tex, v, 4, indices, 6) == 0;
}

bool Canvas::draw_fitted(const std::string& path, SDL_Rect area, std::string& error) {
    SurfacePtr s = load_image(path, area.w, area.h, error);
    if (!s) return false;
    const int x = area.x + (area.w - s->w) / 2;
    const int y = area.y + (area.h - s->h) / 2;
    blit(s.get(), x, y);
    return true;
}

void Canvas::blit(SDL_Surface* surface, int x, int y, float alpha) {
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(tex, static_cast<Uint8>(std::clamp(alpha, 0.0f, 1.0f) * 255));
    SDL_Rect dst{x, y, surface->w, surface->h};
    SDL_RenderCopy(renderer_, tex, nullptr, &dst);
    SDL_DestroyTexture(tex);
}

bool Canvas::save_png(const std::string& path) const {
    // Drawing commands may still be queued in the renderer; presenting carries them out, so the
    // surface is complete before it is written.
    SDL_RenderPresent(renderer_);
    return IMG_SavePNG(surface_, path.c_str()) == 0;
}

}  // namespace preview
