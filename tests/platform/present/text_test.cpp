// Persian text: bidirectional runs, shaping with joined letters, right-to-left order on screen,
// numbers and Latin kept in reading order, right-aligned wrapping, the fallback font.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/present/text_shaper.h"
#include "present_fixture.h"

namespace present_test {
namespace {

// The left and right edges of the box that draw_line() fills. Tests use them to find the ink of
// aligned text, so the box and the patches must keep using the same two values.
constexpr float kRight = 1800;
constexpr float kLeft = 100;

// Tests that read pixels begin their own frame on black and draw into it through draw_line() or
// the text renderer, then compare what landed where.
class TextTest : public PresentTest {
  protected:
    void SetUp() override {
        start([](Scene&) {});
    }

    // Draws one line in white on black into a wide box at `top`, right- or left-aligned.
    SDL_FRect draw_line(const std::string& text, float top, HAlign align,
                        bool persian_digits = false) {
        TextStyle style;
        style.pixel_size = 64;
        style.font.persian_digits = persian_digits;
        const TextBlock& block = presenter_->text().layout(text, style);
        // The box is 100 high, so lines drawn at tops 100, 250 and 400 stay apart, and a patch 90
        // high takes in one line only.
        const SDL_FRect box{kLeft, top, kRight - kLeft, 100};
        presenter_->text().draw(*device_, block, box, align, VAlign::Top, Color::white());
        // The rectangle is asked for with the same box and alignment as the drawing, so its x and
        // width tell where the ink is without searching for it.
        return TextRenderer::line_rect(block, 0, box, align, VAlign::Top);
    }

