/*
 * Drives a guest from its entry through the interactions the player picks for it. Update decides
 * each frame whether the guest may wander or offers its popup; the popup's choice returns through
 * OnClose to the InteractionHandler, which moves the player in front of the guest, runs the
 * interaction and then starts a cooldown. _interactionLevel links these parts: SetNextInteraction
 * sets it, the popup reads its options by it, and a finished interaction resets it to -1.
 * SetInteractions has to come first, as it supplies the player and the interactions the others
 * use. The order in which guests first entered is saved and goes out with the analytics events.
 */
#include "game/guests/guest_ai.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "engine/assets/instantiate.h"
#include "engine/base/errors.h"
#include "engine/core/log.h"
#include "engine/core/text_format.h"
#include "engine/math/quaternion.h"
#include "foundation/relays/contact_relays.h"
#include "foundation/serialization/base_game_progress.h"
#include "foundation/serialization/binary_object_data.h"
#include "game/cargo/cargo_level.h"
#include "game/context/cargo_analytics.h"
#include "game/player/character_controller.h"
#include "idle/navigation/step_routine.h"
#include "shell/context/game_context.h"
#include "shell/flow/menu_manager.h"

REFLECT_DEFINE(GuestAI)
REFLECT_DEFINE(GuestAI::WanderAroundModule)
REFLECT_DEFINE(GuestAI::HeaderModule)
REFLECT_DEFINE(GuestAI::PopupHandler)
REFLECT_DEFINE(GuestAI::InteractionHandler)
REFLECT_DEFINE(GuestAI::GuestEntryCounter::Data)

namespace {

/// Pauses a character's queue until the game time reaches `until`.
StepRoutine GuestWaitUntil(const BaseNavigationCharacter& character, float until) {
    while (character.Time() < until) co_yield {};
}

}  // namespace

// ---- the guest ---------------------------------------------------------------------------------

bool GuestAI::ReadyToDoInteraction() const {
    // A guest without a move module counts as standing still.
    return InteractoinsEnabled && !(moveModule && moveModule->IsNavigating()) && !IsDoingAction();
}

// False for the -1 left by a finished interaction and for a level past the last one, so a true
// result makes _interactionLevel a valid index into interactionLevels.
bool GuestAI::HasCharaacterInteractionToDo() const {
    return _interactions && _interactionLevel >= 0 &&
           _interactionLevel < _interactions->LevelCount();
}

bool GuestAI::CanDoCasualInteraction() const {
    // A pending menu interaction takes precedence: a ready guest is open either to casual
    // interactions or to the popup, never to both.
    return ReadyToDoInteraction() && !HasCharaacterInteractionToDo();
}

bool GuestAI::InteractionFilter(const engine::Ref<Interactable>& /*other*/) const {
    return CanDoCasualInteraction();
}

void GuestAI::SetInteractions(const engine::Ref<LevelPlayer>& player,
                              const engine::Ref<GuestInteractions>& guest) {
    if (!guest) engine::ThrowNullReference();
    // The player and _interactions are set before the modules are initialized, because the popup
    // takes its menu from the player's extras.
    _player = CargoLevel::ShellPlayer(player);
    guest->GetTransform()->SetParent(GetTransform(), false);
    guest->GetTransform()->SetLocalPositionAndRotation(engine::Vector3::Zero,
                                                       engine::Quaternion::Identity);
    _interactions = guest;
    animationModule = guest->animationModule;
    guest->character = engine::RefTo<BaseNavigationCharacter>(this);
    const engine::Ref<GuestAI> self = engine::RefTo(this);
    // The filter sits on the interactions object but asks the guest, and refuses when the guest
    // reference is empty.
    guest->interactionFilter = [self](const engine::Ref<Interactable>& other) {
        return self && self->InteractionFilter(other);
    };
    if (headerModule) headerModule->Initialize(*guest, 0);
    if (menuOpener) menuOpener->Initialize(*this);
}

// The two levels may differ: with actionLevelExecute 2 and realInteractionLevel 5 the popup offers
// the options of interactionLevels[2], while the header shows level 6.
void GuestAI::SetNextInteraction(int32_t actionLevelExecute, int32_t previousInteractionCount,
                                 int32_t realInteractionLevel) {
    _interactionLevel = actionLevelExecute;
    _previousInteractionCount = previousInteractionCount;
    InteractoinsEnabled = true;
    if (headerModule) headerModule->UpdateLvl(realInteractionLevel);
}

