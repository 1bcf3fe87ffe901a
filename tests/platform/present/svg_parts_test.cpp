// Backdrops and panels rasterised in parts: the pictures they give are the rasteriser's own
// whole picture but for a level or a few at antialiased edges, and a picture whose parts could
// not be put together in the same order is left to be rasterised whole.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/present/svg_layers.h"
#include "platform/present/svg_panels.h"
#include "present_fixture.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

const fs::path& kAssets = present_test::kShippedAssets;
using present_test::read_file;

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// A height of 0 leaves SDL_image to work the height out from the width and the picture's own
// proportions. The stream reads the string's bytes in place, so the string must last until the
// load is done; the loader does not close the stream, which is why it is closed here. A failed
// load comes back as an empty Surface, which the caller has to test.
Surface whole(const std::string& svg, int width) {
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, width, 0);
    SDL_RWclose(rw);
    return {s, &SDL_FreeSurface};
}

// The two figures catch different faults: one badly wrong pixel shows in the largest difference
// and hardly moves the share, while a faint shift over a wide area shows in the share and hardly
// moves the largest difference.
struct Difference {
    double share = 0;  // of the pixels differing in any channel by more than one level
    int largest = 0;   // levels, in any channel
};

// Colours are compared as they show, weighed by their alpha: a nearly transparent pixel's
// colour is of little precision in either picture and shows next to nothing.
Difference compare(const SDL_Surface& a, const SDL_Surface& b) {
    // Both pictures must have the same size and four bytes a pixel with alpha last, since the
    // loops take their bounds from the first picture alone and index both.
    Difference d;
    long off = 0;
    for (int y = 0; y < a.h; ++y) {
        // Rows are stepped by each surface's own pitch, as a row may be padded beyond its 4 * w
        // bytes and the two pitches may differ.
        const auto* pa = static_cast<const Uint8*>(a.pixels) + static_cast<ptrdiff_t>(y) * a.pitch;
        const auto* pb = static_cast<const Uint8*>(b.pixels) + static_cast<ptrdiff_t>(y) * b.pitch;
        for (int x = 0; x < 4 * a.w; x += 4) {
            // Alpha is compared unweighted, so a pixel missing from one picture counts whatever
            // its colour. The colours then count by how much they show: 200 against 180 is 20
            // levels at alpha 255, but at alpha 10 it is (2000 - 1800) / 255, which is 0.
            int m = std::abs(pa[x + 3] - pb[x + 3]);
            for (int c = 0; c < 3; ++c)
                m = std::max(m, std::abs(pa[x + c] * pa[x + 3] - pb[x + c] * pb[x + 3]) / 255);
            d.largest = std::max(d.largest, m);
            // One level is taken as rounding. The integer division above drops fractions, so a
            // weighted colour difference just under 2 still passes as 1.
            if (m > 1) ++off;
        }
    }
    d.share = static_cast<double>(off) / (static_cast<double>(a.w) * a.h);
    return d;
}

using Maker = SDL_Surface* (*)(std::string_view, int);

// An ASSERT that fails leaves only this helper, so the caller's loop goes on to its other widths
// and pictures. A null from the maker fails here as well, which means that every picture given
// must be one that can be made in parts, not just one that looks right.
void expect_like_whole(const std::string& svg, int width, Maker make, int largest,
                       const std::string& what) {
    const Surface expected = whole(svg, width);
    const Surface made{make(svg, width), &SDL_FreeSurface};
    // The pointers are tested before they are dereferenced, and format and size before compare(),
    // which would otherwise misread channels or run past the smaller picture.
    ASSERT_TRUE(expected) << what;
    ASSERT_TRUE(made) << what << " was not made in parts";
    ASSERT_EQ(made->format->format, SDL_PIXELFORMAT_RGBA32) << what;
    ASSERT_EQ(made->w, expected->w) << what;
    ASSERT_EQ(made->h, expected->h) << what;
    const Difference d = compare(*expected, *made);
    EXPECT_LE(d.largest, largest) << what;
    // At 1000x700 this allows fewer than 3500 of the 700000 pixels to be off by more than one
    // level, enough for thin antialiased edges but not for a misplaced band.
    EXPECT_LT(d.share, 0.005) << what;
}

