// svg_preview: rasterises the game's SVG art as the game does, for looking at it by eye.
// Usage: see README.md next to this file.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "tool.h"

namespace {

// Turns the command line into one call on a preview command, and that call's result into the exit
// code. main starts SDL with its font and image libraries, passes run the arguments after the
// program name, and shuts the libraries down whether run returns or throws. run matches the
// command name together with the number of arguments, so a known command with too few falls
// through to the usage text. Exit code 2 means a command-line mistake and 1 a failed start or an
// exception; otherwise the command's own result is passed on.
void usage() {
    std::fputs(
        "svg_preview render IN.svg OUT.png [WIDTH HEIGHT]\n"
        "svg_preview sheet OUT.png [--cell WxH] [--cols N] [--bg checker|dark|light] FILES...\n"
        "svg_preview rig ASSETS_DIR RIG.json ANIMATION OUT.png [--frames N] [--cell WxH] [--ppu "
        "P]\n"
        "svg_preview scene ASSETS_DIR LAYOUT.json OUT.png\n"
        "svg_preview check ASSETS_DIR\n",
        stderr);
}

// Both numbers must be there and above zero, so "200" and "200x0" are refused. w and h may already
// be changed when it returns false, which is why the callers give up instead of going on with
// them.
bool parse_size(const std::string& s, int& w, int& h) {
    return std::sscanf(s.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0;
}

int run(const std::vector<std::string>& args) {
    if (args.empty()) return usage(), 2;
    const std::string& cmd = args[0];
    if (cmd == "render" && (args.size() == 3 || args.size() == 5)) {
        const int w = args.size() == 5 ? std::atoi(args[3].c_str()) : 0;
        const int h = args.size() == 5 ? std::atoi(args[4].c_str()) : 0;
        return preview::render_one(args[1], args[2], w, h);
    }
    if (cmd == "sheet" && args.size() >= 3) {
        preview::SheetOptions options;
        std::vector<std::string> files;
        for (size_t i = 2; i < args.size(); ++i) {
            if (args[i] == "--cell" && i + 1 < args.size()) {
                if (!parse_size(args[++i], options.cell_w, options.cell_h)) return usage(), 2;
            } else if (args[i] == "--cols" && i + 1 < args.size()) {
                // atoi gives 0 for text that is not a number, so "--cols 0" and "--cols x" both
                // end up as one column.
                options.columns = std::max(1, std::atoi(args[++i].c_str()));
            } else if (args[i] == "--bg" && i + 1 < args.size()) {
                options.background = args[++i];
            } else {
                files.push_back(args[i]);
            }
        }
        return preview::contact_sheet(args[1], files, options);
    }
    if (cmd == "rig" && args.size() >= 5) {
        int frames = 6, cw = 260, ch = 300;
        float ppu = 90;
        // The five words before this index are fixed by position. An unknown word after them ends
        // in the usage text, whereas sheet takes it as a file name.
        for (size_t i = 5; i < args.size(); ++i) {
            if (args[i] == "--frames" && i + 1 < args.size())
                frames = std::max(1, std::atoi(args[++i].c_str()));
            else if (args[i] == "--cell" && i + 1 < args.size()) {
                if (!parse_size(args[++i], cw, ch)) return usage(), 2;
            } else if (args[i] == "--ppu" && i + 1 < args.size())
                ppu = std::strtof(args[++i].c_str(), nullptr);
            else
                return usage(), 2;
        }
        return preview::rig_strip(args[1], args[2], args[3], args[4], frames, cw, ch, ppu);
    }
    if (cmd == "scene" && args.size() == 4)
        return preview::compose_scene(args[1], args[2], args[3]);
    if (cmd == "check" && args.size() == 2) return preview::check_assets(args[1]);
    usage();
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // No window is ever opened: everything is drawn by the software renderer into surfaces.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_Init(0) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "SDL start failed: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    // Stays 1 when run throws, so a caught exception still ends in a failing exit code.
    int rc = 1;
    try {
        rc = run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {  // a malformed layout file: say so instead of aborting
        std::fprintf(stderr, "svg_preview: %s\n", e.what());
    }
    IMG_Quit();
    TTF_Quit();
    SDL_Quit();
    return rc;
}