void GuestAI::OnClose(int32_t index, const GuestInteractions::CustomInteraction& interaction) {
    if (menuOpener) menuOpener->OnClose(index, interaction);
}

void GuestAI::Update() {
    BaseNavigationCharacter::Update();
    // A guest still walking is not ready, so the offer starts once it has stopped.
    const bool offer = ReadyToDoInteraction() && HasCharaacterInteractionToDo();
    if (wanderAroundModule) wanderAroundModule->Update(*this, !offer);
    // The cooldown holds back the popup but not the end of wandering: a guest whose next level is
    // already set waits in place until the time is up.
    if (menuOpener) menuOpener->SetEnabled(offer && Time() >= _disableCharacterActionUntil);
}

// Queues the entering interaction on the visiting character and returns true without waiting for
// it; whether it really started is known only later, inside the queued call.
bool GuestAI::TryDoEnterInteraction(const engine::Ref<CharacterController>& other,
                                    EnterFinish onFinish) {
    if (!other) engine::ThrowNullReference();
    // The entry is recorded before anything is queued, so it counts even when the entering
    // interaction then fails to start.
    if (_interactions && _player && _player->Context())
        GuestEntryCounter::Get(*_player->Context())->GuestEntered(_interactions->displayName);
    other->ClearActions();
    const float delay = interactionHandler ? interactionHandler->initialDelay : 0.0f;
    // The deadline is fixed now: at time 10 with a delay of 0.5 the queue goes on once the
    // character's time reaches 10.5. Without a handler the delay is 0.
    other->AddAction<CoroutineAction>()->Init(GuestWaitUntil(*other, other->Time() + delay));
    const engine::Ref<GuestAI> self = engine::RefTo(this);
    other->AddAction<CallAction>()->Init([self, onFinish](BaseNavigationCharacter& player) {
        if (!self) return;
        player.ClearActions();
        const auto* controller = dynamic_cast<CharacterController*>(&player);
        const engine::Ref<Interactable> party =
            controller ? engine::Ref<Interactable>(controller->interactable) : nullptr;
        const bool started =
            self->_interactions && self->_interactions->TryDoCustomInteraction(
                                       self->_interactions->enteringInteraction, party, nullptr);
        // When nothing started, onFinish runs at once; otherwise it joins the guest's own queue,
        // behind the actions already there. Either way the caller gets its callback while the
        // guest exists.
        if (!started) {
            if (onFinish) onFinish(*self);
        } else if (onFinish) {
            self->AddAction<CallAction>()->Init(onFinish);
        }
    });
    return true;
}

// ---- the header --------------------------------------------------------------------------------

void GuestAI::HeaderModule::Initialize(const GuestInteractions& guest, int32_t level) {
    if (name) name->SetText(guest.displayName);
    if (avatarIcon) avatarIcon->SetSprite(guest.avatarIcon);
    UpdateLvl(level);
}

void GuestAI::HeaderModule::UpdateLvl(int32_t level) {
    const int32_t count = bgs.LengthOrZero();
    // Levels past the last background keep the last one: with 3 backgrounds, level 5 uses bgs[2].
    // The count test also protects the clamp, whose upper bound would be -1 for an empty array.
    if (bg && count > 0) bg->SetSprite(bgs[std::clamp(level, 0, count - 1)]);
    // Levels count from 0 in code and from 1 on screen.
    if (lvl) lvl->SetText(engine::Format(lvlFormat, level + 1));
}

// ---- the popup ---------------------------------------------------------------------------------

void GuestAI::PopupHandler::Initialize(GuestAI& ai) {
    if (_params.IsNull()) _params = AnalyticsParameters();
    _ai = &ai;
    // SetEnabled ignores a value equal to the current one, so the flag is raised first to make the
    // next call really run Disable and hide the loader.
    _enabled = true;
    SetEnabled(false);
    const engine::Ref<BaseLevelPlayer<>>& player = ai._player;
    if (!player) return;
    const engine::Any key{std::string(c_key)};
    // The menu is shared through the player's extras: the first guest with a template creates it
    // and later guests reuse it, whatever their own menuRes is.
    if (!player->TryGetExtra(key, _menu) || !_menu) {
        if (menuRes) {
            _menu = engine::Instantiate(menuRes, player->GetTransform(), false);
            player->SetExtra(key, engine::Any(_menu));
        }
    }
}

