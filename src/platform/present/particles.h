// Particle effects of our own, described by data files under assets/effects/ (JSON):
// emitters with a rate and bursts, lifetime, speed, spread, size and colour over life, gravity.
//
// A ParticleInstance is simulated on game time (it stands still while the game is paused) and
// drawn through any world-to-pixels transform. Each instance has its own seeded random stream,
// so the same effect started the same way looks the same in every run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/data/result.h"
#include "platform/math.h"
#include "platform/present/geometry.h"
#include "platform/present/render_device.h"

namespace platform {

class Log;
class TextureCache;

struct FloatKey {
    float t = 0;  // share of the particle's life, 0..1
    float v = 0;
};
struct ColorKey {
    float t = 0;
    Color c;
};
struct Range {
    float min = 0, max = 0;
};

struct ParticleEmitterDef {
    std::string texture = "soft_dot";  // "soft_dot", "spark", "square", or a sprite path
    Blend blend = Blend::Alpha;
    bool local_space = false;  // particles follow the emitter after they are born
    float rate = 0;            // particles per second while emitting
    struct Burst {
        float t = 0;
        int count = 0;
    };
    std::vector<Burst> bursts;
    Range lifetime{1, 1};
    Range speed{1, 1};
    float direction = 90;                   // degrees, counter-clockwise from +x
    float spread = 0;                       // full width of the cone, degrees
    float radius = 0;                       // birth area: a disc of this radius...
    Vec2 box{};                             // ...or a box of this size, centred on the emitter
    std::vector<FloatKey> size{{0, 0.2f}};  // world units over life
    float size_jitter = 0;                  // share by which a particle's size may differ
    std::vector<ColorKey> color{{0, Color::white()}};
    Vec2 gravity{};        // world units per second squared
    float drag = 0;        // share of the velocity lost per second
    Range rotation{0, 0};  // degrees at birth
    Range spin{0, 0};      // degrees per second
    bool stretch = false;  // drawn long along the direction of travel (sparks, drops)
    int max_particles = 256;
};

struct ParticleEffect {
    std::string name;
    float duration = 1;  // seconds of emission per cycle
    bool loop = false;
    std::vector<ParticleEmitterDef> emitters;
};

// The effect, or an error that names the file and the field when it cannot be read.
using ParticleEffectResult = Result<ParticleEffect>;

ParticleEffectResult parse_particle_effect(std::string_view json_text, std::string_view file_name);
ParticleEffectResult load_particle_effect(const std::string& path, std::string_view file_name);

// Effects by asset path, loaded once. A broken file is reported once and replaced by a small
// magenta puff, so the fault shows where the effect should be.
class ParticleEffectLibrary {
  public:
    ParticleEffectLibrary(std::string assets_root, Log& log)
        : root_(std::move(assets_root)), log_(log) {}
    const ParticleEffect& get(std::string_view path);
    const std::vector<std::string>& problems() const { return problems_; }

  private:
    std::string root_;
    Log& log_;
    std::unordered_map<std::string, std::unique_ptr<ParticleEffect>> effects_;
    std::vector<std::string> problems_;
};

struct Particle {
    Vec2 position;  // world units; relative to the emitter for local-space emitters
    Vec2 velocity;
    float age = 0;
    float lifetime = 1;
    float size_scale = 1;
    float rotation = 0;
    float spin = 0;
};

class ParticleInstance {
  public:
    ParticleInstance(const ParticleEffect& effect, uint32_t seed);

    void play();   // restarts emission from the beginning
    void stop();   // stops emitting; living particles finish their lives
    void clear();  // removes every particle at once
    // Advances by `dt` seconds of game time with the emitter at `origin` (world units).
    void update(float dt, Vec2 origin, float scale = 1);
    bool emitting() const { return emitting_; }
    // Emitting, or particles still alive.
    bool alive() const;
    size_t particle_count() const;
    const ParticleEffect& effect() const { return *effect_; }

    // Draws every particle; `world_to_pixels` maps world units to output pixels.
    void draw(RenderDevice& device, TextureCache& textures, const Affine2& world_to_pixels,
              Color tint) const;

  private:
    struct EmitterState {
        std::vector<Particle> particles;
        float carry = 0;  // fractional particles owed by the rate
        size_t next_burst = 0;
    };
    void spawn(const ParticleEmitterDef& def, EmitterState& state, Vec2 origin, float scale);
    float random01();
    float random(Range r) { return r.min + (r.max - r.min) * random01(); }

    const ParticleEffect* effect_;
    std::vector<EmitterState> states_;
    uint64_t rng_;
    float time_ = 0;
    bool emitting_ = false;
    Vec2 origin_{};
    float scale_ = 1;
    mutable std::vector<SDL_Vertex> vertices_;
    mutable std::vector<int> indices_;
};

}  // namespace platform
