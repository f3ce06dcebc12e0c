// InteractableCharacter: a character's side of the interactions between guests, pets and the
// player. It sits on a child object of its character, tagged "Interactable", whose trigger
// collider meets other interactables. For each class of other party it answers, it queues on
// its character an animation with optional props, an effect and a follow-up sequence; a queued
// call ends the interaction.
#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/coroutine.h"
#include "engine/core/delegate.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"
#include "foundation/pools/reusable_item.h"
#include "game/interactions/interactable.h"
#include "idle/navigation/base_navigation_character.h"
#include "idle/navigation/navigation_actions.h"
#include "level/animation/animation.h"

class InteractableCharacter : public engine::Behaviour, public Interactable, public IAnimatorOwner {
public:
    /// The tag of every interactable's object.
    static constexpr const char* c_tag = "Interactable";

    using FinishCallback = engine::Delegate<void()>;
    using Filter = std::function<bool(const engine::Ref<Interactable>&)>;
    using StartAction = std::function<void(const engine::Ref<Interactable>&)>;

    /// One step of the follow-up sequence: a state played for a while with a prop shown.
    struct AnimationBlock {
        int32_t animation = 0;
        /// Seconds.
        float duration = 0.0f;
        engine::Ref<engine::GameObject> item;

        REFLECT_STRUCT(InteractableCharacter::AnimationBlock, animation, duration, item)
    };

    /// What an interaction shows besides its animation.
    struct InteractionExtras {
        /// Props shown while the interaction lasts.
        engine::Array<engine::Ref<engine::GameObject>> items = nullptr;
        engine::Ref<AReusableItem> effect;
        /// Seconds from the start until the effect plays.
        float effectDelay = 0.0f;
        /// Played in order after the interaction's animation.
        engine::Array<AnimationBlock> sequence = nullptr;

        REFLECT_STRUCT(InteractableCharacter::InteractionExtras, items, effect, effectDelay,
                       sequence)
    };

    /// The answer to one class of other party.
    struct AnimationInteraction {
        /// The other party's class.
        engine::Ref<InteractionClass> class_;
        /// Animator state played on layer 0 for the clip's length.
        int32_t animatorState = 0;
        /// Ends the animation as soon as the other party no longer interacts with this one.
        bool stopWithOther = false;
        InteractionExtras extras;

        REFLECT_STRUCT(InteractableCharacter::AnimationInteraction,
                       SERIALIZED_PROTECTED_AS(class_, class), animatorState, stopWithOther, extras)
    };

    /// The interaction's animation; it may watch the other party and end with it.
    class AnimationInteractionAction : public BaseNavigationCharacter::PlayAnimation {
    public:
        /// Ends early once `other` no longer interacts with `self` (none: never).
        void Watch(engine::Ref<Interactable> other, engine::Ref<Interactable> self);

        void Activated(BaseNavigationCharacter& character) override;
        /// Past the first frame, a watched party that stopped ends the play with the automatic
        /// animation released; else as a played animation.
        bool Update(BaseNavigationCharacter& character) override;
        void Finished(BaseNavigationCharacter& character,
                      BaseNavigationCharacter::FinishReason reason) override;

    private:
        engine::Ref<Interactable> _other;
        engine::Ref<Interactable> _this;
        float _startTime = 0.0f;
    };

    /// A played animation that shows a prop while it plays.
    class AnimationWithItem : public BaseNavigationCharacter::PlayAnimation {
    public:
        /// Plays `state` on `layer` for `duration` seconds (0 or less: the state's length)
        /// showing `item` (may be none).
        void Init(int32_t state, int32_t layer, float duration,
                  engine::Ref<engine::GameObject> item);

        void Activated(BaseNavigationCharacter& character) override;
        /// Hides the prop unless the play was cancelled before it started.
        void Finished(BaseNavigationCharacter& character,
                      BaseNavigationCharacter::FinishReason reason) override;

    private:
        engine::Ref<engine::GameObject> _item;
    };

    /// The character this party belongs to.
    engine::Ref<BaseNavigationCharacter> character;
    /// The answers, one per class of other party.
    engine::Array<AnimationInteraction> animationInteractions = nullptr;
    /// When set, only others it accepts are answered.
    Filter interactionFilter;

    /// True when `collider`'s object is tagged "Interactable" and carries an Interactable, which
    /// `interactable` receives; else `interactable` is none.
    [[nodiscard]] static bool TryGet(const engine::Ref<engine::Collider>& collider,
                                     engine::Ref<Interactable>& interactable);

    engine::Ref<InteractionClass> Class() const override { return class_; }
    void SetClass(const engine::Ref<InteractionClass>& value) { class_ = value; }
    /// False while the filter refuses `other` or the character runs an action; else whether
    /// an answer to `other`'s class exists.
    bool CanInteract(const engine::Ref<Interactable>& other) const override;
    /// Starts the answer to `other`'s class; nothing when there is none.
    void StartInteraction(const engine::Ref<Interactable>& other) override;
    bool IsCurrentlyInteracting(const engine::Ref<Interactable>& other) const override;
    /// The party being interacted with; none while idle.
    const engine::Ref<Interactable>& Current() const { return _current; }
    /// Whether an answer to `cls` exists.
    bool Answers(const engine::Ref<InteractionClass>& cls) const;

    /// Interacts with `other`: queues the animation, shows the props, plays the effect after
    /// its delay, queues the sequence and then a call that runs `onFinish` (when given) and
    /// ends the interaction. NullReferenceException without a character.
    void StartCustomInteraction(const engine::Ref<Interactable>& other,
                                const AnimationInteraction& interaction, FinishCallback onFinish);

    /// The animator of the character's animation module; none without one.
    engine::Ref<engine::Animator> GetAnimator() const override;

    /// Builds the answers; ArgumentException when two answer the same class.
    void Awake() override;
    /// Checks the placement and tags the object: InvalidOperationException (logged first) on
    /// the character's own object or on an object tagged otherwise.
    void Start() override;
    /// A touching interactable that both sides can answer starts the interaction: the other
    /// side first.
    void OnTriggerEnter(const engine::Ref<engine::Collider>& other) override;

protected:
    /// The end of an interaction: props hidden, no current party.
    void InteractionStopped();

    engine::Ref<InteractionClass> class_;

private:
    static void ShowItems(const InteractionExtras& extras, bool shown);
    engine::Coroutine PlayEffectLater(engine::Ref<AReusableItem> effect, float delay);

    engine::Ref<Interactable> _current;
    InteractionExtras _activeExtras;
    std::vector<std::pair<engine::Ref<InteractionClass>, StartAction>> _interactions;

    REFLECT_DERIVED(InteractableCharacter, engine::Behaviour, character,
                    SERIALIZED_PROTECTED_AS(class_, class), PRIVATE(_activeExtras),
                    animationInteractions)
};
