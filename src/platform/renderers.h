// Renderer components as data: what to draw, in which sorting layer and order, in which colour.
//
// Sorting layers are drawn "Default" first, then "1" to "5". In battle a unit's lane is the
// sorting-layer name of its main renderer.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "platform/asset_path.h"
#include "platform/component.h"
#include "platform/math.h"

namespace platform {

inline constexpr std::array<std::string_view, 6> kSortingLayers{"Default", "1", "2", "3", "4", "5"};
// Position of a sorting layer in drawing order; unknown names draw with "Default".
int sorting_layer_rank(std::string_view layer);

class Renderer : public Component {
  public:
    std::string sorting_layer = "Default";
    int sorting_order = 0;
    Color color = Color::white();
    bool enabled = true;
    // A short white flash over the picture (a unit that takes a hit): from game time `now`,
    // fading out over `seconds`.
    void flash(double now, float seconds) {
        flash_start = now;
        flash_length = seconds;
    }
    // How strong the flash is at game time `now`: 1 at its start, 0 once it is over.
    float flash_strength(double now) const {
        if (flash_length <= 0 || now < flash_start) return 0;
        const double left = 1 - (now - flash_start) / flash_length;
        return left > 0 ? static_cast<float>(left) : 0;
    }
    double flash_start = 0;
    float flash_length = 0;
};

class SpriteRenderer : public ComponentOf<SpriteRenderer, Renderer> {
  public:
    AssetPath sprite;  // asset path under assets/
    Vec2 size{1, 1};   // world units, before the object's scale
    Vec2 pivot{0.5f, 0.5f};
    bool flip_x = false;
};

// A particle effect described by a data file; the presentation layer simulates and draws it.
class ParticleRenderer : public ComponentOf<ParticleRenderer, Renderer> {
  public:
    std::string effect;  // asset path of the effect description
    bool play_on_awake = true;
    bool playing = false;
    float start_time = 0;  // game time at which it last started
    void play();
    void stop() { playing = false; }
    void on_attach() override;
    void on_active_changed(bool active) override;
};

// Draws a skeletal animation's mesh; its sorting layer carries the lane of a unit.
class MeshRenderer : public ComponentOf<MeshRenderer, Renderer> {};

}  // namespace platform