TEST(SvgLayers, ShippedBackdropsMatchTheirWholeRaster) {
    for (const char* name :
         {"battle/background.svg", "battle/looks/desert_background.svg",
          "battle/looks/autumn_background.svg", "battle/looks/snow_background.svg",
          "battle/looks/dusk_background.svg"}) {
        const std::string svg = read_file(kAssets / name);
        // The level's size at 1920x1080 and at 2340x1080, and a small window's.
        for (int width : {1923, 2340, 1200})
            expect_like_whole(svg, width, rasterise_svg_in_layers, 16,
                              std::string(name) + " at " + std::to_string(width));
    }
}

// A field at fractional rows: an opaque ground to the bottom, translucent bands, a band whose
// edges fall inside pixels, shapes on them and a sky above with shapes reaching under the field.
std::string field(const std::string& extra = "") {
    // The ground runs from 233.3 for 466.7 units and so ends exactly at 700, the bottom. The hill
    // path reaches down to 400, under the ground that is painted after it, and the first band
    // overshoots both sides by 5 units. Moving any of these numbers changes which condition the
    // picture exercises.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"700\" "
           "viewBox=\"0 0 1000 700\">"
           "<defs><linearGradient id=\"sky\" x1=\"0%\" y1=\"0%\" x2=\"0%\" y2=\"100%\">"
           "<stop offset=\"0%\" stop-color=\"#6dbad6\"/><stop offset=\"100%\" "
           "stop-color=\"#f6e7bb\"/></linearGradient></defs>"
           "<rect x=\"0\" y=\"0\" width=\"1000\" height=\"260\" fill=\"url(#sky)\"/>"
           "<circle cx=\"700\" cy=\"120\" r=\"60\" fill=\"#fff6c6\"/>"
           "<path d=\"M0 300C200 150 400 150 600 250S900 200 1000 260L1000 400L0 400Z\" "
           "fill=\"#a4b1bd\" stroke=\"#2b1d16\" stroke-width=\"3\"/>"
           "<rect x=\"0\" y=\"233.3\" width=\"1000\" height=\"466.7\" fill=\"#86b24a\"/>"
           "<rect x=\"-5\" y=\"300.45\" width=\"1010\" height=\"90.2\" fill=\"#b0d266\" "
           "opacity=\"0.55\"/>"
           "<path d=\"M100 320L140 300L180 330Z\" fill=\"#caa067\" stroke=\"#2b1d16\" "
           "stroke-width=\"2\" stroke-linejoin=\"round\"/>"
           "<ellipse cx=\"500\" cy=\"350\" rx=\"30\" ry=\"12\" fill=\"#e3c38d\" opacity=\"0.9\"/>"
           "<rect x=\"0\" y=\"420.7\" width=\"1000\" height=\"80\" fill=\"#99c057\" "
           "fill-opacity=\"0.6\"/>"
           "<rect x=\"0\" y=\"520.5\" width=\"1000\" height=\"179.5\" fill=\"#5f8d35\"/>"
           "<circle cx=\"300\" cy=\"600\" r=\"25\" fill=\"#e6895a\"/>" +
           extra + "</svg>";
}

TEST(SvgLayers, AFieldOfBandsAtFractionalRowsMatchesTheWholeRaster) {
    // At 1000 the picture is drawn one to one and the band from 300.45 to 390.65 still begins and
    // ends inside a pixel row. At 777 the same edges fall near 233.45 and 303.54, so the partly
    // covered rows are different ones at each width.
    for (int width : {1000, 777, 1601})
        expect_like_whole(field(), width, rasterise_svg_in_layers, 8,
                          "the field at " + std::to_string(width));
}