    // Sum of brightness differences between a `w` x `h` patch at (ax, ay) and one at (bx, by),
    // over the ink of the first patch: 0 for identical patches, about 1 or more for unrelated ones.
    static double patch_difference(const PixelImage& img, int ax, int ay, int bx, int by, int w,
                                   int h) {
        // White on black makes the red channel stand for brightness. Only the first patch's ink
        // divides the sum, so the order of the patches matters: against a blank second patch the
        // result is exactly 1, and against equal ink in wholly other places it is 2.
        double diff = 0, ink = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int a = img.at(ax + x, ay + y).r, b = img.at(bx + x, by + y).r;
                diff += std::abs(a - b);
                ink += a;
            }
        // A first patch without ink gives a huge value, so text that was not drawn at all fails
        // the check for likeness instead of matching another blank patch.
        return ink > 0 ? diff / ink : 1e9;
    }
};

TEST_F(TextTest, TheFirstWordDrawnAloneIsTheRightEndOfTheLine) {
    device_->begin_frame(Color::black());
    const SDL_FRect word = draw_line("لطفا", 100, HAlign::Right);
    const SDL_FRect line = draw_line("لطفا صبر کنید", 400, HAlign::Right);
    const PixelImage img = device_->read_pixels();
    // The line must be more than twice the word's width, or the patches at its two ends would
    // overlap and the left one could hold part of the word.
    ASSERT_GT(line.w, word.w * 2);
    const int w = static_cast<int>(word.w), h = 90;
    const int right = static_cast<int>(kRight) - w;
    // Both patches end at the box's right edge, 300 rows apart, since that is the distance between
    // the two tops.
    const double at_right = patch_difference(img, right, 100, right, 400, w, h);
    const int left = static_cast<int>(line.x);
    const double at_left = patch_difference(img, right, 100, left, 400, w, h);
    // A left-to-right or unjoined render would put the word, or different shapes, elsewhere.
    EXPECT_LT(at_right, 0.15);
    EXPECT_GT(at_left, 0.5);
}

TEST_F(TextTest, NumbersKeepTheirOrderInsideRightToLeftText) {
    device_->begin_frame(Color::black());
    const SDL_FRect twelve = draw_line("12", 100, HAlign::Left);
    // The reversed number is drawn as a control: it has the same digits and much the same ink, so
    // only their order can tell the two comparisons apart.
    draw_line("21", 250, HAlign::Left);
    const SDL_FRect line = draw_line("آهن: 12", 400, HAlign::Left);
    const PixelImage img = device_->read_pixels();
    const int w = static_cast<int>(twelve.w), h = 90;
    const int x = static_cast<int>(line.x);
    // The number sits at the left end of the line, reading 12 and not 21.
    const double as_twelve = patch_difference(img, static_cast<int>(kLeft), 100, x, 400, w, h);
    const double as_twentyone = patch_difference(img, static_cast<int>(kLeft), 250, x, 400, w, h);
    EXPECT_LT(as_twelve, 0.15);
    EXPECT_GT(as_twentyone, 0.4);
}

TEST_F(TextTest, JoinedWordIsNarrowerThanItsLettersApart) {
    TextStyle style;
    style.pixel_size = 64;
    TextRenderer& text = presenter_->text();
    for (const std::string word : {"صبر", "کنید", "لطفا"}) {
        // Each code point is measured alone and so takes its unjoined form. The word must be at
        // least a tenth narrower than the sum: for letters adding up to 100 it has to measure
        // under 90.
        float apart = 0;
        for (char32_t c : utf8_to_utf32(word))
            apart += text.measure(utf32_to_utf8(std::u32string(1, c)), style);
        EXPECT_LT(text.measure(word, style), apart * 0.9f) << word;
    }
}

TEST_F(TextTest, AGrowingLabelDoesNotKeepEveryFontSizeOpen) {
    TextStyle style;
    float previous = 0;
    // This goes through 293 sizes, one a frame, so a cache that never let go would end far above
    // the limits below. Calling end_frame() at every step matters, as it marks the earlier sizes
    // as no longer in use.
    for (int size = 8; size <= 300; ++size) {
        style.pixel_size = static_cast<float>(size);
        const float width = presenter_->text().layout("آهن کافی نیست", style).width;
        // Starting from 0, this also makes sure that the smallest size has a width at all.
        EXPECT_GT(width, previous) << size;
        previous = width;
        presenter_->text().end_frame();
    }
    EXPECT_LE(presenter_->fonts().open_count(), 48u);
    EXPECT_LE(presenter_->text().cached_blocks(), 4u) << "a zoom keeps only its latest sizes";
}

TEST_F(TextTest, LabelsOfOneTextAtSeveralSizesInAFrameAreAllKept) {
    TextRenderer& text = presenter_->text();
    TextStyle style;
    for (int frame = 0; frame < 3; ++frame) {
        // Five sizes are more than the four blocks that the zoom above may leave behind, so old
        // sizes cannot be dropped by a plain cap for each text; those used in the current frame
        // have to stay.
        for (int size : {20, 30, 40, 50, 60}) {
            style.pixel_size = static_cast<float>(size);
            text.layout("۱۲", style);
        }
        // All five drawn every frame: none is laid out again the next.
        EXPECT_EQ(text.cached_blocks(), 5u) << frame;
        text.end_frame();
    }
}

TEST(VisualRuns, PutRunsInScreenOrder) {
    // The runs are listed as they stand on screen, but the text inside each keeps its reading
    // order. In the first case the number comes first because it is leftmost, while the Persian
    // run still ends with its colon and space.
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, bool>> runs;  // left to right: text, right to left
    };
    const Case cases[] = {
        {"آهن: 12", {{"12", false}, {"آهن: ", true}}},
        {"سلام", {{"سلام", true}}},
        {"نسخه Dezhban روی Linux",
         {{"Linux", false}, {" روی ", true}, {"Dezhban", false}, {"نسخه ", true}}},
        {"plain text", {{"plain text", false}}},
    };
    for (const Case& c : cases) {
        const auto runs = visual_runs(c.text);
        // A wrong count stops the test here, before the loop could index past the shorter list.
        ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].first) << c.text << " run " << i;
            EXPECT_EQ(runs[i].rtl, c.runs[i].second) << c.text << " run " << i;
        }
    }
}

