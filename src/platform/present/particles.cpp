// Reading effect files, simulating particles on game time, and drawing them in batches.
#include "platform/present/particles.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/data/json_read.h"
#include "platform/present/texture_cache.h"
#include "platform/store/log.h"

namespace platform {

namespace {

using nlohmann::json;

// Turns JSON effect files into checked definitions, simulates their particles and draws them as
// textured quads. A Reader fills one definition per emitter and stops at the first problem; the
// library caches the result, or a placeholder, and hands out references. A ParticleInstance points
// at such an effect and keeps one state per emitter under the same index. Nothing is born before
// play(); update() then ages, moves, removes and spawns, and stores the origin and scale that
// draw() reads. The later steps lean on the checks: sampling needs non-empty key lists, and
// drawing divides by a lifetime above zero.
constexpr float kPi = 3.14159265358979f;

// Declared limits of an effect file. Each emitter keeps its own particle pool, so these bound
// what one effect can cost: 16 emitters of 4,096 particles is already more than a screen shows.
constexpr std::size_t kMaxEmitters = 16;
constexpr std::size_t kMaxBursts = 64;
// A float because the field is read as one and compared before it is cast to int. The error text
// and the burst count check spell out 4096 themselves, so change them together.
constexpr float kMaxParticles = 4096;
// Bounds both an effect's duration and a particle's lifetime; the messages repeat the 60.
constexpr float kMaxEffectSeconds = 60;
constexpr float kMaxRate = 10000;  // particles per second

// A number that converts to float: beyond float's range the conversion would be undefined.
bool fits(const json& v) {
    return platform::json_float(v).has_value();
}

// Collects the first problem found, with the path of the field it was found at.
struct Reader {
    std::string file;
    std::string error;

