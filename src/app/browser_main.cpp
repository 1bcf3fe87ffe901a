// The game in a browser page: the same build list and frame as the desktop game, driven by the
// browser's frame callback instead of a loop of our own, so no frame ever blocks the page.
// The page (tools/web/shell.html) has mounted the saved progress at /data before this runs;
// art, content and the font were downloaded into /game.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "app/game_setup.h"
#include "app/window_input.h"
#include "platform/engine.h"
#include "platform/present/audio_mixer.h"
#include "platform/present/presenter.h"
#include "platform/present/render_device.h"
#include "platform/present/sdl_system.h"
#include "platform/store/log.h"

extern "C" {
void dezhban_keep_runtime();
}

namespace {

using namespace platform;

struct Browser {
    std::unique_ptr<Engine> engine;
    std::unique_ptr<SdlSystem> sdl;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<Presenter> presenter;
    double last = 0;
};

Browser& browser() {
    static Browser b;
    return b;
}

void frame(void*) {
    Browser& b = browser();
    SDL_Event e;
    while (SDL_PollEvent(&e)) app::handle_event(e, *b.engine, *b.device);
    app::follow_text_focus(*b.engine);
    const double now = app::now_seconds();
    // A hidden tab gets no frames; coming back must not become one giant step.
    b.engine->step(std::clamp(now - b.last, 0.0, 0.1));
    b.last = now;
    b.presenter->simulate();
    b.presenter->draw();
    b.device->present();
}

}  // namespace

int main() {
    dezhban_keep_runtime();
    Browser& b = browser();
    EngineConfig config;
    config.seed =
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    config.data_dir = "/data";
    config.assets_dir = "/game/assets";
    config.content_dir = "/game/content";
    setenv("DEZHBAN_FONT_DIR", "/game/fonts/vazirmatn", 0);
    b.engine = std::make_unique<Engine>(config);
    app::build_game(*b.engine);
    b.engine->load_scene(0);

    std::string error;
    b.sdl = SdlSystem::start({.headless = false, .audio = false}, error, b.engine->log());
    if (!b.sdl) {
        b.engine->log().error(error);
        return 1;
    }
    DeviceOptions options;
    options.width = 1920;
    options.height = 1080;
    b.device = RenderDevice::create(options, error, b.engine->log());
    if (!b.device) {
        b.engine->log().error(error);
        return 1;
    }
    if (auto mixer = MixerAudio::open(b.engine->asset_path("").string(), b.engine->log()))
        b.engine->set_audio(std::move(mixer));
    b.presenter = std::make_unique<Presenter>(*b.engine, *b.device);
    b.last = app::now_seconds();
    emscripten_set_main_loop_arg(frame, nullptr, 0, true);
    return 0;
}
