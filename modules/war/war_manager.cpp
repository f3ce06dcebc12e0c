/*
 * Answers which teams are enemies, picks and applies team materials, and creates the level's unit
 * pool. The manager and the pool are both kept as extras of the level player: Load must have
 * registered the manager before WarManagerComponent::Get can find it, while CharacterPool::Get
 * makes its pool when none is there.
 */
#include "modules/war/war_manager.h"

#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "level/runtime/game_setup.h"
#include "modules/war/damage.h"
#include "modules/war/war_character.h"

LEVEL_COMPONENT_DEFINE(WarManagerComponent)
REFLECT_DEFINE(CharacterPool)
REFLECT_DEFINE(WarManagerComponent::TeamMaterials)
REFLECT_DEFINE(TeamMaterialModule)
REFLECT_DEFINE(TeamMaterialModule::MaterialPointer)

engine::Ref<engine::Material> WarManagerComponent::TeamMaterials::GetTeamMaterial(
    int32_t team) const {
    const int32_t count = _materials.LengthOrZero();
    if (count == 0) return {};
    // The numbers wrap: with 3 materials, team 4 takes entry 1. Callers must keep negative teams
    // out.
    return _materials[team % count];
}

void WarManagerComponent::Data::Load(const LevelPlayer::LoadArgs& loadArgs) {
    BaseComponent::Load(loadArgs);
    _player = loadArgs.levelPlayer;
    // Stored as a shared_ptr<Data>, the type in which Get asks for it.
    if (_player)
        _player->SetExtra(std::string(c_key),
                          engine::Any(std::static_pointer_cast<Data>(shared_from_this())));
}

bool WarManagerComponent::Data::IsEnemy(int32_t team1, int32_t team2) const {
    const engine::Ref<GameSetup> setup =
        _player && _player->level ? _player->level->GameSetup() : GameSetup::DefaultSetup();
    // The team table may not exist yet, so it is set up before the question is passed on.
    if (!setup->Teams()) setup->EnsureSetup(true);
    return setup->Teams()->IsEnemy(team1, team2);
}

std::shared_ptr<WarManagerComponent::Data> WarManagerComponent::Get(
    const engine::Ref<LevelPlayer>& player) {
    std::shared_ptr<Data> manager;
    if (player) (void)player->TryGetExtra(std::string(Data::c_key), manager);
    return manager;
}

void TeamMaterialModule::ApplyMaterial(const engine::Ref<engine::Material>& material) {
    for (int32_t i = 0; i < materialPointers.LengthOrZero(); ++i) {
        MaterialPointer& pointer = materialPointers[i];
        if (!pointer.renderer) continue;
        if (!pointer._cached) {
            pointer._sharedMaterials = pointer.renderer->SharedMaterials();
            pointer._cached = true;
        }
        if (pointer.index < 0 ||
            pointer.index >= static_cast<int32_t>(pointer._sharedMaterials.size()))
            engine::ThrowIndexOutOfRange();
        // Only the pointed slot changes: with 2 materials and index 1, slot 0 keeps its material,
        // while index 2 would have thrown.
        pointer._sharedMaterials[pointer.index] = material;
        pointer.renderer->SetSharedMaterials(pointer._sharedMaterials);
    }
}

engine::Ref<CharacterPool> CharacterPool::Get(const engine::Ref<LevelPlayer>& player) {
    if (!player) engine::ThrowNullReference();
    engine::Ref<CharacterPool> pool;
    // An extra whose reference is empty counts as missing and is replaced.
    if (player->TryGetExtra(std::string(c_key), pool) && pool) return pool;
    const auto object = engine::GameObject::Create("CharacterPool");
    object->GetTransform()->SetParent(player->GetTransform(), false);
    pool = object->AddComponent<CharacterPool>();
    player->SetExtra(std::string(c_key), engine::Any(pool));
    return pool;
}
