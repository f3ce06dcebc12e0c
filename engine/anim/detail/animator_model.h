// Internal to engine/anim: the compiled, unchanging form of an animator controller that
// animators bind. Names are resolved to indices and hashes once, when a layer is added.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/animator_controller.h"

namespace engine::detail {

struct AnimatorModel {
    struct Condition {
        AnimatorConditionMode mode;
        int32_t parameter;  // index into parameters
        float threshold;
    };
    struct Transition {
        int32_t destination;  // state index; -1 for the layer's default state (an exit)
        std::vector<Condition> conditions;
        bool hasExitTime;
        float exitTime;
        bool hasFixedDuration;
        float duration;
        float offset;
        bool canTransitionToSelf;
        int32_t userNameHash;
    };
    struct State {
        std::string name;
        int32_t shortNameHash;
        int32_t fullPathHash;
        int32_t tagHash;
        float length;
        bool loop;
        float speed;
        int32_t speedParameter;  // index into parameters, -1 for none
        std::vector<Transition> transitions;
        std::vector<StateMachineBehaviourFactory> behaviours;
    };
    struct Layer {
        std::string name;
        float defaultWeight;
        int32_t defaultState;  // -1 for a layer without states
        std::vector<State> states;
        std::vector<Transition> anyStateTransitions;
    };
    struct Parameter {
        AnimatorControllerParameter parameter;
        int32_t nameHash;
    };

    std::vector<Parameter> parameters;
    std::vector<Layer> layers;

    /// The parameter of that name hash, or -1.
    int32_t FindParameter(int32_t nameHash) const {
        for (size_t i = 0; i < parameters.size(); ++i)
            if (parameters[i].nameHash == nameHash) return static_cast<int32_t>(i);
        return -1;
    }
    /// The state of `layer` whose short name hash or full path hash is `hash`, or -1.
    int32_t FindState(size_t layer, int32_t hash) const {
        const auto& states = layers[layer].states;
        for (size_t i = 0; i < states.size(); ++i)
            if (states[i].shortNameHash == hash || states[i].fullPathHash == hash)
                return static_cast<int32_t>(i);
        return -1;
    }
};

}  // namespace engine::detail
