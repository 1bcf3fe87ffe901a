// Interface widgets: layout, hit-testing, clicks, blocking panels, drags and text fields.
#include "platform/ui.h"

#include <gtest/gtest.h>

#include "platform/behaviour.h"
#include "test_support.h"

using namespace platform;
using platform::testing::engine_with_scene;

namespace {

// Drives the interface through a whole engine: a test builds a small scene in the callback of
// engine_with_scene, queues pointer or key input, runs frames, then looks at counters and widget
// state. The expected numbers rest on a canvas of 1920 by 1080 units, x to the right and y upward,
// with its middle at (960, 540). Queued input takes effect as frames run, so a tap needs two
// steps, press and release, before its click is counted. Variables captured by the callbacks are
// declared before the engine, so they outlive it.
GameObject& make_canvas(Scene& s) {
    auto& c = s.create("canvas");
    c.add_component<Canvas>();
    c.add_component<RectTransform>().stretch();
    return c;
}

// pos is an offset from the middle of the parent: on the canvas, {0, 0} with size {200, 100}
// covers x 860..1060 and y 490..590. The listener copies the pointer, so the int must live as long
// as the button.
GameObject& make_button(Scene& s, GameObject& parent, const char* name, Vec2 pos, Vec2 size,
                        int* clicks) {
    auto& b = s.create(name, &parent);
    b.add_component<RectTransform>().place({0.5f, 0.5f}, pos, size);
    b.add_component<Image>();
    b.add_component<Button>().on_click.add_listener([clicks] { ++*clicks; });
    return b;
}

// Plays the part of game code that reads the pointer in its own update. The flag is OR-ed, or a
// later frame without a press would wipe out the one seen.
struct FieldCatcher : BehaviourOf<FieldCatcher> {
    bool world_press = false;
    void update() override { world_press |= engine().input().pointer_down(); }
};

}  // namespace

// The panel's top-right corner sits at (1920 - 100, 1080 - 50) = (1820, 1030). With the pivot
// there too, its size extends left and down, and halving the scale leaves that corner in place.
TEST(UiLayout, AnchorsPivotAndScalePlaceRectangles) {
    auto engine = engine_with_scene([](Scene& s) {
        auto& canvas = make_canvas(s);
        auto& panel = s.create("panel", &canvas);
        panel.add_component<RectTransform>().place({1, 1}, {-100, -50}, {400, 200},
                                                   {1, 1});  // top-right corner
        auto& inner = s.create("inner", &panel);
        inner.add_component<RectTransform>().stretch(10);
    });
    Scene& s = *engine->scene();
    auto* panel = s.find("panel")->get_component<RectTransform>();
    EXPECT_EQ(panel->canvas_rect(), (Rect{1920 - 100 - 400, 1080 - 50 - 200, 400, 200}));
    auto* inner = s.find("inner")->get_component<RectTransform>();
    EXPECT_EQ(inner->canvas_rect(), (Rect{1420 + 10, 830 + 10, 380, 180}));
    s.find("panel")->set_local_scale({0.5f, 0.5f, 1});  // scales about the pivot (top-right)
    EXPECT_EQ(panel->canvas_rect(), (Rect{1620, 930, 200, 100}));
    // The inset shrinks with the parent: 10 units become 5, so x is 1620 + 5 and the width 200 - 2
    // * 5.
    EXPECT_EQ(inner->canvas_rect(), (Rect{1625, 935, 190, 90}));
}

TEST(UiInput, TapClicksOnReleaseAndTakesThePressFromTheField) {
    int clicks = 0;
    FieldCatcher* field = nullptr;
    auto engine = engine_with_scene([&](Scene& s) {
        auto& canvas = make_canvas(s);
        make_button(s, canvas, "btn", {0, 0}, {200, 100}, &clicks);
        field = &s.create("field").add_component<FieldCatcher>();
    });
    ASSERT_TRUE(engine->tap_ui("btn"));
    engine->step();
    EXPECT_EQ(clicks, 0) << "a click lands when the pointer is released";
    engine->step();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(field->world_press) << "a press taken by the interface is not a battlefield press";
    // This point is outside the button's 860..1060 by 490..590, so the press goes through to the
    // field.
    engine->tap({100, 100});
    engine->run_frames(2);
    EXPECT_TRUE(field->world_press);
    EXPECT_EQ(clicks, 1);
}

