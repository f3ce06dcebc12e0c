/*
 * Runs a pet's petting cycle on top of the wandering it inherits. The prompt's delayer calls
 * Interact, which asks the character's interactable for consent, and StartInteraction then freezes
 * the pet and starts a timer on the level's routine manager. PettingEnd undoes the freeze and lets
 * the walk continue. CurrentState and _canMove are shared with the base class, and Update picks
 * the animation by comparing CurrentState with lastState.
 */
#include "game/cargo/pet.h"

#include "engine/core/game_object.h"
#include "engine/math/quaternion.h"
#include "foundation/relays/contact_relays.h"
#include "game/player/character_controller.h"
#include "game/player/interactable_character.h"
#include "level/runtime/level_player.h"

REFLECT_DEFINE(Pet)
REFLECT_DEFINE(Pet::AnimationModule)
REFLECT_DEFINE(Pet::AnimationModule::Anim)
REFLECT_DEFINE(Pet::PetLoving)

namespace {

/// The transform that stands for `party`: its character's for a character's interactable.
engine::Ref<engine::Transform> PetPartyTransform(const engine::Ref<Interactable>& party) {
    if (const auto character = party.As<InteractableCharacter>())
        if (character->character) return character->character->GetTransform();
    if (const auto component = party.As<engine::Component>()) return component->GetTransform();
    return {};
}

// Skips directions shorter than about 0.00001, the square root of the limit, because two parties
// at the same spot give no direction to look along.
void PetLookAlong(const engine::Ref<engine::Transform>& transform, const engine::Vector3& forward) {
    if (transform && forward.SqrMagnitude() > 1e-10f)
        transform->SetRotation(engine::Quaternion::LookRotation(forward, engine::Vector3::Up));
}

}  // namespace

// ---- the animations ----------------------------------------------------------------------------

void Pet::AnimationModule::State::CrossFade(float time, engine::RandomGenerator& random) const {
    if (!anim || anim->animations.LengthOrZero() == 0 || !animator) return;
    anim->selectedIndex = random.Range(0, anim->animations.LengthOrZero());
    const int32_t state = anim->animations[anim->selectedIndex];
    // Only the drawn state is compared, so the same clip is not restarted. With two states and the
    // first one playing, drawing the first does nothing and drawing the second fades over.
    if (CheckAnimator(state)) return;
    animator->CrossFadeInFixedTime(state, time, anim->layer);
}

bool Pet::AnimationModule::State::CheckAnimator(int32_t state) const {
    if (!animator || !anim) return false;
    const engine::AnimatorStateInfo current = animator->GetCurrentAnimatorStateInfo(anim->layer);
    // Matching either hash lets a set list its states by full path or by short name.
    return current.FullPathHash() == state || current.ShortNameHash() == state;
}

// ---- the pet -----------------------------------------------------------------------------------

void Pet::Awake() {
    MovableItem::Awake();
    SetPromptShown(false);
    GetGameObject()->SetTag(InteractableCharacter::c_tag);
}

void Pet::SetPromptShown(bool shown) {
    if (characterTriggerCollider) characterTriggerCollider->GetGameObject()->SetActive(shown);
}

void Pet::OnPlaced(const engine::Ref<LevelPlayer>& player) {
    MovableItem::OnPlaced(player);
    _player = player;
    SetPromptShown(true);
    if (!actionDelayer) return;
    const engine::Ref<Pet> self = engine::RefTo(this);
    actionDelayer->Activate(player, [self] {
        if (self) self->Interact();
    });
    TriggerCallbacks::Route(characterTriggerCollider, actionDelayer);
}

void Pet::Interact() {
    if (!actionDelayer) return;
    const engine::Ref<CharacterController>& character = actionDelayer->CurrentCharacter();
    if (!character || !character->interactable) return;
    const engine::Ref<Interactable> other = character->interactable;
    // The other party decides, since the pet's own CanInteract refuses everyone.
    if (other->CanInteract(engine::RefTo<Interactable>(this))) StartInteraction(other);
}

void Pet::StartInteraction(const engine::Ref<Interactable>& other) {
    if (!other) engine::ThrowNullReference();
    _current = other;
    SetPromptShown(false);
    CurrentState = AIState::None;
    // With both states equal to None, Update sees no change and leaves the petting animation
    // alone. The later return to Moving then counts as a change and fades to the walk.
    lastState = AIState::None;
    if (animationModule)
        animationModule->Of(animationModule->petLoving).CrossFade(kCrossFade, _random);
    _canMove = false;
    if (navMeshAgent && navMeshAgent->IsActiveAndEnabled()) {
        navMeshAgent->SetIsStopped(true);
        // Clearing the velocity halts the pet at once instead of letting it slow down.
        navMeshAgent->SetVelocity(engine::Vector3::Zero);
    }
    const engine::Ref<engine::Transform> partyTransform = PetPartyTransform(other);
    if (partyTransform) {
        // With the party at x = 1 and the pet at x = 3 this is +2 along x, so the party looks
        // along +x and the pet along -x.
        const engine::Vector3 toPet = GetTransform()->Position() - partyTransform->Position();
        PetLookAlong(partyTransform, toPet);
        PetLookAlong(GetTransform(), -toPet);
    }
    other->StartInteraction(engine::RefTo<Interactable>(this));
    if (petLoving.petLovingEffect) (void)petLoving.petLovingEffect->Play();
    // A wait still pending from the last goal would set the state to Moving in the middle of the
    // petting, and Update would fade to the walk animation.
    ResetMovement();
    // Without a level player there is no timer to end the petting, so it ends within this call and
    // the pet is not left frozen.
    if (!_player) return PettingEnd(true, {});
    const engine::Ref<Pet> self = engine::RefTo(this);
    (void)_player->RoutineManager().DoAction(
        [self](bool complete, engine::Any data) {
            if (self) self->PettingEnd(complete, std::move(data));
        },
        petLoving.petlovingTime);
}

// Both arguments are ignored, so the pet is released the same way however the timer ended. A
// target accepted before the petting is still held, so the pet resumes towards it; one petted
// while waiting has none and asks for a new one.
void Pet::PettingEnd(bool /*complete*/, engine::Any /*data*/) {
    _canMove = true;
    SetPromptShown(true);
    CurrentState = AIState::Moving;
    if (navMeshAgent && navMeshAgent->IsActiveAndEnabled()) navMeshAgent->SetIsStopped(false);
    if (petLoving.petLovingEffect) petLoving.petLovingEffect->Stop();
    _current = nullptr;
}

bool Pet::IsCurrentlyInteracting(const engine::Ref<Interactable>& other) const {
    // The first test keeps an idle pet from matching an empty reference.
    return _current && _current == other;
}

void Pet::Update() {
    // Walking comes before the comparison, so an arrival that switches to Waiting shows the idle
    // animation in the same frame.
    if (_canMove && CurrentState == AIState::Moving) UpdateMovement();
    if (CurrentState == lastState) return;
    if (animationModule) {
        if (CurrentState == AIState::Waiting)
            animationModule->Of(animationModule->idle).CrossFade(kCrossFade, _random);
        else if (CurrentState == AIState::Moving)
            animationModule->Of(animationModule->walk).CrossFade(kCrossFade, _random);
    }
    lastState = CurrentState;
}