void GuestAI::PopupHandler::SetEnabled(bool value) {
    // Update calls this every frame; without this test the delayer would be activated again each
    // time.
    if (value == _enabled) return;
    if (value)
        Enable();
    else
        Disable();
}

void GuestAI::PopupHandler::Enable() {
    _enabled = true;
    if (!_ai || !_ai->_player) return;
    const engine::Ref<GuestAI> ai = engine::RefTo(_ai);
    if (delayer) {
        delayer->Activate(_ai->_player, [ai] {
            if (ai && ai->menuOpener) ai->menuOpener->OpenMenu();
        });
        TriggerCallbacks::Route(_ai->characterTrigger, delayer);
    }
    if (interactionLoaderRoot) interactionLoaderRoot->SetActive(true);
}

void GuestAI::PopupHandler::Disable() {
    _enabled = false;
    if (delayer) delayer->Deactivate();
    if (interactionLoaderRoot) interactionLoaderRoot->SetActive(false);
}

void GuestAI::PopupHandler::OpenMenu() {
    if (!_ai || !delayer) return;
    _character = delayer->CurrentCharacter();
    // The menu is shared, so it may already be showing for another guest. All refusals come before
    // the character is stopped, so a refused opening never leaves it unable to walk.
    if (!_character || !_menu || _menu->CurrentState() != BaseMenu::State::Closed) return;
    const auto context = _ai->_player ? _ai->_player->Context() : nullptr;
    const auto manager = context ? context->MenuManager() : nullptr;
    const auto& guest = _ai->_interactions;
    if (!manager || !_ai->HasCharaacterInteractionToDo()) return;
    _character->SetNavigationEnabled(false);
    // The wait action occupies the character's queue while the popup is open; OnClose ends it
    // through this handle.
    _characterHandle = _character->AddAction<WaitAction>()->InitWithHandle();
    // The level is indexed without a range test here because HasCharaacterInteractionToDo has just
    // confirmed it.
    _menu->Open(manager, guest->interactionLevels[_ai->_interactionLevel].options,
                _ai->_previousInteractionCount, _ai->_interactionLevel,
                engine::RefTo<GuestPopup::IHandle>(_ai));
    Fire(&CargoAnalytics::guestInteractionOpened);
}

// Frees the character first, then acts on the choice. A negative index means the popup closed
// without one, and the character simply walks on.
void GuestAI::PopupHandler::OnClose(int32_t index,
                                    const GuestInteractions::CustomInteraction& interaction) {
    if (!_ai) return;
    const engine::Ref<CharacterController> character = _character;
    if (character) character->SetNavigationEnabled(true);
    Fire(&CargoAnalytics::guestInteractionClosed);
    (void)_characterHandle.Stop();
    if (index < 0 || !character) return;
    character->ClearActions();
    const auto& guest = _ai->_interactions;
    const int32_t level = _ai->_interactionLevel;
    bool premium = false;
    // Level and index are checked again before the lookup; an option that cannot be found counts
    // as not premium and is reported as a standard interaction.
    if (guest && level >= 0 && level < guest->LevelCount()) {
        const auto& options = guest->interactionLevels[level].options;
        premium = index < options.LengthOrZero() && options[index].premium;
    }
    Fire(premium ? &CargoAnalytics::guestInteractionLevelUp
                 : &CargoAnalytics::guestInteractionStandart);
    // This must follow the events above, whose parameters read _interactionLevel, which the end of
    // the interaction resets. The handler turns navigation off again for its own movement.
    if (_ai->interactionHandler)
        _ai->interactionHandler->StartInteraction(*_ai, index, interaction, character);
}

