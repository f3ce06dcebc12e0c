// War units and buildings: members of a team with hit points and a health bar that take hits and
// die. A unit walks as a navigation character, thinks with its StateAI and, once dead, plays its
// death animation before it is handed to whoever disposes of it.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/math/geometry.h"
#include "engine/reflect/reflect.h"
#include "idle/navigation/base_navigation_character.h"
#include "level/animation/animation.h"
#include "modules/ai/state_ai.h"
#include "modules/war/damage.h"
#include "modules/war/war_manager.h"
#include "shell/overlays/health.h"
#include "shell/overlays/health_bars.h"

namespace War {

class Character : public engine::Behaviour, public IDamagable, public IAnimatorOwner {
public:
    static constexpr const char* c_tag = "Damagable";

    engine::Ref<StateAI> ai;
    engine::Ref<BaseNavigationCharacter> navigationModule;
    ::Health health{100.0f};
    /// Animator state played on death.
    int32_t deathAnimation = 0;
    HealthBarModule healthBarModule;
    TeamMaterialModule teamMaterialModule;
    /// After every accepted hit, with the damage.
    engine::Action<engine::Ref<Character>, float> onTakeDamage;
    /// When the hit points reach 0.
    engine::Action<engine::Ref<Character>> onDeath;
    /// Once, when the death animation has played; cleared when called.
    engine::Action<engine::Ref<Character>> handleDispose;

    engine::Ref<engine::Collider> Collider() const override { return _collider; }
    int32_t Team() const override { return _team; }
    /// A different team is stored and painted.
    void SetTeam(int32_t team);
    bool IsAlive() const override { return health.Current() > 0.0f; }
    float MaxHealth() const { return health.Max(); }
    void SetMaxHealth(float max) { health.SetMax(max); }
    const std::shared_ptr<WarManagerComponent::Data>& WarManager() const { return _warManager; }

    /// Takes the hit: false when dead already; the killing hit also runs the death.
    bool TakeDamage(const DamageData& damage) override;
    /// Binds `manager`, paints the team, fills the hit points and brings the unit to life.
    void Revive(const std::shared_ptr<WarManagerComponent::Data>& manager);
    /// Switches the AI, its animator, the health bar and the automatic animation.
    void SetAlive(bool alive);
    /// Puts the unit at `pose` (local) with navigation off for the move.
    void Teleport(const engine::Pose& pose);
    /// The navigation character's animator, or none.
    engine::Ref<engine::Animator> GetAnimator() const override;

    /// Tags the object, finds its collider and joins team 0.
    void Awake() override;
    /// Revives the unit with the manager of the level it stands in.
    void Start() override;

private:
    void RefreshTeamColors();
    void Die();

    int32_t _team = -1;
    std::shared_ptr<WarManagerComponent::Data> _warManager;
    engine::Ref<engine::Collider> _collider;

    REFLECT_DERIVED(War::Character, engine::Behaviour, ai, navigationModule, health, deathAnimation,
                    healthBarModule, teamMaterialModule, SERIALIZED(_team))
};

}  // namespace War

class Building : public engine::Behaviour, public IDamagable {
public:
    ::Health health{1000.0f};
    HealthBarModule healthBarModule;
    TeamMaterialModule teamMaterialModule;
    engine::Action<engine::Ref<Building>> onDeath;

    engine::Ref<engine::Collider> Collider() const override { return _collider; }
    int32_t Team() const override { return _team; }
    void SetTeam(int32_t team);
    bool IsAlive() const override { return health.Current() > 0.0f; }
    const std::shared_ptr<WarManagerComponent::Data>& WarManager() const { return _warManager; }
    bool TakeDamage(const War::DamageData& damage) override;
    void Revive(const std::shared_ptr<WarManagerComponent::Data>& manager);
    /// Shows or hides the health bar.
    void SetAlive(bool alive);
    void HandleDeath() { healthBarModule.SetDisabled(); }

    void Awake() override;

private:
    void RefreshTeamColors();

    int32_t _team = -1;
    std::shared_ptr<WarManagerComponent::Data> _warManager;
    engine::Ref<engine::Collider> _collider;

    REFLECT_DERIVED(Building, engine::Behaviour, health, healthBarModule, teamMaterialModule,
                    SERIALIZED(_team))
};
