/*
 * Drives a character's input from authored action sequences, picking a rule when an enemy stands
 * in one of its areas. OnTriggerEnter2D collects enemies, TrySelectRule prunes them and draws a
 * rule by weight, and UpdateModuleSequence runs the actions of that rule or of the default
 * sequence. _activeSequence holds the rule, the next action, its start time and the walk target,
 * while the enemy itself is kept in the character's input. Initialize has to come first, since
 * trigger entries are ignored until it has set the character.
 */
#include "modules/platformer/area_based_ai.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "modules/platformer/character2d.h"

REFLECT_DEFINE(AreaBasedAIData::Action)
REFLECT_DEFINE(AreaBasedAIData::ActionSequence)
REFLECT_DEFINE(AreaBasedAIData::Rule)
REFLECT_DEFINE(AreaBasedAIData)
REFLECT_DEFINE(AreaBasedAI)

std::string AreaBasedAIData::Action::ToString() const {
    // A value without a name in the reflected enum is shown as its number.
    const std::string_view name = engine::TypeOf<ActionType>().EnumName(static_cast<int64_t>(type));
    return name.empty() ? std::to_string(static_cast<int32_t>(type)) : std::string(name);
}

void AreaBasedAI::Initialize(Character2D& character) {
    _character = engine::Ref<Character2D>(&character);
    SetDefaultSequence(character);
    if (Enabled()) {
        // Repeated calls keep the existing trigger; calling while disabled destroys it, and a
        // later enabled call builds a new one.
        if (_trigger || !data) return;
        _trigger = GetGameObject()->AddComponent<engine::BoxCollider2D>();
        _trigger->SetIsTrigger(true);
        _trigger->SetOffset(data->detectArea.Center());
        _trigger->SetSize(data->detectArea.Size());
        GetGameObject()->SetLayer(_triggerLayer);
    } else if (_trigger) {
        engine::Object::Destroy(_trigger);
        _trigger = nullptr;
    }
}

// Dereferences data, so callers must have checked that it is set.
const AreaBasedAIData::ActionSequence& AreaBasedAI::CurrentActions() const {
    return _activeSequence.DoingRule() ? data->rules[_activeSequence._ruleId].actions
                                       : data->defaultActions;
}

void AreaBasedAI::SetDefaultSequence(Character2D& character) {
    _activeSequence._ruleId = -1;
    _activeSequence._nextAction = 0;
    _activeSequence._actionStartTime = engine::Time::FixedTime();
    character.Input().RemoveTarget();
    // Without a target, walking heads straight on.
    _activeSequence._targetPos = character.Position();
    // Facing left gives negative infinity, which is never greater than the character's x, so the
    // walk action negates its speed wherever the character stands.
    _activeSequence._targetPos.x =
        character.Direction() < 0.0f ? engine::Mathf::NegativeInfinity : engine::Mathf::Infinity;
}

void AreaBasedAI::UpdateModule(Character2D& character) {
    if (!data) return;
    // A running rule is never replaced by another; a new one is drawn only during the default
    // sequence and while the character has no current state.
    if (!_activeSequence.DoingRule() && !character.CurrentState()) TrySelectRule(character);
    UpdateModuleSequence(character);
}

void AreaBasedAI::UpdateModuleSequence(Character2D& character) {
    if (!data) return;
    const AreaBasedAIData::ActionSequence& sequence = CurrentActions();
    // Going back to the default takes a step of its own. The default sequence ends here too and so
    // repeats from its first action.
    if (_activeSequence._nextAction >= sequence.actions.LengthOrZero()) {
        SetDefaultSequence(character);
        return;
    }
    const float now = engine::Time::FixedTime();
    // At most one action finishes per call, so three button presses in a row take three steps.
    if (RunAction(character, sequence.actions[_activeSequence._nextAction],
                  now - _activeSequence._actionStartTime)) {
        ++_activeSequence._nextAction;
        _activeSequence._actionStartTime = now;
    }
}

bool AreaBasedAI::RunAction(Character2D& character, const AreaBasedAIData::Action& action,
                            float elapsed) {
    using Type = AreaBasedAIData::ActionType;
    CharacterInput& input = character.Input();
    switch (action.type) {
        case Type::ActionPress:
        case Type::ActionRelease:
            input.UpdateAction(action.ActionParameterI(), action.type == Type::ActionPress);
            return true;
        case Type::WaitTime:
            return elapsed >= action.ActionParameterF();
        case Type::WaitForAction:
            return !character.CurrentState();
        case Type::JumpStart:
        case Type::JumpEnd:
            input.Jump.SetValue(action.type == Type::JumpStart);
            return true;
        case Type::WaitWhileTargetInside: {
            // Under a rule the wait also ends early, once the target is gone or its predicted box
            // leaves the rule's area; the default sequence only waits out the time.
            if (_activeSequence.DoingRule()) {
                const engine::Ref<Character2D> target = input.Target().As<Character2D>();
                if (!target || !PredictedBounds(character, *target)
                                    .Overlaps(data->rules[_activeSequence._ruleId].area))
                    return true;
            }
            return elapsed >= action.ActionParameterF();
        }
        case Type::WalkInputX:
            break;
    }
    RefreshTargetPosition(character);
    // With parameter 1, a character at x 5 and a target at x 3 get a move of -1; parameter -1
    // walks away from the target instead.
    const float speed = static_cast<float>(action.ActionParameterI());
    input.MoveInput = {_activeSequence._targetPos.x > character.Position().x ? speed : -speed,
                       0.0f};
    return true;
}

