// CpiAnimWithBehaviours: a capture trigger that trips the player when it carries several boxes:
// the boxes fly off, land, and open into the furniture they hold.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/coroutine.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"
#include "foundation/pools/reusable_item.h"

class CharacterController;

class CpiAnimWithBehaviours : public engine::Behaviour {
public:
    /// A flying box; its first child is the closed-box visual.
    engine::Ref<engine::Transform> boxPrefab;
    engine::Ref<AReusableItem> openingEffect;

    /// The player carrying in the several-box mode falls; any other contact does nothing.
    void OnTriggerEnter(const engine::Ref<engine::Collider>& other) override;

private:
    engine::Coroutine Fall(engine::Ref<CharacterController> chr);

    REFLECT_DERIVED(CpiAnimWithBehaviours, engine::Behaviour, boxPrefab, openingEffect)
};
