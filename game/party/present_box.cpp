/*
 * Runs the box through closed, ready and opening, as its owner calls Start, SetReadyToOpen and
 * CloseBox. SetReadyToOpen hands a callback to the stand-still delayer; when that fires,
 * OnActivated disarms the trigger, tells the listeners who opened the box and starts the opening
 * animation. The opening effect is then queued on the level player's routines, timed from that
 * animation's length.
 */
#include "game/party/present_box.h"

#include <string>

#include "foundation/relays/contact_relays.h"
#include "game/cargo/cargo_level.h"
#include "game/party/party_guests.h"
#include "game/player/character_controller.h"
#include "shell/context/base_level_player.h"

REFLECT_DEFINE(PresentBox)
REFLECT_DEFINE(PresentBox::PresentBoxOpenManager)
REFLECT_DEFINE(PresentBox::UIManager)

namespace {

/// The opening effect plays at this share of the opening animation.
constexpr float kPresentOpenEffectAt = 0.9f;

void PresentSetActive(const engine::Ref<engine::Transform>& root, bool active) {
    if (root && root->GetGameObject()->ActiveSelf() != active)
        root->GetGameObject()->SetActive(active);
}

}  // namespace

// ---- opening ----------------------------------------------------------------------------------

void PresentBox::PresentBoxOpenManager::Activate(const engine::Ref<LevelPlayer>& player,
                                                 CharacterTriggerActionDelayer::Callback action) {
    // The delayer gets its action before the trigger is routed to it, so the first contact already
    // has something to run.
    popupDelayer->Activate(player, std::move(action));
    TriggerCallbacks::Route(openTrigger, popupDelayer);
    PresentSetActive(root, true);
}

void PresentBox::PresentBoxOpenManager::Deactivate() {
    popupDelayer->Deactivate();
    PresentSetActive(root, false);
}

// ---- counters ---------------------------------------------------------------------------------

void PresentBox::UIManager::UpdateCargoUI(int32_t placedCargoCount, int32_t totalCargoCount) {
    if (cargoCountText)
        cargoCountText->SetText(std::to_string(placedCargoCount) + "/" +
                                std::to_string(totalCargoCount));
    UpdateImages(cargoCountImages, placedCargoCount >= totalCargoCount);
}

void PresentBox::UIManager::UpdateGuestUI(const IPartyGuestManager* manager) {
    const int32_t invited = manager ? manager->InvitedGuestCount() : 0;
    const int32_t count = manager ? manager->GuestCount() : 0;
    if (guestCountText)
        guestCountText->SetText(std::to_string(invited) + "/" + std::to_string(count));
    // Without a manager both numbers are 0, and 0 >= 0 shows the completed image beside "0/0".
    UpdateImages(humanCountImages, invited >= count);
}

void PresentBox::UIManager::UpdateImages(const engine::Array<engine::Ref<engine::Image>>& images,
                                         bool completed) {
    const int32_t count = images.LengthOrZero();
    if (count > 0 && images[0]) images[0]->SetEnabled(!completed);
    if (count > 1 && images[1]) images[1]->SetEnabled(completed);
}

void PresentBox::UIManager::SetEnable(bool enabled) { PresentSetActive(root, enabled); }

// ---- box --------------------------------------------------------------------------------------

void PresentBox::Start(const BaseComponent::InitArgs& initData) {
    _player = CargoLevel::ShellPlayer(initData.player);
    openManager->Deactivate();
    uiManager->SetEnable(true);
    if (obtacle) obtacle->SetEnabled(false);
    if (box) box->SetState(kClosed);
}

void PresentBox::SetReadyToOpen() {
    if (closedEffect) closedEffect->Stop();
    uiManager->SetEnable(true);
    // The callback can run long after this call, so it holds an engine reference and tests it in
    // case the box is gone by then.
    const engine::Ref<PresentBox> self = engine::RefTo(this);
    openManager->Activate(_player, [self] {
        if (self) self->OnActivated();
    });
    if (obtacle) obtacle->SetEnabled(true);
    if (box) box->SetState(kReady);
}

void PresentBox::CloseBox() {
    if (closedEffect) (void)closedEffect->Play();
    openManager->Deactivate();
    uiManager->SetEnable(false);
}

void PresentBox::OnActivated() {
    // Read before Deactivate stops the delayer, because the event below still needs the character.
    const engine::Ref<CharacterController> character =
        openManager->popupDelayer->CurrentCharacter();
    openManager->Deactivate();
    // Listeners run before the opening state is set, so the spawner has already queued its dancers
    // when the animation starts.
    onPresentBoxOpened.Invoke(character);
    uiManager->SetEnable(false);
    if (!box) return;
    box->SetState(kOpening);
    float length = 0.0f;
    if (box->animator && box->animator->IsInitialized()) {
        // A zero-length update makes the animator act on the new state now; without it the length
        // read next could be that of the previous state.
        box->animator->Update(0.0f);
        length = box->animator->GetCurrentAnimatorStateInfo(0).Length();
    }
    if (!_player) return;
    // A 2 second opening plays the effect after 1.8 seconds; without an initialized animator the
    // length stays 0 and so does the delay.
    const engine::Ref<PresentBox> self = engine::RefTo(this);
    (void)_player->RoutineManager().DoAction(
        [self](bool complete, engine::Any data) {
            if (self) self->PlayOpenEffect(complete, std::move(data));
        },
        kPresentOpenEffectAt * length);
}

void PresentBox::PlayOpenEffect(bool complete, engine::Any) {
    if (complete && openEffect) (void)openEffect->Play();
}