    // Returns false in every case, so a reader can report and give up in one statement. An error
    // already stored stays.
    bool fail(const std::string& where, const std::string& what) {
        if (error.empty()) error = file + ": " + where + " " + what;
        return false;
    }
    // A missing key is no error: `out` keeps the value it came with. The other keyed readers do
    // the same, which is how the defaults of ParticleEmitterDef survive.
    bool number(const json& obj, const char* key, float& out, const std::string& where) {
        if (!obj.contains(key)) return true;
        if (!fits(obj[key])) return fail(where + "." + key, "must be a number");
        out = obj[key].get<float>();
        return true;
    }
    bool range(const json& obj, const char* key, Range& out, const std::string& where) {
        if (!obj.contains(key)) return true;
        const json& v = obj[key];
        if (fits(v)) {
            // One number sets both ends: 2 becomes {2, 2}, and random() then gives 2 whatever it
            // draws. The order of a pair is not checked here; read_emitter does that for lifetime.
            out.min = out.max = v.get<float>();
            return true;
        }
        if (v.is_array() && v.size() == 2 && fits(v[0]) && fits(v[1])) {
            out = {v[0].get<float>(), v[1].get<float>()};
            return true;
        }
        return fail(where + "." + key, "must be a number or [min, max]");
    }
    bool vec2(const json& obj, const char* key, Vec2& out, const std::string& where) {
        if (!obj.contains(key)) return true;
        const json& v = obj[key];
        if (v.is_array() && v.size() == 2 && fits(v[0]) && fits(v[1])) {
            out = {v[0].get<float>(), v[1].get<float>()};
            return true;
        }
        return fail(where + "." + key, "must be [x, y]");
    }
    bool color(const json& v, Color& out, const std::string& where) {
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            // Seven characters are '#' and six digits, nine add two for alpha. Checking the digits
            // first also keeps std::stoi below from throwing.
            const bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                            s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
            if (!ok) return fail(where, "must be #rrggbb or #rrggbbaa");
            auto byte = [&](size_t i) {
                return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f;
            };
            // "#ff8000" gives 255/255, 128/255 and 0/255, so 1, about 0.502 and 0, with alpha 1.
            out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
            return true;
        }
        if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
            // Starts at 1 so that a list of three numbers leaves the colour opaque.
            float c[4] = {1, 1, 1, 1};
            for (size_t i = 0; i < v.size(); ++i) {
                if (!fits(v[i])) return fail(where, "must hold numbers");
                c[i] = v[i].get<float>();
            }
            out = {c[0], c[1], c[2], c[3]};
            return true;
        }
        return fail(where, "must be a colour");
    }
    // A constant or a list of {"t": share of life, "v": value} keys.
    bool float_curve(const json& obj, const char* key, std::vector<FloatKey>& out,
                     const std::string& where) {
        if (!obj.contains(key)) return true;
        const json& v = obj[key];
        const std::string at = where + "." + key;
        if (fits(v)) {
            // A constant is stored as a single key, which sample() returns for any share of life.
            out = {{0, v.get<float>()}};
            return true;
        }
        if (!v.is_array() || v.empty()) return fail(at, "must be a number or a list of keys");
        // Drops the default keys; otherwise they would mix with those of the file.
        out.clear();
        for (size_t i = 0; i < v.size(); ++i) {
            const json& k = v[i];
            if (!k.is_object() || !k.contains("t") || !fits(k["t"]) || !k.contains("v") ||
                !fits(k["v"]))
                return fail(at + "[" + std::to_string(i) + "]",
                            "must be {\"t\": number, \"v\": number}");
            out.push_back({k["t"].get<float>(), k["v"].get<float>()});
        }
        // sample() walks the keys in rising t. Stability keeps keys of equal t in file order, so
        // two keys at 0.5 make a defined jump from the first value to the second.
        std::stable_sort(out.begin(), out.end(),
                         [](const FloatKey& a, const FloatKey& b) { return a.t < b.t; });
        return true;
    }
    bool color_curve(const json& obj, const char* key, std::vector<ColorKey>& out,
                     const std::string& where) {
        if (!obj.contains(key)) return true;
        const json& v = obj[key];
        const std::string at = where + "." + key;
        if (v.is_string()) {
            // Makes exactly one key at t = 0, whose colour is then filled in place.
            out.assign(1, {});
            return color(v, out[0].c, at);
        }
        if (!v.is_array() || v.empty()) return fail(at, "must be a colour or a list of keys");
        out.clear();
        for (size_t i = 0; i < v.size(); ++i) {
            const json& k = v[i];
            const std::string ki = at + "[" + std::to_string(i) + "]";
            if (!k.is_object() || !k.contains("t") || !fits(k["t"]) || !k.contains("c"))
                return fail(ki, "must be {\"t\": number, \"c\": colour}");
            ColorKey ck{k["t"].get<float>(), {}};
            if (!color(k["c"], ck.c, ki + ".c")) return false;
            out.push_back(ck);
        }
        std::stable_sort(out.begin(), out.end(),
                         [](const ColorKey& a, const ColorKey& b) { return a.t < b.t; });
        return true;
    }
};

