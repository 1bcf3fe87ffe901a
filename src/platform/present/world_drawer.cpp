// Sorting and drawing the world's renderers; see world_drawer.h.
#include "platform/present/world_drawer.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/present/geometry.h"
#include "platform/present/render_device.h"
#include "platform/present/texture_cache.h"
#include "platform/scene.h"
#include "platform/skeleton_animation.h"
#include "platform/ui.h"

namespace platform {

namespace {

Vec2 to_vec2(Vec3 v) {
    return {v.x, v.y};
}

float distance(Vec2 a, Vec2 b) {
    return (a - b).length();
}

}  // namespace

Affine2 object_to_world(const GameObject& object) {
    const Vec3 s = object.world_scale();
    return Affine2::from_trs(to_vec2(object.position()), object.world_rotation(), {s.x, s.y});
}

// The list holds raw renderer pointers, so it is rebuilt on each call and is good only while the
// scene's objects live.
void WorldDrawer::collect(Scene& scene) {
    items_.clear();
    size_t sequence = 0;
    for (GameObject* o : scene.objects()) {
        if (!o->active_in_hierarchy()) continue;
        for (const auto& c : o->components()) {
            auto* r = dynamic_cast<Renderer*>(c.get());
            if (!r || !r->enabled) continue;
            items_.push_back(
                {r, sorting_layer_rank(r->sorting_layer), o->position().z, sequence++});
        }
    }
    // Layer, then order; then farther from the camera (larger z) first; then creation order.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.renderer->sorting_order != b.renderer->sorting_order)
            return a.renderer->sorting_order < b.renderer->sorting_order;
        if (a.depth != b.depth) return a.depth > b.depth;
        // Each item has its own sequence number, so no two compare equal. std::sort is not stable,
        // and without this last key tied pictures that overlap could swap places between frames.
        return a.sequence < b.sequence;
    });
}

void WorldDrawer::simulate(Scene& scene, float dt) {
    // Forget simulations whose object is gone or hidden: a hidden effect shows nothing.
    for (auto it = particles_.begin(); it != particles_.end();) {
        // The map key may point at a renderer that is already freed, so it is compared but not
        // followed; the object reference in the slot tells whether the owner still exists.
        GameObject* o = it->second.object.get();
        const bool keep =
            o && o->active_in_hierarchy() && o->get_component<ParticleRenderer>() != nullptr;
        it = keep ? std::next(it) : particles_.erase(it);
    }
    for (ParticleRenderer* r : scene.find_objects_of_type<ParticleRenderer>()) {
        if (r->effect.empty()) continue;
        auto it = particles_.find(r);
        if (it == particles_.end()) {
            const ParticleEffect& fx = effects_.get(r->effect);
            // Seeds count up from 1, one for each new slot, so two renderers of the same effect do
            // not share a seed.
            it =
                particles_
                    .emplace(r, ParticleSlot{r->object().ref(), ParticleInstance(fx, next_seed_++)})
                    .first;
        }
        // A new slot has seen_playing false, so a renderer that is already playing gets its play()
        // in this same call.
        ParticleSlot& slot = it->second;
        // play() on the renderer stamps a new start time: that restarts the effect.
        if (r->playing && (!slot.seen_playing || r->start_time != slot.seen_start))
            slot.instance.play();
        if (!r->playing && slot.seen_playing) slot.instance.stop();
        slot.seen_playing = r->playing;
        slot.seen_start = r->start_time;
        const GameObject& o = r->object();
        const Vec3 s = o.world_scale();
        // The larger axis by magnitude sets the size: scale (-2, 1) gives 2, so mirroring an
        // object does not turn the size negative.
        slot.instance.update(dt, to_vec2(o.position()), std::max(std::abs(s.x), std::abs(s.y)));
    }
}

void WorldDrawer::draw(Engine& engine, Scene& scene, const Camera& camera) {
    collect(scene);
    drawn_ = 0;
    const Affine2 world_to_px = world_to_pixels(camera, device_.letterbox());
    const double now = engine.clock().time();
    for (const Item& item : items_) {
        Renderer* r = item.renderer;
        if (auto* sprite = dynamic_cast<SpriteRenderer*>(r)) {
            draw_sprite(*sprite, world_to_px, now);
        } else if (auto* mesh = dynamic_cast<MeshRenderer*>(r)) {
            draw_mesh(engine, *mesh, world_to_px, now);
        } else if (auto* fx = dynamic_cast<ParticleRenderer*>(r)) {
            auto it = particles_.find(fx);
            // There is no slot for an empty effect name or a renderer added since the last
            // simulate(); it is skipped and not counted.
            if (it == particles_.end()) continue;
            it->second.instance.draw(device_, textures_, world_to_px, fx->color);
        } else {
            continue;
        }
        // Counts renderers that reached their draw routine, including a sprite or mesh that
        // returned early there, for instance at zero alpha.
        ++drawn_;
    }
    draw_bars(scene, world_to_px);
}

