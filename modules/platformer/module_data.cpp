/*
 * Lets a character cast a fighting copy of itself. TryEnable prepares the copy, switched off, and
 * starts the cast timeline; UpdateModule steps that timeline and calls Spawn at its second
 * division, which places the copy at the caster and makes the caster leap. A timed action on the
 * copy switches it off again, and the same copy serves later casts until the module changes owner.
 */
#include "modules/platformer/module_data.h"

#include "engine/assets/instantiate.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "modules/platformer/attack_modules.h"
#include "modules/platformer/character2d.h"

REFLECT_DEFINE(DecoyModuleData::Module)
REFLECT_DEFINE(DecoyModuleData)
REFLECT_DEFINE(RangeModuleData)

namespace {

constexpr float kDecoyCastAirTime = 0.2f;

}  // namespace

engine::Ref<IStateModule> DecoyModuleData::GetModule(
    Character2D& character, const engine::Ref<CharacterMappings>& mappings) {
    const engine::Ref<Module> module = engine::Object::Create<Module>();
    module->mappings = mappings;
    module->data = engine::Ref<DecoyModuleData>(this);
    return module;
}

bool DecoyModuleData::Module::Expired() const {
    // The clock starts in Spawn, not in TryEnable, so a cast broken off before the decoy appears
    // costs no waiting time. The initial negative infinity lets the first cast through; a decoy
    // spawned at 10 with duration 5 blocks new casts up to and including 15.
    return _spawnTime + data->duration < engine::Time::FixedTime();
}

bool DecoyModuleData::Module::TryEnable(Character2D& character, CharacterInput::Button button,
                                        int32_t actionIndex) {
    if (!Expired() || !mappings) return false;
    // Looked up before the copy is made, so that mappings without this timeline cost no
    // instantiation.
    _cast = mappings->GetAnimation(engine::Ref<engine::Object>(this), data->castDurations, _track);
    if (!_cast) return false;
    EnsureDecoy(character);
    _cast->Start(_track, character.Animation(), _updater);
    return true;
}

void DecoyModuleData::Module::EnsureDecoy(Character2D& character) {
    if (_decoy) return;
    const engine::Ref<engine::GameObject> copy =
        engine::Instantiate(character.GetGameObject(), character.GetTransform()->Parent(), false);
    copy->SetActive(false);
    _decoy = copy->GetComponent<Character2D>();
    const ModuleList<IControlModule> controls = _decoy->ControlModules();
    if (data->aiControlModuleIndex >= 0 && data->aiControlModuleIndex < controls.Count())
        if (const engine::Ref<IControlModule> control = controls[data->aiControlModuleIndex])
            control->SetEnabled(true);
    _decoy->SetMaxHealth(character.MaxHealth() * data->defansMultiplayer);
    // The factor is applied to the copy's own damage values, so this may run only once per copy:
    // at 0.5 a damage of 10 becomes 5, and a second pass would make it 2.5. The early return at
    // the top ensures that.
    for (const InputMapping& mapping : _decoy->States().mappings) {
        const engine::Ref<AAttackModule> attack = mapping.module.As<AAttackModule>();
        if (!attack) continue;
        for (int32_t i = 0; i < attack->DamageCount(); ++i)
            attack->SetDamage(i, attack->GetDamage(i) * data->attackMultiplayer);
    }
}

bool DecoyModuleData::Module::UpdateModule(Character2D& character, CharacterInput::Button button,
                                           Character2DState& state) {
    bool changed = false;
    if (!_cast || !_cast->Update(character.Animation(), _updater, changed)) return false;
    state.walkMode = WalkMode::NoAnimation;
    character.Input().MoveInput.x = 0.0f;
    // Testing the index alone would spawn again on each update of the division; `changed` limits
    // it to the update that enters it.
    if (changed && _updater.currentIndex == 1) Spawn(character);
    return true;
}

void DecoyModuleData::Module::Spawn(Character2D& character) {
    if (!_decoy) return;
    _decoy->SetActive(true);
    _decoy->Reset(character.GameSetup(), character.Team());
    _decoy->SetPosition(character.Position());
    _spawnTime = engine::Time::FixedTime();
    const engine::Ref<Character2D> decoy = _decoy;
    const engine::Ref<DecoyModuleData> settings = data;
    // The callback holds the decoy and the settings instead of the module, so it does not depend
    // on the module still existing when the time is up.
    _decoy->ActionManager().DoTimedAction(
        data->duration, nullptr, [decoy, settings](engine::Any, bool completed) {
            if (!completed || !decoy) return;
            if (settings) settings->_spawnEffect.SpawnItem(decoy->PhysicalCenter());
            decoy->SetActive(false);
        });
    data->_spawnEffect.SpawnItem(character.PhysicalCenter());
    _decoy->SetDirection(character.Direction());
    // An x of -6 makes the caster leap backward: -6 when facing right, 6 when facing left.
    const float leap =
        character.Direction() < 0.0f ? -data->spawnVelocity.x : data->spawnVelocity.x;
    character.SetCurrentVelocity({leap, data->spawnVelocity.y, 0.0f});
    character.JumpStart(kDecoyCastAirTime);
}

void DecoyModuleData::Module::Attached(Character2D& character) { DestroyDecoy(); }

void DecoyModuleData::Module::Deattached() {
    mappings = nullptr;
    DestroyDecoy();
}

void DecoyModuleData::Module::DestroyDecoy() {
    if (_decoy) engine::Object::Destroy(_decoy->GetGameObject());
    _decoy = nullptr;
}
