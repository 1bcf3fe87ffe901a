// Everything that turns one engine's scene into a picture: the texture, font, text and effect
// caches and the world and interface drawers, bound to one drawing surface.
//
// Both front ends use it the same way: after each engine step, simulate() with the frame's game
// time, then draw(); the headless one reads the frame back, the window presents it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/present/font_library.h"
#include "platform/present/particles.h"
#include "platform/present/render_device.h"
#include "platform/present/text_renderer.h"
#include "platform/present/texture_cache.h"
#include "platform/present/ui_drawer.h"
#include "platform/present/world_drawer.h"

namespace platform {

class Engine;

class Presenter {
  public:
    // `font_dirs` empty: the usual places (see FontLibrary::default_search_dirs).
    Presenter(Engine& engine, RenderDevice& device, std::vector<std::string> font_dirs = {});
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Advances the particle simulations by the last frame's game time.
    void simulate();
    // Draws the active scene (world, then interface) into the device's frame.
    void draw();
    // simulate() and draw(), then the frame as pixels.
    PixelImage capture();

    Color background{0.09f, 0.10f, 0.13f, 1};

    RenderDevice& device() { return device_; }
    TextureCache& textures() { return textures_; }
    FontLibrary& fonts() { return fonts_; }
    TextRenderer& text() { return text_; }
    ParticleEffectLibrary& effects() { return effects_; }
    WorldDrawer& world() { return world_; }
    UiDrawer& ui() { return ui_; }

  private:
    Engine& engine_;
    RenderDevice& device_;
    TextureCache textures_;
    FontLibrary fonts_;
    TextRenderer text_;
    ParticleEffectLibrary effects_;
    WorldDrawer world_;
    UiDrawer ui_;
    int drawn_width_ = 0;  // the output size of the last draw
    int drawn_height_ = 0;
};

}  // namespace platform
