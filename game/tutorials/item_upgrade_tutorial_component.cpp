/*
 * Runs the furniture upgrade tutorial from its saved flag to its permanent end. Start defers to
 * DelayedStart, which registers with the director; GameStarted then asks for the cargo tracker,
 * and TrackerFetched resolves the taught zone and starts the per-frame Update. Two paths run from
 * there: Update drives the marker and arrow through `_state`, while the menu events lead to the
 * free-upgrade overlay. Both test IsRequired afresh, so buying an upgrade ends the need for
 * either.
 */
#include "game/tutorials/item_upgrade_tutorial_component.h"

#include "engine/assets/instantiate.h"
#include "foundation/serialization/base_game_progress.h"
#include "game/cargo/cargo_level.h"
#include "game/cargo/cargo_stack_component.h"
#include "game/cargo/cargo_tracker.h"
#include "game/dropzones/item_drop_zone.h"
#include "game/market/upgrade_market_menu.h"
#include "game/player/carry_manager.h"
#include "game/player/character_controller.h"
#include "shell/context/base_level_player.h"

LEVEL_COMPONENT_DEFINE(ItemUpgradeTutorialComponent)

using UpgradeTutorialData = ItemUpgradeTutorialComponent::Data;

void UpgradeTutorialData::Start(const InitArgs& initData) {
    _player = CargoLevel::ShellPlayer(initData.player);
    _components = initData.components;
    _startKey = initData.componentId;
    const auto progress = CargoLevel::Progress(*_player);
    // A missing flag reads as true, and so does a level without progress; only a stored false
    // keeps the tutorial from starting.
    _enabled = !progress || progress->GetBool(c_saveKey, true);
    if (!_enabled) return;
    _player->FixedRoutineManager().DoAction(
        BindComponent<RoutineManager::RoutineFinish>(this, &Data::DelayedStart));
}

engine::Ref<engine::Transform> UpgradeTutorialData::PrefabReference() const {
    return effectRes ? effectRes->GetTransform() : engine::Ref<engine::Transform>();
}

void UpgradeTutorialData::DelayedStart(bool complete, engine::Any) {
    if (!complete) return;
    if (effectRes) {
        _effect = engine::Instantiate(effectRes, _player->GetTransform(), false);
        // The position is local to the level player's transform, the same space SetMarkerShown
        // converts from for the arrow.
        _effect->GetTransform()->SetLocalPosition(position);
    }
    const auto game = GameComponentIdleShopping::Get(_player);
    _game = game;
    // Without the director there is no registration, and the tutorial stays idle.
    if (!game) return;
    game->RegisterTutorial(std::dynamic_pointer_cast<Data>(shared_from_this()));
}

void UpgradeTutorialData::GameStarted(const engine::Ref<CharacterController>& mainCharacter) {
    _mainCharacter = mainCharacter;
    const auto supply = CargoStackComponent::Get(_player);
    if (!supply) return;
    supply->FetchCargoTracker(BindComponent<CargoStackComponent::Data::TrackerListener::Handler>(
        this, &Data::TrackerFetched));
}

void UpgradeTutorialData::TrackerFetched(CargoTracker* tracker) {
    const auto supply = CargoStackComponent::Get(_player);
    // The argument is a raw pointer, so the shared one is taken from the supply to keep the
    // tracker alive; both must be the same object.
    _cargoTracker = supply ? supply->Tracker() : nullptr;
    if (!_cargoTracker || _cargoTracker.get() != tracker) engine::ThrowNullReference();
    // Leaves without calling Finish, so the saved flag stays as it is and a later start can try
    // again.
    if (!IsRequired() || _state == State::Finished) return;
    // The component linked to output 0 comes back as the answer. With no link the answer is empty
    // and the check below fails.
    const engine::Any answer = LinkCount(0) > 0 ? Fire(0) : engine::Any();
    if (!answer.TryGet(_dropZone) || !_dropZone || !_dropZone->DropZoneInstance())
        CargoLevel::Fail(*_player, "ItemUpgradeTutorialComponent", _startKey,
                         "output 0 must lead to a placed drop zone");
    _zoneInstance = _dropZone->DropZoneInstance();
    // Subscribed whatever `_state` is, so a menu opened before the marker starts can still get the
    // overlay.
    _zoneInstance->upgradeManager->onMenuOpen +=
        BindComponent<ItemDropZone::UpgradeMenuManager::MenuOpenEvent::Handler>(
            this, &Data::DropZoneMenuOpened);
    _routine.Stop();
    _routine = _player->RoutineManager().DoRoutine(
        BindComponent<RoutineManager::RoutineUpdate>(this, &Data::Update), -1.0f);
}