// Refills one shared object, so the returned reference holds these values only until the next
// call. Order stays -1 without a player context, and level is -1 without a guest.
const AnalyticsParameters& GuestAI::PopupHandler::Params() {
    if (_params.IsNull()) _params = AnalyticsParameters();
    _params.Clear();
    const std::string name = _ai && _ai->_interactions ? _ai->_interactions->displayName : "";
    int32_t order = -1;
    if (_ai && _ai->_player && _ai->_player->Context())
        order = GuestEntryCounter::Get(*_ai->_player->Context())->GetOrder(name);
    _params["name"] = name;
    _params["order"] = std::to_string(order);
    _params["level"] = std::to_string(_ai ? _ai->_interactionLevel : -1);
    return _params;
}

// Taking the event as a member pointer lets the callers name it before the analytics object is
// known; without a context nothing is sent.
void GuestAI::PopupHandler::Fire(AnalyticsEvent CargoAnalytics::*event) {
    const auto context = _ai && _ai->_player ? _ai->_player->Context() : nullptr;
    if (!context) return;
    const auto& params = Params();
    (CargoAnalytics::Get(*context).Get()->*event).FireEvent(params, -1);
}

// ---- the interaction ---------------------------------------------------------------------------

void GuestAI::InteractionHandler::StartInteraction(
    GuestAI& ai, int32_t index, const GuestInteractions::CustomInteraction& interaction,
    const engine::Ref<CharacterController>& player) {
    if (!player) engine::ThrowNullReference();
    _ai = &ai;
    _current = player;
    _interactionOptionIndex = index;
    _interaction = interaction;
    // Step writes the transform directly, so navigation must not steer the character meanwhile.
    player->SetNavigationEnabled(false);
    const auto& own = *player->GetTransform();
    _startPose = engine::Pose(own.Position(), own.Rotation());
    // An override of 0 means the guest's own interactionDistance applies.
    const float distance = interaction.overrideDistance != 0.0f ? interaction.overrideDistance
                                                                : ai.interactionDistance;
    const engine::Vector3 guestAt = ai.GetTransform()->Position();
    const engine::Vector3 forward = ai.GetTransform()->Forward();
    // The player ends in front of the guest, facing it: for a guest at (0, 0, 0) looking along +z
    // and a distance of 2, the target is (0, 0, 2) looking along -z. The status event below then
    // gets the midpoint (0, 0, 1).
    _targetPose = engine::Pose(guestAt + forward * distance,
                               engine::Quaternion::LookRotation(-forward, engine::Vector3::Up));
    ai.interactionStatusChanged.Invoke((_targetPose.position + guestAt) * 0.5f, true);
    const engine::Ref<GuestAI> self = engine::RefTo(&ai);
    // initialDelay serves here as the length of the glide, besides being the wait in
    // TryDoEnterInteraction. The callbacks go through the guest reference, so they do nothing once
    // it is empty.
    _routine = ai._player->RoutineManager().DoRoutine(
        [self](float progress, const engine::Any&) {
            if (self) self->interactionHandler->Step(progress);
        },
        initialDelay,
        [self](bool complete, engine::Any) {
            if (self) self->interactionHandler->StepDone(complete);
        });
}

// Blends from the start pose: moving from x = 4 to x = 0, a progress of 0.25 gives x = 3. Position
// and rotation use the same unclamped progress and so stay in step.
void GuestAI::InteractionHandler::Step(float progress) {
    if (!_current) return;
    const engine::Vector3 at =
        _startPose.position + (_targetPose.position - _startPose.position) * progress;
    _current->GetTransform()->SetPositionAndRotation(
        at,
        engine::Quaternion::SlerpUnclamped(_startPose.rotation, _targetPose.rotation, progress));
}

void GuestAI::InteractionHandler::StepDone(bool complete) {
    if (!complete || !_ai || !_current) return;
    _current->ClearActions();
    const engine::Ref<GuestAI> self = engine::RefTo(_ai);
    const auto& guest = _ai->_interactions;
    const bool started =
        guest && guest->TryDoCustomInteraction(_interaction, _current->interactable, [self] {
            if (self) self->interactionHandler->OnCharacterInteractionEnd();
        });
    // Must come before any use of _ai: if the end callback already ran during the call above,
    // Forget has cleared it.
    if (started) return;
    // Nothing started, so no end callback is awaited and the state is undone here.
    // _interactionLevel is kept, which lets the guest offer the same popup again.
    _ai->interactionStatusChanged.Invoke(_ai->GetTransform()->Position(), false);
    _current->SetNavigationEnabled(true);
    Forget();
}