TEST(SvgLayers, PicturesWhoseOrderCannotBeKeptAreLeftWhole) {
    const std::string root =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"700\" "
        "viewBox=\"0 0 1000 700\">";
    // The ground starts at 200 and ends at 700, the picture's bottom, across the full width. The
    // refused cases that shorten it do so by one measure each: a height of 400 stops at 600, and a
    // width of 990 leaves 10 units bare.
    const std::string ground =
        "<rect x=\"0\" y=\"200\" width=\"1000\" height=\"500\" fill=\"#86b24a\"/>";
    // The band covers rows 300 to 400 and the circle below covers 330 to 370, so they overlap.
    // With the band translucent, painting it before or after the circle gives different colours,
    // which is what makes their order matter.
    const std::string band =
        "<rect x=\"0\" y=\"300\" width=\"1000\" height=\"100\" fill=\"#b0d266\" opacity=\"0.5\"/>";
    const std::string shape = "<circle cx=\"300\" cy=\"350\" r=\"20\" fill=\"#e6895a\"/>";
    // Several cases hold three bands, as many as the accepted picture at the end, so that they are
    // refused for the reason named and not for having too few bands.
    const struct {
        const char* why;
        std::string svg;
    } cases[] = {
        {"a band over an earlier shape", root + ground + band + band + shape + band + "</svg>"},
        {"no opaque ground down to the bottom",
         root + "<rect x=\"0\" y=\"200\" width=\"1000\" height=\"400\" fill=\"#86b24a\"/>" + band +
             shape + "</svg>"},
        {"a ground short of the right side",
         root + "<rect x=\"0\" y=\"200\" width=\"990\" height=\"500\" fill=\"#86b24a\"/>" + band +
             band + "</svg>"},
        {"a turned shape on the field",
         root + ground + band + band + band +
             "<rect x=\"10\" y=\"300\" width=\"20\" height=\"20\" transform=\"rotate(30)\" "
             "fill=\"#000\"/></svg>"},
        {"a group on the field", root + ground + band + band + band + "<g>" + shape + "</g></svg>"},
        {"paint on the root",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"700\" "
         "viewBox=\"0 0 1000 700\" fill=\"#123456\">" +
             ground + band + band + band + shape + "</svg>"},
        {"a view box that moves the picture",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"700\" "
         "viewBox=\"0 50 1000 700\">" +
             ground + band + band + band + shape + "</svg>"},
        {"bands too few to pay for the parts", root + ground + shape + "</svg>"},
        {"not SVG", "<html></html>"},
        {"an unfinished picture", root + ground + band + "<circle cx=\"3\""},
    };
    for (const auto& c : cases) {
        SDL_Surface* s = rasterise_svg_in_layers(c.svg, 1000);
        EXPECT_EQ(s, nullptr) << c.why;
        if (s) SDL_FreeSurface(s);
    }
    // With the band before the shape the same picture is made in parts.
    SDL_Surface* s =
        rasterise_svg_in_layers(root + ground + band + band + band + shape + "</svg>", 1000);
    EXPECT_NE(s, nullptr);
    if (s) SDL_FreeSurface(s);
}

TEST(SvgPanels, ShippedPanelsMatchTheirWholeRaster) {
    for (const char* name : {"hud/panel_tutorial.svg", "hud/panel_victory.svg",
                             "hud/panel_defeat.svg", "hud/panel_pause.svg", "hud/panel_ending.svg",
                             "cards/card_frame.svg", "shop/upgrade_popup.svg"}) {
        const std::string svg = read_file(kAssets / name);
        // One width is larger and one is odd, so the panels' edges land at different fractions of
        // a pixel.
        for (int width : {1300, 911})
            expect_like_whole(svg, width, rasterise_svg_panel, 8,
                              std::string(name) + " at " + std::to_string(width));
    }
}

