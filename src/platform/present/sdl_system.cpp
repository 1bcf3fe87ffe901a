// SDL start-up with the drivers chosen explicitly, so headless runs never probe a display or ALSA.
#include "platform/present/sdl_system.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>

#include "platform/store/log.h"

namespace platform {

std::unique_ptr<SdlSystem> SdlSystem::start(const SdlOptions& options, std::string& error,
                                            Log& log) {
    std::unique_ptr<SdlSystem> system(new SdlSystem());
    system->headless_ = options.headless;
    if (options.headless) {
        // Override: an inherited SDL_VIDEODRIVER=wayland or SDL_AUDIODRIVER=alsa must not leak in.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    }
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        error = std::string("SDL could not start: ") + SDL_GetError();
        return nullptr;
    }
    if (!options.headless) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("no display could be opened (") + SDL_GetError() +
                    "); run with --headless to draw without one";
            SDL_Quit();
            return nullptr;
        }
        system->video_ = true;
    }
    if (options.audio && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        // Sound is optional: the mixer falls back to the dummy driver later.
        log.warn(std::string("audio subsystem unavailable: ") + SDL_GetError());
    }
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
        log.warn(std::string("PNG support unavailable: ") + IMG_GetError());
    if (TTF_Init() != 0) {
        error = std::string("the font library could not start: ") + TTF_GetError();
        IMG_Quit();
        SDL_Quit();
        return nullptr;
    }
    return system;
}

SdlSystem::~SdlSystem() {
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
}

bool open_url_with_system(const std::string& url, std::string& error) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    error = SDL_GetError();
    return false;
}

}  // namespace platform
