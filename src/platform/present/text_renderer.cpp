// Laying out, shaping and drawing text lines; see text_renderer.h.
#include "platform/present/text_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/present/render_device.h"
#include "platform/store/log.h"

namespace platform {

namespace {

// Turns a string and a style into white line textures, caches them as a block and draws them as
// tinted quads. layout() looks the block up by a key of style, text and size; on a miss it splits
// the text at newlines, wraps each paragraph to the width and renders each line run by run. draw()
// then places each line through line_rect(). The frame counter ties it together: layout() stamps
// blocks with it, and end_frame() advances it and frees those left idle. Blocks own their
// textures, so an entry has to pass through free_block() before it is erased.
constexpr uint64_t kKeepFrames = 120;
// Ageing starts only above this many blocks, so a small cache keeps its idle blocks.
constexpr size_t kKeepAtLeast = 64;
constexpr size_t kSizesPerText = 3;

// Direction and script are state on the font and stay until changed, so they are set again before
// each run is measured or rendered.
void set_direction(TTF_Font* font, bool rtl) {
    TTF_SetFontDirection(font, rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(font, rtl ? "Arab" : "Latn");
}

// A run that cannot be measured counts as zero width, so the rest of the line still lays out.
int run_width(TTF_Font* font, const VisualRun& run) {
    set_direction(font, run.rtl);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, run.text.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Written into `key`, whose buffer is kept from call to call: a drawn line costs no allocation.
// The key is the text's family (style and text), '#', then what changes with its size; the
// family is everything before the last '#'.
void cache_key(std::string& key, std::string_view text, const TextStyle& s, int pixel_size) {
    char part[64];
    // Bold with Persian digits, left to right, spacing 1.2, text "abc", size 40 and width 300 give
    // "bp1120|abc#40:300". The text may hold '#' itself, which is why the family ends at the last
    // one.
    int n = std::snprintf(
        part, sizeof part, "%c%c%c%ld|", s.font.bold ? 'b' : 'r', s.font.persian_digits ? 'p' : 'l',
        static_cast<char>('0' + static_cast<int>(s.direction)), std::lround(s.line_spacing * 100));
    // snprintf returns the length it wanted, or a negative number on error; the clamp turns both
    // into a count of bytes really in the buffer.
    key.assign(part, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof part) - 1)));
    key += text;
    n = std::snprintf(part, sizeof part, "#%d:%ld", pixel_size, std::lround(s.max_width));
    key.append(part, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof part) - 1)));
}

// The parts are views into `text`, which has to outlive them. Empty parts are kept: "a\n\nb" gives
// "a", "" and "b", and empty input gives one empty part, so blank lines survive.
std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(sep, start);
        parts.push_back(text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

}  // namespace

TextRenderer::TextRenderer(SDL_Renderer* renderer, FontLibrary& fonts, Log& log)
    : renderer_(renderer), fonts_(fonts), log_(log) {}

TextRenderer::~TextRenderer() {
    // Destroying an SDL renderer also frees its textures, so this object has to be destroyed
    // before the renderer.
    for (auto& [key, entry] : cache_) free_block(entry.block);
}

void TextRenderer::free_block(TextBlock& block) {
    for (TextLine& line : block.lines)
        if (line.texture) SDL_DestroyTexture(line.texture);
    block.lines.clear();
}

TTF_Font* TextRenderer::prepare_font(const TextStyle& style) {
    return fonts_.font(style.font, static_cast<int>(std::lround(style.pixel_size)));
}

// Adds up the same run widths that render_line() advances by, so wrapping and drawing agree on how
// wide a line is.
float TextRenderer::measure_runs(TTF_Font* font, const std::vector<VisualRun>& runs) {
    int total = 0;
    for (const VisualRun& run : runs) total += run_width(font, run);
    return static_cast<float>(total);
}

// Neither splits nor wraps, and ignores max_width; without a font the width is 0.
float TextRenderer::measure(std::string_view line, const TextStyle& style) {
    TTF_Font* font = prepare_font(style);
    return font ? measure_runs(font, visual_runs(line, style.direction)) : 0.0f;
}

