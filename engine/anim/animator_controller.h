// Animator controllers as data: layers of states with their lengths, speeds and tags, typed
// parameters with defaults, and transitions (from a state or from any state) with conditions,
// durations and exit times. An Animator plays a controller; it takes the controller as it stands
// when it binds it (see Animator), so later edits reach an animator on its next bind.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/animation_clip.h"
#include "engine/anim/state_machine_behaviour.h"
#include "engine/core/object.h"

namespace engine {

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0.0f;
    int32_t defaultInt = 0;
    bool defaultBool = false;
};

/// If and IfNot test a bool or a trigger; Greater and Less a float or an int; Equals and
/// NotEqual an int.
enum class AnimatorConditionMode {
    If = 1,
    IfNot = 2,
    Greater = 3,
    Less = 4,
    Equals = 6,
    NotEqual = 7
};

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0.0f;
};

/// A transition is taken when all its conditions hold and, with an exit time, once the source
/// state has reached it. Triggers that its conditions test are reset when it is taken.
struct AnimatorStateTransition {
    /// A state of the same layer; ignored when `isExit`.
    std::string destinationState;
    /// Leaves for the layer's default state.
    bool isExit = false;
    std::vector<AnimatorCondition> conditions;
    /// The exit time is in normalized time of the source state. Below 1 on a looping state it
    /// is reached once in every cycle; otherwise once normalized time is at or past it.
    bool hasExitTime = false;
    float exitTime = 0.75f;
    /// Duration in seconds, or (when not fixed) in lengths of the source state.
    bool hasFixedDuration = true;
    float duration = 0.25f;
    /// Normalized time at which the destination starts.
    float offset = 0.0f;
    /// For transitions from any state: whether the destination may be the current state.
    bool canTransitionToSelf = true;
    /// Its own name, reported as the transition's user name hash.
    std::string name;
};

struct AnimatorState {
    std::string name;
    std::string tag;
    /// Rate of play, times the float parameter `speedParameter` when that is set.
    float speed = 1.0f;
    std::string speedParameter;
    /// The clip played; when set, the state takes the clip's length and looping as the state is
    /// added to its controller, in place of `length` and `loop`.
    Ref<AnimationClip> motion;
    /// Seconds; a state of length 0 counts its normalized time in seconds.
    float length = 1.0f;
    /// Whether the motion wraps at its end.
    bool loop = false;
    std::vector<AnimatorStateTransition> transitions;
    std::vector<StateMachineBehaviourFactory> behaviours;

    /// Attaches a behaviour whose per-animator instances are copies of `prototype`.
    template <class T>
    void AddBehaviour(T prototype = T{}) {
        behaviours.push_back(BehaviourFactoryOf<T>(std::move(prototype)));
    }
};

struct AnimatorControllerLayer {
    std::string name;
    float defaultWeight = 1.0f;
    /// Empty: the first state. A layer without states plays nothing.
    std::string defaultState;
    std::vector<AnimatorState> states;
    std::vector<AnimatorStateTransition> anyStateTransitions;
};

namespace detail {
struct AnimatorModel;
}

/// What an Animator plays.
class RuntimeAnimatorController : public Object {
public:
    RuntimeAnimatorController();
    ~RuntimeAnimatorController() override;

    /// The motions of the states, each once, in layer and state order.
    virtual std::vector<Ref<AnimationClip>> AnimationClips() const { return {}; }
    /// The compiled form an animator binds (never null).
    const std::shared_ptr<const detail::AnimatorModel>& Model() const { return _model; }

protected:
    std::shared_ptr<const detail::AnimatorModel> _model;
};

/// How AnimatorController::FromJson reaches what it cannot read by itself.
struct AnimatorControllerJsonOptions {
    /// Makes the behaviour described by one entry of a state's "behaviours" (`path` names the
    /// entry for error messages). Needed when some state has behaviours.
    std::function<StateMachineBehaviourFactory(const nlohmann::json& entry,
                                               const std::string& path)>
        behaviour;
    /// Finds the asset of a reference {"$ref": key} in a state's "motion". Needed when some
    /// state has a motion.
    std::function<Ref<Object>(const std::string& key)> resolve;
};

class AnimatorController : public RuntimeAnimatorController {
public:
    static Ref<AnimatorController> Create(const std::string& name);

    /// Adds a parameter; an empty or taken name is an ArgumentException.
    void AddParameter(const AnimatorControllerParameter& parameter);
    void AddParameter(const std::string& name, AnimatorControllerParameterType type);
    /// Adds a layer after the others. Its names, default state, transitions and conditions are
    /// checked against it and against the parameters added so far; a fault is an
    /// ArgumentException naming it, and nothing is added then.
    void AddLayer(const AnimatorControllerLayer& layer);

    std::vector<Ref<AnimationClip>> AnimationClips() const override;
    const std::vector<AnimatorControllerParameter>& Parameters() const { return _parameters; }
    const std::vector<AnimatorControllerLayer>& Layers() const { return _layers; }

    /// Reads a controller:
    ///   {"name", "parameters": [{"name", "type": "Float|Int|Bool|Trigger", "default"}],
    ///    "layers": [{"name", "defaultWeight", "defaultState",
    ///                "states": [{"name", "tag", "length", "loop", "speed", "speedParameter",
    ///                            "motion": {"$ref"}, "behaviours": [...], "transitions": [T]}],
    ///                "anyStateTransitions": [T]}]}
    /// with T = {"destination" | "isExit": true, "name", "conditions": [{"mode", "parameter",
    /// "threshold"}], "hasExitTime", "exitTime", "hasFixedDuration", "duration", "offset",
    /// "canTransitionToSelf"}. Bad input raises FormatException naming the place; no controller
    /// is made then.
    static Ref<AnimatorController> FromJson(const nlohmann::json& json,
                                            const AnimatorControllerJsonOptions& options = {});

private:
    std::vector<AnimatorControllerParameter> _parameters;
    std::vector<AnimatorControllerLayer> _layers;
};

}  // namespace engine
