// The area-based AI: a control module of a platformer character. It remembers living enemies
// that enter its detection box; while idle (no rule running, no active state) it picks, by
// weighted chance, one rule whose area an enemy's predicted bounds overlap, and runs the rule's
// actions one after another, writing the character's input: walk toward the target, press and
// release action buttons, jump, wait. When a sequence is done the default sequence runs.
// Areas are in the AI object's space, so they turn with the character's facing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/object.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/physics2d/collider2d.h"
#include "engine/reflect/reflect.h"
#include "modules/platformer/character_modules.h"

class AreaBasedAIData : public engine::Object {
public:
    enum class ActionType : int32_t {
        /// Walks toward the target at the parameter's whole part (any unknown type does too).
        WalkInputX = 0,
        ActionPress = 1,
        ActionRelease = 2,
        /// Waits the parameter's seconds.
        WaitTime = 3,
        /// Waits until the character has no active state.
        WaitForAction = 4,
        JumpStart = 5,
        JumpEnd = 6,
        /// Waits while the target's predicted bounds overlap the rule's area, at most the
        /// parameter's seconds.
        WaitWhileTargetInside = 7,
    };

    struct Action {
        ActionType type = ActionType::WalkInputX;

        Action() = default;
        Action(ActionType type, float parameter) : type(type), _actionParameter(parameter) {}

        float ActionParameterF() const { return _actionParameter; }
        /// The parameter truncated toward zero.
        int32_t ActionParameterI() const { return static_cast<int32_t>(_actionParameter); }
        std::string ToString() const;

        REFLECT_STRUCT(AreaBasedAIData::Action, type, SERIALIZED(_actionParameter))

    private:
        float _actionParameter = 0.0f;
    };

    struct ActionSequence {
        engine::Array<Action> actions;

        REFLECT_STRUCT(AreaBasedAIData::ActionSequence, actions)
    };

    struct Rule {
        /// In the AI's space.
        engine::Rect area;
        float weight = 1.0f;
        ActionSequence actions;

        std::string ToString() const { return area.ToString(); }

        REFLECT_STRUCT(AreaBasedAIData::Rule, area, weight, actions)
    };

    engine::Array<Rule> rules;
    /// The detection box, in the AI's space.
    engine::Rect detectArea{-10.0f, -5.0f, 20.0f, 10.0f};
    /// A remembered enemy outside it is forgotten.
    engine::Rect releaseArea{-15.0f, -8.0f, 30.0f, 16.0f};
    ActionSequence defaultActions;

    REFLECT_DERIVED(AreaBasedAIData, engine::Object, rules, detectArea, releaseArea, defaultActions)
    REFLECT_MEMBER_ENUM(ActionType, WalkInputX, ActionPress, ActionRelease, WaitTime, WaitForAction,
                        JumpStart, JumpEnd, WaitWhileTargetInside)
};

class AreaBasedAI : public AControlModule {
public:
    engine::Ref<AreaBasedAIData> data;

    /// Back to the default sequence; makes the detection trigger on this object when enabled
    /// (putting the object on the trigger layer), drops it when disabled.
    void Initialize(Character2D& character) override;
    /// Picks a rule while idle, then runs one sequence step.
    void UpdateModule(Character2D& character) override;
    /// Runs the current action; a finished one takes effect now and the next runs next step.
    void UpdateModuleSequence(Character2D& character);
    /// The running rule's index; -1 for the default sequence.
    int32_t CurrentRuleId() const { return _activeSequence._ruleId; }
    /// Remembers a living enemy that enters the detection box.
    void OnTriggerEnter2D(const engine::Ref<engine::Collider2D>& other) override;
    int32_t RememberedCount() const { return static_cast<int32_t>(_targetCharacters.size()); }

    REFLECT_DERIVED(AreaBasedAI, AControlModule, data, SERIALIZED(_triggerLayer))

private:
    struct ActiveSequence {
        int32_t _ruleId = -1;
        int32_t _nextAction = 0;
        float _actionStartTime = 0.0f;
        engine::Vector3 _targetPos;

        bool DoingRule() const { return _ruleId >= 0; }
    };
    struct Candidate {
        int32_t ruleId = 0;
        float totalWeight = 0.0f;
        engine::Ref<Character2D> target;
    };

    const AreaBasedAIData::ActionSequence& CurrentActions() const;
    void SetDefaultSequence(Character2D& character);
    void TrySelectRule(Character2D& character);
    void StartRule(Character2D& character, const Candidate& candidate);
    void RefreshTargetPosition(Character2D& character);
    /// The enemy's bounds one step ahead (by this character's velocity), in this object's space.
    engine::Rect PredictedBounds(const Character2D& character, const Character2D& enemy) const;
    [[nodiscard]] bool RunAction(Character2D& character, const AreaBasedAIData::Action& action,
                                 float elapsed);

    int32_t _triggerLayer = 0;
    ActiveSequence _activeSequence;
    engine::Ref<engine::BoxCollider2D> _trigger;
    engine::Ref<Character2D> _character;
    /// In the order they were noticed.
    std::vector<engine::Ref<Character2D>> _targetCharacters;
    std::vector<Candidate> _tempCandidates;
};