void UpgradeTutorialData::DropZoneMenuOpened(engine::Ref<ItemDropZone> zone,
                                             engine::Ref<UpgradeMarketMenu> menu) {
    // Unsubscribes before the check below, so one opening uses up the subscription even when no
    // overlay follows.
    if (zone) {
        zone->upgradeManager->onMenuOpen -=
            BindComponent<ItemDropZone::UpgradeMenuManager::MenuOpenEvent::Handler>(
                this, &Data::DropZoneMenuOpened);
    }
    if (!IsRequired() || !menu) return;
    _menu = menu;
    _menu->onOpen += BindComponent<BaseMenu::OnOpenDelegate::Handler>(this, &Data::Menu_onOpen);
}

void UpgradeTutorialData::Menu_onOpen(engine::Ref<BaseMenu> openedMenu) {
    if (openedMenu)
        openedMenu->onOpen -=
            BindComponent<BaseMenu::OnOpenDelegate::Handler>(this, &Data::Menu_onOpen);
    const engine::Ref<UpgradeMarketMenu> menu = openedMenu.As<UpgradeMarketMenu>();
    // The need is tested again, since it may have passed between the two events.
    if (!IsRequired() || !menu) return;
    menu->tutorialMenu->SetEnabled(true);
}

bool UpgradeTutorialData::IsRequired() const {
    // With no upgrade bought, two normal pieces left still require the tutorial; one left does
    // not.
    return _cargoTracker && _cargoTracker->CurrentUpgradeCount() == 0 &&
           _cargoTracker->GetLeftCargoCount(CargoType::Normal) > 1;
}

bool UpgradeTutorialData::ShouldBeVisible() const {
    // No character is known until GameStarted, so the marker stays hidden.
    if (!_mainCharacter) return false;
    if (_zoneInstance &&
        _zoneInstance->upgradeManager->popupDelayer->CurrentCharacter() == _mainCharacter)
        return false;
    return !(_mainCharacter->carryManager && _mainCharacter->carryManager->IsCarryingAnything());
}

void UpgradeTutorialData::Update(float, const engine::Any&) {
    if (_state == State::NotStarted) {
        const auto game = _game.lock();
        if (!game || !game->IsArrowTutorialFinished() || !_dropZone || !_dropZone->IsUnlocked(-1))
            return;
        // Nothing has been shown yet at this point, so there is no marker to hide before
        // finishing.
        if (!IsRequired()) return Finish();
        _state = State::Started;
    }
    // A tutorial started just above goes on in the same call, so its marker need not wait for the
    // next frame.
    if (_state != State::Started) return;
    if (!IsRequired()) {
        // Hidden first, because Finish stops the routine and no later step would do it.
        SetMarkerShown(false);
        return Finish();
    }
    const bool visible = ShouldBeVisible();
    // Acts on a change only, so the effect is not replayed every frame. The effect's own active
    // state is compared when there is one, so an effect that went inactive by itself is played
    // again.
    if (visible == (_effect ? _effect->IsActive() : _markerShown)) return;
    SetMarkerShown(visible);
}

void UpgradeTutorialData::SetMarkerShown(bool shown) {
    _markerShown = shown;
    if (_effect) {
        if (shown)
            (void)_effect->Play();
        else
            _effect->StopImmediately();
    }
    // The arrow works without an effect, which is why `_markerShown` is kept separately.
    const auto arrow = _mainCharacter ? _mainCharacter->arrowModule : nullptr;
    if (!arrow) return;
    if (shown)
        arrow->SetTarget(_player->GetTransform()->TransformPoint(position), 0.0f, false);
    else
        arrow->Stop();
}

void UpgradeTutorialData::Finish() {
    _state = State::Finished;
    RemovePermanent();
    _routine.Stop();
}

void UpgradeTutorialData::RemovePermanent() {
    _enabled = false;
    const auto progress = CargoLevel::Progress(*_player);
    // Without progress the end holds for this run only.
    if (!progress) return;
    progress->SetBool(c_saveKey, false);
    CargoLevel::Save(*_player);
}
