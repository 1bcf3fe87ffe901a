// The game in a browser page: the same build list and frame as the desktop game, driven by the
// browser's frame callback instead of a loop of our own, so no frame ever blocks the page.
// The page (tools/web/shell.html) has mounted the saved progress at /data before this runs;
// what the menu and level 1 read was downloaded into /game, and the rest (sounds above all)
// arrives while the player plays (dezhban_later_arrived). The sound device opens at the
// player's first press, as browsers let a page sound only after one; the interface's own clicks
// are in the first package, and the music starts when the rest has come.
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/game_setup.h"
#include "app/sound_mix.h"
#include "app/window_input.h"
#include "battle/game_manager.h"
#include "daily/kept_run.h"
#include "daily/run_record.h"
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
#include "progress/keys.h"

extern "C" {
void dezhban_keep_runtime();
void dezhban_sync_progress();
void dezhban_first_frame();
void dezhban_edit_field(float x, float y, float w, float h, const char* text, int limit);
void dezhban_end_edit();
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
    bool drawn = false;
    ObjectRef edited;  // the text field the page's own input element stands over
    Rect edited_at;    // where that input element was put, in page pixels
    bool storage_told = false;
    MixerAudio* mixer = nullptr;  // the engine's sound back end once the device is open
    bool later_here = false;      // the second package's files are in /game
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

// A canvas point in page (CSS) pixels, the unit of the page's elements and of its taps.
Vec2 page_point(Browser& b, Vec2 canvas) {
    const Vec2 px = b.device->letterbox().canvas_to_pixels(canvas);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(b.device->window(), &ww, &wh);
    const float sx = static_cast<float>(ww) / static_cast<float>(b.device->output_width());
    const float sy = static_cast<float>(wh) / static_cast<float>(b.device->output_height());
    return {px.x * sx, px.y * sy};
}

// A page cannot close its own tab: leaving a battle returns to the menu, and the menu's back
// key does nothing, as a browser game's player expects.
void follow_quit(Engine& engine) {
    if (!engine.quit_requested()) return;
    engine.cancel_quit();
    if (engine.active_scene_index() > 0) {
        engine.clock().set_time_scale(1);
        engine.load_scene(0);
    }
}

// A phone opens its keyboard only for a real input element: while a text field of the game has
// the focus, the page lays one over it (the page sends what is typed to dezhban_field_text).
void follow_text_field(Browser& b) {
    InputField* field = b.engine->ui().focused_field();
    GameObject* object = field && field->focused() ? &field->object() : nullptr;
    if (!object) {
        if (b.edited) dezhban_end_edit();
        b.edited.reset();
        return;
    }
    auto* rect = object->get_component<RectTransform>();
    if (!rect) return;
    const Rect r = rect->canvas_rect();
    const Vec2 a = page_point(b, {r.x, r.y + r.h});
    const Vec2 c = page_point(b, {r.x + r.w, r.y});
    const Rect at{a.x, a.y, c.x - a.x, c.y - a.y};
    if (b.edited.get() == object && at == b.edited_at) return;
    b.edited = ObjectRef(object);
    b.edited_at = at;
    dezhban_edit_field(at.x, at.y, at.w, at.h, field->text().c_str(), field->character_limit);
}

void open_sound(Browser& b) {
    if (b.mixer) return;
    MixerOptions options = app::game_mix();
    // Until the second package has come, a clip not in the first one is on its way.
    if (!b.later_here) options.arriving = {"sounds/"};
    if (auto mixer =
            MixerAudio::open(b.engine->asset_path("").string(), b.engine->log(), options)) {
        b.mixer = mixer.get();
        b.engine->set_audio(std::move(mixer));
    }
}

bool is_press(const SDL_Event& e) {
    return e.type == SDL_FINGERDOWN || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_KEYDOWN;
}

// A finger's target is at least 44 page pixels on any screen: small buttons take presses that
// near them (UiSystem::hit_test).
void follow_touch_size(Browser& b) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(b.device->window(), &ww, &wh);
    const float page_per_canvas = b.device->letterbox().scale * static_cast<float>(ww) /
                                  static_cast<float>(std::max(1, b.device->output_width()));
    if (page_per_canvas > 0) b.engine->ui().set_min_touch(44 / page_per_canvas);
}

