// Pet: a movable item the player can pet by standing still next to it. Its prompt area (a
// stand-still delayer) starts the petting with the player's interactable: both turn to face
// each other, the player plays its answer to the pet's class, the pet plays a petting
// animation and effect and stands still for the petting time, then wanders on. A pet never
// starts an interaction by itself.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/anim/animator.h"
#include "engine/core/array.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"
#include "foundation/pools/reusable_item.h"
#include "game/cargo/movable_item.h"
#include "game/interactions/interactable.h"
#include "game/player/character_trigger_action_delayer.h"

class Pet : public MovableItem, public Interactable {
public:
    /// The seconds of every cross-fade of the pet.
    static constexpr float kCrossFade = 0.25f;

    class AnimationModule {
    public:
        /// A set of animator states of which one is picked at random each time.
        struct Anim {
            engine::Array<int32_t> animations = nullptr;
            int32_t layer = 0;
            int32_t selectedIndex = -1;

            REFLECT_STRUCT(Pet::AnimationModule::Anim, animations, layer, selectedIndex)
        };

        /// An animator and one of its state sets.
        struct State {
            engine::Ref<engine::Animator> animator;
            Anim* anim = nullptr;

            /// Picks a state of the set with `random` and cross-fades to it in `time` seconds,
            /// unless the layer already plays it; nothing without states or an animator.
            void CrossFade(float time, engine::RandomGenerator& random) const;
            /// Whether the set's layer currently plays `state`.
            bool CheckAnimator(int32_t state) const;
        };

        engine::Ref<engine::Animator> animator;
        Anim walk;
        Anim idle;
        Anim petLoving;

        State Of(Anim& anim) { return {animator, &anim}; }

        REFLECT(Pet::AnimationModule, animator, walk, idle, petLoving)
    };

    struct PetLoving {
        /// Seconds the petting lasts.
        float petlovingTime = 2.0f;
        engine::Ref<AReusableItem> petLovingEffect;

        REFLECT_STRUCT(Pet::PetLoving, petlovingTime, petLovingEffect)
    };

    /// The stand-still prompt that starts the petting.
    std::shared_ptr<CharacterTriggerActionDelayer> actionDelayer =
        std::make_shared<CharacterTriggerActionDelayer>();
    /// The prompt's area; off until placed and during the petting.
    engine::Ref<engine::BoxCollider> characterTriggerCollider;
    std::shared_ptr<AnimationModule> animationModule = std::make_shared<AnimationModule>();
    PetLoving petLoving;
    /// The pet's class in the characters' interaction tables.
    engine::Ref<InteractionClass> interactionClass;
    /// The state whose animation shows.
    AIState lastState = AIState::None;

    /// The party being petted with; none otherwise.
    const engine::Ref<Interactable>& Current() const { return _current; }

    /// The movable item's placing, then the prompt serves the level's player with Interact.
    void OnPlaced(const engine::Ref<LevelPlayer>& player) override;
    /// The player stood still in the prompt: petting starts when its interactable answers.
    void Interact();

    engine::Ref<InteractionClass> Class() const override { return interactionClass; }
    /// Always false: a pet never starts an interaction.
    bool CanInteract(const engine::Ref<Interactable>& other) const override { return false; }
    /// Pets with `other` for the petting time (see the class comment).
    void StartInteraction(const engine::Ref<Interactable>& other) override;
    bool IsCurrentlyInteracting(const engine::Ref<Interactable>& other) const override;

    /// The movable item's creation; the prompt is off and the object tagged "Interactable".
    void Awake() override;
    /// Walks while it may, and shows the idle or walk animation when the state changed.
    void Update() override;

private:
    void SetPromptShown(bool shown);
    void PettingEnd(bool complete, engine::Any data);

    engine::Ref<LevelPlayer> _player;
    engine::Ref<Interactable> _current;

    REFLECT_DERIVED(Pet, MovableItem, actionDelayer, characterTriggerCollider, animationModule,
                    petLoving, interactionClass, lastState, PRIVATE(_player))
};