// Works in two passes: the runs are measured to size the canvas, then rendered side by side onto
// it.
TextLine TextRenderer::render_line(TTF_Font* font, std::string_view line, BaseDirection base) {
    TextLine out;
    const std::vector<VisualRun> runs = visual_runs(line, base);
    const int height = TTF_FontHeight(font);
    std::vector<int> widths;
    int total = 0;
    for (const VisualRun& run : runs) {
        widths.push_back(run_width(font, run));
        total += widths.back();
    }
    out.height = height;
    out.width = total;
    // An empty line has no texture but keeps its place in the block, so the lines below it still
    // move down.
    if (total <= 0) return out;
    // Glyphs may overhang their advance a little; leave room so nothing is cut.
    const int pad = std::max(2, height / 8);
    // At a font height of 48 the pad is 6, so runs 200 wide in total get a canvas of 212.
    SDL_Surface* canvas =
        SDL_CreateRGBSurfaceWithFormat(0, total + 2 * pad, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!canvas) return out;
    // Transparent white, so that blending white glyphs over it keeps clean edges.
    SDL_FillRect(canvas, nullptr, SDL_MapRGBA(canvas->format, 255, 255, 255, 0));
    int x = pad;
    for (size_t i = 0; i < runs.size(); ++i) {
        // The measuring pass left the font set for the last run, so each run sets its own
        // direction again.
        set_direction(font, runs[i].rtl);
        SDL_Surface* glyphs =
            TTF_RenderUTF8_Blended(font, runs[i].text.c_str(), SDL_Color{255, 255, 255, 255});
        if (glyphs) {
            // Blending instead of copying keeps a glyph that overhangs into the next run from
            // being wiped by that run's transparent pixels.
            SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
            SDL_Rect dst{x, 0, glyphs->w, glyphs->h};
            SDL_BlitSurface(glyphs, nullptr, canvas, &dst);
            SDL_FreeSurface(glyphs);
        }
        // Moves on by the measured width even if the run failed to render, so later runs stay
        // where they belong.
        x += widths[i];
    }
    out.texture = SDL_CreateTextureFromSurface(renderer_, canvas);
    out.pad = pad;
    SDL_FreeSurface(canvas);
    if (out.texture) {
        SDL_SetTextureBlendMode(out.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(out.texture, SDL_ScaleModeLinear);
    } else {
        log_.error(std::string("could not make a text texture: ") + SDL_GetError());
    }
    return out;
}

std::vector<std::string> TextRenderer::wrap(TTF_Font* font, std::string_view paragraph,
                                            const TextStyle& style) {
    if (style.max_width <= 0) return {std::string(paragraph)};
    std::vector<std::string> lines;
    std::string current;
    for (std::string_view word : split(paragraph, ' ')) {
        if (word.empty()) continue;
        if (current.empty()) {
            current = word;
            continue;
        }
        // The whole candidate is measured, since shaping and run order can make it differ from the
        // sum of its words.
        std::string candidate = current + " " + std::string(word);
        if (measure_runs(font, visual_runs(candidate, style.direction)) <= style.max_width) {
            current = std::move(candidate);
        } else {
            lines.push_back(std::move(current));
            current = word;  // a word wider than the box stays whole and overflows
        }
    }
    // Pushed even when empty, so a paragraph without words still takes up one line.
    lines.push_back(std::move(current));
    return lines;
}

const TextBlock& TextRenderer::layout(std::string_view text, const TextStyle& style) {
    const int pixel_size = std::clamp(static_cast<int>(std::lround(style.pixel_size)), 4, 512);
    cache_key(key_, text, style, pixel_size);
    if (auto it = cache_.find(key_); it != cache_.end()) {
        it->second.last_used = frame_;
        return it->second.block;
    }
    // Stamped before the trimming below, which spares blocks used this frame and so cannot pick
    // this one. Erasing other entries of an unordered_map leaves this reference valid.
    Entry& entry = cache_[key_];
    entry.last_used = frame_;
    forget_other_sizes(std::string_view(key_).substr(0, key_.rfind('#')));
    TextBlock& block = entry.block;
    block.line_advance = static_cast<float>(pixel_size) * style.line_spacing;
    TTF_Font* font = prepare_font(style);
    if (!font) return block;
    for (std::string_view paragraph : split(text, '\n')) {
        // Drops the carriage return of a "\r\n" ending, which would otherwise be shaped as text.
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        for (const std::string& line : wrap(font, paragraph, style)) {
            block.lines.push_back(render_line(font, line, style.direction));
            block.width = std::max(block.width, static_cast<float>(block.lines.back().width));
        }
    }
    // The last line counts with its font height, not its advance: three lines at advance 48 and
    // font height 50 are 146 high.
    const float font_height = static_cast<float>(TTF_FontHeight(font));
    block.height =
        block.lines.empty() ? 0 : (block.lines.size() - 1) * block.line_advance + font_height;
    return block;
}

// The block is aligned vertically as a whole, each line horizontally on its own. In a box at x
// 100, 200 wide, a line of 80 starts at 220 when right aligned and at 160 when centred. `index`
// has to be below the number of lines.
SDL_FRect TextRenderer::line_rect(const TextBlock& block, size_t index, const SDL_FRect& box,
                                  HAlign halign, VAlign valign, float x_stretch) {
    float y = box.y;
    if (valign == VAlign::Middle)
        y += (box.h - block.height) * 0.5f;
    else if (valign == VAlign::Bottom)
        y += box.h - block.height;
    y += static_cast<float>(index) * block.line_advance;
    const TextLine& line = block.lines[index];
    const float w = static_cast<float>(line.width) * x_stretch;
    float x = box.x;
    if (halign == HAlign::Right)
        x += box.w - w;
    else if (halign == HAlign::Center)
        x += (box.w - w) * 0.5f;
    return {x, y, w, static_cast<float>(line.height)};
}

void TextRenderer::draw(RenderDevice& device, const TextBlock& block, const SDL_FRect& box,
                        HAlign halign, VAlign valign, Color color, float x_stretch) {
    if (block.lines.empty() || color.a <= 0) return;
    for (size_t i = 0; i < block.lines.size(); ++i) {
        const TextLine& line = block.lines[i];
        if (!line.texture) continue;
        const SDL_FRect r = line_rect(block, i, box, halign, valign, x_stretch);
        // The quad takes in the pads, stretched like the glyphs, so the advance box inside the
        // texture lands exactly on the rectangle from line_rect().
        const float x0 = r.x - line.pad * x_stretch, x1 = r.x + r.w + line.pad * x_stretch;
        device.draw_quad(line.texture,
                         Quad{{{x0, r.y}, {x1, r.y}, {x1, r.y + r.h}, {x0, r.y + r.h}}}, color);
    }
}

void TextRenderer::forget_other_sizes(std::string_view family) {
    // A label that zooms is laid out at a new size every frame; only its latest few sizes, and
    // any drawn this frame, are kept, so a zoom does not hold a block per step for seconds.
    const auto same_family = [&](const std::string& key) {
        return key.size() > family.size() && key[family.size()] == '#' &&
               std::string_view(key).substr(0, family.size()) == family;
    };
    size_t sizes = 0;
    for (const auto& [key, entry] : cache_) sizes += same_family(key) ? 1 : 0;
    // Drops the least recently used size on each pass. Blocks used this frame are exempt because
    // callers may still hold references to them, so more than the limit can remain.
    while (sizes > kSizesPerText) {
        auto oldest = cache_.end();
        for (auto it = cache_.begin(); it != cache_.end(); ++it)
            if (it->second.last_used < frame_ && same_family(it->first) &&
                (oldest == cache_.end() || it->second.last_used < oldest->second.last_used))
                oldest = it;
        if (oldest == cache_.end()) return;
        free_block(oldest->second.block);
        cache_.erase(oldest);
        --sizes;
    }
}

void TextRenderer::end_frame() {
    ++frame_;
    if (cache_.size() <= kKeepAtLeast) return;
    for (auto it = cache_.begin(); it != cache_.end();) {
        // A block last used in frame 10 is freed when the counter reaches 131.
        if (frame_ - it->second.last_used > kKeepFrames) {
            free_block(it->second.block);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform
