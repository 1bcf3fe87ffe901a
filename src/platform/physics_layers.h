// Named physics layers and which pairs of them ever meet; applied to every scene's world.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class PhysicsLayers {
  public:
    static constexpr int kMaxLayers = 32;
    PhysicsLayers();

    // The layer's index, registering the name when it is new; -1 when all 32 are taken.
    int index(std::string_view name);
    int find(std::string_view name) const;
    const std::string& name(int index) const { return names_[static_cast<size_t>(index)]; }
    // A mask of the named layers, for rays and point queries.
    uint32_t mask(std::initializer_list<std::string_view> names);
    void set_collide(int a, int b, bool collide);
    bool collides(int a, int b) const { return (matrix_[static_cast<size_t>(a)] >> b) & 1u; }
    uint32_t collision_mask(int layer) const { return matrix_[static_cast<size_t>(layer)]; }
    int count() const { return static_cast<int>(names_.size()); }

  private:
    std::vector<std::string> names_;
    std::array<uint32_t, kMaxLayers> matrix_{};
};

}  // namespace platform
