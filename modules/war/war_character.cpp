/*
 * Carries a war unit or building through life and death. Revive binds the level's manager, paints
 * the team, fills the health and calls SetAlive; TakeDamage lowers the health and, once it is used
 * up, runs the death and its events. Death has no flag of its own: IsAlive reads the health, so it
 * must be asked again after the health has changed. Units and buildings share the two helpers for
 * paint and health bar.
 */
#include "modules/war/war_character.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

REFLECT_DEFINE(War::Character)
REFLECT_DEFINE(Building)

namespace {

/// Paints `module` in the material of `team` when there is a manager and a team.
void PaintWarTeam(TeamMaterialModule& module,
                  const std::shared_ptr<WarManagerComponent::Data>& manager, int32_t team) {
    // A negative team, such as the initial -1, is stopped here because GetTeamMaterial could turn
    // it into a negative index.
    if (manager && team >= 0) module.ApplyMaterial(manager->teamMaterials.GetTeamMaterial(team));
}

/// Shows the bar for `health` in the manager's level while alive, hides it once dead. A unit
/// without a renderer has no bar to show.
void ShowWarHealthBar(HealthBarModule& bar,
                      const std::shared_ptr<WarManagerComponent::Data>& manager,
                      const ::Health& health, bool alive) {
    if (alive && manager && bar.mainRenderer) {
        bar.SetEnabled(manager->Player(), health);
    } else if (!alive) {
        bar.SetDisabled();
    }
}

}  // namespace

namespace War {

void Character::Awake() {
    GetGameObject()->SetTag(c_tag);
    _collider = GetComponent<engine::Collider>();
    // A unit that was never revived has no manager yet, so this just stores the number; the paint
    // waits for Revive.
    SetTeam(0);
}

void Character::Start() { Revive(WarManagerComponent::Get(GetComponentInParent<LevelPlayer>())); }

void Character::SetTeam(int32_t team) {
    if (team == _team) return;
    _team = team;
    RefreshTeamColors();
}

void Character::RefreshTeamColors() { PaintWarTeam(teamMaterialModule, _warManager, _team); }

void Character::Revive(const std::shared_ptr<WarManagerComponent::Data>& manager) {
    _warManager = manager;
    RefreshTeamColors();
    health.SetCurrent(health.Max());
    SetAlive(true);
}

void Character::SetAlive(bool alive) {
    if (ai) {
        ai->SetEnabled(alive);
        if (ai->animator) ai->animator->Behaviour::SetEnabled(alive);
    }
    ShowWarHealthBar(healthBarModule, _warManager, health, alive);
    if (navigationModule) navigationModule->animationModule->SetAutoAnimationEnabled(alive);
}

bool Character::TakeDamage(const DamageData& damage) {
    if (!IsAlive()) return false;
    health.SetCurrent(health.Current() - damage.damage);
    healthBarModule.UpdateHealth(health);
    const engine::Ref<Character> self(this);
    if (!IsAlive()) {
        Die();
        onDeath.Invoke(self);
    }
    // Comes last, so on a killing hit the listeners of onDeath are called before those of
    // onTakeDamage.
    onTakeDamage.Invoke(self, damage.damage);
    return true;
}

void Character::Die() {
    SetAlive(false);
    // Stays 0 for a unit without a navigation character, which has no death animation to wait for.
    float duration = 0.0f;
    if (navigationModule)
        navigationModule->animationModule->Play(deathAnimation, 0, 0.0f, duration);
    const engine::Ref<Character> self(this);
    auto dispose = [self](bool, engine::Any) {
        if (!self) return;
        // Emptied before the call: a handler may reuse the unit and set a new handleDispose, which
        // clearing afterwards would erase.
        engine::Action<engine::Ref<Character>> handler = std::move(self->handleDispose);
        self->handleDispose = {};
        handler.Invoke(self);
    };
    const engine::Ref<LevelPlayer> player = _warManager ? _warManager->Player() : nullptr;
    if (player) {
        (void)player->RoutineManager().DoAction(dispose, duration);
    } else {
        // Without a level there is no clock to wait on: the unit is handed over at once.
        dispose(true, {});
    }
}

void Character::Teleport(const engine::Pose& pose) {
    // Navigation is switched back on only if it was on before, so a unit that had it off keeps it
    // off.
    const bool navigation = navigationModule && navigationModule->NavigationEnabled();
    if (navigation) navigationModule->SetNavigationEnabled(false);
    GetTransform()->SetLocalPositionAndRotation(pose.position, pose.rotation);
    if (navigation) navigationModule->SetNavigationEnabled(true);
}

engine::Ref<engine::Animator> Character::GetAnimator() const {
    return navigationModule ? navigationModule->GetAnimator() : engine::Ref<engine::Animator>();
}

}  // namespace War

void Building::Awake() {
    GetGameObject()->SetTag(War::Character::c_tag);
    _collider = GetComponent<engine::Collider>();
}

void Building::SetTeam(int32_t team) {
    if (team == _team) return;
    _team = team;
    RefreshTeamColors();
}

void Building::RefreshTeamColors() { PaintWarTeam(teamMaterialModule, _warManager, _team); }

// A building does not revive itself in a Start as a unit does: until this is called it has no
// manager, hence no team paint and no bar.
void Building::Revive(const std::shared_ptr<WarManagerComponent::Data>& manager) {
    _warManager = manager;
    RefreshTeamColors();
    health.SetCurrent(health.Max());
    SetAlive(true);
}

void Building::SetAlive(bool alive) {
    ShowWarHealthBar(healthBarModule, _warManager, health, alive);
}

bool Building::TakeDamage(const War::DamageData& damage) {
    if (!IsAlive()) return false;
    health.SetCurrent(health.Current() - damage.damage);
    healthBarModule.UpdateHealth(health);
    // A building has no death animation or disposal step: its bar is hidden and onDeath tells the
    // listeners.
    if (!IsAlive()) {
        HandleDeath();
        onDeath.Invoke(engine::Ref<Building>(this));
    }
    return true;
}
