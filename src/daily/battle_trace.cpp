// The battle's state as a hash and as text, in the scene's own object order.
#include "daily/battle_trace.h"

#include <cstdio>
#include <cstring>

#include "battle/game_manager.h"
#include "platform/game_object.h"
#include "platform/scene.h"

namespace daily {

namespace {

// Reduces a scene to one 64-bit number for quick comparison, or writes it out as text for reading.
// state_hash feeds each object's name, activity and transform into a running FNV-1a hash, then
// adds the battle's iron and castle health. The order of feeding is part of the result: the same
// objects listed in another order give another number.
class Fnv64 {
  public:
    void bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        // FNV-1a takes the byte in before multiplying; swapping the two steps gives a different
        // hash. Overflow wraps modulo 2^64, which is defined for unsigned types.
        for (size_t i = 0; i < size; ++i) h_ = (h_ ^ p[i]) * 0x100000001b3ull;
    }
    void number(float v) {
        uint32_t bits = 0;  // the browser's C++ library has no std::bit_cast yet
        // The bits are hashed, not the value, so 0.0 and -0.0 count as different although they
        // compare equal.
        std::memcpy(&bits, &v, sizeof bits);
        word(bits);
    }
    // Bytes go in as they lie in memory, so equal hashes on two machines also need the same byte
    // order.
    void word(uint32_t v) { bytes(&v, sizeof v); }
    uint64_t value() const { return h_; }

  private:
    uint64_t h_ = 0xcbf29ce484222325ull;
};

void add_battle(Fnv64& h, const platform::Scene& scene) {
    h.word(static_cast<uint32_t>(battle::GameManager::irons));
    // iron is static and is hashed even without a manager; castle health joins only when the scene
    // has one.
    if (const auto* gm = scene.find_object_of_type<battle::GameManager>())
        h.word(static_cast<uint32_t>(gm->Health_Castle));
}

}  // namespace

uint64_t state_hash(const platform::Scene& scene) {
    Fnv64 h;
    for (const platform::GameObject* o : scene.objects()) {
        h.bytes(o->name().data(), o->name().size());
        h.word(o->active_in_hierarchy() ? 1 : 0);
        const platform::Vec3 p = o->local_position(), s = o->local_scale();
        for (float v : {p.x, p.y, p.z, o->local_rotation(), s.x, s.y, s.z}) h.number(v);
    }
    add_battle(h, scene);
    return h.value();
}

std::string state_lines(const platform::Scene& scene) {
    std::string out;
    char line[256];
    std::snprintf(line, sizeof line, "iron %d\n", battle::GameManager::irons);
    out += line;
    for (const platform::GameObject* o : scene.objects()) {
        const platform::Vec3 p = o->local_position(), s = o->local_scale();
        // %a: the exact bits, so a difference in the last one shows.
        std::snprintf(line, sizeof line, "%s %d %a %a %a %a %a %a\n", o->name().c_str(),
                      o->active_in_hierarchy() ? 1 : 0, static_cast<double>(p.x),
                      static_cast<double>(p.y), static_cast<double>(p.z),
                      static_cast<double>(o->local_rotation()), static_cast<double>(s.x),
                      static_cast<double>(s.y));
        out += line;
    }
    return out;
}

}  // namespace daily
