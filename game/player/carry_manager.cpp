#include "game/player/carry_manager.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/assets/instantiate.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/cargo/cargo_stack_component.h"
#include "game/dropzones/item_drop_zone.h"
#include "game/player/item_place_animator.h"
#include "game/player/prime_popup_manager.h"
#include "game/rooms/room_script.h"
#include "idle/items/item_pool.h"
#include "idle/navigation/navigation_actions.h"

REFLECT_DEFINE(CharacterController::CarryManager)

using CarryManager = CharacterController::CarryManager;

namespace {

void CarryPlay(const engine::Ref<AReusableItem>& effect) {
    if (effect) (void)effect->Play();
}

/// The world scale of the template `item` was made from (its own without one).
engine::Vector3 CarryTemplateScale(const CargoItem& item) {
    const engine::Ref<CargoItem>& from = item.PrefabReference();
    return (from ? from->GetTransform() : item.GetTransform())->LossyScale();
}

/// Shows or hides the visuals of a box: the children of its first child.
void CarrySetBoxVisuals(const engine::Ref<BoxControlScript>& box, bool shown) {
    // The first child's own active flag is left as it is; its children are switched one by one.
    if (!box || box->GetTransform()->ChildCount() == 0) return;
    const engine::Ref<engine::Transform> visuals = box->GetTransform()->GetChild(0);
    for (int32_t i = 0; i < visuals->ChildCount(); ++i)
        visuals->GetChild(i)->GetGameObject()->SetActive(shown);
}

/// A box that is not carried after all: back into the area the character stands in, else out
/// through the supply (so that the cargo man brings it again), else into the item pool.
void CarryReturnBox(CharacterController& chr, const engine::Ref<BoxControlScript>& box) {
    // An empty box is accepted, so a caller that has already given its box away can still call
    // this.
    if (!box) return;
    if (const engine::Ref<BoxDropZone>& area = chr.carryManager->CollidingDropZone()) {
        area->AddBox(box);
        return;
    }
    if (const auto supply = CargoStackComponent::Get(chr.Player())) {
        supply->RecycleBox(box);
        return;
    }
    if (const auto pool = ItemPool::Get(chr.Player())) pool->Recycle(box->item);
}

/// Waits `seconds` of game time, tested once per step.
bool CarryWaiting(float until) { return engine::Time::TimeSeconds() < until; }

}  // namespace

// ---- state ------------------------------------------------------------------------------------

bool CarryManager::IsCarryingAnything() const {
    // The three tests cover different phases: an opened piece in hand, a box held without the
    // stack, and boxes on the stack.
    return _currentItem || _box || CurrentBoxCount() > 0;
}

// Opening clears _box, so a prime piece already out of its box does not count here.
bool CarryManager::IsCarryingPrimeBox() const { return _box && _box->Type() == CargoType::Prime; }

bool CarryManager::CanCarryAnymore() const {
    return carryStack && CurrentBoxCount() < carryStack->maxCount;
}

int32_t CarryManager::CurrentBoxCount() const { return carryStack ? carryStack->ItemCount() : 0; }

void CarryManager::Initialize(CharacterController& chr) {
    SetState(EmptyHandState::Idle);
    if (chr.moveModule) {
        // These must be the unscaled speeds. Recording them in carry mode would make the reduced
        // speed the new base.
        _originalSpeed = chr.moveModule->Speed();
        _originalTurnSpeed = chr.moveModule->TurnSpeed();
    }
    if (carryStack) (void)carryStack->EnsureInit(chr.Player());
}

void CarryManager::SetMode(CharacterController& character, bool carry) {
    BaseNavigationCharacter::AnimationModule& animation = *character.animationModule;
    if (carry) {
        animation.idleAnimation.SetAnimationOverride(carryIdle);
        animation.walkAnimation.SetAnimationOverride(carryWalk);
    } else {
        animation.idleAnimation.ClearOverride();
        animation.walkAnimation.ClearOverride();
    }
    if (!character.moveModule) return;
    // The rate is applied to the recorded speeds and not to the current ones, so repeated calls do
    // not add up: speed 5 at rate 0.8 gives 4 however often this runs.
    const float rate = carry ? carrySpeedRate : 1.0f;
    character.moveModule->SetSpeed(rate * _originalSpeed);
    character.moveModule->SetTurnSpeed(rate * _originalTurnSpeed);
}

