// AnimatorReusable: an effect item that plays one of its animator states. The animator stays
// disabled until the item plays; stopping disables it again.
#pragma once
#include <cstdint>

#include "engine/anim/animator.h"
#include "engine/core/array.h"
#include "engine/reflect/reflect.h"
#include "foundation/pools/reusable_item.h"

class AnimatorReusable : public AReusableItem {
public:
    engine::Ref<engine::Animator> animator;
    /// State hashes; a play picks one uniformly.
    engine::Array<int32_t> startAnims = nullptr;

    void Awake() override;
    void Stop() override;
    void StopImmediately() override;
    /// The animator is enabled and its layer-0 state has not run to its end.
    bool IsActive() const override;

protected:
    /// Enables the animator and plays a start state on layer 0 from its beginning.
    void OnPlay() override;

    REFLECT_DERIVED(AnimatorReusable, AReusableItem, animator, startAnims)
};
