// A drawn frame of a shipped level headless at 1920x1080 in the software renderer, beside its
// floor: copying the same number of pixels at the same size (one opaque-and-transparent raster
// of the screen's size, blended, as many times as the frame's copies covered). Every allocation
// made while the frame is drawn is counted, ours (operator new) and SDL's (its memory functions).
// Processor time of this process, frames of the two interleaved, after a second of warm-up.
//
//     level_draw_bench [LEVEL] [FRAMES] [WIDTHxHEIGHT]   (default: 1, 300, 1920x1080)
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "../common/counted_new.h"
#include "app/game_setup.h"
#include "platform/engine.h"
#include "platform/present/presenter.h"
#include "platform/present/sdl_system.h"
#include "platform/store/log.h"

namespace {

// Atomic because SDL may allocate from threads of its own. Only requests for memory are counted,
// not frees.
std::atomic<long long> g_sdl{0};

// Goes to malloc and not to operator new, so SDL's allocations stay out of the program's own count
// and the two totals never overlap.
void* sdl_malloc(size_t size) {
    g_sdl.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void* sdl_calloc(size_t n, size_t size) {
    g_sdl.fetch_add(1, std::memory_order_relaxed);
    return std::calloc(n, size);
}
// Each call counts as one allocation, even when the block is resized in place.
void* sdl_realloc(void* p, size_t size) {
    g_sdl.fetch_add(1, std::memory_order_relaxed);
    return std::realloc(p, size);
}
void sdl_free(void* p) {
    std::free(p);
}

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The floor: `pixels` output pixels copied at the same size from a screen-sized raster.
void copy_floor(SDL_Renderer* renderer, SDL_Texture* texture, int w, int h, double pixels) {
    // Whole screens first, then the rest in full rows. At 1920x1080 a screen is 2,073,600 pixels,
    // so 5,000,000 pixels make two screen copies and 852,800 left over, which is 444 rows; the
    // last 320 pixels, less than a row, are dropped.
    const double screen = static_cast<double>(w) * h;
    while (pixels >= screen) {
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        pixels -= screen;
    }
    const int rows = static_cast<int>(pixels / w);
    if (rows > 0) {
        // The same rectangle serves as source and target, so the copy is never scaled.
        const SDL_Rect part{0, 0, w, rows};
        SDL_RenderCopy(renderer, texture, &part, &part);
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace platform;
    const int level = argc > 1 ? std::atoi(argv[1]) : 1;
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 300;
    int width = 1920, height = 1080;
    if (argc > 3 && std::sscanf(argv[3], "%dx%d", &width, &height) != 2) return 2;
    // Has to come before SDL starts: a block taken from one allocator must not be freed or resized
    // by another.
    SDL_SetMemoryFunctions(sdl_malloc, sdl_calloc, sdl_realloc, sdl_free);

    Log quiet;
    quiet.set_stderr(false);
    std::string error;
    // Declared before the device and the presenter, so it is destroyed after them and SDL outlives
    // what is built on it.
    auto sdl = SdlSystem::start({.headless = true, .audio = false}, error, quiet);
    if (!sdl) {
        std::fprintf(stderr, "level_draw_bench: %s\n", error.c_str());
        return 1;
    }
    EngineConfig config;
    config.log_to_stderr = false;
    Engine engine(config);
    app::build_game(engine);
    engine.load_scene(level);
    DeviceOptions options;
    options.headless = true;
    options.width = width;
    options.height = height;
    auto device = RenderDevice::create(options, error, engine.log());
    if (!device) {
        std::fprintf(stderr, "level_draw_bench: %s\n", error.c_str());
        return 1;
    }
    Presenter presenter(engine, *device);

    // Four bytes a pixel. A row may be padded beyond the width, which is why the loop below finds
    // its rows by pitch / 4 and not by width.
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < height; ++y)  // opaque above, half transparent below: blending pays
        for (int x = 0; x < width; ++x)
            static_cast<Uint32*>(picture->pixels)[y * picture->pitch / 4 + x] =
                (y < height / 2 ? 0xff000000u : 0x80000000u) | static_cast<Uint32>(x * 7 + y);
    SDL_Texture* floor_texture = SDL_CreateTextureFromSurface(device->sdl(), picture);
    SDL_FreeSurface(picture);
    // Makes the floor pay for alpha as well; without blending the lower half would be a plain
    // copy.
    SDL_SetTextureBlendMode(floor_texture, SDL_BLENDMODE_BLEND);

    // Sixty full rounds, drawing included, so that what is set up on first use is not charged to
    // the measured frames.
    for (int i = 0; i < 60; ++i) {
        engine.step(Engine::kFixedStep);
        presenter.simulate();
        presenter.draw();
    }
    double game = 0, floor = 0, copied = 0, scaled = 0;
    long long ours = 0, theirs = 0;
    size_t copies = 0, fills = 0, batches = 0;
    for (int i = 0; i < frames; ++i) {
        // The step and the simulation stay outside both the clock and the counters; only draw() is
        // measured.
        engine.step(Engine::kFixedStep);
        presenter.simulate();
        // Both counters only ever grow, so the difference across draw() is what that frame
        // allocated.
        const long long ours0 = bench::heap_allocations(), sdl0 = g_sdl.load();
        const double t0 = cpu_seconds();
        presenter.draw();
        const double t1 = cpu_seconds();
        ours += bench::heap_allocations() - ours0;
        theirs += g_sdl.load() - sdl0;
        game += t1 - t0;
        const DrawStats& s = device->stats();
        copied += s.copied_pixels;
        scaled += s.scaled_pixels;
        copies += s.copies;
        fills += s.fills;
        batches += s.triangle_batches;
        const double t2 = cpu_seconds();
        // Repeats this very frame's copied pixels, so the floor follows the scene from frame to
        // frame and a slow spell of the machine tends to fall on both sums.
        copy_floor(device->sdl(), floor_texture, width, height, s.copied_pixels);
        floor += cpu_seconds() - t2;
    }
    // The texture belongs to the device's renderer, so it is released while the device still
    // exists.
    SDL_DestroyTexture(floor_texture);
    const double n = frames;
    std::printf("level %d at %dx%d, software renderer, %d frames drawn\n", level, width, height,
                frames);
    std::printf("  a drawn frame            %8.2f ms\n", game / n * 1000);
    std::printf("  same-size copy, floor    %8.2f ms  (%.2f screens of pixels copied)\n",
                floor / n * 1000, copied / n / (static_cast<double>(width) * height));
    // A ratio of the two sums, so the number of frames cancels out.
    std::printf("  frame / floor            %8.2f     target at most 2\n", game / floor);
    std::printf(
        "  copies, fills, triangle batches a frame: %.0f, %.0f, %.0f; scaled %.1f %% of "
        "the copied pixels\n",
        static_cast<double>(copies) / n, static_cast<double>(fills) / n,
        static_cast<double>(batches) / n, copied > 0 ? scaled / copied * 100 : 0.0);
    std::printf("  allocations a frame: ours %.2f (target 0), SDL's %.2f\n",
                static_cast<double>(ours) / n, static_cast<double>(theirs) / n);
    return 0;
}