bool CarryManager::IsReadyToTakeBox(const CharacterController& chr) const {
    if (chr.IsWalking() || chr.IsBusy() || !_collidingDropZone) return false;
    // With single boxes anything in hand rules out another. With several, boxes can be added until
    // the stack is full or one is being opened, and a prime box takes no others on top.
    if (!IsMultipleBoxCarryMethod()) return !IsCarryingAnything();
    return CanCarryAnymore() && !_isOpened && !IsCarryingPrimeBox();
}

void CarryManager::SetState(EmptyHandState state) {
    _emptyHandState = state;
    // State changes go through here so that the timer image follows them; it shows in
    // WaitingToTake alone.
    RefreshTimerEnabled();
}

void CarryManager::RefreshTimerEnabled() {
    if (!timerImage) return;
    const bool shown = _emptyHandState == EmptyHandState::WaitingToTake;
    if (timerImage->GetGameObject()->ActiveSelf() != shown)
        timerImage->GetGameObject()->SetActive(shown);
}

// ---- the take timer ---------------------------------------------------------------------------

void CarryManager::Update(CharacterController& chr) {
    UpdateTimer(chr);
    chr.warningParticleModule->ParticleUpdate(engine::Time::DeltaTime(),
                                              chr.IsBusy() || !IsCarryingAnything());
}

void CarryManager::UpdateTimer(CharacterController& chr) {
    const float now = engine::Time::TimeSeconds();
    const engine::Vector3 at = chr.GetTransform()->Position();
    engine::Ref<BoxControlScript> box;
    switch (_emptyHandState) {
        case EmptyHandState::Idle:
            // The readiness test comes first because it also proves that there is a drop zone to
            // search.
            if (!IsReadyToTakeBox(chr) ||
                !_collidingDropZone->TryFindNearestBox(at, boxTakeRadius, box))
                return;
            // A prime box is not put on a stack that has already been started.
            if (CurrentBoxCount() > 0 && box->Type() == CargoType::Prime) return;
            _timerStartTime = now;
            if (timerImage) timerImage->SetFillAmount(0.0f);
            SetState(EmptyHandState::WaitingToTake);
            return;
        case EmptyHandState::WaitingToTake: {
            // Walking off, getting busy or leaving the area cancels the wait, and the next one
            // counts from zero.
            if (!IsReadyToTakeBox(chr)) {
                SetState(EmptyHandState::Idle);
                return;
            }
            // With a delay of 0.5 begun at 10.0, the time 10.2 gives a fill of 0.4. A delay of
            // zero counts as full at once and avoids the division.
            const float fill = boxTakeDelay > 0.0f ? (now - _timerStartTime) / boxTakeDelay : 1.0f;
            if (fill < 1.0f) {
                if (timerImage) timerImage->SetFillAmount(fill);
                return;
            }
            // Searched again because the nearest box may have changed or gone during the wait.
            // When there is none, the state stays and the next update tries again.
            if (!_collidingDropZone->TryFindNearestBox(at, boxTakeRadius, box)) return;
            const auto supply = CargoStackComponent::Get(chr.Player());
            // Space is tested before the box is removed, so a refused box stays in its area.
            if (supply && supply->HasAvailableSpace(box->Type())) {
                const engine::Ref<BoxDropZone> area = _collidingDropZone;
                if (area->TryRemoveBox(box)) chr.AddAction<TakeBoxAction>()->Init(box, chr, area);
                return;
            }
            chr.needToOpenRoomWarning->Display(chr, 3.0f);
            // This state keeps the warning from repeating while the character stands there;
            // walking returns it to Idle.
            SetState(EmptyHandState::WarningFired);
            return;
        }
        case EmptyHandState::WarningFired:
            if (chr.IsWalking() && !chr.IsBusy()) SetState(EmptyHandState::Idle);
            return;
    }
}

// ---- the take action --------------------------------------------------------------------------

void CarryManager::TakeBoxAction::Init(const engine::Ref<BoxControlScript>& box,
                                       CharacterController& chr,
                                       const engine::Ref<BoxDropZone>& area, bool waitForClaim) {
    _box = box;
    _chr = engine::Ref<CharacterController>(&chr);
    _area = area;
    _progress = {};
    _waitingForClaim = false;
    _askForClaim = waitForClaim;
    _taken = false;
}

