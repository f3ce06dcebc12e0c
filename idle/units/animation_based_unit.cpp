/*
 * Turns rank numbers into animator states. SetLevel plays the state at once if the animator is
 * initialized; otherwise it stores the request in a single waiting slot and enables the component,
 * so that Update can play it later. Update disables the component again once nothing waits.
 */
#include "idle/units/animation_based_unit.h"

#include "engine/core/any.h"
#include "shell/context/base_level_player.h"

REFLECT_DEFINE(AnimationBasedUnit)
REFLECT_DEFINE(AnimationBasedUnit::RankInfo)

void AnimationBasedUnit::SetLevel(int32_t level, bool initial) {
    if (level < 0 || level >= RankCount()) return;
    const AnimationBlock block{ranks[level].animationState, initial};
    if (animator && animator->IsInitialized()) {
        Apply(block);
        return;
    }
    // The slot holds one request, so if ranks 1 and 2 are both set before the animator is ready,
    // only rank 2 is played.
    _waitingState = block;
    SetEnabled(true);
}

void AnimationBasedUnit::Apply(const AnimationBlock& block) {
    // The last argument is the normalized start time: 1 is the end of the state, 0 its beginning.
    if (animator) animator->Play(block.state, 0, block.immediate ? 1.0f : 0.0f);
    if (upgradeEffect) (void)upgradeEffect->Play();
}

void AnimationBasedUnit::Update() {
    if (!animator || !animator->IsInitialized()) return;
    // State 0 marks an empty slot.
    if (_waitingState.state == 0) {
        SetEnabled(false);
        return;
    }
    const AnimationBlock block = _waitingState;
    _waitingState = {};
    Apply(block);
}

std::shared_ptr<ItemCluster> AnimationBasedUnit::GetDefaultCost(int32_t index) {
    if (index < 0 || index >= RankCount()) return nullptr;
    return ranks[index].cost;
}

IUnitRank* AnimationBasedUnit::GetRank(int32_t index) {
    if (index < 0 || index >= RankCount() || !ranks[index].rankComponent) return nullptr;
    const engine::Ref<IUnitRank> rank = ranks[index].rankComponent.As<IUnitRank>();
    if (!rank) engine::detail::ThrowInvalidCast();
    return rank.Get();
}

engine::Ref<BaseLevelPlayer<>> AnimationBasedUnit::Player() const {
    return _spawner ? _spawner->Player() : engine::Ref<BaseLevelPlayer<>>();
}

engine::Ref<AGameContext> AnimationBasedUnit::Context() const {
    const auto player = Player();
    return player ? player->Context() : engine::Ref<AGameContext>();
}
