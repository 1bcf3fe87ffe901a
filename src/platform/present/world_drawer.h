// Draws the world through the battle camera: sprite, particle and skeletal-mesh renderers of the
// shown objects, sorted by sorting layer ("Default", then "1" to "5"), then sorting order.
//
// Particle renderers are data; their simulations live here, one per renderer, advanced on game
// time by simulate() and dropped when the renderer's object is hidden or removed.
//
// A renderer's flash draws its picture a second time, added on top, fading out. A slider on a
// world object is drawn as a bar (a health bar) while its value lies strictly between its bounds.
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/anim/skeleton.h"
#include "platform/camera.h"
#include "platform/object_ref.h"
#include "platform/present/particles.h"
#include "platform/renderers.h"

namespace platform {

class Engine;
class RenderDevice;
class Scene;
class TextureCache;

class WorldDrawer {
  public:
    WorldDrawer(RenderDevice& device, TextureCache& textures, ParticleEffectLibrary& effects)
        : device_(device), textures_(textures), effects_(effects) {}

    // Advances the particle simulations by `dt` seconds of game time.
    void simulate(Scene& scene, float dt);
    void draw(Engine& engine, Scene& scene, const Camera& camera);

    size_t particle_systems() const { return particles_.size(); }
    // How many renderers the last draw() drew, for tests and the benchmark.
    size_t drawn() const { return drawn_; }
    // How many world bars the last draw() drew.
    size_t bars_drawn() const { return bars_drawn_; }

  private:
    struct ParticleSlot {
        ObjectRef object;
        ParticleInstance instance;
        float seen_start = -1;
        bool seen_playing = false;
    };
    struct Item {
        Renderer* renderer;
        int layer;
        float depth;
        size_t sequence;
    };
    void collect(Scene& scene);
    void draw_sprite(const SpriteRenderer& sprite, const Affine2& world_to_px, double now);
    void draw_mesh(Engine& engine, const MeshRenderer& mesh, const Affine2& world_to_px,
                   double now);
    // Sliders of world objects: bars over the units, drawn above the whole world.
    void draw_bars(Scene& scene, const Affine2& world_to_px);

    RenderDevice& device_;
    TextureCache& textures_;
    ParticleEffectLibrary& effects_;
    std::unordered_map<const ParticleRenderer*, ParticleSlot> particles_;
    std::vector<Item> items_;
    Pose pose_;
    size_t drawn_ = 0;
    size_t bars_drawn_ = 0;
    uint32_t next_seed_ = 1;
};

// The world transform of a scene object as an affine map (translation, rotation, scale).
Affine2 object_to_world(const GameObject& object);

}  // namespace platform
