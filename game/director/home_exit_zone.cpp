/*
 * Ties the exit trigger to the level: Start puts the zone into the level's shared holder, where
 * the director finds the arrow's target, and a character who enters is passed to the director,
 * which decides whether the street opens.
 */
#include "game/director/home_exit_zone.h"

#include "game/cargo/cargo_level.h"
#include "game/director/game_component_idle_shopping.h"
#include "game/player/character_controller.h"

REFLECT_DEFINE(HomeExitZone)

std::shared_ptr<HomeExitZone::HomeManager> HomeExitZone::HomeManager::Get(
    const engine::Ref<LevelPlayer>& player) {
    return CargoLevel::SharedExtra<HomeManager>(player, c_key,
                                                [] { return std::make_shared<HomeManager>(); });
}

void HomeExitZone::Start(const BaseComponent::InitArgs& initData) {
    _player = initData.player;
    HomeManager::Get(_player)->Register(engine::RefTo(this));
}

void HomeExitZone::OnTriggerEnter(const engine::Ref<engine::Collider>& other) {
    engine::Ref<CharacterController> character;
    // Contacts before Start have no level player to look up and are ignored.
    if (!_player || !CharacterController::TryGet(other, character)) return;
    if (const auto director = GameComponentIdleShopping::Get(_player))
        (void)director->CharacterIsOnExit(character);
}
