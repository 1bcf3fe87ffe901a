// Interface drawing: fills as shares of coloured pixels, button looks, scroll clipping, the
// caret of a focused field, screens of any shape.
#include <gtest/gtest.h>

#include "platform/ui.h"
#include "present_fixture.h"

namespace present_test {
namespace {

// Tells full red from the other colours these tests draw: white and the other primaries fail on a
// channel. A half-opaque red over black, about 128, fails as well, so tests that fade use a looser
// predicate.
bool is_red(Pixel p) {
    return p.r > 200 && p.g < 60 && p.b < 60;
}

// Each call makes another root object with its own Canvas, stretched over the screen. Calling it
// several times in one scene gives separate layers, which the sort order test relies on.
GameObject& canvas(Scene& s) {
    auto& c = s.create("canvas");
    c.add_component<Canvas>();
    c.add_component<RectTransform>().stretch();
    return c;
}

// A flat red image, 400 x 400 canvas units, centred at (500, 500): pixels 300..700 both ways.
Image& red_box(Scene& s, GameObject& parent, const char* name = "box") {
    // The arguments of place are the anchor, the offset of the centre from it and the size. Anchor
    // (0, 0) is the bottom-left corner and canvas y runs upwards, while pixel rows run downwards:
    // in a 1080-row picture canvas y 300..700 is rows 380..780, and the centre (500, 500) is pixel
    // (500, 580).
    auto& o = s.create(name, &parent);
    o.add_component<RectTransform>().place({0, 0}, {500, 500}, {400, 400});
    auto& img = o.add_component<Image>();
    img.color = Color::red();
    // Returning the Image lets callers recolour it, set its fill, or reach the owning object
    // through object().
    return img;
}

// Adds nothing to PresentTest; it gives these tests a suite name of their own while start,
// run_and_capture and engine_ come from the base.
class UiDrawTest : public PresentTest {};

// Builds a new scene per case, sets the fill, and compares the red share of the box with the fill
// amount, so one check serves straight and radial fills alike.
TEST_F(UiDrawTest, FillAmountIsTheShareOfColouredPixels) {
    struct Case {
        FillMethod method;
        int origin;
        float amount;
    };
    // Covers both horizontal origins, the empty and full ends of the range, and two radial
    // origins. The last case sets an amount of 0.2 with no fill method and expects the whole box,
    // since the amount counts for nothing there.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, 0.3f}, {FillMethod::Horizontal, 1, 0.65f},
        {FillMethod::Horizontal, 0, 0},    {FillMethod::Vertical, 0, 0.5f},
        {FillMethod::Radial360, 0, 0.25f}, {FillMethod::Radial360, 0, 0.5f},
        {FillMethod::Radial360, 2, 0.75f}, {FillMethod::Radial360, 0, 1},
        {FillMethod::None, 0, 0.2f},
    };
    for (const Case& c : cases) {
        Image* image = nullptr;
        // The builder hands the Image out through the captured pointer. It is taken again in each
        // pass because start builds another scene.
        start([&](Scene& s) { image = &red_box(s, canvas(s)); });
        image->fill_method = c.method;
        image->fill_origin = c.origin;
        image->set_fill_amount(c.amount);
        const PixelImage img = run_and_capture();
        // The box is 400 x 400 = 160000 pixels, so an amount of 0.3 should leave about 48000 red.
        // The tolerance of 0.02 allows 3200 pixels for edges, which matter most on the slanted
        // borders of radial fills.
        const double share = count_pixels(img, 300, 380, 700, 780, is_red) / (400.0 * 400.0);
        const double expected = c.method == FillMethod::None ? 1.0 : c.amount;
        EXPECT_NEAR(share, expected, 0.02)
            << "method " << static_cast<int>(c.method) << " amount " << c.amount;
        // Equal counts over the whole screen and over the box mean that no red pixel lies outside
        // the box.
        EXPECT_EQ(count_pixels(img, 0, 0, 1920, 1080, is_red),
                  count_pixels(img, 300, 380, 700, 780, is_red))
            << "nothing is drawn outside the image";
    }
}

TEST_F(UiDrawTest, CanvasesDrawInSortOrderAndTiesInSceneOrder) {
    // Three canvases, each a box over the same pixels in its own colour; the last drawn shows.
    struct Case {
        int orders[3];
        int on_top;
    };
    // With orders 2, 0, 2 the first and last canvas tie at the top and the later one shows, index
    // 2. With 3, 3, 1 the tie is between the first two, so index 1 shows although a canvas was
    // created after it.
    const Case cases[] = {
        {{0, 0, 0}, 2}, {{2, 0, 2}, 2}, {{2, 0, 1}, 0}, {{0, 5, -1}, 1}, {{3, 3, 1}, 1}};
    const Color colours[3] = {Color::red(), {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (const Case& c : cases) {
        start([&](Scene& s) {
            for (int i = 0; i < 3; ++i) {
                GameObject& layer = canvas(s);
                // The order is set while the scene is being built, before the first frame is
                // drawn.
                layer.get_component<Canvas>()->sort_order = c.orders[i];
                red_box(s, layer).color = colours[i];
            }
        });
        // The centre of the shared box; all three canvases cover this pixel, so its colour names
        // the one drawn last.
        const Pixel p = run_and_capture().at(500, 580);
        const Color& want = colours[c.on_top];
        EXPECT_TRUE(is_near(p, static_cast<int>(want.r * 255), static_cast<int>(want.g * 255),
                            static_cast<int>(want.b * 255)))
            << "orders " << c.orders[0] << " " << c.orders[1] << " " << c.orders[2];
    }
}

// Switches the origin on a live image between two captures, without rebuilding the scene, so the
// second picture also shows that a changed fill_origin takes effect.
TEST_F(UiDrawTest, HorizontalFillGrowsFromItsOrigin) {
    Image* image = nullptr;
    start([&](Scene& s) { image = &red_box(s, canvas(s)); });
    image->fill_method = FillMethod::Horizontal;
    // A quarter of 400 pixels is 100: columns 300..400 from origin 0 and 600..700 from origin 1.
    // The probes at 310 and 690 sit 10 pixels inside either end, so exactly one of them is red
    // each time.
    image->set_fill_amount(0.25f);
    image->fill_origin = 0;
    PixelImage img = run_and_capture();
    EXPECT_TRUE(is_red(img.at(310, 580)));
    EXPECT_FALSE(is_red(img.at(690, 580)));
    image->fill_origin = 1;
    img = run_and_capture();
    EXPECT_FALSE(is_red(img.at(310, 580)));
    EXPECT_TRUE(is_red(img.at(690, 580)));
}

// Takes one button through normal, held down and disabled. The image is white, so the red channel
// at its centre reads as the tint in use times 255.
TEST_F(UiDrawTest, ButtonsLookPressedAndNotInteractable) {
    Button* button = nullptr;
    start([&](Scene& s) {
        auto& o = s.create("button", &canvas(s));
        o.add_component<RectTransform>().place({0, 0}, {500, 500}, {400, 400});
        o.add_component<Image>().color = Color::white();
        button = &o.add_component<Button>();
    });
    const int normal = run_and_capture().at(500, 580).r;
    // The press is queued for a coming frame and is handled while the next capture runs. Input
    // uses canvas coordinates: (500, 500) is the pixel (500, 580) that is sampled.
    engine_->schedule_input(1, [](Input& in) { in.press({500, 500}); });
    const int pressed = run_and_capture().at(500, 580).r;
    // Confirms that the press reached the button, so the darker value sampled above belongs to the
    // pressed state.
    ASSERT_TRUE(button->is_pressed());
    engine_->schedule_input(1, [](Input& in) { in.release({500, 500}); });
    // The picture is not needed, but the frames must run for the queued release to be handled.
    // Otherwise the button would still be held when it is disabled.
    run_and_capture();
    button->interactable = false;
    const PixelImage off = run_and_capture();
    EXPECT_EQ(normal, 255);
    EXPECT_NEAR(pressed, 255 * button->pressed_tint.r, 3);
    // Not interactable: greyed and see-through over the black background.
    EXPECT_NEAR(off.at(500, 580).r, 255 * button->disabled_tint.r * button->disabled_tint.a, 4);
}

// Puts a child three times as tall as the view inside the scroll content, then checks that red
// ends at the view's edges.
TEST_F(UiDrawTest, ScrollViewClipsItsContent) {
    start([&](Scene& s) {
        auto& view = s.create("view", &canvas(s));
        view.add_component<RectTransform>().place({0, 0}, {500, 500}, {400, 200});  // y 400..600
        auto& scroll = view.add_component<ScrollRect>();
        auto& content = s.create("content", &view);
        auto& rect = content.add_component<RectTransform>();
        // The content takes the view's own rectangle, so the child anchored to its middle is
        // centred on the view and sticks out 200 units above and below.
        rect.stretch();
        scroll.content = Ref<RectTransform>(&rect);
        red_box(s, content, "tall")
            .object()
            .get_component<RectTransform>()
            ->place({0.5f, 0.5f}, {0, 0}, {400, 600});
    });
    const PixelImage img = run_and_capture();
    // Canvas y 400..600 is pixel rows 480..680; the 600-unit child would reach rows 380..780.
    EXPECT_TRUE(is_red(img.at(500, 580)));
    // Rows 470 and 690 are 10 rows outside the view yet well within the child's unclipped reach,
    // so they can be free of red only through clipping.
    EXPECT_FALSE(is_red(img.at(500, 470)));
    EXPECT_FALSE(is_red(img.at(500, 690)));
    // The visible part is the view's full 400 x 200 pixels. The slack of 800 pixels amounts to two
    // rows of 400.
    EXPECT_NEAR(count_pixels(img, 0, 0, 1920, 1080, is_red), 400 * 200, 400 * 2);
}

TEST_F(UiDrawTest, FocusedFieldShowsABlinkingCaret) {
    start([&](Scene& s) {
        auto& field = s.create("field", &canvas(s));
        field.add_component<RectTransform>().place({0, 0}, {960, 540}, {800, 100});
        field.add_component<Image>().color = Color::black();
        auto& input = field.add_component<InputField>();
        auto& label = s.create("label", &field);
        label.add_component<RectTransform>().stretch(10);
        Text& text = label.add_component<Text>();
        // Red against the field's black image: whatever red is found inside the field comes from
        // the label's text or the caret.
        text.color = Color::red();
        text.align = TextAlign::Right;
        input.text_component = Ref<Text>(&text);
    });
    auto red_in_field = [](const PixelImage& img) {
        // The field is centred at (960, 540) and measures 800 x 100, hence columns 560..1360 and
        // rows 490..590. It sits at mid-height, so flipping y leaves the rows the same.
        return count_pixels(img, 560, 490, 1360, 590, is_red);
    };
    // Without focus there is no caret, and the field is still empty, so no red may show.
    EXPECT_EQ(red_in_field(run_and_capture()), 0);
    ASSERT_TRUE(engine_->tap_ui("field"));
    // Counts captures with and without a caret. More than 20 of each among 70 rules out a caret
    // that stays on, stays off or merely flickers, without tying the test to an exact blink phase.
    int shown = 0, hidden = 0;
    for (int frame = 0; frame < 70; ++frame)
        (red_in_field(run_and_capture()) > 0 ? shown : hidden)++;
    EXPECT_GT(shown, 20);
    EXPECT_GT(hidden, 20);
    // Typed text appears in the field.
    engine_->type_text("abc");
    // Typed text is taken in while frames run, so the field is read after two of them.
    engine_->run_frames(2);
    EXPECT_EQ(engine_->scene()->find("field")->get_component<InputField>()->text(), "abc");
}

TEST_F(UiDrawTest, OpenTriggerGrowsAndFadesInTheNotice) {
    Animator* animator = nullptr;
    start([&](Scene& s) {
        GameObject& notice = red_box(s, canvas(s), "notice").object();
        notice.add_component<CanvasGroup>().alpha = 0;
        animator = &notice.add_component<Animator>();
        // The two keys hold time, scale and opacity: a fifth of the size and invisible at 0 s,
        // full size and opaque at 0.4 s. Halfway, at 0.2 s, that gives scale 0.6 and opacity 0.5.
        animator->clips.push_back({"open", {{0, {0.2f, 0.2f, 1}, 0}, {0.4f, {1, 1, 1}, 1}}, false});
    });
    // Looser than is_red, because the half-opaque notice over black has a red of only about 128.
    const auto reddish = [](Pixel p) { return p.r > 40 && p.g < 30 && p.b < 30; };
    EXPECT_EQ(count_pixels(run_and_capture(), 0, 0, 1920, 1080, reddish),
              0);  // hidden by its group
    // The trigger has the same name as the clip; until it is set, the group's alpha of 0 keeps the
    // notice invisible.
    animator->set_trigger("open");
    const PixelImage mid = run_and_capture(12);  // 0.2 s: 60 % of the size, half opaque
    const int mid_count = count_pixels(mid, 0, 0, 1920, 1080, reddish);
    // 0.6 of 400 is 240 pixels a side. The slack of 2880 pixels is tight enough to notice one
    // frame of drift: a frame later the side would be about 253, some 6600 pixels more.
    EXPECT_NEAR(mid_count, 240 * 240, 240 * 12);
    EXPECT_NEAR(mid.at(500, 580).r, 128, 16);
    // 20 more frames make 32, about 0.53 s, past the clip's last key at 0.4 s. The notice must
    // stay at full size and opacity after the clip ends.
    const PixelImage done = run_and_capture(20);
    EXPECT_NEAR(count_pixels(done, 0, 0, 1920, 1080, reddish), 400 * 400, 400 * 4);
    EXPECT_TRUE(is_red(done.at(500, 580)));
}

// A screen of any shape is filled to its edges: a stretched background reaches every edge, an
// element anchored to a corner sits in the screen's corner, and what is placed in the middle
// keeps the 1920x1080 frame's scale.
TEST_F(UiDrawTest, AnyScreenShapeIsFilledAndCornerAnchorsFollowTheScreen) {
    struct Case {
        int width, height;
    };
    // Two screens wider than 16:9, one taller, and one of the same shape at half the size.
    for (const Case& c : {Case{2340, 1080}, Case{1000, 400}, Case{800, 600}, Case{960, 540}}) {
        start(
            [&](Scene& s) {
                GameObject& root = canvas(s);
                auto& back = s.create("background", &root);
                back.add_component<RectTransform>().stretch();
                back.add_component<Image>().color = {0, 0, 1, 1};
                auto& corner = s.create("corner", &root);
                // Anchored to the top-right corner with its centre 50 units in from both edges, so
                // the 100-unit square touches the corner.
                corner.add_component<RectTransform>().place({1, 1}, {-50, -50}, {100, 100});
                corner.add_component<Image>().color = Color::red();
                auto& middle = s.create("middle", &root);
                middle.add_component<RectTransform>().place({0.5f, 0.5f}, {0, 0}, {200, 200});
                middle.add_component<Image>().color = {0, 1, 0, 1};
            },
            {}, c.width, c.height);
        const PixelImage img = run_and_capture();
        const std::string shape = std::to_string(c.width) + "x" + std::to_string(c.height);
        // The scale at which the 1920x1080 frame just fits the screen. For 800x600 it is
        // min(0.417, 0.556) = 0.417.
        const float k = std::min(c.width / 1920.0f, c.height / 1080.0f);
        const int w = c.width, h = c.height;
        // Probes the left, right and bottom edges and the bottom-left corner. The top-right corner
        // is left out because the red element covers it.
        for (auto [x, y] : {std::pair{1, h / 2}, {w - 2, h / 2}, {w / 2, h - 2}, {1, h - 2}})
            EXPECT_TRUE(is_near(img.at(x, y), 0, 0, 255))
                << shape << " no bar at " << x << "," << y;
        // The element's centre, scaled by k. On 800x600, 50 units are 20 pixels, which gives (780,
        // 20).
        EXPECT_TRUE(is_red(img.at(w - static_cast<int>(50 * k), static_cast<int>(50 * k))))
            << shape << ": the corner element is in the screen's corner";
        // The middle square reaches 100 units from the centre, so 90 units lies inside it and 110
        // outside. On 800x600 the edge is near 41.7 pixels and the probes are at 37 and 46.
        EXPECT_TRUE(is_near(img.at(w / 2 + static_cast<int>(90 * k), h / 2), 0, 255, 0)) << shape;
        EXPECT_TRUE(is_near(img.at(w / 2 + static_cast<int>(110 * k) + 1, h / 2), 0, 0, 255))
            << shape << ": the middle keeps the frame's scale";
    }
}

// A cover background at its own proportions: on a wide screen it fills the width; on a tall one
// it spans the width at its pivot's height and its first and last rows go on to the edges.
TEST_F(UiDrawTest, CoverBackgroundsFillAnyShapeAtTheirOwnProportions) {
    TempAssets assets;
    // 16:9, a green top band, a red body and a blue bottom band, each 10% of the height.
    assets.write("scene.svg",
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"160\" height=\"90\">"
                 "<rect width=\"160\" height=\"90\" fill=\"#ff0000\"/>"
                 "<rect width=\"160\" height=\"9\" fill=\"#00ff00\"/>"
                 "<rect y=\"81\" width=\"160\" height=\"9\" fill=\"#0000ff\"/></svg>");
    struct Case {
        int width, height;
        float pivot_y;
    };
    // The wide screen crops the picture's height. The 4:3 screen leaves height over, shared
    // between top and bottom with pivot 0.5 and put wholly above the picture with pivot 0.
    for (const Case& c : {Case{2340, 1080, 0.5f}, Case{800, 600, 0.5f}, Case{800, 600, 0}}) {
        start(
            [&](Scene& s) {
                auto& bg = s.create("background", &canvas(s));
                auto& rect = bg.add_component<RectTransform>();
                rect.stretch();
                rect.pivot = {0.5f, c.pivot_y};
                auto& img = bg.add_component<Image>();
                img.sprite = "scene.svg";
                img.cover = true;
            },
            assets.root(), c.width, c.height);
        const PixelImage img = run_and_capture();
        const std::string shape = std::to_string(c.width) + "x" + std::to_string(c.height) +
                                  " pivot " + std::to_string(c.pivot_y);
        const int w = c.width, h = c.height;
        EXPECT_TRUE(is_red(img.at(2, h / 2))) << shape << ": the picture spans the width";
        EXPECT_TRUE(is_red(img.at(w - 3, h / 2))) << shape;
        // Compares the shape with 16:9 in whole numbers: 2340 x 9 = 21060 exceeds 1080 x 16 =
        // 17280, so that case stops here, while 800 x 9 = 7200 is below 600 x 16 = 9600 and goes
        // on.
        if (c.width * 9 > c.height * 16) continue;  // wide: top and bottom are cropped
        EXPECT_TRUE(is_near(img.at(w / 2, 1), 0, 255, 0)) << shape << ": the sky goes on up";
        const int picture_height = w * 9 / 16;
        // On 800x600 the picture is 450 rows high. With pivot 0.5 it ends at row 525, so row 545
        // is 20 rows below it and is blue only if the last row is carried on. With pivot 0 the
        // picture rests on the bottom edge, and row 597 lies in its own blue band.
        const int lowest = c.pivot_y == 0 ? h - 3 : (h + picture_height) / 2 + 20;
        EXPECT_TRUE(is_near(img.at(w / 2, lowest), 0, 0, 255)) << shape;
        EXPECT_TRUE(is_near(img.at(w / 2, h - 2), 0, 0, 255))
            << shape << ": the ground goes on down";
    }
}

}  // namespace
}  // namespace present_test
