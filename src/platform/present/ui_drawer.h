// Draws the interface canvases over the world: images (with horizontal, vertical and radial
// fill), text, buttons with their pressed and not-interactable tints, input fields with a
// blinking caret, sliders, and scroll views that clip their content.
//
// Layout, state and events belong to the widgets model (platform/ui.h); this only looks.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/math.h"
#include "platform/ui.h"

namespace platform {

class RenderDevice;
class Scene;
class TextRenderer;
class TextureCache;

class UiDrawer {
  public:
    UiDrawer(RenderDevice& device, TextureCache& textures, TextRenderer& text)
        : device_(device), textures_(textures), text_(text) {}

    void draw(Scene& scene, const UiSystem& ui, double unscaled_time);
    size_t drawn() const { return drawn_; }

  private:
    void draw_cover(const Image& image, const SDL_FRect& px, Color color, float pivot_y);
    void draw_image(const Image& image, const RectTransform& rect, Color color);
    void draw_fill(SDL_Texture* texture, const SDL_FRect& px, const Image& image, Color color);
    void draw_radial(SDL_Texture* texture, const SDL_FRect& px, float amount, int origin,
                     Color color);
    void draw_text(const Text& text, const RectTransform& rect, Color tint, float alpha,
                   bool caret);
    SDL_FRect to_pixels(const Rect& canvas) const;

    RenderDevice& device_;
    TextureCache& textures_;
    TextRenderer& text_;
    std::vector<GameObject*> order_;  // the draw order, its buffer kept from frame to frame
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    size_t drawn_ = 0;
};

}  // namespace platform
