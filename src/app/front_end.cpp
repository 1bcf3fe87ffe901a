// The window loop (events, fixed pacing, drawing) and the headless screenshot loop.
#include "app/front_end.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "app/sound_mix.h"
#include "app/start_up_heap.h"
#include "app/window_input.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/present/audio_mixer.h"
#include "platform/present/presenter.h"
#include "platform/present/raster_cache.h"
#include "platform/present/render_device.h"
#include "platform/present/sdl_system.h"
#include "platform/store/log.h"

namespace app {

using namespace platform;

namespace {

// Waits until `deadline`: sleeps while more than two milliseconds are left, then spins, since
// a sleep may overshoot by a millisecond or more.
void wait_until(double deadline) {
    for (;;) {
        const double left = deadline - now_seconds();
        if (left <= 0) return;
        if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.002) * 1000));
    }
}

bool save_screenshot(Engine& engine, const RenderDevice& device, const std::string& file) {
    const PixelImage image = device.read_pixels();
    if (auto problem = image.save_png(file)) {
        engine.log().error(*problem);
        return false;
    }
    engine.log().info("wrote " + file);
    return true;
}

}  // namespace

int run_window(Engine& engine, const Options& options) {
    std::string error;
    // The mixer starts sound itself, trying the drivers one by one.
    auto sdl = SdlSystem::start({.headless = false, .audio = false}, error, engine.log());
    if (!sdl) {
        engine.log().error(error);
        return 1;
    }
    DeviceOptions device_options;
    device_options.width = options.width;
    device_options.height = options.height;
    device_options.software = options.software;
    device_options.fullscreen = options.fullscreen;
    auto device = RenderDevice::create(device_options, error, engine.log());
    if (!device) {
        engine.log().error(error);
        return 1;
    }
    engine.log().info("drawing with the " + device->renderer_name() + " renderer");
    engine.url_opener = open_url_with_system;
    if (auto mixer = MixerAudio::open(engine.asset_path("").string(), engine.log(), game_mix()))
        engine.set_audio(std::move(mixer));
    {
        Presenter presenter(engine, *device);
        presenter.textures().use_disk_cache(RasterCache(RasterCache::default_dir()));
        const double frame = 1.0 / engine.clock().target_frame_rate();
        double last = now_seconds();
        double next = last + frame;
        const double start = last;
        bool running = true;
        // The rate is counted from one second in, after the first pictures have been rasterised.
        long frames = 0;
        double counted_from = 0;
        size_t next_shot = 0;
        while (running && !engine.quit_requested()) {
            if (counted_from > 0)
                ++frames;
            else if (now_seconds() - start >= 1)
                counted_from = now_seconds();
            SDL_Event e;
            while (SDL_PollEvent(&e))
                if (!handle_event(e, engine, *device)) running = false;
            follow_text_focus(engine);
            const double now = now_seconds();
            // A long stall (a dragged window, a debugger) must not become one giant game step.
            // A recorded battle runs in fixed frames, so that its record replays the same.
            engine.step(engine.fixed_steps() ? Engine::kFixedStep
                                             : std::clamp(now - last, 0.0, 0.1));
            last = now;
            presenter.simulate();
            presenter.draw();
            // Screenshots work in a window too, read back before the frame is shown.
            while (next_shot < options.screenshots.size() &&
                   engine.clock().time() >= options.screenshots[next_shot].at)
                save_screenshot(engine, *device, options.screenshots[next_shot++].file);
            device->present();
            settle_heap_after_first_frame();
            if (options.seconds && now - start >= *options.seconds) break;
            // Our own pacing: vsync may be off or missing, and the rate must hold either way.
            wait_until(next);
            next += frame;
            if (now_seconds() - next > frame)
                next = now_seconds() + frame;  // fell behind: do not race
        }
        const double elapsed = counted_from > 0 ? now_seconds() - counted_from : 0;
        if (elapsed > 0.5)
            engine.log().info(
                std::to_string(frames) + " frames in " + std::to_string(elapsed) + " s: " +
                std::to_string(static_cast<int>(std::lround(frames / elapsed))) + " per second");
    }
    // The mixer closes its device before SDL stops; sources left playing talk to a silent back end.
    engine.set_audio(std::make_unique<SilentAudio>());
    return 0;
}

int run_headless(Engine& engine, const Options& options) {
    std::string error;
    auto sdl = SdlSystem::start({.headless = true, .audio = false}, error, engine.log());
    if (!sdl) {
        engine.log().error(error);
        return 1;
    }
    DeviceOptions device_options;
    device_options.headless = true;
    device_options.width = options.width;
    device_options.height = options.height;
    auto device = RenderDevice::create(device_options, error, engine.log());
    if (!device) {
        engine.log().error(error);
        return 1;
    }
    Presenter presenter(engine, *device);
    presenter.textures().use_disk_cache(RasterCache(RasterCache::default_dir()));
    double end = options.screenshots.empty() ? 0 : options.screenshots.back().at;
    if (options.seconds) end = *options.seconds;
    const auto frame_at = [](double seconds) {
        return static_cast<long>(std::lround(seconds / Engine::kFixedStep));
    };
    const long last_frame = frame_at(end);
    size_t next_shot = 0;
    int failures = 0;
    for (long f = 0;; ++f) {
        while (next_shot < options.screenshots.size() &&
               frame_at(options.screenshots[next_shot].at) <= f) {
            presenter.draw();
            if (!save_screenshot(engine, *device, options.screenshots[next_shot++].file))
                ++failures;
        }
        if (options.draw_every_frame) presenter.draw();
        settle_heap_after_first_frame();
        if (f >= last_frame || engine.quit_requested()) break;
        engine.step(Engine::kFixedStep);
        presenter.simulate();
    }
    return failures ? 1 : 0;
}

}  // namespace app

namespace app {

void show_plain_message(const std::string& text, bool headless) {
    std::fprintf(stderr, "dezhban: %s\n", text.c_str());
    if (!headless)
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Dezhban", text.c_str(), nullptr);
}

}  // namespace app
