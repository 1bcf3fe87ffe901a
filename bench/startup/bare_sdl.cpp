// The floor of the game's start-up: a bare SDL program that opens the renderer the headless game
// draws with (software, over a 1920x1080 surface), draws one frame and reads it back.
#include <SDL.h>

#include <cstdio>
#include <vector>

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 23, 26, 33, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect box{100, 100, 400, 300};
    SDL_SetRenderDrawColor(renderer, 200, 120, 40, 255);
    SDL_RenderFillRect(renderer, &box);
    std::vector<unsigned char> pixels(size_t{1920} * 1080 * 4);
    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), 1920 * 4);
    SDL_RenderPresent(renderer);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    SDL_Quit();
    return pixels[(size_t{200} * 1920 + 200) * 4] == 200 ? 0 : 1;
}
