// Binding the drawers to an engine; see presenter.h.
#include "platform/present/presenter.h"

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/store/log.h"

namespace platform {

namespace {

// Binds an engine to the drawing caches and drawers and runs a frame through them. simulate()
// feeds the engine's last time step to the particles, draw() paints world then interface, and
// capture() does both and reads the pixels back. Setup and each draw also tell the engine the
// screen's shape.
std::string assets_root(const Engine& engine) {
    std::string root = engine.asset_path("").string();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

std::vector<std::string> font_dirs_or_default(std::vector<std::string> dirs) {
    if (dirs.empty()) return FontLibrary::default_search_dirs(GAME_SOURCE_ROOT);
    return dirs;
}

}  // namespace

// The drawers take the caches in their constructors, so the members must stay declared caches
// first.
Presenter::Presenter(Engine& engine, RenderDevice& device, std::vector<std::string> font_dirs)
    : engine_(engine),
      device_(device),
      textures_(device.sdl(), assets_root(engine), engine.log(), device.output_format()),
      fonts_(font_dirs_or_default(std::move(font_dirs)), engine.log()),
      text_(device.sdl(), fonts_, engine.log()),
      effects_(assets_root(engine), engine.log()),
      world_(device, textures_, effects_),
      ui_(device, textures_, text_) {
    // Layout and presses follow the screen's shape from the first frame on.
    engine.set_screen(device.letterbox().screen(device.output_width(), device.output_height()));
}

void Presenter::simulate() {
    if (Scene* scene = engine_.scene()) world_.simulate(*scene, engine_.clock().delta_time());
}

void Presenter::draw() {
    if (device_.output_width() != drawn_width_ || device_.output_height() != drawn_height_) {
        // Rasters are made at the size they are drawn: a new screen size wants new ones.
        if (drawn_width_ != 0) textures_.forget_sized_rasters();
        // Remembered so that the rasters are dropped once per change, not on each frame.
        drawn_width_ = device_.output_width();
        drawn_height_ = device_.output_height();
    }
    engine_.set_screen(device_.letterbox().screen(device_.output_width(), device_.output_height()));
    device_.begin_frame(background);
    if (Scene* scene = engine_.scene()) {
        world_.draw(engine_, *scene, engine_.camera());
        ui_.draw(*scene, engine_.ui(), engine_.clock().unscaled_time());
    }
    // Both caches are told of the frame's end even when there is no scene and just the background
    // was drawn.
    text_.end_frame();
    textures_.end_frame();
}

// Advances the particles itself, so calling it after simulate() in the same engine step would move
// them twice.
PixelImage Presenter::capture() {
    simulate();
    draw();
    return device_.read_pixels();
}

}  // namespace platform
