/*
 * Supplies the shared parts of the module classes: overloads that look up the mappings on the
 * character's object, and a pool of module objects keyed by their runtime type. NewModule draws
 * from the pool and CacheModule refills it.
 */
#include "modules/platformer/character_modules.h"

#include "engine/base/errors.h"
#include "modules/platformer/character2d.h"

REFLECT_DEFINE(AControlModule)
REFLECT_DEFINE(CollectableData)
REFLECT_DEFINE(StateModuleData)
REFLECT_DEFINE(DamageHandlerState)

void CollectableData::ApplyEffect(Character2D& character) {
    ApplyEffect(character, character.GetComponent<CharacterMappings>());
}

engine::Ref<IStateModule> StateModuleData::GetModule(Character2D& character) {
    return GetModule(character, character.GetComponent<CharacterMappings>());
}

std::unordered_map<std::type_index, std::vector<engine::Ref<engine::Object>>>&
StateModuleData::ModuleCache() {
    // Built on first use and shared by all characters.
    static std::unordered_map<std::type_index, std::vector<engine::Ref<engine::Object>>> cache;
    return cache;
}

engine::Ref<engine::Object> StateModuleData::TakeCached(const std::type_info& type) {
    auto it = ModuleCache().find(type);
    if (it == ModuleCache().end()) return {};
    // Modules destroyed since they were cached (an engine reset) are dropped on the way.
    while (!it->second.empty()) {
        // Copied before the pop, which destroys the vector's own reference.
        engine::Ref<engine::Object> module = it->second.back();
        it->second.pop_back();
        if (module) return module;
    }
    return {};
}

void StateModuleData::CacheModule(const engine::Ref<engine::Object>& module) {
    if (!module) return;
    const engine::Object& object = *module;
    // typeid on the dereferenced object gives its most derived type, the key NewModule later asks
    // for. Cache a module once per use: duplicates are not filtered, so two entries would hand one
    // object to two owners.
    ModuleCache()[typeid(object)].push_back(module);
}

bool DamageHandlerState::TryEnable(Character2D& character, CharacterInput::Button button,
                                   int32_t actionIndex) {
    throw engine::InvalidOperationException(
        "For DamageHandlerState HandleDamage have to be called instead of this method.");
}
