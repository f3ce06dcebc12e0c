// AnimationPlayerEditor: stages the player character or a guest for capture by keyboard. Each
// bound key plays an animation (looped ones toggle the automatic animation off and on); taker
// keys pick up the cargo item next to the character and, pressed again, arm its drop, which
// happens on walking into a drop area. A further key gives every cargo item a box collider.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/behaviour.h"
#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"
#include "engine/core/list.h"
#include "engine/core/transform.h"
#include "engine/input/key_code.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"
#include "idle/navigation/base_navigation_character.h"

class CharacterController;

/// One key binding. Key codes are stored as their numbers.
class AnimationAndKeyInfo {
public:
    int32_t desiredKey = 0;
    /// Animator state hash.
    int32_t desiredAnimation = 0;
    bool isLoop = false;
    bool isItemTaker = false;
    bool isMakingCargo = false;
    /// Template of the wrapped cargo that replaces a taken item when making cargo.
    engine::Ref<engine::Transform> cargoRes;

    bool IsPressed() const { return _isPressed; }
    void SetIsPressed(bool pressed) { _isPressed = pressed; }

private:
    bool _isPressed = false;

    REFLECT(AnimationAndKeyInfo, desiredKey, desiredAnimation, isLoop, isItemTaker, isMakingCargo,
            cargoRes, PRIVATE(_isPressed))
};

class AnimationPlayerEditor : public engine::Behaviour {
public:
    /// The tag of the areas that take a carried item.
    static constexpr const char* DropAreaTag = "DropArea";
    /// Reach of a taker key around the character.
    static constexpr float kTakeRadius = 1.25f;

    /// On the player (true) or on a guest (false).
    bool isMainCharacter = true;
    engine::List<std::shared_ptr<AnimationAndKeyInfo>> keyAnimationArray = nullptr;
    /// Key (number of its code) that gives cargo items colliders; 0 for none.
    int32_t colliderAdderKey = 0;

    /// Finds the character's animation module.
    void Start() override;
    /// Handles the keys that went down this frame.
    void Update() override;
    /// A drop area with an armed entry: sets the carried item down there.
    void OnTriggerEnter(const engine::Ref<engine::Collider>& other) override;

    const engine::Ref<engine::GameObject>& LastCarriedItem() const { return _lastCarriedItem; }

private:
    void AddCargoColliders();
    engine::Coroutine TakeItem(int32_t animation, engine::Ref<engine::Transform> cargoRes,
                               bool wrap);
    engine::Coroutine DropItem(engine::Ref<engine::Transform> area, bool wrap);
    [[nodiscard]] bool WaitAnimationEnd() const;

    std::shared_ptr<BaseNavigationCharacter::AnimationModule> _animationModule;
    engine::Ref<CharacterController> _characterController;
    engine::Ref<engine::GameObject> _lastCarriedItem;
    std::shared_ptr<AnimationAndKeyInfo> _lastAnimationObject;

    REFLECT_DERIVED(AnimationPlayerEditor, engine::Behaviour, isMainCharacter, keyAnimationArray,
                    colliderAdderKey, PRIVATE(_characterController), PRIVATE(_lastCarriedItem))
};
