// The named physics layers and the pairs of them that meet.
#include "platform/physics_layers.h"

namespace platform {

// Gives each layer name a bit position from 0 to 31 and keeps one 32-bit row per layer, whose set
// bits are the layers it meets; every pair meets until set_collide clears it.
PhysicsLayers::PhysicsLayers() {
    names_.push_back("Default");
    matrix_.fill(~0u);
}

int PhysicsLayers::find(std::string_view name) const {
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return static_cast<int>(i);
    return -1;
}

int PhysicsLayers::index(std::string_view name) {
    if (int i = find(name); i >= 0) return i;
    if (names_.size() >= kMaxLayers) return -1;
    names_.emplace_back(name);
    return static_cast<int>(names_.size() - 1);
}

// Registers names it has not seen; one that no longer fits adds no bit.
uint32_t PhysicsLayers::mask(std::initializer_list<std::string_view> names) {
    uint32_t m = 0;
    for (std::string_view n : names)
        if (int i = index(n); i >= 0) m |= 1u << i;
    return m;
}

void PhysicsLayers::set_collide(int a, int b, bool collide) {
    // collides(a, b) reads only row a, so both rows must change together.
    auto set = [&](int x, int y) {
        if (collide)
            matrix_[static_cast<size_t>(x)] |= 1u << y;
        else
            matrix_[static_cast<size_t>(x)] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
}

}  // namespace platform