void AreaBasedAI::TrySelectRule(Character2D& character) {
    if (_targetCharacters.empty()) return;
    _tempCandidates.clear();
    float total = 0.0f;
    // The index advances only for a kept enemy, because erasing moves the next one into the same
    // slot.
    for (size_t i = 0; i < _targetCharacters.size();) {
        const engine::Ref<Character2D> enemy = _targetCharacters[i];
        const engine::Rect predicted =
            enemy && enemy->Alive() ? PredictedBounds(character, *enemy) : engine::Rect();
        // Enemies that died or left releaseArea are dropped here, and OnTriggerEnter2D can add
        // them again.
        if (!enemy || !enemy->Alive() || !predicted.Overlaps(data->releaseArea)) {
            _targetCharacters.erase(_targetCharacters.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        for (int32_t rule = 0; rule < data->rules.LengthOrZero(); ++rule) {
            if (!data->rules[rule].area.Overlaps(predicted)) continue;
            // Each candidate stores the running total, and one enemy yields a candidate for each
            // rule area it overlaps.
            total += data->rules[rule].weight;
            _tempCandidates.push_back({rule, total, enemy});
        }
        ++i;
    }
    if (_tempCandidates.empty()) return;
    // Weights 1 and 3 store totals 1 and 4. A random value of 0.5 draws 2, which passes over the
    // first and takes the second, so their chances are 1/4 and 3/4.
    const float draw = engine::Random::Value() * total;
    Candidate chosen = _tempCandidates.back();
    for (const Candidate& candidate : _tempCandidates) {
        if (candidate.totalWeight >= draw) {
            chosen = candidate;
            break;
        }
    }
    _tempCandidates.clear();
    StartRule(character, chosen);
}

void AreaBasedAI::StartRule(Character2D& character, const Candidate& candidate) {
    _activeSequence._ruleId = candidate.ruleId;
    character.Input().SetTarget(candidate.target);
    _activeSequence._nextAction = 0;
    _activeSequence._actionStartTime = engine::Time::FixedTime();
    // Must follow SetTarget, as the position is read from the target held by the input.
    RefreshTargetPosition(character);
}

void AreaBasedAI::RefreshTargetPosition(Character2D& character) {
    const engine::Ref<Character2D> target = character.Input().Target().As<Character2D>();
    // When the target is lost the last position stays, so a walk still heads for where it was.
    if (target && target->Alive())
        _activeSequence._targetPos = target->Position();
    else
        character.Input().RemoveTarget();
}

engine::Rect AreaBasedAI::PredictedBounds(const Character2D& character,
                                          const Character2D& enemy) const {
    const engine::Bounds bounds = enemy.Bounds();
    const engine::Vector3 center =
        bounds.center + character.CurrentVelocity() * engine::Time::FixedDeltaTime();
    const engine::Ref<engine::Transform> own = GetTransform();
    const engine::Vector3 local = own->InverseTransformPoint(center);
    const engine::Vector3 corner = own->InverseTransformPoint(center + bounds.extents);
    // The corner's offset turns negative under a mirrored or rotated transform, hence the absolute
    // values.
    const engine::Vector2 half(engine::Mathf::Abs(corner.x - local.x),
                               engine::Mathf::Abs(corner.y - local.y));
    // A local centre (2, 1) with half size (0.5, 1) gives the corner (1.5, 0) and the size (1, 2).
    return {engine::Vector2(local) - half, half * 2.0f};
}

void AreaBasedAI::OnTriggerEnter2D(const engine::Ref<engine::Collider2D>& other) {
    const engine::Ref<Character2D> entering = Character2D::FromCollider(other);
    if (!entering || !entering->Alive() || !_character || !_character->IsEnemy(*entering)) return;
    // A character can enter with several colliders; a second entry in the list would count its
    // weights twice in the draw.
    if (std::find(_targetCharacters.begin(), _targetCharacters.end(), entering) ==
        _targetCharacters.end())
        _targetCharacters.push_back(entering);
}
