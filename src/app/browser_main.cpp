// The game in a browser page: the same build list and frame as the desktop game, driven by the
// browser's frame callback instead of a loop of our own, so no frame ever blocks the page.
// The page (tools/web/shell.html) has mounted the saved progress at /data before this runs;
// art, content and the font were downloaded into /game.
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/game_setup.h"
#include "app/sound_mix.h"
#include "app/window_input.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/present/audio_mixer.h"
#include "platform/present/presenter.h"
#include "platform/present/render_device.h"
#include "platform/present/sdl_system.h"
#include "platform/scene.h"
#include "platform/store/log.h"
#include "platform/store/progress_store.h"
#include "platform/ui.h"

extern "C" {
void dezhban_keep_runtime();
void dezhban_sync_progress();
}

namespace {

using namespace platform;

struct Browser {
    std::unique_ptr<Engine> engine;
    std::unique_ptr<SdlSystem> sdl;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<Presenter> presenter;
    double last = 0;
    std::string stamp;  // the store's files as last written through to the browser's storage
};

// Size and change time of the store's files: the store writes each value before set() returns,
// so a changed stamp after a frame means a write to carry over to the browser's storage.
std::string store_stamp(Engine& engine) {
    std::string stamp;
    const std::string file = engine.store().file().string();
    for (const std::string& f : {file, file + "-wal"}) {
        struct stat st {};
        if (stat(f.c_str(), &st) == 0)
            stamp += std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                     std::to_string(st.st_mtim.tv_nsec) + ";";
    }
    return stamp;
}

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
    // A recorded battle runs in fixed frames, so that its record replays the same.
    b.engine->step(b.engine->fixed_steps() ? platform::Engine::kFixedStep
                                           : std::clamp(now - b.last, 0.0, 0.1));
    b.last = now;
    b.presenter->simulate();
    b.presenter->draw();
    b.device->present();
    if (std::string stamp = store_stamp(*b.engine); stamp != b.stamp) {
        b.stamp = std::move(stamp);
        dezhban_sync_progress();
    }
}

}  // namespace

// For the page and its tests: where the game is, as JSON.
extern "C" EMSCRIPTEN_KEEPALIVE const char* dezhban_state() {
    static std::string json;
    Browser& b = browser();
    if (!b.engine) return "{}";
    Engine& e = *b.engine;
    json = "{\"scene\":" + std::to_string(e.active_scene_index()) +
           ",\"levelG\":" + std::to_string(e.store().get("levelG")) +
           ",\"time\":" + std::to_string(e.clock().time()) + "}";
    return json.c_str();
}

// For the page's tests: the page point (CSS pixels) a player taps to press the shown interface
// element or world object of that name; "" when nothing of that name is shown.
extern "C" EMSCRIPTEN_KEEPALIVE const char* dezhban_locate(const char* name) {
    static std::string answer;
    Browser& b = browser();
    GameObject* o = b.engine && b.engine->scene() ? b.engine->scene()->find(name) : nullptr;
    if (!o || !b.device) return "";
    Vec2 canvas;
    if (auto* r = o->get_component<RectTransform>()) {
        canvas = r->canvas_center();
    } else {
        const Vec3 p = o->position();
        canvas = b.engine->camera().world_to_canvas({p.x, p.y});
    }
    const Vec2 px = b.device->letterbox().canvas_to_pixels(canvas);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(b.device->window(), &ww, &wh);
    const float sx = static_cast<float>(ww) / static_cast<float>(b.device->output_width());
    const float sy = static_cast<float>(wh) / static_cast<float>(b.device->output_height());
    answer = std::to_string(px.x * sx) + "," + std::to_string(px.y * sy);
    return answer.c_str();
}

// For the page's tests: "stored" KEY, the progress value; "children" NAME, how many children
// the shown object of that name has (-1 when none is shown); "load" NAME loads the scene of
// that name (1, or 0 when the build has none).
extern "C" EMSCRIPTEN_KEEPALIVE int dezhban_query(const char* kind, const char* name) {
    Browser& b = browser();
    if (!b.engine) return -1;
    const std::string_view k = kind;
    if (k == "stored") return b.engine->store().get(name);
    if (k == "load") {
        if (!b.engine->scene_index(name)) return 0;
        b.engine->load_scene(std::string_view(name));
        return 1;
    }
    GameObject* o = b.engine->scene() ? b.engine->scene()->find(name) : nullptr;
    if (k == "children") return o ? static_cast<int>(o->child_count()) : -1;
    return -1;
}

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
    // The page's whole size; the window follows the page when it changes shape.
    DeviceOptions options;
    options.width = std::max(320, EM_ASM_INT(return window.innerWidth));
    options.height = std::max(180, EM_ASM_INT(return window.innerHeight));
    b.device = RenderDevice::create(options, error, b.engine->log());
    if (!b.device) {
        b.engine->log().error(error);
        return 1;
    }
    if (auto mixer =
            MixerAudio::open(b.engine->asset_path("").string(), b.engine->log(), app::game_mix()))
        b.engine->set_audio(std::move(mixer));
    b.presenter = std::make_unique<Presenter>(*b.engine, *b.device);
    b.last = app::now_seconds();
    b.stamp = store_stamp(*b.engine);
    emscripten_set_main_loop_arg(frame, nullptr, 0, true);
    return 0;
}
