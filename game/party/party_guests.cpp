/*
 * Looks up the guest manager kept among a player's extras under c_key; without a player the result
 * is null.
 */
#include "game/party/party_guests.h"

#include <string>

#include "engine/core/any.h"

std::shared_ptr<IPartyGuestManager> IPartyGuestManager::Get(
    const engine::Ref<LevelPlayer>& player) {
    std::shared_ptr<IPartyGuestManager> manager;
    if (player) (void)player->TryGetExtra(engine::Any(std::string(c_key)), manager);
    return manager;
}
