// Locating Vazirmatn (or DejaVu Sans) and keeping one open font per style and size.
#include "platform/present/font_library.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/store/log.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxOpenFonts = 48;
constexpr const char* kFallbackRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kFallbackBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Uses the overload that reports through an error code, so a path that cannot be examined counts
// as absent instead of throwing.
bool is_file(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// The package layout, or a folder that holds the TTF files directly.
std::string find_in(const fs::path& dir, const char* sub, const char* name) {
    for (const fs::path& p : {dir / sub / name, dir / name})
        if (is_file(p)) return p.string();
    return {};
}

}  // namespace

FontLibrary::FontLibrary(const std::vector<std::string>& search_dirs, Log& log) : log_(log) {
    locate(search_dirs);
}

FontLibrary::~FontLibrary() {
    // SDL_ttf must still be initialised at this point, so the library has to be destroyed before
    // TTF_Quit.
    for (auto& [key, font] : open_) TTF_CloseFont(font);
}

// The order matters: locate() stops at the first folder that holds the regular face. None of the
// folders is checked for existence here.
std::vector<std::string> FontLibrary::default_search_dirs(std::string_view source_root) {
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("DEZHBAN_FONT_DIR"); env && *env) dirs.emplace_back(env);
    // An installed game uses its own copy even where a source tree is at hand.
    if (char* base = SDL_GetBasePath()) {
        // SDL hands over ownership of the base path, so it is copied before being freed.
        const std::string exe_dir = base;
        SDL_free(base);
        const fs::path exe(exe_dir);
        dirs.push_back((exe / "../share/dezhban/fonts/vazirmatn").lexically_normal().string());
        dirs.push_back((exe / "fonts/vazirmatn").string());
    }
    if (!source_root.empty())
        dirs.push_back(std::string(source_root) + "/.deps/npm/node_modules/vazirmatn");
    return dirs;
}

// The regular face alone decides whether a folder is accepted; the other three may be missing and
// are then replaced from the same folder. Slots follow index(): 0 regular, 1 bold, 2 regular with
// Persian digits, 3 bold with Persian digits.
void FontLibrary::locate(const std::vector<std::string>& dirs) {
    for (const std::string& d : dirs) {
        const fs::path dir(d);
        const std::string regular = find_in(dir, "fonts/ttf", "Vazirmatn-Regular.ttf");
        if (regular.empty()) continue;
        const std::string bold = find_in(dir, "fonts/ttf", "Vazirmatn-Bold.ttf");
        const std::string ui =
            find_in(dir, "misc/UI-Farsi-Digits/fonts/ttf", "Vazirmatn-UI-FD-Regular.ttf");
        const std::string ui_bold =
            find_in(dir, "misc/UI-Farsi-Digits/fonts/ttf", "Vazirmatn-UI-FD-Bold.ttf");
        files_[index({false, false})] = regular;
        files_[index({true, false})] = bold.empty() ? regular : bold;
        files_[index({false, true})] = ui.empty() ? regular : ui;
        // Weight is kept in preference to digit shape: without the Persian-digit bold face, the
        // plain bold one is used. This reads slot 1, which therefore has to be filled before it.
        files_[index({true, true})] = ui_bold.empty() ? files_[index({true, false})] : ui_bold;
        log_.info("drawing text with " + regular);
        return;
    }
    fallback_ = true;
    const std::string regular = is_file(kFallbackRegular) ? kFallbackRegular : "";
    const std::string bold = is_file(kFallbackBold) ? kFallbackBold : regular;
    // The Persian-digit styles share the plain files here, so their digits are drawn as the
    // fallback font has them. When neither file exists the four slots stay empty and font()
    // returns null.
    files_[0] = files_[2] = regular;
    files_[1] = files_[3] = bold;
    log_.warn(regular.empty()
                  ? "neither Vazirmatn nor DejaVu Sans was found; text cannot be drawn "
                    "(run tools/install-deps.sh or set DEZHBAN_FONT_DIR)"
                  : "the Vazirmatn font was not found (run tools/install-deps.sh or set "
                    "DEZHBAN_FONT_DIR); drawing text with DejaVu Sans");
}

TTF_Font* FontLibrary::font(FontStyle style, int pixel_size) {
    // Clamped before the key is built, so requests for 2 and 4 pixels share a single open font.
    pixel_size = std::clamp(pixel_size, 4, 512);
    const auto key = std::make_pair(index(style), pixel_size);
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    const std::string& path = files_[index(style)];
    if (path.empty()) return nullptr;
    // A growing or shrinking label passes through many sizes; callers never keep a font past
    // one layout, so the open set can simply start over once it is large.
    if (open_.size() >= kMaxOpenFonts) {
        // This invalidates the pointers handed out earlier, which is why a caller must fetch its
        // font again for each use.
        for (auto& [k, f] : open_) TTF_CloseFont(f);
        open_.clear();
    }
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixel_size);
    if (!font) {
        log_.error("could not open the font " + path + ": " + TTF_GetError());
        // An empty path makes later requests for new sizes of this style return null at once.
        // Sizes already open are still served from open_.
        files_[index(style)].clear();  // report it once
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    open_[key] = font;
    return font;
}

}  // namespace platform