// Fills `d` over its defaults and returns false with the error stored in `r`. A failure can leave
// `d` half filled, so the caller must drop it.
bool read_emitter(Reader& r, const json& e, ParticleEmitterDef& d, const std::string& where) {
    if (!e.is_object()) return r.fail(where, "must be an object");
    if (e.contains("texture")) {
        if (!e["texture"].is_string() || e["texture"].get<std::string>().empty())
            return r.fail(where + ".texture", "must be a name or a sprite path");
        d.texture = e["texture"].get<std::string>();
    }
    if (e.contains("blend")) {
        const std::string b = e["blend"].is_string() ? e["blend"].get<std::string>() : "";
        if (b != "add" && b != "alpha")
            return r.fail(where + ".blend", "must be \"add\" or \"alpha\"");
        d.blend = b == "add" ? Blend::Add : Blend::Alpha;
    }
    if (e.contains("space")) {
        const std::string s = e["space"].is_string() ? e["space"].get<std::string>() : "";
        if (s != "local" && s != "world")
            return r.fail(where + ".space", "must be \"local\" or \"world\"");
        d.local_space = s == "local";
    }
    if (e.contains("stretch")) {
        if (!e["stretch"].is_boolean()) return r.fail(where + ".stretch", "must be true or false");
        d.stretch = e["stretch"].get<bool>();
    }
    if (e.contains("bursts")) {
        const json& b = e["bursts"];
        if (!b.is_array()) return r.fail(where + ".bursts", "must be a list");
        if (b.size() > kMaxBursts)
            return r.fail(where + ".bursts", "must hold at most " + std::to_string(kMaxBursts));
        for (size_t i = 0; i < b.size(); ++i) {
            const std::string bi = where + ".bursts[" + std::to_string(i) + "]";
            if (!b[i].is_object() || !b[i].contains("count") || !b[i]["count"].is_number_integer())
                return r.fail(bi, "must be {\"t\": seconds, \"count\": whole number}");
            // Kept in 64 bits until the range is checked, so a huge count is refused instead of
            // being cut down to a small int.
            const int64_t count = b[i]["count"].get<int64_t>();
            if (count < 0 || count > 4096) return r.fail(bi + ".count", "must be from 0 to 4096");
            ParticleEmitterDef::Burst burst{0, static_cast<int>(count)};
            if (!r.number(b[i], "t", burst.t, bi)) return false;
            d.bursts.push_back(burst);
        }
        // update() steps through the bursts with one index and stops at the first that is not due,
        // so a late burst ahead of an early one would hold it back.
        std::stable_sort(d.bursts.begin(), d.bursts.end(),
                         [](auto& a, auto& c) { return a.t < c.t; });
    }
    // number() writes floats, so the limit passes through one, starting from the default in case
    // the key is absent.
    float max_particles = static_cast<float>(d.max_particles);
    // The chain ends at the first failing field, so later fields are not read after an error.
    const bool ok =
        r.number(e, "rate", d.rate, where) && r.range(e, "lifetime", d.lifetime, where) &&
        r.range(e, "speed", d.speed, where) && r.number(e, "direction", d.direction, where) &&
        r.number(e, "spread", d.spread, where) && r.number(e, "radius", d.radius, where) &&
        r.vec2(e, "box", d.box, where) && r.float_curve(e, "size", d.size, where) &&
        r.number(e, "size_jitter", d.size_jitter, where) &&
        r.color_curve(e, "color", d.color, where) && r.vec2(e, "gravity", d.gravity, where) &&
        r.number(e, "drag", d.drag, where) && r.range(e, "rotation", d.rotation, where) &&
        r.range(e, "spin", d.spin, where) && r.number(e, "max_particles", max_particles, where);
    if (!ok) return false;
    // Zero must be refused because draw() divides age by lifetime.
    if (d.lifetime.min <= 0 || d.lifetime.max < d.lifetime.min)
        return r.fail(where + ".lifetime", "must be above 0 (and min <= max)");
    if (d.lifetime.max > kMaxEffectSeconds)
        return r.fail(where + ".lifetime", "must be at most 60 seconds");
    if (d.rate < 0 || d.rate > kMaxRate)
        return r.fail(where + ".rate", "must be from 0 to 10000 a second");
    if (max_particles < 1 || max_particles > kMaxParticles)
        return r.fail(where + ".max_particles", "must be from 1 to 4096");
    // Rounds down after the range check: 10.9 becomes 10, and the check above ensures at least 1.
    d.max_particles = static_cast<int>(max_particles);
    return true;
}

// Value of a curve at share `t` of life. Needs at least one key and rising t; before the first key
// and after the last one the end value holds.
float sample(const std::vector<FloatKey>& keys, float t) {
    if (keys.size() == 1 || t <= keys.front().t) return keys.front().v;
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].t) {
            const float span = keys[i].t - keys[i - 1].t;
            // With keys {0, 0.2} and {1, 0.6}, t = 0.25 gives u = 0.25 and a size of 0.3.
            const float u = span > 0 ? (t - keys[i - 1].t) / span : 1;
            return lerp(keys[i - 1].v, keys[i].v, u);
        }
    return keys.back().v;
}