void CarryManager::TakeBoxAction::Activated(BaseNavigationCharacter&) {
    CharacterController& chr = *_chr;
    if (_box) {
        engine::Vector3 look = _box->GetTransform()->Position() - chr.GetTransform()->Position();
        // The height difference is dropped so that the character turns about the vertical axis
        // alone. A direction close to zero has no rotation and is skipped.
        look.y = 0.0f;
        if (look.SqrMagnitude() > 1e-8f)
            chr.GetTransform()->SetRotation(
                engine::Quaternion::LookRotation(look, engine::Vector3::Up));
    }
    // Automatic idle and walk animations would cut into the take animation. Update turns them back
    // on at its end, and Finished does so after an interruption.
    chr.animationModule->SetAutoAnimationEnabled(false);
    chr.carryManager->takeAnim.Start(chr.GetAnimator(), _progress);
}

bool CarryManager::TakeBoxAction::Update(BaseNavigationCharacter&) {
    CharacterController& chr = *_chr;
    // While the popup is open the take animation is not advanced, so it resumes where it stopped
    // once the claim is decided.
    if (_waitingForClaim) return UpdateClaim(chr);
    bool indexChanged = false;
    if (!chr.carryManager->takeAnim.Update(chr.GetAnimator(), _progress, indexChanged)) {
        CarryPlay(chr.heavyVibration);
        chr.animationModule->SetAutoAnimationEnabled(true);
        // Leaves the timer in the state that needs a walk first, so the next box is not taken
        // while the character is still standing at this one.
        chr.carryManager->SetState(EmptyHandState::WarningFired);
        return false;
    }
    // The box changes hands in the one step where the animation moves on to index 1. Other steps,
    // or a missing box, just let the animation run.
    if (!indexChanged || _progress.currentIndex != 1 || !_box) return true;
    if (_box->Type() == CargoType::Prime && _askForClaim) {
        _waitingForClaim = true;
        chr.primePopupManager->OpenPopUp(chr.Player());
    } else {
        TakeNow(chr);
    }
    return true;
}

bool CarryManager::TakeBoxAction::UpdateClaim(CharacterController& chr) {
    if (!chr.primePopupManager->UpdateIsFinished()) return true;
    _waitingForClaim = false;
    if (chr.primePopupManager->IsAdClaimed()) {
        TakeNow(chr);
    } else {
        // The box is moved out of the field as it goes back, so Finished finds nothing to return a
        // second time.
        CarryReturnBox(chr, std::exchange(_box, {}));
    }
    // The action goes on after either answer, so that the rest of the animation plays.
    return true;
}

void CarryManager::TakeBoxAction::TakeNow(CharacterController& chr) {
    // From here the box belongs to the carry manager, and Finished must not return it.
    _taken = true;
    chr.carryManager->Take(chr, _box);
}

void CarryManager::TakeBoxAction::Finished(BaseNavigationCharacter&, FinishReason reason) {
    CharacterController& chr = *_chr;
    // An action that ends with the popup open has to close it here, since UpdateClaim will not run
    // again.
    if (_waitingForClaim) {
        chr.primePopupManager->OnCloseButtonClick();
        (void)chr.primePopupManager->UpdateIsFinished();
        _waitingForClaim = false;
    }
    // Covers an interruption before the hand-over: the box has already left its area and would
    // otherwise be lost.
    if (!_taken) CarryReturnBox(chr, _box);
    if (reason != FinishReason::Finished) chr.animationModule->SetAutoAnimationEnabled(true);
    // The fields are emptied before the event is raised, so the action holds nothing while
    // listeners run; the local reference keeps the character for the call.
    const engine::Ref<CharacterController> owner = _chr;
    _box = {};
    _area = {};
    _chr = {};
    if (reason == FinishReason::Finished) owner->onBoxTake.Invoke(owner);
}