TEST(VisualRuns, BrokenUtf8BecomesReplacementCharacters) {
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one. The byte 0xFF cannot occur in UTF-8, so it alone is replaced and the letters around it
    // survive.
    EXPECT_EQ(utf8_to_utf32("a\xff"
                            "b"),
              (std::u32string{U'a', 0xFFFD, U'b'}));
    EXPECT_EQ(utf8_to_utf32("\xd8"), std::u32string(1, 0xFFFD));  // cut short
    // 0xE0 must be followed by a byte from 0xA0 to 0xBF, so this pair is malformed; the text still
    // has to yield a run and not vanish.
    EXPECT_FALSE(visual_runs("\xe0\x80").empty());
}

TEST_F(TextTest, WrappedParagraphLinesEndAtTheRightEdge) {
    TextStyle style;
    style.pixel_size = 40;
    style.max_width = 600;
    const TextBlock& block = presenter_->text().layout(
        "دژبان از دروازه‌های شهر نگهبانی می‌کند و سربازان را در راه‌ها می‌چیند تا دشمن "
        "نرسد.",
        style);
    ASSERT_GE(block.lines.size(), 3u);
    device_->begin_frame(Color::black());
    // The box is as wide as the wrapping width and ends at x = 800, the edge that the ink is
    // measured against below.
    const SDL_FRect box{200, 100, 600, 600};
    presenter_->text().draw(*device_, block, box, HAlign::Right, VAlign::Top, Color::white());
    const PixelImage img = device_->read_pixels();
    std::vector<int> left_edges;
    for (size_t i = 0; i < block.lines.size(); ++i) {
        const SDL_FRect r = TextRenderer::line_rect(block, i, box, HAlign::Right, VAlign::Top);
        // The starting values lie outside the picture, so a line without ink keeps -1 and fails
        // the check of the right edge.
        int rightmost = -1, leftmost = img.width;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
            for (int x = 150; x < 900; ++x)
                if (img.at(x, y).r > 128) {
                    rightmost = std::max(rightmost, x);
                    leftmost = std::min(leftmost, x);
                }
        EXPECT_NEAR(rightmost, 800, 8) << "line " << i;
        EXPECT_GE(leftmost, 195) << "line " << i;
        left_edges.push_back(leftmost);
    }
    // Ragged on the left: the lines do not all start at one place.
    EXPECT_NE(*std::min_element(left_edges.begin(), left_edges.end()),
              *std::max_element(left_edges.begin(), left_edges.end()));
}

TEST(FontLibraryTest, FallsBackToDejaVuWithAWarning) {
    Log log;
    // Output to stderr is turned off, but recent() must still hold the warning.
    log.set_stderr(false);
    FontLibrary fonts({"/nonexistent/vazirmatn"}, log);
    EXPECT_TRUE(fonts.using_fallback());
    EXPECT_NE(fonts.file({}).find("DejaVuSans"), std::string::npos);
    const auto lines = log.recent();
    // Exactly one line is expected, and the count is asserted before that line is read.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Vazirmatn"), std::string::npos);
}

TEST(FontLibraryTest, FindsVazirmatnInTheSetUpFolder) {
    Log log;
    log.set_stderr(false);
    FontLibrary fonts(FontLibrary::default_search_dirs(GAME_SOURCE_ROOT), log);
    // A missing font skips the test, since the fallback is proper behaviour on a machine that has
    // not fetched it.
    if (fonts.using_fallback())
        GTEST_SKIP() << "tools/install-deps.sh has not fetched Vazirmatn here";
    // The digits and the weight each choose a different file, so each request changes what file()
    // returns.
    EXPECT_NE(fonts.file({.bold = false, .persian_digits = true}).find("UI-FD"), std::string::npos);
    EXPECT_NE(fonts.file({.bold = true, .persian_digits = false}).find("Vazirmatn-Bold"),
              std::string::npos);
}

}  // namespace
}  // namespace present_test
