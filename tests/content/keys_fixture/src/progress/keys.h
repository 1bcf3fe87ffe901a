// A small catalogue for the stored-keys check: one constant, one literal, one key outside it.
#pragma once

#include <array>
#include <string_view>

namespace progress {

inline constexpr std::string_view kCoin = "Coin";
inline constexpr std::string_view kNotStored = "NotStored";
inline constexpr std::array<std::string_view, 2> kStoredKeys{kCoin, "levelG"};

}  // namespace progress