std::string panel(const std::string& after_face, const std::string& face_fill = "#f3e4c0") {
    // The shadow is painted first and spans 12 to 788 across, wider than the face at 26 to 774,
    // and later shapes go on top of both. The fill is pasted between quotes as it stands, so a
    // caller can close the quote and add an attribute: #f3e4c0" opacity="0.9 makes the face itself
    // translucent.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"500\" "
           "viewBox=\"0 0 800 500\">"
           "<path d=\"M42 22H758Q788 22 788 52V462Q788 492 758 492H42Q12 492 12 462V52Q12 22 42 "
           "22Z\" fill=\"#2b1d16\" opacity=\"0.28\"/>"
           "<path d=\"M49 26H751Q774 26 774 49V455Q774 478 751 478H49Q26 478 26 455V49Q26 26 49 "
           "26Z\" fill=\"" +
           face_fill + "\" stroke=\"#2b1d16\" stroke-width=\"2.4\" stroke-linejoin=\"round\"/>" +
           after_face + "</svg>";
}

TEST(SvgPanels, TheFlatMiddleIsKeptClearOfLaterShapes) {
    // The last case has an outline nearly as large as the face but with no fill, so it paints only
    // a thin line and must still be accepted. A filled rectangle of about that size is refused in
    // the next test.
    const struct {
        const char* what;
        std::string svg;
    } cases[] = {
        {"a bare face", panel("")},
        {"a shape in the middle",
         panel("<circle cx=\"400.5\" cy=\"250.3\" r=\"40\" fill=\"#1f4584\" opacity=\"0.7\"/>")},
        {"an arch to the right and a band along the bottom",
         panel("<rect x=\"600\" y=\"60\" width=\"150\" height=\"380\" rx=\"20\" fill=\"#99c6b2\" "
               "stroke=\"#2b1d16\" stroke-width=\"3\"/>"
               "<rect x=\"40\" y=\"420.4\" width=\"500\" height=\"20\" fill=\"#dbccac\"/>")},
        {"a stroked outline inside the face",
         panel("<path d=\"M60 40H740Q760 40 760 60V440Q760 460 740 460H60Q40 460 40 440V60Q40 40 "
               "60 40Z\" fill=\"none\" stroke=\"#eaa824\" stroke-width=\"2.6\"/>")},
    };
    for (const auto& c : cases)
        for (int width : {800, 613, 1111})
            expect_like_whole(c.svg, width, rasterise_svg_panel, 8,
                              std::string(c.what) + " at " + std::to_string(width));
}

TEST(SvgPanels, PicturesWithoutAFlatMiddleAreLeftWhole) {
    // Each case takes away one thing the flat middle rests on: a face of one opaque colour, a
    // known outline, or later shapes whose place is known and leaves room. With scale(2) the
    // rectangle given at 300, 200 is really drawn at 600, 400, so its attributes alone would
    // mislead.
    const struct {
        const char* why;
        std::string svg;
    } cases[] = {
        {"a translucent face", panel("", "#f3e4c0\" opacity=\"0.9")},
        {"a face painted with a gradient", panel("", "url(#g)")},
        {"a later shape covering the middle",
         panel("<rect x=\"30\" y=\"30\" width=\"740\" height=\"440\" fill=\"#1f4584\" "
               "opacity=\"0.5\"/>")},
        {"a later shape that cannot be placed",
         panel("<rect x=\"300\" y=\"200\" width=\"20\" height=\"20\" transform=\"scale(2)\" "
               "fill=\"#000\"/>")},
        {"a face that is not a rounded rectangle",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"500\" viewBox=\"0 0 "
         "800 500\"><path d=\"M400 10L790 250L400 490L10 250Z\" fill=\"#f3e4c0\"/></svg>"},
    };
    for (const auto& c : cases) {
        SDL_Surface* s = rasterise_svg_panel(c.svg, 800);
        // The caller owns the surface, so one that is returned against expectation is still freed
        // after the failure is noted.
        EXPECT_EQ(s, nullptr) << c.why;
        if (s) SDL_FreeSurface(s);
    }
}

}  // namespace