// A button that is not interactable still stands in the scene, so a real tap goes to its middle.
// An inactive one is refused by tap_ui and by click(), which both return false.
TEST(UiInput, NotInteractableButtonsAndHiddenButtonsDoNotClick) {
    int clicks = 0;
    auto engine = engine_with_scene([&](Scene& s) {
        auto& canvas = make_canvas(s);
        make_button(s, canvas, "btn", {0, 0}, {200, 100}, &clicks);
    });
    GameObject& btn = *engine->scene()->find("btn");
    btn.get_component<Button>()->interactable = false;
    engine->tap(btn.get_component<RectTransform>()->canvas_center());
    engine->run_frames(2);
    EXPECT_EQ(clicks, 0);
    btn.get_component<Button>()->interactable = true;
    btn.set_active(false);
    EXPECT_FALSE(engine->tap_ui("btn"));
    EXPECT_FALSE(btn.get_component<Button>()->click());
    EXPECT_EQ(clicks, 0);
}

// On a phone a small button takes a press near it, as big as a finger needs; never through a
// panel drawn over it, and never from a button that was pressed itself.
TEST(UiInput, SmallButtonsTakePressesWithinTheTouchSize) {
    int small = 0, big = 0;
    auto engine = engine_with_scene([&](Scene& s) {
        auto& canvas = make_canvas(s);
        // The small button reaches 30 units from its middle as drawn; the big one starts 200 - 150
        // = 50 units to the right of that middle.
        make_button(s, canvas, "small", {0, 0}, {60, 60}, &small);
        make_button(s, canvas, "big", {200, 0}, {300, 300}, &big);
    });
    Scene& s = *engine->scene();
    const Vec2 center = s.find("small")->get_component<RectTransform>()->canvas_center();
    auto tap = [&](Vec2 at) {
        engine->tap(at);
        engine->run_frames(2);
    };
    tap({center.x, center.y + 55});  // 25 units beyond its edge
    EXPECT_EQ(small, 0) << "as drawn when no touch size is set";
    // 132 units across is 66 from the middle: 55 is now inside, 80 still outside.
    engine->ui().set_min_touch(132);
    tap({center.x, center.y + 55});
    EXPECT_EQ(small, 1);
    tap({center.x, center.y + 80});  // beyond the touch size
    EXPECT_EQ(small, 1);
    // 60 is within 66 but past 50, so a button drawn under the finger wins over a neighbour's
    // widened area.
    tap({center.x + 60, center.y});  // inside its touch size, but on the big button
    EXPECT_EQ(small, 1);
    EXPECT_EQ(big, 1);

    // Created after the buttons under the same canvas, so it is drawn over them. It has no Button,
    // yet its Image is enough to take the press.
    auto& panel = s.create("panel", s.find("canvas"));
    panel.add_component<RectTransform>().stretch();
    panel.add_component<Image>().color = {0, 0, 0, 0.5f};
    tap({center.x, center.y + 55});
    EXPECT_EQ(small, 1) << "a panel drawn over the button takes the press";
}

TEST(UiInput, ShownPanelBackgroundBlocksWhatLiesBeneath) {
    int under = 0, on_panel = 0;
    auto engine = engine_with_scene([&](Scene& s) {
        auto& canvas = make_canvas(s);
        make_button(s, canvas, "under", {0, 0}, {300, 300}, &under);
        auto& panel = s.create("panel", &canvas);
        panel.add_component<RectTransform>().stretch();
        panel.add_component<Image>().color = {0, 0, 0, 0.5f};
        // Covers y 800..880, so the tap at the middle of the canvas, y 540, meets bare panel.
        make_button(s, panel, "ok", {0, 300}, {200, 80}, &on_panel);
    });
    Scene& s = *engine->scene();
    Vec2 center = s.find("under")->get_component<RectTransform>()->canvas_center();
    engine->tap(center);
    engine->run_frames(2);
    EXPECT_EQ(under, 0);
    engine->tap_ui("ok");
    engine->run_frames(2);
    EXPECT_EQ(on_panel, 1);
    s.find("panel")->set_active(false);
    engine->tap(center);
    engine->run_frames(2);
    EXPECT_EQ(under, 1);
}

// The press lands on a button inside the scroll view, so both could claim it; once the pointer has
// dragged, the release is no click.
TEST(UiInput, DragMovesScrollContentAndCancelsTheClick) {
    int clicks = 0;
    ScrollRect* scroll = nullptr;
    auto engine = engine_with_scene([&](Scene& s) {
        auto& canvas = make_canvas(s);
        auto& view = s.create("view", &canvas);
        view.add_component<RectTransform>().place({0.5f, 0.5f}, {0, 0}, {600, 400});
        view.add_component<Image>();
        scroll = &view.add_component<ScrollRect>();
        scroll->vertical = false;
        auto& content = s.create("content", &view);
        auto& rect = content.add_component<RectTransform>();
        // Anchor and pivot at the left middle make position 0 the place where both left edges
        // meet. Of the 1800 units, 1200 lie out of sight to the right.
        rect.place({0, 0.5f}, {0, 0}, {1800, 400}, {0, 0.5f});
        scroll->content = &rect;
        make_button(s, content, "page", {-700, 0}, {500, 300},
                    &clicks);  // spans x 610..1110 on the canvas
    });
    engine->run_frames(1);
    auto* content = engine->scene()->find("content")->get_component<RectTransform>();
    engine->drag({1000, 540}, {700, 560}, 10);  // starts on the page button
    engine->run_frames(13);
    EXPECT_EQ(clicks, 0);
    EXPECT_LT(content->anchored_position.x, -250.0f);
    EXPECT_FLOAT_EQ(content->anchored_position.y, 0.0f) << "vertical scrolling is off";
    // 450 to the right is more than the 300 dragged left before, so without a stop the content
    // would pass 0 and leave a gap at the left.
    engine->drag({800, 540}, {1250, 540}, 5);
    engine->run_frames(60);
    EXPECT_FLOAT_EQ(content->anchored_position.x, 0.0f) << "content stops at its edge";
}

