// What a chapter's boss may begin at a threshold of its health, by the names its template and
// the enemies' page share (units/enemy_boss.h says what each does).
#pragma once

#include <array>
#include <string_view>

namespace progress {

inline constexpr std::array<std::string_view, 4> kBossAbilities{"summon", "shield", "charge",
                                                                "enrage"};

inline bool is_boss_ability(std::string_view name) {
    for (std::string_view a : kBossAbilities)
        if (a == name) return true;
    return false;
}

}  // namespace progress