void CarryManager::Take(CharacterController& chr, const engine::Ref<BoxControlScript>& box) {
    if (!box) return;
    const bool multiple = IsMultipleBoxCarryMethod();
    if (multiple) _multipleBoxScripts.push_back(box);
    // Without a stack, or when the stack refuses the item, the box is attached straight to the
    // carry parent.
    if (!carryStack || !carryStack->AddItem(box->item)) {
        box->GetTransform()->SetParent(carryParent, false);
        box->GetTransform()->SetLocalPositionAndRotation(engine::Vector3::Zero,
                                                         engine::Quaternion::Identity);
    }
    if (multiple) UpdateCameraPosition(chr, CurrentBoxCount());
    // With several boxes this is the one taken last.
    _box = box;
    box->OnStartCarry();
    SetMode(chr, true);
}

void CarryManager::UpdateCameraPosition(CharacterController&, int32_t) {}

// ---- contacts ---------------------------------------------------------------------------------

bool CarryManager::OnTriggerEnter(CharacterController& chr,
                                  const engine::Ref<engine::Collider>& other) {
    if (!other) return false;
    const engine::Ref<CharacterController> self(&chr);
    const bool home = other->GetGameObject()->CompareTag(CharacterController::HomeAreaTag);
    // Raised for a home area contact whatever is carried, and before the method decides what the
    // contact does.
    if (home) chr.onEnterHomeArea.Invoke(self);
    engine::Ref<BoxDropZone> area;
    if (!IsMultipleBoxCarryMethod()) {
        // Single boxes go through three phases: empty hands take note of a drop area, a closed box
        // opens at home, and an opened one looks for its place.
        if (!IsCarryingAnything()) {
            if (!BoxDropZone::TryGet(other, area)) return false;
            _collidingDropZone = area;
            // The first area met is remembered for SetNextItem, and leaving the area does not
            // clear it.
            if (!_cargoZoneDebug) _cargoZoneDebug = area;
            return true;
        }
        if (!_isOpened) {
            if (!home) return false;
            // OpenCargoBox sets _isOpened before its first wait, so a later home contact does not
            // start a second opening.
            chr.StartCoroutine(OpenCargoBox(self));
            return true;
        }
        return OnTriggerEnterCarrying(chr, other);
    }
    // A full stack skips the drop areas and falls through to opening or placing.
    if (CanCarryAnymore() && BoxDropZone::TryGet(other, area)) {
        _collidingDropZone = area;
        if (!_cargoZoneDebug) _cargoZoneDebug = area;
        return true;
    }
    if (!_currentItem) {
        if (!home || !IsCarryingAnything()) return false;
        SetCargoItem(chr);
        chr.StartCoroutine(OpenMultipleBoxes(self));
        return true;
    }
    return OnTriggerEnterCarrying(chr, other);
}

bool CarryManager::OnTriggerEnterCarrying(CharacterController& chr,
                                          const engine::Ref<engine::Collider>& other) {
    if (!_currentItem) return false;  // still opening
    engine::Ref<ItemDropZone> dropZone;
    if (ItemDropZone::TryGet(other, dropZone)) {
        // A busy character uses up the contact without effect, so a second placing is not queued
        // behind the first.
        if (chr.IsBusy()) return true;
        const auto zone = dropZone->Spawner();
        if (zone && zone->CanTakeCargo(_currentItem))
            StartPlacing(chr, dropZone);
        else
            chr.warningParticleModule->OnEnter();
        return true;
    }
    engine::Ref<RoomScript> room;
    if (RoomScript::TryGet(other, room)) {
        // Rooms give feedback alone, and the contact is still reported as not handled.
        RoomSpawnerComponent::Data* data = room->RoomData();
        if (data && data->CanTakeCargo(_currentItem))
            chr.onEnterRightRoom.Invoke(engine::Ref<CharacterController>(&chr), room);
        else if (chr.roomErrorParticle)
            chr.roomErrorParticle->Play();
    }
    return false;
}

bool CarryManager::OnTriggerExit(CharacterController& chr,
                                 const engine::Ref<engine::Collider>& other) {
    if (!other) return false;
    engine::Ref<BoxDropZone> area;
    if (BoxDropZone::TryGet(other, area)) {
        // Areas can overlap: after entering A and then B, leaving A must not clear B.
        if (area == _collidingDropZone) _collidingDropZone = {};
        return true;
    }
    engine::Ref<RoomScript> room;
    if (RoomScript::TryGet(other, room) && chr.roomErrorParticle) chr.roomErrorParticle->Stop();
    chr.warningParticleModule->OnExit();
    return false;
}