void GuestAI::InteractionHandler::OnCharacterInteractionEnd() {
    // Forget clears _ai, so a repeated end call does nothing and cannot report the interaction
    // twice.
    if (!_ai) return;
    GuestAI& ai = *_ai;
    ai.interactionStatusChanged.Invoke(ai.GetTransform()->Position(), false);
    const int32_t level = ai._interactionLevel;
    // Cleared before onInteractionDone runs, so a next level set from that callback is not
    // overwritten.
    ai._interactionLevel = -1;
    if (_current) _current->SetNavigationEnabled(true);
    // With the time at 20 and a cooldown of 3, the popup stays off until 23, even if the next
    // level is set at once.
    ai._disableCharacterActionUntil = ai.Time() + ai.minInteractionCooldowm;
    bool premium = false;
    const auto& guest = ai._interactions;
    if (guest && level >= 0 && level < guest->LevelCount()) {
        const auto& options = guest->interactionLevels[level].options;
        premium = _interactionOptionIndex >= 0 &&
                  _interactionOptionIndex < options.LengthOrZero() &&
                  options[_interactionOptionIndex].premium;
    }
    // Forget drops _current, but the effect below still needs the character. The premium lookup
    // above had to come first too, as Forget also resets the option index.
    const engine::Ref<CharacterController> player = _current;
    Forget();
    if (ai.onInteractionDone) ai.onInteractionDone(level, premium);
    // The effect is spawned once at the guest and once at the player; without a reference item
    // there is none.
    ReusableReference& effect = premium ? premiumDoneEffect : doneEffect;
    if (effect.ReferenceItem()) {
        (void)effect.SpawnItem(engine::Vector3::Zero, ai.GetTransform());
        if (player) (void)effect.SpawnItem(engine::Vector3::Zero, player->GetTransform());
    }
}

void GuestAI::InteractionHandler::Forget() {
    _ai = nullptr;
    _current = nullptr;
    _interactionOptionIndex = -1;
}

// ---- the entry order ---------------------------------------------------------------------------

std::shared_ptr<GuestAI::GuestEntryCounter> GuestAI::GuestEntryCounter::Get(AGameContext& context) {
    // One counter lives in the context's extras, so all its guests share one order. The same key
    // names the saved bytes in the progress.
    const engine::Any key{std::string(c_key)};
    std::shared_ptr<GuestEntryCounter> counter;
    if (context.TryGetExtra(key, counter) && counter) return counter;
    counter = std::make_shared<GuestEntryCounter>(context);
    context.SetExtra(key, engine::Any(counter));
    return counter;
}

GuestAI::GuestEntryCounter::GuestEntryCounter(AGameContext& context) : _ctx(&context) {
    const auto progress = context.BaseGameProgressValue();
    const engine::Array<uint8_t>* bytes = progress ? progress->GetBytes(c_key) : nullptr;
    if (bytes && !bytes->IsNull() && bytes->Length() > 0) {
        try {
            BinaryObjectData stored;
            stored.data = *bytes;
            _data = stored.GetObject<std::shared_ptr<Data>>();
        } catch (const std::exception& error) {
            // The damaged bytes stay until the next entry writes the order again.
            engine::Debug::LogError(std::string("The saved guest entry order \"") + c_key +
                                    "\" cannot be read: " + error.what());
            _data = nullptr;
        }
    }
    // Missing, damaged or empty saves all end with a usable list, so the methods below need no
    // null tests.
    if (!_data) _data = std::make_shared<Data>();
    if (_data->order.IsNull()) _data->order = engine::List<std::string>();
}

void GuestAI::GuestEntryCounter::GuestEntered(const std::string& name) {
    // Only the first entry of a name counts: the entries "baker", "smith", "baker" give baker 0
    // and smith 1. Guests with the same display name share one place.
    if (_data->order.Contains(name)) return;
    _data->order.Add(name);
    const auto progress = _ctx->BaseGameProgressValue();
    // Without a progress the order still holds in memory for this counter, just unsaved.
    if (!progress) return;
    progress->SetBytes(c_key, BinaryObjectData::Of(_data).data);
    _ctx->SaveProgress();
}

int32_t GuestAI::GuestEntryCounter::GetOrder(const std::string& name) const {
    return _data->order.IndexOf(name);
}
