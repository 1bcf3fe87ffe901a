// Persian text on screen: bidirectional runs, each shaped with its own direction and script,
// composed into line textures, wrapped to a width and aligned (right by default).
//
// SDL_ttf shapes through HarfBuzz only when a font is told its direction and script; its
// defaults give unjoined letters left to right. Lines are rendered white and tinted when drawn,
// so a colour or opacity change costs nothing; blocks unused for a couple of seconds are freed.
#pragma once

#include <SDL.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math.h"
#include "platform/present/font_library.h"
#include "platform/present/text_shaper.h"

namespace platform {

class Log;
class RenderDevice;

enum class HAlign { Right, Center, Left };
enum class VAlign { Top, Middle, Bottom };

struct TextStyle {
    float pixel_size = 40;  // em height in output pixels
    FontStyle font;
    float max_width = 0;        // output pixels; 0 keeps every paragraph on one line
    float line_spacing = 1.2f;  // line advance in ems
    BaseDirection direction = BaseDirection::RightToLeft;
};

struct TextLine {
    SDL_Texture* texture = nullptr;  // null for an empty line
    int width = 0;                   // advance width: what alignment uses
    int height = 0;
    int pad = 0;  // transparent margin on each side of the texture, for overhanging glyphs
};

struct TextBlock {
    std::vector<TextLine> lines;
    float width = 0;  // the widest line
    float height = 0;
    float line_advance = 0;
};

class TextRenderer {
  public:
    TextRenderer(SDL_Renderer* renderer, FontLibrary& fonts, Log& log);
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;
    ~TextRenderer();

    // The text laid out and rendered; the reference holds until end_frame() frees unused blocks.
    const TextBlock& layout(std::string_view text, const TextStyle& style);
    // Width in pixels of a single line as it would be drawn.
    float measure(std::string_view line, const TextStyle& style);

    // Draws a block inside a box of output pixels. `x_stretch` widens or narrows the glyphs
    // (an element scaled unevenly).
    void draw(RenderDevice& device, const TextBlock& block, const SDL_FRect& box, HAlign halign,
              VAlign valign, Color color, float x_stretch = 1);

    // Where draw() puts line `index` of a block (its advance box, in output pixels).
    static SDL_FRect line_rect(const TextBlock& block, size_t index, const SDL_FRect& box,
                               HAlign halign, VAlign valign, float x_stretch = 1);

    // Frees blocks that were not used for a while; call once per frame.
    void end_frame();
    size_t cached_blocks() const { return cache_.size(); }
    FontLibrary& fonts() { return fonts_; }

  private:
    struct Entry {
        TextBlock block;
        uint64_t last_used = 0;
    };
    TTF_Font* prepare_font(const TextStyle& style);
    float measure_runs(TTF_Font* font, const std::vector<VisualRun>& runs);
    TextLine render_line(TTF_Font* font, std::string_view line, BaseDirection base);
    std::vector<std::string> wrap(TTF_Font* font, std::string_view paragraph,
                                  const TextStyle& style);
    static void free_block(TextBlock& block);
    void forget_other_sizes(std::string_view family);

    SDL_Renderer* renderer_;
    FontLibrary& fonts_;
    Log& log_;
    std::unordered_map<std::string, Entry> cache_;
    std::string key_;  // the key of the last lookup, its buffer reused
    uint64_t frame_ = 0;
};

}  // namespace platform
