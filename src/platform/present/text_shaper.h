// The bidirectional step of drawing Persian: a line of text in reading (logical) order becomes
// runs in screen order, left to right, each shaped later with its own direction.
//
// A single right-to-left shaping pass is not enough: it reverses numbers ("آهن: 12" would read
// 21) and mirrors Latin words. FriBidi resolves the embedding levels of a right-to-left
// paragraph, and runs of equal level are put in visual order by the reordering rule.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class BaseDirection { RightToLeft, LeftToRight, Auto };

struct VisualRun {
    std::string text;  // UTF-8, in logical order inside the run (the shaper lays it out)
    bool rtl = false;
    int level = 0;
};

// Runs of one line in screen order, left to right. Line breaks are the caller's business.
std::vector<VisualRun> visual_runs(std::string_view line,
                                   BaseDirection base = BaseDirection::RightToLeft);

// UTF-8 helpers; invalid bytes become U+FFFD.
std::u32string utf8_to_utf32(std::string_view utf8);
std::string utf32_to_utf8(std::u32string_view text);
// True when the text holds a right-to-left letter (Arabic script, Hebrew).
bool has_rtl_letters(std::string_view utf8);

}  // namespace platform
