// Rasterising SVG files the way the game does, and a software canvas to compose them on.
#pragma once

#include <SDL2/SDL.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace preview {

// 2x3 affine matrix: x' = a*x + c*y + e, y' = b*x + d*y + f.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    static Affine translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Affine scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine rotate_deg(float degrees);
    Affine operator*(const Affine& o) const;
    std::pair<float, float> apply(float x, float y) const {
        return {a * x + c * y + e, b * x + d * y + f};
    }
};

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Loads an SVG (IMG_LoadSizedSVG_RW, aspect kept inside width x height) or any other image.
// Returns null and fills error on failure.
SurfacePtr load_image(const std::string& path, int width, int height, std::string& error);

// Natural size of an SVG file (its width/height attributes), or {0, 0} when unknown.
std::pair<float, float> svg_natural_size(const std::string& path);

// An RGBA canvas with a software renderer on it.
class Canvas {
  public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    SDL_Renderer* renderer() const { return renderer_; }

    void fill(SDL_Color color);
    void checker(SDL_Rect area, int cell, SDL_Color a, SDL_Color b);
    void rect(SDL_Rect area, SDL_Color color);
    // Draws an image file so that its unit square (0,0)-(1,1), y up, lands under the matrix
    // (which maps unit-square coordinates to canvas pixels). pixel_w/h: raster size to ask for.
    bool draw_image(const std::string& path, const Affine& unit_to_canvas, int pixel_w, int pixel_h,
                    SDL_Color tint, std::string& error);
    // Draws an image fitted and centred inside a canvas rectangle.
    bool draw_fitted(const std::string& path, SDL_Rect area, std::string& error);
    // Blits a surface (e.g. text) at a position.
    void blit(SDL_Surface* surface, int x, int y, float alpha = 1.0f);
    bool save_png(const std::string& path) const;

  private:
    SDL_Texture* texture_for(const std::string& path, int w, int h, std::string& error);

    int width_;
    int height_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::map<std::string, SDL_Texture*> textures_;
};

}  // namespace preview