void CarryManager::StartPlacing(CharacterController& chr, const engine::Ref<ItemDropZone>& zone) {
    // Placing runs as an action, so it takes its turn among the character's other actions.
    chr.AddAction<BaseNavigationCharacter::CoroutineAction>()->Init(
        PlaceCargo(engine::Ref<CharacterController>(&chr), zone));
}

// ---- opening ----------------------------------------------------------------------------------

engine::Coroutine CarryManager::OpenCargoBox(engine::Ref<CharacterController> chr) {
    // Held locally because the field can change while this coroutine waits.
    const engine::Ref<BoxControlScript> box = _box;
    if (!box) {
        // PlaceCargo waits for this flag when several boxes are carried, so an exit that left it
        // unset would keep that wait going.
        isOpeningSequenceFinished = true;
        co_return;
    }
    const CargoType type = box->Type();
    _isOpened = true;
    box->Open();
    co_yield engine::WaitForSeconds(0.2f);
    if (type == CargoType::Prime)
        CarryPlay(chr->openingParticlePrime);
    else if (chr->openingParticle)
        chr->openingParticle->Play();
    // A box without an animator has no opening to wait for.
    while (box && box->animator && box->CurrentAnimationProgress() < 0.75f) co_yield nullptr;
    // The box leaves the stack before the carry mode is worked out again, so the count covers just
    // the boxes that remain.
    if (carryStack && box) (void)carryStack->RemoveItem(box->item);
    CarryPlay(chr->heavyVibration);
    const auto supply = CargoStackComponent::Get(chr->Player());
    bool root = true;
    const engine::Ref<CargoItem> item =
        supply ? supply->InstantiateNextItem(type, chr->Player()->GetTransform(), root, 0)
               : engine::Ref<CargoItem>();
    if (!item) {
        // No room expects a piece of this type any more: the box goes, nothing is held.
        if (const auto pool = ItemPool::Get(chr->Player()); pool && box) pool->Recycle(box->item);
        _box = {};
        _currentItem = {};
        _isOpened = false;
        SetMode(*chr, CurrentBoxCount() > 0);
        isOpeningSequenceFinished = true;
        co_return;
    }
    // The world scale of the template is shrunk for carrying. A template scale of 2, a factor of
    // 0.5 and a size multiplier of 1.2 give a local scale of 1.2.
    const float factor = root ? chr->bigObjectScale : chr->smallObjectScale;
    ReplaceBoxWithItem(*chr, item, factor * CarryTemplateScale(*item),
                       engine::Pose(item->moveAmount, engine::Quaternion::Identity));
    chr->onBoxOpened.Invoke(chr);
    if (IsMultipleBoxCarryMethod()) isOpeningSequenceFinished = true;
    if (isGhostCpi) MakeGhost(*chr, type);
}

void CarryManager::ReplaceBoxWithItem(CharacterController& controller,
                                      const engine::Ref<CargoItem>& item,
                                      const engine::Vector3& localScale,
                                      const engine::Pose& localPose) {
    if (_box) {
        // A preview may have hidden the visuals; they are shown again before the box goes to the
        // pool, so its next use starts complete.
        CarrySetBoxVisuals(_box, true);
        if (const auto pool = ItemPool::Get(controller.Player())) pool->Recycle(_box->item);
    }
    _box = {};
    // The size multiplier is applied here, so callers leave it out. OpenMultipleBoxes calls
    // HoldItem directly and multiplies it in itself.
    HoldItem(item->GetTransform(), localScale * item->sizeMultiplier, localPose);
    _currentItem = item;
}

void CarryManager::HoldItem(const engine::Ref<engine::Transform>& item,
                            const engine::Vector3& localScale, const engine::Pose& localPose) {
    // The world pose is not kept, since the local pose and scale that follow are meant relative to
    // the carry parent.
    item->SetParent(carryParent, false);
    item->SetLocalPositionAndRotation(localPose.position, localPose.rotation);
    item->SetLocalScale(localScale);
}

// ---- placing ----------------------------------------------------------------------------------