// Works as the float version does, blending the four channels separately, alpha included, so a
// fade is a key with alpha 0.
Color sample(const std::vector<ColorKey>& keys, float t) {
    if (keys.size() == 1 || t <= keys.front().t) return keys.front().c;
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].t) {
            const float span = keys[i].t - keys[i - 1].t;
            const float u = span > 0 ? (t - keys[i - 1].t) / span : 1;
            const Color a = keys[i - 1].c, b = keys[i].c;
            return {lerp(a.r, b.r, u), lerp(a.g, b.g, u), lerp(a.b, b.b, u), lerp(a.a, b.a, u)};
        }
    return keys.back().c;
}

// What a broken effect file shows instead: a small magenta puff.
ParticleEffect placeholder_effect(std::string name) {
    ParticleEffect fx;
    fx.name = std::move(name);
    fx.duration = 1;
    fx.loop = true;
    ParticleEmitterDef e;
    // Twelve births a second living 0.75 seconds on average keep about nine particles on show.
    e.rate = 12;
    e.lifetime = {0.6f, 0.9f};
    e.speed = {0.3f, 0.8f};
    e.spread = 360;
    e.size = {{0, 0.35f}, {1, 0.1f}};
    // Stays magenta while alpha falls to 0, so the puffs fade out instead of vanishing at full
    // strength.
    e.color = {{0, {1, 0, 1, 1}}, {1, {1, 0, 1, 0}}};
    fx.emitters.push_back(e);
    return fx;
}

}  // namespace

// All or nothing: one bad field in one emitter rejects the whole effect, and the error starts with
// `file_name`.
ParticleEffectResult parse_particle_effect(std::string_view text, std::string_view file_name) {
    Reader r{std::string(file_name), {}};
    platform::JsonRead read = platform::parse_json(text, r.file);
    if (!read.ok()) return {{}, read.error};
    const json& doc = read.value;
    if (!doc.is_object()) return {{}, r.file + ": must hold an object"};
    ParticleEffect fx;
    fx.name =
        doc.contains("name") && doc["name"].is_string() ? doc["name"].get<std::string>() : r.file;
    if (!r.number(doc, "duration", fx.duration, "effect")) return {{}, r.error};
    // Zero must be refused here: update() takes the time modulo the duration when an effect loops.
    if (fx.duration <= 0 || fx.duration > kMaxEffectSeconds)
        return {{}, r.file + ": effect.duration must be above 0 and at most 60 seconds"};
    if (doc.contains("loop")) {
        if (!doc["loop"].is_boolean()) return {{}, r.file + ": effect.loop must be true or false"};
        fx.loop = doc["loop"].get<bool>();
    }
    if (!doc.contains("emitters") || !doc["emitters"].is_array() || doc["emitters"].empty())
        return {{}, r.file + ": effect.emitters must be a non-empty list"};
    if (doc["emitters"].size() > kMaxEmitters)
        return {{},
                r.file + ": effect.emitters must hold at most " + std::to_string(kMaxEmitters) +
                    " emitters (it holds " + std::to_string(doc["emitters"].size()) + ")"};
    for (size_t i = 0; i < doc["emitters"].size(); ++i) {
        ParticleEmitterDef def;
        // The index goes into the field path, so an error reads like "emitters[2].lifetime must be
        // ...".
        if (!read_emitter(r, doc["emitters"][i], def, "emitters[" + std::to_string(i) + "]"))
            return {{}, r.error};
        fx.emitters.push_back(std::move(def));
    }
    return {std::move(fx), {}};
}

