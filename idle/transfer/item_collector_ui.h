// ItemCollectorUI: shows the fill level of the stack of its object as "<count> / <maxCount>", and
// when the stack stops being empty it re-arms the zones around the stack's collider, so that
// transfers that declined the empty stack look at it again.
#pragma once
#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/text.h"
#include "idle/stacks/base_item_stack.h"

class ItemCollectorUI : public engine::Behaviour {
public:
    engine::Ref<engine::Text> depotUIText;
    engine::Ref<engine::Collider> stackCollider;

    const engine::Ref<BaseItemStack>& Stack() const { return _stack; }

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    void Refresh();

    engine::Ref<BaseItemStack> _stack;
    int32_t _prevItemCount = 0;
    int32_t _shownCount = -1;
    int32_t _shownMax = -1;

    REFLECT_DERIVED(ItemCollectorUI, engine::Behaviour, depotUIText, stackCollider)
};