StepRoutine CarryManager::PlaceCargo(engine::Ref<CharacterController> chr,
                                     engine::Ref<ItemDropZone> dropZone) {
    const bool multiple = IsMultipleBoxCarryMethod();
    if (multiple) {
        // Cleared before the coroutine starts, because an early exit there may set it straight
        // away.
        isOpeningSequenceFinished = false;
        chr->StartCoroutine(OpenCargoBox(chr));
        while (!isOpeningSequenceFinished) co_yield {};
        FinalizeMultipleBoxes();
    }
    const engine::Ref<CargoItem> item = _currentItem;
    const auto zone = dropZone ? dropZone->Spawner() : nullptr;
    // Tested again because time has passed since the contact that queued this, and the place may
    // have been taken meanwhile.
    if (!item || !zone || !zone->CanTakeCargo(item)) {
        if (multiple) SelectNewBox(*chr);
        co_return;
    }
    chr->animationModule->Play(dropAnim, 0);
    // Index -1 asks for the place of the piece as a whole; its parts are asked for below by their
    // child index.
    const DropZoneComponent::ItemLocation rootLocation = zone->GetItemLocation(item, -1);
    // The carry scale is dropped so that the piece flies to its place at the template's size.
    item->GetTransform()->SetLocalScale(CarryTemplateScale(*item));
    engine::Vector3 facing = dropZone->GetTransform()->Position() - chr->GetTransform()->Position();
    facing.y = 0.0f;
    if (facing.SqrMagnitude() > 1e-8f) chr->GetTransform()->SetForward(facing);
    ItemPlaceAnimator& animator = *chr->itemAnimator;
    // Clears what an earlier placing left before new transforms are added.
    animator.Reset();
    for (const float until = engine::Time::TimeSeconds() + 0.2f; CarryWaiting(until);) co_yield {};

    animator.AddItem(item->GetTransform(), rootLocation);
    if (const engine::Ref<engine::Transform>& parts = item->animationParent)
        for (int32_t i = 0; i < parts->ChildCount(); ++i)
            animator.AddItem(parts->GetChild(i), zone->GetItemLocation(item, i));
    // A single piece lands with one heavy vibration. A piece with 3 parts makes 4 entries, and
    // their landings get the light one.
    const engine::Ref<AReusableItem> vibration =
        animator.Count() < 2 ? chr->heavyVibration : chr->lightVibration;
    for (;;) {
        bool landed = false;
        const bool moving = animator.Update(landed);
        // Tested before the loop ends, so a landing in the last step is felt as well.
        if (landed) CarryPlay(vibration);
        if (!moving) break;
        co_yield {};
    }

    // The hands are emptied before the piece is reported as placed, so whatever reacts to that no
    // longer finds it being carried.
    if (multiple)
        (void)ReleaseItemMultipleCarry(*chr);
    else
        (void)ReleaseItem(*chr);
    item->OnPlaced(chr->Player());
    zone->TakeCargo(item, false, false);
    // The drop effect is for pieces without separate parts and plays 2 units above the zone.
    if (!item->animationParent) {
        const engine::Vector3 at = dropZone->GetTransform()->Position() + engine::Vector3(0, 2, 0);
        if (item->Type() == CargoType::Prime && chr->primeDroppedCargoParticle) {
            chr->primeDroppedCargoParticle->GetTransform()->SetPosition(at);
            CarryPlay(chr->primeDroppedCargoParticle);
        } else if (item->Type() != CargoType::Prime && chr->droppedCargoParticle) {
            chr->droppedCargoParticle->GetTransform()->SetPosition(at);
            chr->droppedCargoParticle->Play();
        }
    }
    for (const float until = engine::Time::TimeSeconds() + 0.3f; CarryWaiting(until);) co_yield {};
    chr->onItemPlaced.Invoke(chr);
    // Picks the next box, so the character can walk to another drop zone without going home first.
    if (multiple) SelectNewBox(*chr);
    if (isGhostCpi && lastGhostItem) {
        lastGhostItem->SetActive(false);
        engine::Object::Destroy(lastGhostItem);
        lastGhostItem = {};
    }
}

engine::Ref<CargoItem> CarryManager::ReleaseItem(CharacterController& chr) {
    engine::Ref<CargoItem> item = std::exchange(_currentItem, {});
    _isOpened = false;
    SetMode(chr, false);
    return item;
}