void frame(void*) {
    Browser& b = browser();
    follow_touch_size(b);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Opened before the press is handled, so that the press's own click is heard.
        if (!b.mixer && is_press(e)) open_sound(b);
        app::handle_event(e, *b.engine, *b.device);
    }
    follow_text_field(b);
    const double now = app::now_seconds();
    // A hidden tab gets no frames; coming back must not become one giant step.
    // A recorded battle runs in fixed frames, so that its record replays the same.
    b.engine->step(b.engine->fixed_steps() ? platform::Engine::kFixedStep
                                           : std::clamp(now - b.last, 0.0, 0.1));
    b.last = now;
    b.presenter->simulate();
    b.presenter->draw();
    b.device->present();
    follow_quit(*b.engine);
    if (!b.drawn) {
        b.drawn = true;
        dezhban_first_frame();
    }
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
           ",\"levelG\":" + std::to_string(e.store().get(progress::kLevel)) +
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
    const Vec2 at = page_point(b, canvas);
    answer = std::to_string(at.x) + "," + std::to_string(at.y);
    return answer.c_str();
}

// For the page's tests: "stored" KEY, the progress value; "children" NAME, how many children
// the shown object of that name has; "text" NAME, the length in bytes of its label's text (-1
// when none is shown); "load" NAME loads the scene of that name (1, or 0 when the build has
// none).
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
    if (k == "text") {
        const auto* label = o ? o->get_component<Text>() : nullptr;
        return label ? static_cast<int>(label->text.size()) : -1;
    }
    return -1;
}

// The page: the second package (sounds, the later chapters' art) is in /game now.
extern "C" EMSCRIPTEN_KEEPALIVE void dezhban_later_arrived() {
    Browser& b = browser();
    b.later_here = true;
    if (b.mixer) b.mixer->arrived();
}

// The page: the tab was hidden (1) or shown again (0). A battle being fought pauses behind its
// panel, which the player finds open on return; the page silences the sound itself.
extern "C" EMSCRIPTEN_KEEPALIVE void dezhban_page_hidden(int hidden) {
    Browser& b = browser();
    if (!hidden || !b.engine || !b.engine->scene()) return;
    if (auto* gm = b.engine->scene()->find_object_of_type<battle::GameManager>())
        if (!gm->pause_open() && !gm->Showtutorial) gm->Show_PanelStop();
}

// The page: the browser's storage refused progress ("unavailable": no storage at all, or one
// that fails to open; "full": the quota is spent). The player is told once, in the notice panel;
// the game plays on with what it holds in memory.
extern "C" EMSCRIPTEN_KEEPALIVE void dezhban_storage_fault(const char* kind) {
    Browser& b = browser();
    if (!b.engine || b.storage_told) return;
    b.storage_told = true;
    const std::string key =
        std::string_view(kind) == "full" ? "web.storage_full" : "web.storage_unavailable";
    b.engine->notices().push_back(b.engine->strings().get(key));
}

// For the page's tests: the kept daily run's record as the service receives it ("" when none),
// for the desktop build's replay to compare frame by frame.
extern "C" EMSCRIPTEN_KEEPALIVE const char* dezhban_daily_record() {
    static std::string text;
    Browser& b = browser();
    const auto run = b.engine ? daily::kept_run(b.engine->store()) : std::nullopt;
    text = run ? daily::encode(*run) : "";
    return text.c_str();
}

// The page's input element over the focused text field: its whole text, and whether the player
// pressed the keyboard's enter (which ends the edit, as on the desktop).
extern "C" EMSCRIPTEN_KEEPALIVE void dezhban_field_text(const char* text, int enter) {
    Browser& b = browser();
    InputField* field = b.engine ? b.engine->ui().focused_field() : nullptr;
    if (!field) return;
    std::string clean;
    for (const char* c = text; *c; ++c)
        if (static_cast<unsigned char>(*c) >= 0x20) clean += *c;  // no control characters
    field->set_text(std::move(clean));
    if (enter) field->blur();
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
    EM_ASM(performance.mark('dezhban-scene-built'));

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
    // Without the second package (a page of an older shape) the sounds are here already.
    b.later_here = !EM_ASM_INT(return Module.laterPackage ? 1 : 0);
    if (const char* fault = std::getenv("DEZHBAN_STORAGE_FAULT")) dezhban_storage_fault(fault);
    b.presenter = std::make_unique<Presenter>(*b.engine, *b.device);
    b.last = app::now_seconds();
    b.stamp = store_stamp(*b.engine);
    EM_ASM(performance.mark('dezhban-started'));  // the load benchmark's milestones
    emscripten_set_main_loop_arg(frame, nullptr, 0, true);
    return 0;
}
