// One drawing surface for both front ends: a desktop window (hardware renderer, software
// fallback, resizable, fullscreen toggle) or a headless software renderer over a plain surface.
//
// Drawing happens in output pixels, y down. The 1920x1080 interface and the world camera are
// fitted into the largest 16:9 area of the output (the letterbox); on a screen of another shape
// the drawing goes on past that frame to the screen's edges (see Letterbox::screen).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"

namespace platform {

class Log;

// The interface's reference screen, which the letterbox fits into the output.
inline constexpr float kCanvasWidth = 1920;
inline constexpr float kCanvasHeight = 1080;

struct DeviceOptions {
    bool headless = false;
    int width = 1920;  // headless: the image size; window: the first window size
    int height = 1080;
    bool software = false;  // window: use the software renderer from the start
    bool fullscreen = false;
    std::string title = "دژبان";
};

// The 16:9 area of the output, and how many output pixels one canvas unit covers.
struct Letterbox {
    SDL_FRect area{0, 0, 1920, 1080};
    float scale = 1;
    // Canvas units (1920x1080, origin bottom-left, y up) to output pixels and back.
    Vec2 canvas_to_pixels(Vec2 canvas) const {
        return {area.x + canvas.x * scale, area.y + area.h - canvas.y * scale};
    }
    Vec2 pixels_to_canvas(Vec2 px) const {
        return {(px.x - area.x) / scale, (area.y + area.h - px.y) / scale};
    }
    // The whole output in canvas units: the frame (0, 0, 1920, 1080) with what lies beyond it
    // on each side.
    Rect screen(int width, int height) const {
        const Vec2 low = pixels_to_canvas({0, static_cast<float>(height)});
        return {low.x, low.y, static_cast<float>(width) / scale,
                static_cast<float>(height) / scale};
    }
};

struct Pixel {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

// A frame read back from the output, RGBA, rows top to bottom.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    Pixel at(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // An error message when the file could not be written.
    std::optional<std::string> save_png(const std::string& path) const;
};

// Corners in output pixels: top-left, top-right, bottom-right, bottom-left of the texture.
struct Quad {
    Vec2 p[4];
};

// The part of a texture a quad shows, in 0..1 (v down, as textures are stored).
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

enum class Blend { Alpha, Add };

// What one frame asked of the renderer, for the benchmarks: how many copies, fills and
// triangle batches, and how many output pixels the copies covered.
struct DrawStats {
    size_t copies = 0;
    size_t scaled_copies = 0;  // copies whose source and destination differ in size
    size_t fills = 0;
    size_t triangle_batches = 0;
    double copied_pixels = 0;
    double scaled_pixels = 0;
};

SDL_Color to_sdl(Color c);

class RenderDevice {
  public:
    // Null with `error` filled when no renderer could be made.
    static std::unique_ptr<RenderDevice> create(const DeviceOptions& options, std::string& error,
                                                Log& log);
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;
    ~RenderDevice();

    // Marks `texture` as one flat colour (`color` outlives it): an upright quad of it is then a
    // filled rectangle, a fraction of the cost of a scaled copy.
    static void mark_flat(SDL_Texture* texture, const SDL_Color* color);
    // Marks `texture` as opaque in every pixel: drawn untinted it is copied without blending,
    // which lets a software renderer scale it straight into the output (a blended scaled copy
    // goes through a temporary image of the drawn size) when it is in the output's format.
    static void mark_opaque(SDL_Texture* texture);
    // The pixel format of what is drawn on.
    uint32_t output_format() const;

    SDL_Renderer* sdl() const { return renderer_; }
    SDL_Window* window() const { return window_; }
    bool headless() const { return window_ == nullptr; }
    const std::string& renderer_name() const { return renderer_name_; }
    int output_width() const { return width_; }
    int output_height() const { return height_; }
    const Letterbox& letterbox() const { return letterbox_; }

    // Re-reads the output size after the window was resized.
    void refresh_size();
    void toggle_fullscreen();
    bool fullscreen() const { return fullscreen_; }

    // Clears the bars to black and the 16:9 area to `background`, and clips drawing to it.
    void begin_frame(Color background);
    // The frame drawn so far; read it before present().
    PixelImage read_pixels() const;
    void present();

    void fill_rect(const SDL_FRect& rect, Color color, Blend blend = Blend::Alpha);
    void outline_rect(const SDL_FRect& rect, Color color, float thickness);
    // A textured quad with a tint (colour and opacity); a null texture draws flat colour.
    void draw_quad(SDL_Texture* texture, const Quad& quad, Color tint, Blend blend = Blend::Alpha,
                   const UvRect& uv = {});
    // Triangles with their own colours and texture coordinates.
    void draw_triangles(SDL_Texture* texture, const std::vector<SDL_Vertex>& vertices,
                        const std::vector<int>& indices, Blend blend = Blend::Alpha);

    // Counted since the last begin_frame().
    const DrawStats& stats() const { return stats_; }

    // Clipping in output pixels; each push intersects with the clip in force.
    void push_clip(const SDL_FRect& rect);
    void pop_clip();
    // False while the clip in force is empty: nothing would show.
    bool clip_visible() const {
        return clip_stack_.empty() || (clip_stack_.back().w > 0 && clip_stack_.back().h > 0);
    }
    SDL_Rect current_clip() const;

  private:
    RenderDevice() = default;
    void apply_clip();
    bool copy_upright(SDL_Texture* texture, const Quad& quad, SDL_Color c, Blend blend,
                      const UvRect& uv, bool opaque);
    bool copy_scaled_through_scratch(SDL_Texture* texture, const SDL_Rect& src,
                                     const SDL_FRect& dst, SDL_Color c, SDL_BlendMode mode);
    SDL_Texture* scratch_for(uint32_t format, int w, int h);

    Log* log_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // headless target
    SDL_Renderer* renderer_ = nullptr;
    std::string renderer_name_;
    int width_ = 0;
    int height_ = 0;
    bool fullscreen_ = false;
    Letterbox letterbox_;
    std::vector<SDL_Rect> clip_stack_;
    DrawStats stats_;
    std::vector<SDL_Vertex> quad_vertices_ = std::vector<SDL_Vertex>(4);
    bool software_ = false;
    // Software renderer: small scaled copies are scaled into one of these, kept from frame to
    // frame, then copied at their size (SDL would make and free an image for each).
    struct Scratch {
        SDL_Texture* texture = nullptr;
        uint32_t format = 0;
        int width = 0;
        int height = 0;
    };
    std::vector<Scratch> scratch_;
};

}  // namespace platform
