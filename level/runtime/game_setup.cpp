/*
 * Keeps team relations as a table of bits, one word per team, and builds the setup objects that
 * hold it. A cleared bit means hostile, so a fresh table makes everyone enemies until relations
 * are set.
 */
#include "level/runtime/game_setup.h"

#include <algorithm>

REFLECT_DEFINE(GameSetup::Camera)
REFLECT_DEFINE(GameSetup::Team)
REFLECT_DEFINE(GameSetup::TeamSetup)
REFLECT_DEFINE(GameSetup)

void GameSetup::TeamSetup::EnsureSetup(bool friendlyFireEnabled) {
    if (!allyData.IsNull() && allyData.Length() == MAX_NUMBER_OF_TEAMS) return;
    allyData = engine::Array<uint32_t>(MAX_NUMBER_OF_TEAMS);
    if (!friendlyFireEnabled)
        for (int32_t t = 0; t < MAX_NUMBER_OF_TEAMS; ++t) SetRelation(t, t, false);
}

void GameSetup::TeamSetup::GetMask(int32_t t1, int32_t t2, int32_t& index, uint32_t& mask) {
    // Ordering the pair makes the relation symmetric: (5, 3) and (3, 5) both give word 3 and mask
    // 1 << 5 = 32. Only the larger team wraps, so (2, 35) shares bit 3 of word 2 with (2, 3).
    index = std::min(t1, t2);
    // The shift count is taken modulo 32, as the remainder of a negative team is negative.
    mask = 1u << (static_cast<uint32_t>(std::max(t1, t2) % 32) & 31u);
}

void GameSetup::TeamSetup::SetRelation(int32_t t1, int32_t t2, bool enemy) {
    int32_t index;
    uint32_t mask;
    GetMask(t1, t2, index, mask);
    uint32_t& word = allyData[index];
    word = enemy ? word & ~mask : word | mask;
}

bool GameSetup::TeamSetup::IsEnemy(int32_t t1, int32_t t2) const {
    int32_t index;
    uint32_t mask;
    GetMask(t1, t2, index, mask);
    return (allyData[index] & mask) == 0;
}

void GameSetup::EnsureSetup(bool friendlyFireEnabled) {
    if (!_teamSetup) _teamSetup = std::make_shared<TeamSetup>();
    _teamSetup->EnsureSetup(friendlyFireEnabled);
}

engine::Ref<GameSetup> GameSetup::DefaultSetup() {
    static engine::Ref<GameSetup> setup;
    // Passing true skips the self-alliance step, which leaves all bits clear.
    if (!setup) setup = NewSetup(true);
    return setup;
}
