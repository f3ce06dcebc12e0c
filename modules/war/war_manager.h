// The per-level war manager: which teams are enemies (from the level's team table) and which
// material paints each team; the pool of war units a level keeps; the renderers a unit paints in
// its team's material.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "foundation/pools/prefab_cache.h"
#include "level/runtime/base_component.h"
#include "level/runtime/level_player.h"

namespace War {
class Character;
}

class WarManagerComponent : public ComponentDefinition<WarManagerComponent> {
public:
    /// The materials of the teams, by team number modulo their count.
    struct TeamMaterials {
        /// Team `team`'s material: entry team mod count; none without materials.
        engine::Ref<engine::Material> GetTeamMaterial(int32_t team) const;

        REFLECT_STRUCT(WarManagerComponent::TeamMaterials, SERIALIZED(_materials))

    private:
        engine::Array<engine::Ref<engine::Material>> _materials;

    public:
        void SetMaterials(engine::Array<engine::Ref<engine::Material>> materials) {
            _materials = std::move(materials);
        }
    };

    class Data : public BaseComponent {
    public:
        /// The level-player extra that holds the manager.
        static constexpr const char* c_key = "vd_wr_manc";

        TeamMaterials teamMaterials;

        /// The level player that loaded the manager.
        const engine::Ref<LevelPlayer>& Player() const { return _player; }
        void SetPlayer(const engine::Ref<LevelPlayer>& player) { _player = player; }
        /// Binds the loading player and registers the manager in its extras.
        void Load(const LevelPlayer::LoadArgs& loadArgs) override;
        void Start(const InitArgs& initData) override {}
        /// Whether the level's team table makes the two teams enemies.
        [[nodiscard]] bool IsEnemy(int32_t team1, int32_t team2) const;

        LEVEL_COMPONENT(WarManagerComponent, BaseComponent, teamMaterials)

    private:
        engine::Ref<LevelPlayer> _player;
    };

    /// The manager registered in `player`'s extras, or none.
    static std::shared_ptr<Data> Get(const engine::Ref<LevelPlayer>& player);
};

/// Renderer slots painted in a team's material.
struct TeamMaterialModule {
    struct MaterialPointer {
        engine::Ref<engine::Renderer> renderer;
        /// The material slot.
        int32_t index = 0;

        REFLECT_STRUCT(TeamMaterialModule::MaterialPointer, renderer, index)

    private:
        friend struct TeamMaterialModule;
        /// The renderer's shared materials, copied once.
        std::vector<engine::Ref<engine::Material>> _sharedMaterials;
        bool _cached = false;
    };

    engine::Array<MaterialPointer> materialPointers;

    /// Puts `material` into every pointed slot. A slot past the renderer's materials is an
    /// IndexOutOfRangeException.
    void ApplyMaterial(const engine::Ref<engine::Material>& material);

    REFLECT_STRUCT(TeamMaterialModule, materialPointers)
};

/// The level's cache of war units, made on first use.
class CharacterPool : public engine::Behaviour {
public:
    static constexpr const char* c_key = "hmChrPl";

    /// The pool of `player`'s level, made and registered on first call.
    static engine::Ref<CharacterPool> Get(const engine::Ref<LevelPlayer>& player);
    PrefabCache<War::Character>& Pool() { return *_characterCache; }

private:
    std::unique_ptr<PrefabCache<War::Character>> _characterCache =
        std::make_unique<PrefabCache<War::Character>>(true, true);

    REFLECT_DERIVED(CharacterPool, engine::Behaviour)
};
