/*
 * Runs one party's side of a meeting between two interactables. Awake turns the configured answers
 * into a table of start functions, and a trigger contact starts both sides once each accepts the
 * other. Starting records the other party and queues the animation, the sequence steps and a
 * closing call on the character, so the character's action queue decides when the interaction
 * ends. The recorded party is also what the other side's animation polls when it has to stop
 * together with this one.
 */
#include "game/player/interactable_character.h"

#include <string>

#include "engine/base/errors.h"
#include "engine/core/log.h"
#include "engine/reflect/type.h"

REFLECT_DEFINE(InteractableCharacter)
REFLECT_DEFINE(InteractableCharacter::AnimationBlock)
REFLECT_DEFINE(InteractableCharacter::InteractionExtras)
REFLECT_DEFINE(InteractableCharacter::AnimationInteraction)

namespace {

/// The registered name of `object`'s run-time class.
std::string InteractableTypeName(const engine::Object& object) {
    // Looked up by run-time type, so an error message names the derived class.
    const engine::Type* type = engine::Type::FindClass(typeid(object));
    return type ? type->Name() : std::string("InteractableCharacter");
}

void InteractableSetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

}  // namespace

// ---- the interaction's animation ---------------------------------------------------------------

void InteractableCharacter::AnimationInteractionAction::Watch(engine::Ref<Interactable> other,
                                                              engine::Ref<Interactable> self) {
    _other = std::move(other);
    _this = std::move(self);
}

void InteractableCharacter::AnimationInteractionAction::Activated(
    BaseNavigationCharacter& character) {
    PlayAnimation::Activated(character);
    _startTime = character.Time();
}

// The first frame is left out by comparing elapsed time with the frame time. Started at 8.0 with
// frames of 0.25, the other party is not judged at 8.25, because 0.25 is not greater than 0.25,
// but it is at 8.5.
bool InteractableCharacter::AnimationInteractionAction::Update(BaseNavigationCharacter& character) {
    // The other side starts in the same frame; it is not judged before it had a frame to run.
    if (character.Time() - _startTime > character.DeltaTime() && _other &&
        !_other->IsCurrentlyInteracting(_this)) {
        // This exit bypasses PlayAnimation::Update, so automatic animation is switched on again
        // here.
        if (character.animationModule) character.animationModule->SetAutoAnimationEnabled(true);
        return false;
    }
    return PlayAnimation::Update(character);
}

void InteractableCharacter::AnimationInteractionAction::Finished(
    BaseNavigationCharacter& character, BaseNavigationCharacter::FinishReason reason) {
    _other = nullptr;
    _this = nullptr;
    PlayAnimation::Finished(character, reason);
}

// ---- the sequence's animations -----------------------------------------------------------------

void InteractableCharacter::AnimationWithItem::Init(int32_t state, int32_t stateLayer,
                                                    float duration,
                                                    engine::Ref<engine::GameObject> item) {
    InitWithCustomDuration(state, stateLayer, duration);
    _item = std::move(item);
}

void InteractableCharacter::AnimationWithItem::Activated(BaseNavigationCharacter& character) {
    PlayAnimation::Activated(character);
    InteractableSetShown(_item, true);
}

void InteractableCharacter::AnimationWithItem::Finished(
    BaseNavigationCharacter& character, BaseNavigationCharacter::FinishReason reason) {
    PlayAnimation::Finished(character, reason);
    // A cancelled step never showed its prop, and hiding it could switch off an object that
    // something else is showing.
    if (reason != BaseNavigationCharacter::FinishReason::Cancelled)
        InteractableSetShown(_item, false);
    _item = nullptr;
}

// ---- the interactable --------------------------------------------------------------------------

bool InteractableCharacter::TryGet(const engine::Ref<engine::Collider>& collider,
                                   engine::Ref<Interactable>& interactable) {
    // Cleared first, so a failed test cannot leave the caller with an earlier result.
    interactable = nullptr;
    if (!collider || !collider->GetGameObject()->CompareTag(c_tag)) return false;
    interactable = collider->GetGameObject()->GetComponent<Interactable>();
    return static_cast<bool>(interactable);
}

bool InteractableCharacter::Answers(const engine::Ref<InteractionClass>& cls) const {
    for (const auto& entry : _interactions)
        if (InteractionClass::Same(entry.first, cls)) return true;
    return false;
}

// The busy test keeps a character from starting a second interaction while actions are running; a
// party without a character skips that test.
bool InteractableCharacter::CanInteract(const engine::Ref<Interactable>& other) const {
    if (!other) return false;
    if (interactionFilter && !interactionFilter(other)) return false;
    if (character && character->IsDoingAction()) return false;
    return Answers(other->Class());
}

void InteractableCharacter::StartInteraction(const engine::Ref<Interactable>& other) {
    if (!other) engine::ThrowNullReference();
    const engine::Ref<InteractionClass> cls = other->Class();
    for (const auto& entry : _interactions) {
        // Awake refuses duplicate classes, so the first match is the only one.
        if (!InteractionClass::Same(entry.first, cls)) continue;
        const StartAction start = entry.second;  // the table may change meanwhile
        start(other);
        return;
    }
}

bool InteractableCharacter::IsCurrentlyInteracting(const engine::Ref<Interactable>& other) const {
    // The first test makes an idle party answer false even when asked about none.
    return _current && _current == other;
}