ParticleEffectResult load_particle_effect(const std::string& path, std::string_view file_name) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {{}, std::string(file_name) + ": file is missing"};
    std::ostringstream text;
    text << in.rdbuf();
    return parse_particle_effect(text.str(), file_name);
}

// Loads on the first request for a path and answers later ones from the map. The reference stays
// good while the library lives: entries are not replaced, and each effect sits in its own heap
// block that a growing map does not move.
const ParticleEffect& ParticleEffectLibrary::get(std::string_view path) {
    const std::string key(path);
    if (auto it = effects_.find(key); it != effects_.end()) return *it->second;
    // Refuses absolute paths and any key with two dots in a row, even inside a name such as
    // "a..b". A refused key takes the same route as a broken file.
    const bool inside = !key.empty() && key.front() != '/' && key.find("..") == std::string::npos;
    ParticleEffectResult result =
        inside ? load_particle_effect(root_ + "/" + key, key)
               : ParticleEffectResult{{}, key + ": not a path inside the assets folder"};
    std::unique_ptr<ParticleEffect> fx;
    if (result.ok()) {
        fx = std::make_unique<ParticleEffect>(std::move(result.value));
    } else {
        const std::string message = "particle effect " + result.error + "; showing a placeholder";
        log_.warn(message);
        problems_.push_back(message);
        fx = std::make_unique<ParticleEffect>(placeholder_effect(key));
    }
    // The placeholder is cached too, which is what limits the report to one per path and stops the
    // file from being read again.
    return *(effects_[key] = std::move(fx));
}

// Keeps a pointer to `effect`, which must outlive the instance. The states are sized once to match
// the emitters, so an emitter added to the effect later would have no state here.
ParticleInstance::ParticleInstance(const ParticleEffect& effect, uint32_t seed)
    : effect_(&effect),
      states_(effect.emitters.size()),
      rng_(0x9E3779B97F4A7C15ull ^ (uint64_t{seed} << 1 | 1)) {}

float ParticleInstance::random01() {
    // splitmix64: small, fast and good enough for looks.
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The shift leaves 24 bits, which a float holds exactly. The largest result is (2^24 - 1) /
    // 2^24, so 1 itself is never returned.
    return static_cast<float>(z >> 40) / static_cast<float>(1u << 24);
}

// Rewinds the emission clock but keeps living particles, which still fill their pools, and lets
// the random stream run on. Call clear() first for an empty start.
void ParticleInstance::play() {
    emitting_ = true;
    time_ = 0;
    for (EmitterState& s : states_) {
        s.carry = 0;
        s.next_burst = 0;
    }
}

void ParticleInstance::stop() {
    emitting_ = false;
}

// Leaves emission as it is: an instance that is still emitting fills up again on later updates.
void ParticleInstance::clear() {
    for (EmitterState& s : states_) s.particles.clear();
}

// A one-shot effect turns false here once its emission has ended and its last particle has died. A
// looping one stays true until stop() is called and the rest die.
bool ParticleInstance::alive() const {
    return emitting_ || particle_count() > 0;
}

size_t ParticleInstance::particle_count() const {
    size_t n = 0;
    for (const EmitterState& s : states_) n += s.particles.size();
    return n;
}

