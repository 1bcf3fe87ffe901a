// The crowded battle of bench/battle (every tile held, half the enemies archers) drawn in a
// browser page, for the frame rate a phone's browser gets: tools/web/crowd_test.js counts the
// page's frames. The enemy count comes from the page (?enemies=N, 200 by default).
#include <emscripten/emscripten.h>

#include <algorithm>
#include <memory>
#include <string>

#include "../battle/crowded_battle.h"
#include "platform/present/presenter.h"
#include "platform/present/render_device.h"
#include "platform/present/sdl_system.h"
#include "platform/store/log.h"

namespace {

using namespace platform;

struct Crowd {
    std::unique_ptr<bench::CrowdedBattle> battle;
    std::unique_ptr<SdlSystem> sdl;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<Presenter> presenter;
};

Crowd& crowd() {
    static Crowd c;
    return c;
}

void frame(void*) {
    Crowd& c = crowd();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    c.battle->frame();
    c.presenter->simulate();
    c.presenter->draw();
    c.device->present();
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int dezhban_crowd_enemies() {
    return crowd().battle ? crowd().battle->enemies() : -1;
}

int main() {
    Crowd& c = crowd();
    const int enemies = std::clamp(
        EM_ASM_INT({ return Number(new URLSearchParams(location.search).get('enemies')) || 200; }),
        2, 1600);
    c.battle = std::make_unique<bench::CrowdedBattle>(enemies, true);
    Engine& engine = c.battle->engine();
    std::string error;
    c.sdl = SdlSystem::start({.headless = false, .audio = false}, error, engine.log());
    DeviceOptions options;
    options.width = std::max(320, EM_ASM_INT(return window.innerWidth));
    options.height = std::max(180, EM_ASM_INT(return window.innerHeight));
    if (c.sdl) c.device = RenderDevice::create(options, error, engine.log());
    if (!c.device) {
        engine.log().error(error);
        return 1;
    }
    c.presenter = std::make_unique<Presenter>(engine, *c.device);
    emscripten_set_main_loop_arg(frame, nullptr, 0, true);
    return 0;
}