TEST(UiWidgets, FillAmountAndSliderValueStayInRange) {
    auto engine = engine_with_scene([&](Scene& s) {
        auto& canvas = make_canvas(s);
        auto& bar = s.create("bar", &canvas);
        bar.add_component<RectTransform>();
        bar.add_component<Image>();
        auto& sl = s.create("slider", &canvas);
        sl.add_component<RectTransform>();
        sl.add_component<Slider>();
    });
    auto* img = engine->scene()->find("bar")->get_component<Image>();
    img->set_fill_amount(1.7f);
    EXPECT_FLOAT_EQ(img->fill_amount(), 1.0f);
    img->set_fill_amount(-0.2f);
    EXPECT_FLOAT_EQ(img->fill_amount(), 0.0f);
    auto* slider = engine->scene()->find("slider")->get_component<Slider>();
    // The maximum comes first, so that 30 is in range when it is set.
    slider->set_max(30);
    slider->set_value(30);
    slider->set_value(slider->value() - 50);
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    slider->set_value(99);
    EXPECT_FLOAT_EQ(slider->value(), 30.0f);
}

// The limit counts letters, not bytes: the first word has 5 letters, 10 bytes in UTF-8, and fits a
// limit of 6.
TEST(UiWidgets, InputFieldTakesTypedPersianTextWithinItsLimit) {
    InputField* field = nullptr;
    std::string ended;
    auto engine = engine_with_scene([&](Scene& s) {
        auto& canvas = make_canvas(s);
        auto& f = s.create("name", &canvas);
        f.add_component<RectTransform>().place({0.5f, 0.5f}, {0, 0}, {500, 80});
        f.add_component<Image>();
        field = &f.add_component<InputField>();
        field->character_limit = 6;
        field->on_end_edit.add_listener([&](const std::string& t) { ended = t; });
    });
    engine->tap_ui("name");
    engine->run_frames(2);
    ASSERT_TRUE(field->focused());
    engine->type_text("دژبان");
    engine->step();
    EXPECT_EQ(field->text(), "دژبان");
    // 5 + 4 = 9 letters: the whole piece is dropped, not cut down to the one letter that would
    // still fit.
    engine->type_text("بزرگ");  // would pass the limit of 6 letters
    engine->step();
    EXPECT_EQ(field->text(), "دژبان");
    // Both keys arrive in one frame, and backspace must take effect before enter, since ended has
    // to receive the shortened text. It removes a whole letter, two bytes here.
    engine->schedule_input(1, [](Input& in) {
        in.press_backspace();
        in.press_enter();
    });
    engine->step();
    EXPECT_EQ(field->text(), "دژبا");
    EXPECT_EQ(ended, "دژبا");
    EXPECT_FALSE(field->focused());
}

// At 60 frames a second, 15 frames are 0.25 s, where the scale peaks at 1.2; 30 more make 0.75 s,
// past the last key at 0.5 s.
TEST(UiWidgets, AnimatorTriggerPlaysItsClip) {
    Animator* anim = nullptr;
    auto engine = engine_with_scene([&](Scene& s) {
        auto& canvas = make_canvas(s);
        auto& notice = s.create("Text_needIron", &canvas);
        notice.add_component<RectTransform>();
        anim = &notice.add_component<Animator>();
        anim->clips.push_back(
            {"open", {{0, {0, 0, 1}}, {0.25f, {1.2f, 1.2f, 1}}, {0.5f, {1, 1, 1}}}});
    });
    anim->set_trigger("open");
    engine->run_frames(15);
    EXPECT_NEAR(engine->scene()->find("Text_needIron")->local_scale().x, 1.2f, 0.01f);
    engine->run_frames(30);
    // The clip has run out and the scale of its last key stays; it does not start again from 0.
    EXPECT_EQ(engine->scene()->find("Text_needIron")->local_scale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(anim->fired_triggers(), std::vector<std::string>{"open"});
}