void ParticleInstance::spawn(const ParticleEmitterDef& def, EmitterState& state, Vec2 origin,
                             float scale) {
    // A full pool drops the birth without using a random number. The order of the draws below
    // shapes the look for a given seed, so moving one changes every particle after it.
    if (static_cast<int>(state.particles.size()) >= def.max_particles) return;
    Particle p;
    Vec2 offset{};
    if (def.radius > 0) {
        // The square root spreads births evenly over the disc's area. With a plain random radius
        // half of them would fall within half the radius, which is a quarter of the area.
        const float a = random01() * 2 * kPi, r = def.radius * std::sqrt(random01());
        offset = {std::cos(a) * r, std::sin(a) * r};
    } else if (def.box.x > 0 || def.box.y > 0) {
        // The draws are centred on zero, so a box of width 2 gives -1 to 1. A box with one side at
        // 0 becomes a line.
        offset = {(random01() - 0.5f) * def.box.x, (random01() - 0.5f) * def.box.y};
    }
    // Local particles are stored relative to the emitter and get its position in draw(), so they
    // follow it; the others take the origin once, now.
    p.position = (def.local_space ? Vec2{} : origin) + offset * scale;
    // A direction of 90 with a spread of 30 gives angles from 75 to 105 degrees, then turned into
    // radians.
    const float angle = (def.direction + (random01() - 0.5f) * def.spread) * kPi / 180;
    const float speed = random(def.speed) * scale;
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    p.lifetime = random(def.lifetime);
    // A jitter of 0.25 gives factors from 0.75 to 1.25, fixed for the particle's life.
    p.size_scale = 1 + (random01() * 2 - 1) * def.size_jitter;
    p.rotation = random(def.rotation);
    p.spin = random(def.spin);
    state.particles.push_back(p);
}

void ParticleInstance::update(float dt, Vec2 origin, float scale) {
    // Stored before the early return, so a local-space effect still follows its emitter while game
    // time stands still.
    origin_ = origin;
    scale_ = scale;
    if (dt <= 0) return;
    const float previous = time_;
    // The clock runs only while emitting; particles age by `dt` either way, so they finish after
    // stop().
    if (emitting_) time_ += dt;
    for (size_t i = 0; i < states_.size(); ++i) {
        const ParticleEmitterDef& def = effect_->emitters[i];
        EmitterState& s = states_[i];
        // Age and move the living first, so that newborns start at their birth place.
        for (Particle& p : s.particles) {
            p.age += dt;
            p.velocity = p.velocity + def.gravity * (scale * dt);
            // Clamped at 0 so that a strong drag over a long step stops the particle instead of
            // reversing it: drag 50 and dt 0.05 would give a factor of -1.5.
            p.velocity = p.velocity * std::max(0.0f, 1 - def.drag * dt);
            // Uses the velocity just updated, so gravity and drag already act within this step.
            p.position = p.position + p.velocity * dt;
            p.rotation += p.spin * dt;
        }
        // Runs before the births, so the slots of the dead are free for this frame's newborns.
        std::erase_if(s.particles, [](const Particle& p) { return p.age >= p.lifetime; });
        if (!emitting_) continue;
        // Rate births stop at the end of the cycle: with duration 1, a step from 0.9 to 1.1 owes
        // births for 0.1 seconds, not 0.2.
        const float emit_until = std::min(time_, effect_->duration);
        if (emit_until > previous) {
            // Never owe more than the emitter can hold: a huge rate must not stall the frame.
            s.carry = std::min(s.carry + def.rate * (emit_until - previous),
                               static_cast<float>(def.max_particles));
            // At 30 a second and 60 frames a second each step adds 0.5, so one particle is born
            // every second frame. The debt is paid even when spawn() finds the pool full, so
            // missed births do not pile up.
            while (s.carry >= 1) {
                spawn(def, s, origin, scale);
                s.carry -= 1;
            }
        }
        // A loop, since a long step can pass several bursts. The index moves on after each one, so
        // a burst fires once per cycle.
        while (s.next_burst < def.bursts.size() && def.bursts[s.next_burst].t <= time_) {
            for (int k = 0; k < def.bursts[s.next_burst].count; ++k) spawn(def, s, origin, scale);
            ++s.next_burst;
        }
    }
    if (emitting_ && time_ >= effect_->duration) {
        if (effect_->loop) {
            // Keeps the overshoot: 1.1 with duration 1 goes on from 0.1, so cycles do not grow by
            // the rest of a frame. The bursts are armed again for the next update.
            time_ = std::fmod(time_, effect_->duration);
            for (EmitterState& s : states_) s.next_burst = 0;
        } else {
            emitting_ = false;
        }
    }
}

