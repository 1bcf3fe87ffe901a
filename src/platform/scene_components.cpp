// The engine components scene data may attach, with their declared fields.
#include "platform/scene_components.h"

#include <algorithm>

#include "platform/audio.h"
#include "platform/data/json_read.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/renderers.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/skeleton_animation.h"
#include "platform/strings.h"
#include "platform/ui.h"

namespace platform {

namespace {

// Attached first, then read, so setters see an attached component.
template <class T>
ComponentType attached(std::string key, Fields<T> fields) {
    // The docs are taken before the table is moved into the shared pointer below, because a
    // moved-from table can no longer be relied on to list its fields.
    std::vector<FieldDoc> docs = fields.docs();
    // Both callbacks hold this one read-only table, so it lives as long as either of them does,
    // and no object read through it can change it for the next.
    auto shared = std::make_shared<const Fields<T>>(std::move(fields));
    return {std::move(key), std::move(docs),
            [shared](GameObject& o, const FieldReader& f) {
                // Unknown keys are reported in this first callback only, so a misspelt key is not
                // reported again when the links are read.
                shared->report_unknown(f);
                shared->read_pass(o.add_component<T>(), f, FieldPass::values);
            },
            [shared](GameObject& o, const FieldReader& f) {
                // The component is looked up again because nothing is kept between the two
                // callbacks. If the object has no T, its links are skipped without an error.
                if (T* c = o.get_component<T>()) shared->read_pass(*c, f, FieldPass::links);
            }};
}

// Read into a copy that is then attached, for components whose attaching uses their values
// (an audio source that plays on awake needs its clip first).
template <class T>
ComponentType read_then_attached(std::string key, Fields<T> fields) {
    // Docs first, then the move, as in attached(). The second callback here is null, so a field
    // declared with FieldPass::links would never be read; every field of T has to belong to the
    // values pass.
    std::vector<FieldDoc> docs = fields.docs();
    auto shared = std::make_shared<const Fields<T>>(std::move(fields));
    return {std::move(key), std::move(docs),
            [shared](GameObject& o, const FieldReader& f) {
                shared->report_unknown(f);
                // A fresh T for each object, so a key missing from the data leaves T's own default
                // and not a value from the object read before.
                T proto;
                shared->read_pass(proto, f, FieldPass::values);
                // The component is made from the filled copy, so its values are already there when
                // it is attached.
                o.add_component<T>(proto);
            },
            nullptr};
}

// An absent or unreadable "layer" leaves `out` as it was. An unknown name is reported and also
// leaves it alone, so the renderer keeps the layer it had.
void read_sorting_layer(const FieldReader& r, std::string& out) {
    std::string name;
    if (!r.read("layer", name)) return;
    // The names are copied into strings once and serve both the search and the message that lists
    // them.
    std::vector<std::string> known(kSortingLayers.begin(), kSortingLayers.end());
    if (std::find(known.begin(), known.end(), name) == known.end())
        r.error("layer", unknown_name_message(name, known));
    else
        out = name;
}

// Sorting layer, order and colour of a renderer that `get` finds in the data being read.
template <class Owner>
void renderer_fields(Fields<Owner>& f, Renderer& (*get)(Owner&)) {
    // Joins the names for the docs: the first gets no separator because `layers` is still empty,
    // so names A, B and C give "A|B|C".
    std::string layers;
    for (std::string_view name : kSortingLayers)
        layers += (layers.empty() ? "" : "|") + std::string(name);
    // `get` is a plain function pointer captured by value, so the callback stays valid after
    // renderer_fields returns.
    f.custom("layer", "sorting layer " + layers, [get](Owner& o, const FieldReader& r) {
        read_sorting_layer(r, get(o).sorting_layer);
    });
    f.custom("order", FieldTypeName<int>::name(),
             [get](Owner& o, const FieldReader& r) { r.read("order", get(o).sorting_order); });
    f.custom("color", FieldTypeName<Color>::name(),
             [get](Owner& o, const FieldReader& r) { r.read("color", get(o).color); });
}

// The `get` for a component that is itself the renderer: the reference is returned as its Renderer
// base, so the fields are written to the component and not to a copy.
template <class R>
Renderer& itself(R& r) {
    return r;
}

// For a Vec2 that must go through a function instead of straight into a member. The callback keeps
// the `key` pointer and not a copy of the text, so pass a string literal or something else that
// outlives the table.
template <class G>
void vec2_setter(Fields<G>& f, const char* key, void (*set)(G&, Vec2)) {
    f.custom(key, FieldTypeName<Vec2>::name(), [key, set](G& g, const FieldReader& r) {
        Vec2 v;
        // `set` runs only when a value was read; otherwise `v` is dropped and the component is
        // untouched.
        if (r.read(key, v)) set(g, v);
    });
}

ComponentType rect_type() {
    Fields<RectTransform> f;
    f.custom("stretch", "number (margin)", [](RectTransform& rt, const FieldReader& r) {
        float margin = 0;
        if (r.read("stretch", margin)) rt.stretch(margin);
    });
    // Shorthand that puts both anchors on one point: [0.5, 1] makes anchor_min and anchor_max both
    // (0.5, 1). The two keys below set them apart.
    vec2_setter<RectTransform>(
        f, "anchor", [](RectTransform& rt, Vec2 v) { rt.anchor_min = rt.anchor_max = v; });
    f.add("anchor_min", &RectTransform::anchor_min);
    f.add("anchor_max", &RectTransform::anchor_max);
    f.add("pivot", &RectTransform::pivot);
    f.add("pos", &RectTransform::anchored_position);
    f.add("size", &RectTransform::size_delta);
    return attached("rect", std::move(f));
}

ComponentType image_type() {
    Fields<Image> f;
    f.add("sprite", &Image::sprite);
    f.add("color", &Image::color);
    f.add("raycast", &Image::raycast_target);
    f.add("preserve_aspect", &Image::preserve_aspect);
    f.add("cover", &Image::cover);
    f.add("fill_origin", &Image::fill_origin);
    f.add_enum("fill", &Image::fill_method,
               {{"none", FillMethod::None},
                {"horizontal", FillMethod::Horizontal},
                {"vertical", FillMethod::Vertical},
                {"radial", FillMethod::Radial360}});
    // Goes through the setter, not a member. The initial 1 is never applied by itself: without the
    // key the setter is not called.
    f.custom("fill_amount", "number 0..1", [](Image& img, const FieldReader& r) {
        float amount = 1;
        if (r.read("fill_amount", amount)) img.set_fill_amount(amount);
    });
    return attached("image", std::move(f));
}

ComponentType text_type() {
    Fields<Text> f;
    // Fills the same member as "text" below, so data giving both keys ends with whichever is read
    // last.
    f.custom("key", "key of the strings file", [](Text& t, const FieldReader& r) {
        std::string key;
        if (!r.read("key", key)) return;
        const Strings& strings = r.loader().scene().engine().strings();
        // The error does not stop the read: the text is still set to whatever get() returns for
        // the missing key.
        if (!strings.has(key))
            r.error("key", "no text " + quote_excerpt(key) + " in the strings file");
        t.text = strings.get(key);
    });
    f.add("text", &Text::text);
    f.add("size", &Text::font_size);
    f.add("color", &Text::color);
    f.add("wrap", &Text::wrap);
    f.add("bold", &Text::bold);
    f.add("raycast", &Text::raycast_target);
    f.add_enum(
        "align", &Text::align,
        {{"right", TextAlign::Right}, {"center", TextAlign::Center}, {"left", TextAlign::Left}});
    f.add_enum(
        "valign", &Text::valign,
        {{"top", TextVAlign::Top}, {"middle", TextVAlign::Middle}, {"bottom", TextVAlign::Bottom}});
    return attached("text", std::move(f));
}

// The inner table describes one clip. It is moved into the "clips" field, which reads a list of
// such records.
ComponentType animator_type() {
    Fields<AnimatorClip> clip;
    clip.add("trigger", &AnimatorClip::trigger);
    clip.add("hide_at_end", &AnimatorClip::hide_at_end);
    clip.custom("keys", "list of [t, sx, sy] or [t, sx, sy, alpha]",
                [](AnimatorClip& c, const FieldReader& r) {
                    // Read as plain lists of numbers first, because a key may have three or four
                    // of them and its length has to be checked before it is used.
                    std::vector<std::vector<float>> keys;
                    if (!r.read("keys", keys)) return;
                    // Cleared only after a successful read, so the new keys replace the old ones,
                    // while absent or unreadable data leaves the clip's keys alone.
                    c.keys.clear();
                    for (size_t i = 0; i < keys.size(); ++i) {
                        const std::vector<float>& k = keys[i];
                        if (k.size() < 3 || k.size() > 4) {
                            // Names the bad entry by its zero-based index, so the third one is
                            // "keys[2]". Only that entry is dropped; the rest are still read.
                            r.fail("keys[" + std::to_string(i) + "]",
                                   "expected [t, sx, sy] or [t, sx, sy, alpha]");
                            continue;
                        }
                        // Scale z is always 1, and alpha is 1 when left out: [0.5, 1.2, 0.8]
                        // becomes time 0.5, scale (1.2, 0.8, 1), alpha 1.
                        c.keys.push_back({k[0], {k[1], k[2], 1}, k.size() > 3 ? k[3] : 1.0f});
                    }
                });
    Fields<Animator> f;
    f.add_records("clips", &Animator::clips, std::move(clip));
    return attached("animator", std::move(f));
}

ComponentType button_type() {
    Fields<Button> f;
    f.add("interactable", &Button::interactable);
    // The loader does the wiring, in the links pass, which is the second callback made by
    // attached().
    f.custom(
        "on_click", "list of actions",
        [](Button& b, const FieldReader& r) { r.loader().wire_button(b, r, "on_click"); },
        FieldPass::links);
    return attached("button", std::move(f));
}

ComponentType slider_type() {
    Fields<Slider> f;
    f.custom("min", "number", [](Slider& s, const FieldReader& r) {
        float v = 0;
        if (r.read("min", v)) s.set_min(v);
    });
    f.custom("max", "number", [](Slider& s, const FieldReader& r) {
        float v = 1;
        if (r.read("max", v)) s.set_max(v);
    });
    f.add("whole", &Slider::whole_numbers);
    f.add("interactable", &Slider::interactable);
    f.add("fill", &Slider::fill_rect, FieldPass::links);
    // The value is set once the fill exists, so the fill is drawn at it; absent, it is the max.
    f.custom(
        "value", "number",
        [](Slider& s, const FieldReader& r) {
            float v = 0;
            if (r.read("value", v)) s.set_value(v);
        },
        FieldPass::links);
    f.check([](Slider& s, const FieldReader& r) {
        // Tests whether the key is present, not what it holds, so an explicit 0 is kept. With
        // "max" 5 and no "value", the slider is set to 5.
        if (!r.has("value")) s.set_value(s.max_value());
    });
    return attached("slider", std::move(f));
}

ComponentType input_type() {
    Fields<InputField> f;
    f.add("limit", &InputField::character_limit);
    // This and the placeholder point at other components, so they wait for the links pass, while
    // "limit" is a plain value.
    f.add("text", &InputField::text_component, FieldPass::links);
    f.add("placeholder", &InputField::placeholder, FieldPass::links);
    return attached("input", std::move(f));
}

ComponentType scroll_type() {
    Fields<ScrollRect> f;
    f.add("horizontal", &ScrollRect::horizontal);
    f.add("vertical", &ScrollRect::vertical);
    f.add("inertia", &ScrollRect::inertia);
    f.add("deceleration", &ScrollRect::deceleration_rate);
    f.add("content", &ScrollRect::content, FieldPass::links);
    return attached("scroll", std::move(f));
}

ComponentType sprite_type() {
    Fields<SpriteRenderer> f;
    f.add("sprite", &SpriteRenderer::sprite);
    f.add("size", &SpriteRenderer::size);
    f.add("pivot", &SpriteRenderer::pivot);
    f.add("flip_x", &SpriteRenderer::flip_x);
    renderer_fields<SpriteRenderer>(f, itself<SpriteRenderer>);
    return attached("sprite", std::move(f));
}

ComponentType particles_type() {
    Fields<ParticleRenderer> f;
    f.add("effect", &ParticleRenderer::effect);
    f.add("play_on_awake", &ParticleRenderer::play_on_awake);
    renderer_fields<ParticleRenderer>(f, itself<ParticleRenderer>);
    return attached("particles", std::move(f));
}

// One key, two components: the mesh that draws (and carries the lane) and the player.
struct SkeletonData {
    MeshRenderer mesh;
    SkeletonAnimation player;
};

// Built by hand because read_then_attached() adds a single component of the type it reads, and
// here one set of keys fills two.
ComponentType skeleton_type() {
    Fields<SkeletonData> f;
    f.custom("rig", "text",
             [](SkeletonData& d, const FieldReader& r) { r.read("rig", d.player.rig); });
    f.custom("animation", "text", [](SkeletonData& d, const FieldReader& r) {
        r.read("animation", d.player.starting_animation);
    });
    f.custom("loop", "true|false",
             [](SkeletonData& d, const FieldReader& r) { r.read("loop", d.player.starting_loop); });
    // Layer, order and colour go to the mesh. The return type must be spelled out: without it the
    // lambda would return a copy of the mesh and would not convert to the function pointer that
    // renderer_fields takes.
    renderer_fields<SkeletonData>(f, [](SkeletonData& d) -> Renderer& { return d.mesh; });
    std::vector<FieldDoc> docs = f.docs();
    auto shared = std::make_shared<const Fields<SkeletonData>>(std::move(f));
    return {"skeleton", std::move(docs),
            [shared](GameObject& o, const FieldReader& r) {
                shared->report_unknown(r);
                SkeletonData d;
                shared->read_pass(d, r, FieldPass::values);
                // The mesh is added first, so it is already on the object when the player is
                // attached.
                o.add_component<MeshRenderer>(d.mesh);
                o.add_component<SkeletonAnimation>(d.player);
            },
            nullptr};
}

// Shared by the collider types. `offset` belongs to the Collider base, so C must derive from it.
// "enabled" goes through set_enabled, which by then acts on an attached collider, since both
// callers use attached().
template <class C>
void collider_fields(Fields<C>& f) {
    f.add("offset", &Collider::offset);
    f.custom("enabled", "true|false", [](C& c, const FieldReader& r) {
        bool on = true;
        if (r.read("enabled", on)) c.set_enabled(on);
    });
}

ComponentType box_type() {
    Fields<BoxCollider> f;
    f.add("size", &BoxCollider::size);
    collider_fields(f);
    return attached("box", std::move(f));
}

ComponentType circle_type() {
    Fields<CircleCollider> f;
    f.add("radius", &CircleCollider::radius);
    collider_fields(f);
    return attached("circle", std::move(f));
}

ComponentType rigidbody_type() {
    Fields<Rigidbody> f;
    f.add("velocity", &Rigidbody::velocity);
    return attached("rigidbody", std::move(f));
}

ComponentType audio_type() {
    Fields<AudioSource> f;
    f.add("clip", &AudioSource::clip);
    f.add("volume", &AudioSource::volume);
    f.add("loop", &AudioSource::loop);
    f.add("play_on_awake", &AudioSource::play_on_awake);
    // Not attached(): the clip and play_on_awake have to be in place before the source is added.
    return read_then_attached("audio", std::move(f));
}

ComponentType canvas_type() {
    Fields<Canvas> f;
    f.add("sort", &Canvas::sort_order);
    return attached("canvas", std::move(f));
}

ComponentType canvas_group_type() {
    Fields<CanvasGroup> f;
    f.add("alpha", &CanvasGroup::alpha);
    f.add("blocks", &CanvasGroup::blocks_presses);
    return attached("canvas_group", std::move(f));
}

}  // namespace

// The list is built on the first call and kept until the program ends, so callers may hold on to
// the reference. A new component type has to be added here to be part of it.
const std::vector<ComponentType>& engine_component_types() {
    static const std::vector<ComponentType> types{
        rect_type(),     canvas_type(),    canvas_group_type(), image_type(),    text_type(),
        animator_type(), sprite_type(),    particles_type(),    skeleton_type(), box_type(),
        circle_type(),   rigidbody_type(), audio_type(),        button_type(),   slider_type(),
        input_type(),    scroll_type()};
    return types;
}

// The keys of an object itself, as opposed to those of its components. Each entry is a key, the
// form its value takes and an empty last member; "name" alone is marked as required.
const std::vector<FieldDoc>& object_keys() {
    static const std::vector<FieldDoc> keys{
        {"name", "text (required)", {}},
        {"tag", "text", {}},
        {"layer", "physics layer", {}},
        {"active", "true|false", {}},
        {"position", "[x, y] or [x, y, z]", {}},
        {"scale", "[x, y] or [x, y, z]", {}},
        {"rotation", "number (degrees)", {}},
        {"behaviours", "list of {\"type\": name, \"fields\": {...}}", {}},
        {"children", "list of objects", {}},
        {"comment", "anything (ignored)", {}}};
    return keys;
}

}  // namespace platform
