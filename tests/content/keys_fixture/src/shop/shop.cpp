// Spells a catalogued constant, a listed literal and a power-up's stock key again; the key that is
// not in the list and the one in a comment are not reported ("PowerUp_Fire").
#include <array>
#include <string_view>

constexpr std::array<std::string_view, 4> kSpelled{"Coin", "levelG", "PowerUp_Fire", "NotStored"};