// Changes no particle; the two mutable lists are scratch space reused between calls. Emitters are
// drawn in the order of the effect's list, one batch each, because texture and blend belong to the
// emitter.
void ParticleInstance::draw(RenderDevice& device, TextureCache& textures,
                            const Affine2& world_to_pixels, Color tint) const {
    const float pixels_per_unit = max_stretch(world_to_pixels);
    for (size_t i = 0; i < states_.size(); ++i) {
        const ParticleEmitterDef& def = effect_->emitters[i];
        const EmitterState& s = states_[i];
        if (s.particles.empty()) continue;
        float largest = 0;
        // Interpolated sizes lie between their keys, so the largest key bounds the whole curve.
        for (const FloatKey& k : def.size) largest = std::max(largest, k.v);
        // Size 0.2 at scale 1, 100 pixels per unit and jitter 0.5 asks for a 30 pixel raster,
        // enough for the largest jittered particle.
        const float largest_px = largest * scale_ * pixels_per_unit * (1 + def.size_jitter);
        const TextureInfo* tex = nullptr;
        if (def.texture == "soft_dot")
            tex = &textures.builtin(BuiltinTexture::SoftDot);
        else if (def.texture == "spark")
            tex = &textures.builtin(BuiltinTexture::Spark);
        else if (def.texture == "square")
            tex = &textures.builtin(BuiltinTexture::Square);
        else
            tex = &textures.get(def.texture, largest_px, largest_px);

        vertices_.clear();
        indices_.clear();
        for (const Particle& p : s.particles) {
            // Stays below 1, because update() removes a particle once its age reaches its
            // lifetime.
            const float life = p.age / p.lifetime;
            Color c = sample(def.color, life);
            c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
            // Skips what is at most about one step of 255 in alpha, and so as good as invisible.
            if (c.a <= 0.004f) continue;
            // Half the edge, since the corners lie one half-axis either side of the centre. A
            // curve or jitter can bring it to 0 or below, which would flip the quad, so those are
            // skipped.
            const float half = 0.5f * sample(def.size, life) * p.size_scale * scale_;
            if (half <= 0) continue;
            const Vec2 centre =
                world_to_pixels.apply(def.local_space ? origin_ + p.position : p.position);
            Vec2 ax, ay;
            // A particle almost at rest has no usable direction, and dividing by its speed could
            // divide by zero; it is drawn by its rotation instead.
            if (def.stretch && p.velocity.length() > 1e-4f) {
                const Vec2 dir = p.velocity * (1 / p.velocity.length());
                // At a speed of 2 units a second the half-length is 1.7 times the half-width.
                const float length = half * (1 + p.velocity.length() * 0.35f);
                ax = apply_vector(world_to_pixels, dir * length);
                // The travel direction turned a quarter counter-clockwise. Axes are offsets, not
                // points, so apply_vector leaves out the translation.
                ay = apply_vector(world_to_pixels, Vec2{-dir.y, dir.x} * half);
            } else {
                const float r = p.rotation * kPi / 180;
                ax = apply_vector(world_to_pixels, Vec2{std::cos(r), std::sin(r)} * half);
                ay = apply_vector(world_to_pixels, Vec2{-std::sin(r), std::cos(r)} * half);
            }
            const SDL_Color sc = to_sdl(c);
            // Taken before the corners are added: the third quad starts at 8 and gets the indices
            // 8, 9, 10, 8, 10, 11.
            const int base = static_cast<int>(vertices_.size());
            // Texture v runs down while world y runs up: the top corners take v = 0.
            const Vec2 corners[4] = {centre - ax + ay, centre + ax + ay, centre + ax - ay,
                                     centre - ax - ay};
            const SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int k = 0; k < 4; ++k)
                vertices_.push_back({{corners[k].x, corners[k].y}, sc, uv[k]});
            // Two triangles sharing the diagonal from top left to bottom right.
            for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + k);
        }
        device.draw_triangles(tex->texture, vertices_, indices_, def.blend);
    }
}

}  // namespace platform