engine::Ref<CargoItem> CarryManager::ReleaseItemMultipleCarry(CharacterController& chr) {
    UpdateCameraPosition(chr, CurrentBoxCount());
    engine::Ref<CargoItem> item = std::exchange(_currentItem, {});
    _box = {};
    _isOpened = false;
    // The slower carry mode stays on as long as boxes are left on the stack.
    SetMode(chr, CurrentBoxCount() > 0);
    isOpeningSequenceFinished = true;
    return item;
}

// ---- several boxes ----------------------------------------------------------------------------

void CarryManager::SetCargoItem(CharacterController& chr) {
    CarryPlay(chr.lightVibration);
    // Emptied first, so the early exits below leave no piece selected.
    _currentItem = {};
    const auto supply = CargoStackComponent::Get(chr.Player());
    bool root = true;
    CargoTracker::Item piece;
    if (!_box || !supply || !supply->TrySelectNextItem(_box->Type(), root, piece) || !piece.item)
        return;
    // A main piece is asked for with -1, a part with its own index.
    const engine::Ref<CargoItem> res = piece.item->GetCargoRes(root ? -1 : piece.subItemIndex);
    if (!res) return;
    // The drop-area and room checks read the piece from a stand-in of the character's own, so
    // that no shared template is changed.
    if (!_selection) {
        const auto holder = engine::GameObject::Create("carry selection");
        // The holder is inactive and so is not drawn. It is made once, reused for later selections
        // and attached to the character, with whom it is destroyed.
        holder->SetActive(false);
        holder->GetTransform()->SetParent(chr.GetTransform(), false);
        _selection = holder->AddComponent<CargoItem>();
    }
    _selection->isPrime = res->isPrime;
    _selection->optionalTutorialName = res->optionalTutorialName;
    _selection->area = res->area;
    _selection->SetPrefabReference(res);
    _currentItem = _selection;
}

void CarryManager::SelectNewBox(CharacterController& chr) {
    if (CurrentBoxCount() == 0) return;
    engine::Ref<Item> last;
    // The walk keeps the last item it visits, which becomes the next box to open.
    carryStack->Items().ForEach([&](int32_t, const engine::Ref<Item>& item) { last = item; });
    _box = last ? last->GetComponent<BoxControlScript>() : engine::Ref<BoxControlScript>();
    SetCargoItem(chr);
}

engine::Coroutine CarryManager::OpenMultipleBoxes(engine::Ref<CharacterController> chr) {
    if (chr->droppedCargoParticle) chr->droppedCargoParticle->Play();
    if (chr->openingParticle) chr->openingParticle->Play();
    const auto supply = CargoStackComponent::Get(chr->Player());
    if (!supply) co_return;
    float height = 0.0f;
    // A copy, because the loop waits a frame between boxes and the member list may grow meanwhile.
    const std::vector<engine::Ref<BoxControlScript>> boxes = _multipleBoxScripts;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const engine::Ref<BoxControlScript>& box = boxes[i];
        bool root = true;
        const engine::Ref<CargoItem> item =
            box ? supply->InstantiateNextItem(box->Type(), chr->Player()->GetTransform(), root,
                                              static_cast<int32_t>(i))
                : engine::Ref<CargoItem>();
        if (item) {
            _multipleCargoItems.push_back(item);
            CarrySetBoxVisuals(box, false);
            // FinalizeMultipleBoxes shows this box again.
            _lastHiddenBox = box;
            const float factor = root ? chr->bigObjectScale : chr->smallObjectScale;
            // Previews are piled up: with heights of 1.0 and 0.6 the first three are raised by 0,
            // 1.0 and 1.6.
            HoldItem(item->GetTransform(),
                     factor * CarryTemplateScale(*item) * item->sizeMultiplier,
                     engine::Pose(item->moveAmount + engine::Vector3(0, height, 0),
                                  engine::Quaternion::Identity));
            const auto mesh = item->GetComponentInChildren<engine::MeshRenderer>();
            const engine::Ref<engine::GameObject> holder =
                mesh ? mesh->GetGameObject() : item->GetGameObject();
            // The collider is added to measure the preview, on the object with the mesh where
            // there is one. FinalizeMultipleBoxes reads the height back from it.
            height += holder->AddComponent<engine::BoxCollider>()->Size().y;
        }
        co_yield nullptr;
    }
}

