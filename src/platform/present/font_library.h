// Finds the interface font at run time and opens it at the sizes text is drawn at.
//
// The font is Vazirmatn, never committed: it is looked for in $DEZHBAN_FONT_DIR, then in the
// folders the caller names (the source tree's .deps/npm/node_modules/vazirmatn, a share folder
// next to the executable). Its "UI-Farsi-Digits" variant draws ASCII digits as Persian ones, so
// labels keep plain decimal text. Without it DejaVu Sans serves, with one logged warning.
#pragma once

#include <SDL_ttf.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class Log;

struct FontStyle {
    bool bold = false;
    bool persian_digits = true;  // draw 0-9 as Persian digits (interface labels)
    friend constexpr bool operator==(FontStyle, FontStyle) = default;
};

class FontLibrary {
  public:
    // Folders that may hold the Vazirmatn package (with fonts/ttf and misc/UI-Farsi-Digits).
    FontLibrary(const std::vector<std::string>& search_dirs, Log& log);
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;
    ~FontLibrary();

    // $DEZHBAN_FONT_DIR, then <executable>/../share/dezhban/fonts/vazirmatn and
    // <executable>/fonts/vazirmatn, then `source_root`/.deps/npm/node_modules/vazirmatn.
    static std::vector<std::string> default_search_dirs(std::string_view source_root);

    // The font at a pixel size (em height); null only when no font file could be opened. The
    // pointer is good until the next call.
    TTF_Font* font(FontStyle style, int pixel_size);
    // The file a style is drawn from (empty when none was found).
    const std::string& file(FontStyle style) const { return files_[index(style)]; }
    bool using_fallback() const { return fallback_; }
    size_t open_count() const { return open_.size(); }

  private:
    static int index(FontStyle s) { return (s.bold ? 1 : 0) + (s.persian_digits ? 2 : 0); }
    void locate(const std::vector<std::string>& dirs);

    Log& log_;
    std::string files_[4];
    bool fallback_ = false;
    std::map<std::pair<int, int>, TTF_Font*> open_;  // (style index, pixel size)
};

}  // namespace platform
