// The showcase: the world on the left and in the middle, the interface down the right side.
#include "app/showcase.h"

#include <string>

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/renderers.h"
#include "platform/scene.h"
#include "platform/skeleton_animation.h"
#include "platform/ui.h"

namespace app {

using namespace platform;

namespace {

constexpr Color kInk{0.17f, 0.11f, 0.09f, 1};
constexpr Color kIvory{0.95f, 0.89f, 0.75f, 1};
constexpr Color kLapis{0.12f, 0.27f, 0.52f, 1};
constexpr Color kTurquoise{0.15f, 0.65f, 0.62f, 1};
constexpr Color kSaffron{0.92f, 0.66f, 0.14f, 1};
constexpr Color kCrimson{0.66f, 0.13f, 0.17f, 1};
// The red, green and blue of kInk at 82 percent opacity, so the world still shows faintly through
// the panel.
constexpr Color kPanel{0.17f, 0.11f, 0.09f, 0.82f};

// Replays the one-shot effects now and then, and leaves on the back key.
class ShowcaseDirector : public BehaviourOf<ShowcaseDirector> {
  public:
    // Seconds of clock time between two replays.
    float period = 2.5f;
    // Focus the name field through a real tap, so its caret blinks and typing goes into it.
    void start() override { engine().tap_ui("name_field"); }
    // The back key is checked before the timer's early return, so it is seen on every update and
    // not just on those that replay something.
    void update() override {
        if (engine().input().back_pressed()) engine().quit();
        elapsed_ += engine().clock().delta_time();
        if (elapsed_ < period) return;
        // Starts again from zero instead of subtracting the period: reaching 2.51 drops the extra
        // 0.01, so the gap is the period or slightly more.
        elapsed_ = 0;
        // Searches the scene afresh each time, so no pointer to an effect is kept between replays.
        // The tag filter leaves the fire and the iron sparkle alone, as they are created without
        // it.
        for (ParticleRenderer* fx : scene().find_objects_of_type<ParticleRenderer>())
            if (fx->object().compare_tag("replay")) fx->play();
    }

