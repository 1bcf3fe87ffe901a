// Bidirectional runs through FriBidi: levels of a paragraph, then runs reordered for display.
#include "platform/present/text_shaper.h"

#include <fribidi.h>

#include <algorithm>

namespace platform {

// Turns a line from reading order into runs in screen order, working on code points in between.
// visual_runs() decodes the UTF-8, has FriBidi give each code point a level, cuts the text where
// the level changes, reverses groups of those spans and encodes each span again. Spans are indices
// into the decoded text, so a cut cannot fall inside a multi-byte letter. Nothing is kept between
// calls.
std::u32string utf8_to_utf32(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = b < 0x80           ? 0
                    : (b >> 5) == 0x6  ? 1
                    : (b >> 4) == 0xE  ? 2
                    : (b >> 3) == 0x1E ? 3
                                       : -1;
        // A stray continuation byte or a sequence cut off by the end of the text costs one byte
        // and gives one U+FFFD; this test also keeps s[i + k] below in range.
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask drops the length bits of the lead byte: D8 A2 keeps 0x18, then (0x18 << 6) |
        // 0x22 gives U+0622.
        char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        // Only the lead byte is skipped on failure, so decoding resumes at the very next byte; an
        // encoded surrogate such as ED A0 80 becomes three U+FFFD.
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

std::string utf32_to_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char32_t cp : text) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

bool has_rtl_letters(std::string_view utf8) {
    for (char32_t cp : utf8_to_utf32(utf8)) {
        const FriBidiCharType t = fribidi_get_bidi_type(cp);
        // Digits and punctuation have other types, so a text of numbers alone gives false.
        if (t == FRIBIDI_TYPE_RTL || t == FRIBIDI_TYPE_AL) return true;
    }
    return false;
}

std::vector<VisualRun> visual_runs(std::string_view line, BaseDirection base) {
    const std::u32string text = utf8_to_utf32(line);
    if (text.empty()) return {};
    const auto n = static_cast<FriBidiStrIndex>(text.size());
    std::vector<FriBidiChar> chars(text.begin(), text.end());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> levels(text.size());
    fribidi_get_bidi_types(chars.data(), n, types.data());
    fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
    // FriBidi reads this as the requested direction and writes the resolved one back, which is why
    // par_level is taken from it after the call; Auto becomes a real direction there.
    FriBidiParType direction = base == BaseDirection::RightToLeft   ? FRIBIDI_PAR_RTL
                               : base == BaseDirection::LeftToRight ? FRIBIDI_PAR_LTR
                                                                    : FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction,
                                            levels.data()) == 0) {
        // FriBidi only fails on allocation; show the text unreordered rather than nothing.
        return {{std::string(line), base == BaseDirection::RightToLeft,
                 base == BaseDirection::RightToLeft ? 1 : 0}};
    }
    // Rule L1: trailing white space takes the paragraph's level.
    const FriBidiLevel par_level = FRIBIDI_DIR_TO_LEVEL(direction);
    for (size_t i = text.size(); i-- > 0;) {
        if (types[i] != FRIBIDI_TYPE_WS && types[i] != FRIBIDI_TYPE_BN) break;
        levels[i] = par_level;
    }

    struct Span {
        size_t begin, end;
        FriBidiLevel level;
    };
    std::vector<Span> spans;
    for (size_t i = 0; i < text.size(); ++i) {
        // Spans touch and cover the whole text, so reordering them loses nothing.
        if (spans.empty() || spans.back().level != levels[i])
            spans.push_back({i, i + 1, levels[i]});
        else
            spans.back().end = i + 1;
    }
    // Rule L2: from the highest level down to the lowest odd one, reverse every sequence of
    // spans at that level or above.
    int highest = 0, lowest_odd = 127;
    // Without an odd level lowest_odd stays 127 and plain left-to-right text goes through no pass
    // below.
    for (const Span& s : spans) {
        highest = std::max(highest, static_cast<int>(s.level));
        if (s.level % 2 == 1) lowest_odd = std::min(lowest_odd, static_cast<int>(s.level));
    }
    // For "آهن: 12" the spans have levels 1 and 2. The pass at 2 reverses the number's span alone,
    // which changes nothing; the pass at 1 reverses both, putting "12" left of the word.
    for (int level = highest; level >= lowest_odd && level > 0; --level) {
        for (size_t i = 0; i < spans.size();) {
            if (spans[i].level < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < spans.size() && spans[j].level >= level) ++j;
            std::reverse(spans.begin() + static_cast<std::ptrdiff_t>(i),
                         spans.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
    std::vector<VisualRun> runs;
    runs.reserve(spans.size());
    // Only the order of spans has changed; the letters inside each stay in reading order, and an
    // odd level marks the run as right to left.
    for (const Span& s : spans)
        runs.push_back({utf32_to_utf8(std::u32string_view(text).substr(s.begin, s.end - s.begin)),
                        s.level % 2 == 1, s.level});
    return runs;
}

}  // namespace platform