void CarryManager::FinalizeMultipleBoxes() {
    if (_multipleCargoItems.empty()) return;
    // The first preview stood for the piece that has just been made for real, so it goes and the
    // others move down by its height: raised by 1.0 and 1.6, they end at 0 and 0.6.
    const engine::Ref<CargoItem> first = _multipleCargoItems.front();
    _multipleCargoItems.erase(_multipleCargoItems.begin());
    float height = 0.0f;
    if (first) {
        if (const auto measured = first->GetComponentInChildren<engine::BoxCollider>())
            height = measured->Size().y;
        // Hidden at once, because destruction takes effect later in the frame.
        first->GetGameObject()->SetActive(false);
        engine::Object::Destroy(first->GetGameObject());
    }
    engine::Debug::Log("carried preview height " + std::to_string(height));
    for (const engine::Ref<CargoItem>& preview : _multipleCargoItems)
        if (preview)
            preview->GetTransform()->SetLocalPosition(preview->GetTransform()->LocalPosition() -
                                                      engine::Vector3(0, height, 0));
    CarrySetBoxVisuals(_lastHiddenBox, true);
    _lastHiddenBox = {};
}

// ---- capture and debug ------------------------------------------------------------------------

void CarryManager::MakeGhost(CharacterController& chr, CargoType type) {
    const auto supply = CargoStackComponent::Get(chr.Player());
    bool root = true;
    CargoTracker::Item piece;
    if (!_currentItem || !supply || !supply->TrySelectNextItem(type, root, piece) || !piece.item)
        return;
    const engine::Ref<CargoItem>& res = _currentItem->PrefabReference();
    // The selected place must accept the held piece, or no ghost is shown.
    if (!res || !piece.item->CanTakeCargo(_currentItem)) return;
    const DropZoneComponent::ItemLocation location = piece.item->GetItemLocation(_currentItem, -1);
    // The ghost is made from the template and not from the held piece, whose scale was changed for
    // carrying.
    const engine::Ref<CargoItem> ghost = engine::Instantiate(res, location.parent, false);
    ghost->GetTransform()->SetLocalPositionAndRotation(location.pose.position,
                                                       location.pose.rotation);
    ghost->GetTransform()->SetLocalScale(res->GetTransform()->LossyScale());
    for (const auto& renderer : ghost->GetComponentsInChildren<engine::Renderer>(true)) {
        // Particle renderers keep their own materials.
        if (renderer->GetComponent<engine::ParticleSystem>()) continue;
        // One transparent material for each slot and at least one: 3 slots get 3, none gets 1.
        std::vector<engine::Ref<engine::Material>> materials(
            std::max<size_t>(1, renderer->SharedMaterials().size()), transparentMat);
        renderer->SetSharedMaterials(std::move(materials));
    }
    lastGhostItem = ghost->GetGameObject();
}

engine::Coroutine CarryManager::SetNextItem(engine::Ref<CharacterController> chr,
                                            engine::Ref<engine::Button> button) {
    if (!_cargoZoneDebug) co_return;
    engine::Ref<BoxControlScript> box;
    // The wide radius finds the nearest box even when the character is nowhere near the area.
    if (!_cargoZoneDebug->TryFindNearestBox(chr->GetTransform()->Position(), 100.0f, box))
        co_return;
    const auto supply = CargoStackComponent::Get(chr->Player());
    if (!supply || !supply->HasAvailableSpace(box->Type())) {
        // The caller's button becomes usable again when there is no space for the box.
        if (button) button->SetInteractable(true);
        co_return;
    }
    if (!_cargoZoneDebug->TryRemoveBox(box)) co_return;
    // Passing false skips the claim popup, so a prime box is taken without waiting for an answer.
    chr->AddAction<TakeBoxAction>()->Init(box, *chr, _cargoZoneDebug, false);
    // Gives the take animation time to hand the box over, since OpenCargoBox does nothing while
    // _box is empty.
    co_yield engine::WaitForSeconds(0.5f);
    chr->onEnterHomeArea.Invoke(chr);
    chr->StartCoroutine(OpenCargoBox(chr));
    co_yield engine::WaitForSeconds(2.0f);
}