void InteractableCharacter::StartCustomInteraction(const engine::Ref<Interactable>& other,
                                                   const AnimationInteraction& interaction,
                                                   FinishCallback onFinish) {
    if (!character) engine::ThrowNullReference();
    const engine::Ref<Interactable> self = engine::RefTo<Interactable>(this);
    // Set before anything is queued, because the other side's animation may soon ask whether this
    // party is still interacting with it.
    _current = other;
    // Kept in a member because InteractionStopped hides these props long after this call has
    // returned.
    _activeExtras = interaction.extras;

    const auto play = character->AddAction<AnimationInteractionAction>();
    play->Init(interaction.animatorState, 0);
    play->Watch(interaction.stopWithOther ? other : engine::Ref<Interactable>(), self);

    ShowItems(_activeExtras, true);
    // The delay counts from this call, not from the moment the queued animation becomes active.
    if (_activeExtras.effect)
        (void)StartCoroutine(PlayEffectLater(_activeExtras.effect, _activeExtras.effectDelay));

    const auto& sequence = _activeExtras.sequence;
    // All steps are queued now and run in turn. With two blocks the queue holds the animation,
    // block 0, block 1 and then the closing call.
    for (int32_t i = 0; i < sequence.LengthOrZero(); ++i)
        character->AddAction<AnimationWithItem>()->Init(sequence[i].animation, 0,
                                                        sequence[i].duration, sequence[i].item);

    // The call runs later, when this object may be gone, so the owner is tested before use.
    // onFinish runs first and can still read Current() and see the props.
    const engine::Ref<InteractableCharacter> owner = engine::RefTo(this);
    character->AddAction<BaseNavigationCharacter::CallAction>()->Init(
        [owner, onFinish = std::move(onFinish)](BaseNavigationCharacter&) {
            if (onFinish) onFinish();
            if (owner) owner->InteractionStopped();
        });
}

// Clearing the current party is also the signal that ends the other side's animation if that one
// watches this party.
void InteractableCharacter::InteractionStopped() {
    ShowItems(_activeExtras, false);
    _current = nullptr;
}

void InteractableCharacter::ShowItems(const InteractionExtras& extras, bool shown) {
    for (int32_t i = 0; i < extras.items.LengthOrZero(); ++i)
        InteractableSetShown(extras.items[i], shown);
}

// The effect is taken by value so that the coroutine holds its own reference across the wait.
engine::Coroutine InteractableCharacter::PlayEffectLater(engine::Ref<AReusableItem> effect,
                                                         float delay) {
    if (delay > 0.0f) co_yield engine::WaitForSeconds(delay);
    if (effect) (void)effect->Play();
}

engine::Ref<engine::Animator> InteractableCharacter::GetAnimator() const {
    return character ? character->GetAnimator() : engine::Ref<engine::Animator>();
}

void InteractableCharacter::Awake() {
    _interactions.clear();
    for (int32_t i = 0; i < animationInteractions.LengthOrZero(); ++i) {
        const AnimationInteraction& entry = animationInteractions[i];
        // Only the entries added so far are compared, so the second of two equal classes raises
        // the exception.
        if (Answers(entry.class_))
            throw engine::ArgumentException(
                InteractableTypeName(*this) + " '" + Name() + "' answers the interaction class '" +
                (entry.class_ ? entry.class_->Name() : std::string("none")) + "' twice.");
        const engine::Ref<InteractableCharacter> owner = engine::RefTo(this);
        // Captures the index and not the entry, so the animation and extras are read from the
        // array when the interaction starts, while the class stays the one read here.
        _interactions.emplace_back(
            entry.class_, [owner, i](const engine::Ref<Interactable>& other) {
                if (!owner) return;
                owner->StartCustomInteraction(other, owner->animationInteractions[i], nullptr);
            });
    }
}

void InteractableCharacter::Start() {
    std::string error;
    const engine::Ref<engine::GameObject> object = GetGameObject();
    // Tested before the tags, so the character's own object is refused even when it is tagged
    // correctly.
    if (character && character->GetGameObject() == object) {
        error = InteractableTypeName(*this) +
                " behaviour must be attached to a child of its character.";
    } else if (object->CompareTag(c_tag)) {
        return;
    } else if (object->Tag().empty() || object->CompareTag("Untagged")) {
        // TryGet ignores objects without this tag, so an untagged one could not be met by others.
        object->SetTag(c_tag);
        return;
    } else {
        error = InteractableTypeName(*this) +
                " behaviour must be attached to an object without a tag; '" + object->Name() +
                "' is tagged '" + object->Tag() + "'.";
    }
    engine::Debug::LogError(Name() + ": " + error);
    throw engine::InvalidOperationException(error);
}

void InteractableCharacter::OnTriggerEnter(const engine::Ref<engine::Collider>& other) {
    if (character && character->IsDoingAction()) return;
    engine::Ref<Interactable> touched;
    if (!TryGet(other, touched)) return;
    const engine::Ref<Interactable> self = engine::RefTo<Interactable>(this);
    // Both sides must agree before either starts; otherwise one would play its animation with a
    // partner that never joined.
    if (touched == self || !CanInteract(touched) || !touched->CanInteract(self)) return;
    touched->StartInteraction(self);
    StartInteraction(touched);
}
