// The fixture's one power-up; its stock key is a stored key declared here.
#pragma once

#include <string_view>

namespace progress {

struct PowerUpDef {
    std::string_view stock_key;
};

inline constexpr PowerUpDef kFire{.stock_key = "PowerUp_Fire"};

}  // namespace progress