void WorldDrawer::draw_bars(Scene& scene, const Affine2& world_to_px) {
    bars_drawn_ = 0;
    for (GameObject* object : scene.objects()) {
        const Slider* bar = object->get_component<Slider>();
        if (!bar || !object->active_in_hierarchy()) continue;
        const GameObject& o = *object;
        if (o.get_component<RectTransform>()) continue;  // an interface slider
        const float share = bar->normalized_value();
        // Besides hiding a full or empty bar, this drops a slider whose bounds are equal, as no
        // value lies strictly between them.
        if (bar->value() <= bar->min_value() || bar->value() >= bar->max_value()) continue;
        const Vec3 s = o.world_scale();
        const Vec2 half{bar->bar_size.x * std::abs(s.x) / 2, bar->bar_size.y * std::abs(s.y) / 2};
        const Vec2 c = to_vec2(o.position());
        // Maps two opposite corners and ignores the object's rotation, so the bar stays level. The
        // min and abs below rebuild the rectangle whichever way the mapping turns the y axis.
        const Vec2 a = world_to_px.apply({c.x - half.x, c.y + half.y});
        const Vec2 b = world_to_px.apply({c.x + half.x, c.y - half.y});
        const SDL_FRect back{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                             std::abs(b.y - a.y)};
        // The border is 18% of the height but at least one pixel: 10 pixels high gives 1.8, 4
        // pixels gives 0.72, raised to 1.
        const float edge = std::max(1.0f, back.h * 0.18f);
        device_.fill_rect({back.x - edge, back.y - edge, back.w + 2 * edge, back.h + 2 * edge},
                          {0.1f, 0.07f, 0.05f, 0.9f});
        device_.fill_rect(back, {0.25f, 0.2f, 0.17f, 0.9f});
        device_.fill_rect({back.x, back.y, back.w * share, back.h}, bar->bar_color);
        ++bars_drawn_;
    }
}

void WorldDrawer::draw_sprite(const SpriteRenderer& sprite, const Affine2& world_to_px,
                              double now) {
    if (sprite.sprite.empty() || sprite.color.a <= 0) return;
    const Affine2 m = world_to_px * object_to_world(sprite.object());
    const float w = sprite.size.x, h = sprite.size.y;
    // The pivot is a fraction of the size and lands on the object's position: width 2 with pivot
    // 0.5 spans -1 to 1, with pivot 0 it spans 0 to 2.
    const float x0 = -sprite.pivot.x * w, x1 = (1 - sprite.pivot.x) * w;
    const float y0 = -sprite.pivot.y * h, y1 = (1 - sprite.pivot.y) * h;
    const Quad q{{m.apply({x0, y1}), m.apply({x1, y1}), m.apply({x1, y0}), m.apply({x0, y0})}};
    const TextureInfo& tex =
        textures_.get(sprite.sprite, distance(q.p[0], q.p[1]), distance(q.p[0], q.p[3]));
    UvRect uv;
    // Swapping the texture's sides mirrors the picture and leaves the quad in place, so an
    // off-centre pivot does not shift.
    if (sprite.flip_x) std::swap(uv.u0, uv.u1);
    device_.draw_quad(tex.texture, q, sprite.color, Blend::Alpha, uv);
    if (const float f = sprite.flash_strength(now); f > 0)
        device_.draw_quad(tex.texture, q, {f, f, f, sprite.color.a}, Blend::Add, uv);
}

void WorldDrawer::draw_mesh(Engine& engine, const MeshRenderer& mesh, const Affine2& world_to_px,
                            double now) {
    const auto* skeleton = mesh.object().get_component<SkeletonAnimation>();
    if (!skeleton || mesh.color.a <= 0) return;
    const Rig* rig = nullptr;
    // Both branches must fill pose_ and set rig, since pose_ is shared by all meshes and still
    // holds the previous one's parts.
    if (const AnimationState* state = skeleton->state()) {
        state->pose(pose_);
        rig = &state->rig();
    } else {
        if (skeleton->rig.empty()) return;
        rig = &engine.rigs().get(skeleton->rig);
        sample(*rig, nullptr, 0, pose_);
    }
    const Affine2 m = world_to_px * object_to_world(mesh.object());
    const float flash = mesh.flash_strength(now) * 0.85f;
    for (const PosePart& pp : pose_.parts) {
        const RigPart& part = rig->parts[static_cast<size_t>(pp.part)];
        if (pp.image.empty() || pp.alpha <= 0) continue;
        const std::array<Vec2, 4> c = quad_corners(part, pp.transform);  // BL, BR, TR, TL
        // Reversed to top-left, top-right, bottom-right, bottom-left, the order draw_sprite()
        // uses. The size lookup below needs it: p[0] to p[1] is the width, p[0] to p[3] the
        // height.
        const Quad q{{m.apply(c[3]), m.apply(c[2]), m.apply(c[1]), m.apply(c[0])}};
        // An untinted part keeps its own colours but still fades with the mesh: mesh alpha 0.5 and
        // part alpha 0.5 give 0.25.
        Color tint = part.tint ? mesh.color : Color{1, 1, 1, mesh.color.a};
        tint.a *= pp.alpha;
        const TextureInfo& tex =
            textures_.get(pp.image, distance(q.p[0], q.p[1]), distance(q.p[0], q.p[3]));
        device_.draw_quad(tex.texture, q, tint, Blend::Alpha);
        if (flash > 0) device_.draw_quad(tex.texture, q, {flash, flash, flash, tint.a}, Blend::Add);
    }
}

}  // namespace platform