  private:
    // Begins at zero, so the first replay comes a full period after the scene starts, not at once.
    float elapsed_ = 0;
};

// Fires the notice's "open" trigger once it is up.
class NoticeOpener : public BehaviourOf<NoticeOpener> {
  public:
    // Relies on the Animator being on the same object; without one it does nothing. The trigger's
    // name has to match the clip that build_interface() adds.
    void start() override {
        if (auto* a = object().get_component<Animator>()) a->set_trigger("open");
    }
};

// Creates an object at the top of the scene, not under a parent, with its position and size in
// world units. The layer and the order within it decide what covers what; callers that leave them
// out get "Default" and 0.
GameObject& sprite(Scene& s, const char* name, const char* file, Vec3 at, Vec2 size,
                   const char* layer = "Default", int order = 0, Color color = Color::white()) {
    auto& o = s.create(name);
    o.set_position(at);
    auto& r = o.add_component<SpriteRenderer>();
    r.sprite = file;
    r.size = size;
    r.sorting_layer = layer;
    r.sorting_order = order;
    r.color = color;
    return o;
}

// Needs two components: SkeletonAnimation holds the rig and the looping animation, while
// MeshRenderer carries the sorting layer. The scale applies to x and y only, leaving z at 1.
GameObject& rig(Scene& s, const char* name, const char* file, const char* animation, Vec3 at,
                float scale, const char* layer) {
    auto& o = s.create(name);
    o.set_position(at);
    o.set_local_scale({scale, scale, 1});
    auto& anim = o.add_component<SkeletonAnimation>();
    anim.rig = file;
    anim.starting_animation = animation;
    anim.starting_loop = true;
    o.add_component<MeshRenderer>().sorting_layer = layer;
    return o;
}

GameObject& effect(Scene& s, const char* name, const char* file, Vec3 at, bool replay,
                   float scale = 1) {
    auto& o = s.create(name);
    o.set_position(at);
    o.set_local_scale({scale, scale, 1});
    // This tag is the only link to ShowcaseDirector, which calls play() again on effects that
    // carry it. Changing the word here means changing it there.
    if (replay) o.set_tag("replay");
    auto& r = o.add_component<ParticleRenderer>();
    r.effect = file;
    r.sorting_layer = "5";
    return o;
}

// Places an image under a parent. The anchor is a fraction of the parent's rectangle and pos an
// offset from that point: {1, 0.5} with {-400, 0} means 400 units left of the middle of the right
// edge. The parent has to exist first.
GameObject& box(Scene& s, GameObject& parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size,
                Color color, const char* image = "") {
    auto& o = s.create(name, &parent);
    o.add_component<RectTransform>().place(anchor, pos, size);
    auto& img = o.add_component<Image>();
    img.color = color;
    img.sprite = image;
    return o;
}

// Puts the text on a child object of its own, stretched over the parent, so the caller sizes the
// box and not the text. Returns the Text rather than the object so that callers can still set
// bold, wrapping or line spacing.
Text& label(Scene& s, GameObject& parent, const char* name, const std::string& text, float size,
            TextAlign align = TextAlign::Right, Color color = kIvory) {
    auto& o = s.create(name, &parent);
    o.add_component<RectTransform>().stretch(12);
    auto& t = o.add_component<Text>();
    t.text = text;
    t.font_size = size;
    t.align = align;
    t.color = color;
    return t;
}

void build_world(Scene& s) {
    // Order -10 keeps the ground behind the other "Default" sprites, which use order 0.
    sprite(s, "ground", "showcase/ground.svg", {0, -8.2f, 0}, {38, 4.75f}, "Default", -10);
    // The places the battle puts things: the iron counter, the blacksmith, the first house.
    sprite(s, "iron_counter_mark", "units/iron_pickup.svg", {-14.26f, 9.48f, 0}, {1.0f, 0.875f});
    // Shares the exact position of the iron counter's mark; move the two together.
    effect(s, "iron_sparkle", "effects/iron_sparkle.json", {-14.26f, 9.48f, 0}, false);
    rig(s, "blacksmith", "rigs/blacksmith.rig.json", "work", {-1.4f, 6.62f, 0}, 1, "Default");
    sprite(s, "house1_mark", "showcase/tile.svg", {6.35f, 10, 0}, {1.2f, 1.2f});

    // Two lanes of soldiers, mid-animation.
    rig(s, "swordman", "rigs/swordman.rig.json", "attack1", {-11, -2, 0}, 2, "3");
    // Each lane has its own sorting layer: the fighters at y -2 use "3", those at y -5.5 use "4".
    // A new fighter should take the layer of its lane.
    rig(s, "arrowman", "rigs/arrowman.rig.json", "idle", {-14, -5.5f, 0}, 2, "4");
    rig(s, "enemy_sword", "rigs/enemy_sword.rig.json", "walk", {-5, -2, 0}, 2, "3");
    rig(s, "enemy_axe", "rigs/enemy_axe.rig.json", "attack", {-8, -5.5f, 0}, 2, "4");

    // Sorting: the gold tile has the higher order and covers the red one where they overlap.
    sprite(s, "sort_low", "showcase/tile.svg", {-15.5f, 3.2f, 0}, {3, 3}, "2", 1, kCrimson);
    // The tiles are 3 units wide and high, and shifted by 1.7 and 1.0, which leaves an overlap of
    // 1.3 by 2 units. Both stay on layer "2", so the order alone decides which one is on top.
    sprite(s, "sort_high", "showcase/tile.svg", {-13.8f, 2.2f, 0}, {3, 3}, "2", 2, kSaffron);

    // Effects: a fire that burns on, and the one-shot ones replayed by the director.
    sprite(s, "fire_glow", "showcase/glow.svg", {-3, -5.6f, 0}, {3, 3}, "5", -1, {1, 1, 1, 0.7f});
    // Passed without the replay tag, so the director never restarts it. The 1.6 scales the object,
    // not the effect file.
    effect(s, "fire", "effects/fire.json", {-3, -6.4f, 0}, false, 1.6f);
    effect(s, "blood_hit", "effects/blood_hit.json", {-6, 0, 0}, true);
    effect(s, "death", "effects/death.json", {-1.5f, -1.4f, 0}, true);
    effect(s, "spawn", "effects/spawn.json", {-17, 0.2f, 0}, true);
    effect(s, "level_up", "effects/level_up.json", {-9.5f, 3.5f, 0}, true);
}

// Hangs everything under one canvas, each parent made before its children. Texts come from the
// engine's string table and are fetched once, while building. Offsets count from the anchor with y
// upwards, so the widgets anchored to the panel's top edge have negative y values.
void build_interface(Scene& s) {
    const Strings& str = s.engine().strings();
    auto& canvas = s.create("canvas");
    canvas.add_component<Canvas>();
    canvas.add_component<RectTransform>().stretch();

    // The right-hand column: a panel with every widget.
    auto& panel = box(s, canvas, "panel", {1, 0.5f}, {-400, 0}, {760, 1040}, kPanel);
    // Set by hand because box() does not touch this flag; the slider's handle further down
    // switches it off instead.
    panel.get_component<Image>()->raycast_target = true;

    // A colour with alpha 0 draws nothing: this box, like the ones for wait, iron and mixed below,
    // only gives its label a rectangle to fill.
    auto& title = box(s, panel, "title", {0.5f, 1}, {0, -50}, {720, 80}, {0, 0, 0, 0});
    label(s, title, "title_text", str.get("showcase.title"), 50, TextAlign::Right, kSaffron).bold =
        true;

    auto& wait = box(s, panel, "wait", {0.5f, 1}, {170, -120}, {380, 60}, {0, 0, 0, 0});
    label(s, wait, "wait_text", str.get("showcase.wait"), 38);
    auto& iron = box(s, panel, "iron", {0.5f, 1}, {-200, -120}, {300, 60}, {0, 0, 0, 0});
    label(s, iron, "iron_text", str.get("showcase.iron"), 38, TextAlign::Right, kSaffron);
    auto& mixed = box(s, panel, "mixed", {0.5f, 1}, {0, -180}, {720, 56}, {0, 0, 0, 0});
    label(s, mixed, "mixed_text", str.get("showcase.mixed"), 32);

    auto& para = box(s, panel, "paragraph", {0.5f, 1}, {0, -300}, {720, 170}, {1, 1, 1, 0.06f});
    Text& p = label(s, para, "paragraph_text", str.get("showcase.paragraph"), 29);
    p.valign = TextVAlign::Top;
    p.line_spacing = 1.45f;

    // Buttons: one that takes clicks, one that does not.
    auto& play = box(s, panel, "play_button", {0.5f, 1}, {190, -440}, {300, 90}, kTurquoise);
    play.add_component<Button>();
    label(s, play, "play_label", str.get("showcase.play"), 40, TextAlign::Center, kInk).bold = true;
    auto& locked = box(s, panel, "locked_button", {0.5f, 1}, {-190, -440}, {300, 90}, kTurquoise);
    // Built with the same colour and size as the play button, so the two can be compared side by
    // side with one of them disabled.
    locked.add_component<Button>().interactable = false;
    label(s, locked, "locked_label", str.get("showcase.locked"), 40, TextAlign::Center, kInk);

    // Fills: a health bar and a cool-down dial.
    auto& bar_back = box(s, panel, "bar_back", {0.5f, 1}, {90, -540}, {500, 44}, {0, 0, 0, 0.5f});
    auto& bar = box(s, bar_back, "bar_fill", {0.5f, 0.5f}, {0, 0}, {500, 44}, kCrimson);
    // Replaces the placement given to box() just above, so the fill follows the size of bar_back
    // from here on.
    bar.get_component<RectTransform>()->stretch(4);
    auto* bar_image = bar.get_component<Image>();
    bar_image->fill_method = FillMethod::Horizontal;
    bar_image->fill_origin = 1;  // a right-to-left bar empties towards the right
    bar_image->set_fill_amount(0.65f);
    auto& dial_back = box(s, panel, "dial_back", {0.5f, 1}, {-270, -560}, {110, 110},
                          {0, 0, 0, 0.5f}, "showcase/tile.svg");
    // The same picture twice: a dark one at the back and a white one over it. A fill of 0.7 shows
    // 252 of the 360 degrees, and the dark tile shows in the rest.
    auto& dial = box(s, dial_back, "dial_fill", {0.5f, 0.5f}, {0, 0}, {110, 110}, Color::white(),
                     "showcase/tile.svg");
    auto* dial_image = dial.get_component<Image>();
    dial_image->fill_method = FillMethod::Radial360;
    dial_image->set_fill_amount(0.7f);

    // A text field, focused so that its caret shows and typing goes into it.
    auto& field = box(s, panel, "name_field", {0.5f, 1}, {0, -660}, {720, 70}, kIvory);
    // The name "name_field" given to the box above is what ShowcaseDirector::start() taps; if the
    // two differ, the field does not get its focus.
    auto& input = field.add_component<InputField>();
    Text& placeholder = label(s, field, "name_placeholder", str.get("showcase.name_hint"), 32,
                              TextAlign::Right, {0.4f, 0.35f, 0.3f, 0.8f});
    Text& typed = label(s, field, "name_text", "", 34, TextAlign::Right, kInk);
    // Keeps a long name on one line instead of breaking it inside the 70-unit-high field.
    typed.wrap = false;
    // Both texts are connected before set_text() runs, so the field already knows its labels when
    // the name arrives.
    input.placeholder = Ref<Text>(&placeholder);
    input.text_component = Ref<Text>(&typed);
    input.set_text(str.get("showcase.name"));

    // A slider: track, fill and handle.
    auto& track = box(s, panel, "volume_slider", {0.5f, 1}, {0, -750}, {720, 24}, {0, 0, 0, 0.5f});
    auto& fill = box(s, track, "volume_fill", {0, 0.5f}, {0, 0}, {100, 24}, kSaffron);
    auto& slider = track.add_component<Slider>();
    slider.interactable = true;
    slider.fill_rect = fill.ref();
    auto& handle = box(s, track, "volume_handle", {0, 0.5f}, {0, 0}, {34, 50}, kIvory);
    // The Slider sits on the track, so the handle drawn over it must not catch the pointer itself.
    handle.get_component<Image>()->raycast_target = false;
    // Keeps Refs, not raw pointers, because the listener outlives this function and either object
    // may be gone when it runs. The float is ignored: the anchor needs a share from 0 to 1, which
    // normalized_value() gives whatever the slider's range.
    slider.on_value_changed.add_listener([ref = handle.ref(), owner = Ref<Slider>(&slider)](float) {
        GameObject* h = ref.get();
        Slider* sl = owner.get();
        if (!h || !sl) return;
        auto* r = h->get_component<RectTransform>();
        // Moving both anchors together shifts the handle without stretching it. A share of 0.4
        // puts it 288 units along the 720-unit track.
        r->anchor_min.x = r->anchor_max.x = sl->normalized_value();
    });
    // Comes after the listener is added, so this first change can already move the handle, which
    // box() placed at the left end.
    slider.set_value(0.4f);

    // A scroll view: a column of rows, clipped to the view.
    auto& view = box(s, panel, "scroll_view", {0.5f, 0}, {0, 130}, {720, 200}, {0, 0, 0, 0.35f});
    // Made by hand instead of with box(), since it needs no image and its anchors must span the
    // view's width.
    auto& content = s.create("scroll_content", &view);
    auto& content_rect = content.add_component<RectTransform>();
    content_rect.anchor_min = {0, 1};
    content_rect.anchor_max = {1, 1};
    content_rect.pivot = {0.5f, 1};
    // With the anchors at both sides, a width of 0 means as wide as the view. The height is 8 rows
    // of 80 units, 640 in all against a view of 200; keep both factors in step with the loop
    // below.
    content_rect.size_delta = {0, 8 * 80};
    content_rect.anchored_position = {0, 30};  // scrolled a little, so a row is cut at the top
    // Row centres lie 80 units apart, from -40 for row 0 to -600 for row 7. Rows are 72 high,
    // which leaves gaps of 8. Object names count from 0, the captions from 1.
    for (int i = 0; i < 8; ++i) {
        const Color c = i % 2 ? kLapis : kTurquoise;
        auto& row = box(s, content, ("row" + std::to_string(i)).c_str(), {0.5f, 1},
                        {0, -40.0f - 80.0f * i}, {700, 72}, c);
        label(s, row, "row_text", str.get("showcase.row") + " " + std::to_string(i + 1), 32);
    }
    auto& scroll = view.add_component<ScrollRect>();
    scroll.content = Ref<RectTransform>(&content_rect);
    scroll.horizontal = false;

    // The iron-shortage notice, opened by its animation controller.
    auto& notice = box(s, canvas, "iron_notice", {0.5f, 1}, {-330, -70}, {560, 90}, kCrimson);
    notice.add_component<CanvasGroup>();
    label(s, notice, "iron_notice_text", str.get("showcase.no_iron"), 38, TextAlign::Center, kIvory)
        .bold = true;
    auto& animator = notice.add_component<Animator>();
    // Three keys make the notice pop: its scale goes from 0.2 at time 0 to 1.12 at 0.25, then
    // settles at 1 at 0.4. The name "open" is the trigger that NoticeOpener sets.
    animator.clips.push_back(
        {"open",
         {{0, {0.2f, 0.2f, 1}, 0}, {0.25f, {1.12f, 1.12f, 1}, 1}, {0.4f, {1, 1, 1}, 1}},
         false});
    notice.add_component<NoticeOpener>();
}

}  // namespace

// The director comes last because its start() looks for the name field, which build_interface()
// creates.
void build_showcase(Scene& scene) {
    build_world(scene);
    build_interface(scene);
    scene.create("director").add_component<ShowcaseDirector>();
}

// Hands over build_showcase as a function without calling it, so adding the scene to the list
// builds nothing here.
int add_showcase_scene(Engine& engine) {
    return engine.add_scene(std::string(kShowcaseScene), build_showcase);
}

}  // namespace app
