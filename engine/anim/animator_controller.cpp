/*
 * Turns authored animator controller data into a compiled model in which names are replaced by
 * hashes and indices, and checks the data on the way. Parameters and layers enter through
 * AddParameter and AddLayer, which validate first, extend a copy of the current model and then
 * swap it in. Layers refer to parameters by their index in the model, so a parameter has to be
 * added before the first layer that uses it. FromJson reads the same structures from JSON and
 * passes them through these two methods, so both routes obey the same rules. Broken rules surface
 * as ArgumentException, which FromJson hands to the JSON reader of the element concerned.
 */
#include "engine/anim/animator_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/anim/detail/animator_model.h"
#include "engine/base/errors.h"
#include "engine/core/json_reader.h"

namespace engine {

namespace {

using AnimModel = detail::AnimatorModel;
using ParamType = AnimatorControllerParameterType;
using Mode = AnimatorConditionMode;

// Decides whether a condition mode can test a parameter type. Equals and NotEqual take Int only,
// so a Float can be compared just with Greater and Less; Bool and Trigger share If and IfNot.
bool ConditionFits(Mode mode, ParamType type) {
    switch (mode) {
        case Mode::If:
        case Mode::IfNot:
            return type == ParamType::Bool || type == ParamType::Trigger;
        case Mode::Greater:
        case Mode::Less:
            return type == ParamType::Float || type == ParamType::Int;
        case Mode::Equals:
        case Mode::NotEqual:
            return type == ParamType::Int;
    }
    // Reached only by a mode value outside the listed enumerators, which then fits no type.
    return false;
}

// The finite test is needed besides the sign test: NaN < 0 is false, so NaN would otherwise pass
// as not negative. Zero is accepted either way.
void CheckNumber(float value, bool allowNegative, const std::string& what) {
    if (!std::isfinite(value) || (!allowNegative && value < 0.0f))
        throw ArgumentException(what + " must be a finite number" +
                                (allowNegative ? "." : ", not negative."));
}

// Returns the first match or -1. CompileLayer relies on "first" to detect duplicates.
int32_t StateIndex(const AnimatorControllerLayer& layer, const std::string& name) {
    for (size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

// Resolves one transition's names against the model's parameters and the authored layer, throwing
// with `where` as the prefix of the message. Destinations are looked up in the authored states,
// not the compiled ones, so a state can point to one that comes later in the list.
AnimModel::Transition CompileTransition(const AnimModel& model,
                                        const AnimatorControllerLayer& layer,
                                        const AnimatorStateTransition& t,
                                        const std::string& where) {
    AnimModel::Transition out{};
    if (t.isExit) {
        // -1 marks an exit. StateIndex also answers -1 for an unknown name, hence the check in the
        // other branch: without it a misspelled destination would turn into an exit. With states
        // Idle, Walk, Run, the destination "Run" becomes 2.
        out.destination = -1;
    } else {
        out.destination = StateIndex(layer, t.destinationState);
        if (out.destination < 0)
            throw ArgumentException(where + ": there is no state \"" + t.destinationState +
                                    "\" in the layer.");
    }
    // Either one is enough: an empty condition list is accepted when an exit time is set, and the
    // reverse.
    if (t.conditions.empty() && !t.hasExitTime)
        throw ArgumentException(where + ": a transition needs a condition or an exit time.");
    for (const AnimatorCondition& c : t.conditions) {
        const int32_t p = model.FindParameter(Animator::StringToHash(c.parameter));
        if (p < 0)
            throw ArgumentException(where + ": there is no parameter \"" + c.parameter + "\".");
        if (!ConditionFits(c.mode, model.parameters[static_cast<size_t>(p)].parameter.type))
            throw ArgumentException(where +
                                    ": the condition does not fit the type of parameter \"" +
                                    c.parameter + "\".");
        // Checked for every mode, so even an If condition is refused when its threshold is not
        // finite.
        CheckNumber(c.threshold, true, where + ": a condition's threshold");
        out.conditions.push_back({c.mode, p, c.threshold});
    }
    // The exit time is checked even when hasExitTime is false, so a value of -1 cannot serve as
    // "none". The offset alone may be negative.
    CheckNumber(t.exitTime, false, where + ": the exit time");
    CheckNumber(t.duration, false, where + ": the duration");
    CheckNumber(t.offset, true, where + ": the offset");
    out.hasExitTime = t.hasExitTime;
    out.exitTime = t.exitTime;
    out.hasFixedDuration = t.hasFixedDuration;
    out.duration = t.duration;
    out.offset = t.offset;
    out.canTransitionToSelf = t.canTransitionToSelf;
    out.userNameHash = Animator::StringToHash(t.name);
    return out;
}

// Builds the compiled layer without touching `model`, so a throw at any point leaves the
// controller as it was. State order is kept, because transitions and the default state refer to
// states by index.
AnimModel::Layer CompileLayer(const AnimModel& model, const AnimatorControllerLayer& layer) {
    const std::string where = "layer \"" + layer.name + "\"";
    // The layer name is the prefix of each state's full path; two layers of one name could hold
    // states with equal full path hashes.
    for (const auto& other : model.layers)
        if (other.name == layer.name)
            throw ArgumentException(where + ": a layer of that name exists.");
    CheckNumber(layer.defaultWeight, false, where + ": the default weight");
    AnimModel::Layer out{};
    out.name = layer.name;
    out.defaultWeight = layer.defaultWeight;
    for (size_t i = 0; i < layer.states.size(); ++i) {
        const AnimatorState& s = layer.states[i];
        const std::string at = where + ", state \"" + s.name + "\"";
        if (s.name.empty()) throw ArgumentException(where + ": a state needs a name.");
        // Finds duplicates by looking the name up again: for Idle, Walk, Idle the third state
        // (index 2) is found at 0, so it is refused.
        if (StateIndex(layer, s.name) != static_cast<int32_t>(i))
            throw ArgumentException(at + ": a second state of that name.");
        // A negative speed is allowed, a negative length is not; the length is checked even if a
        // motion replaces it below.
        CheckNumber(s.speed, true, at + ": the speed");
        CheckNumber(s.length, false, at + ": the length");
        AnimModel::State state{};
        state.name = s.name;
        state.shortNameHash = Animator::StringToHash(s.name);
        // State "Walk" in layer "Base" gets the hash of "Base.Walk".
        state.fullPathHash = Animator::StringToHash(layer.name + "." + s.name);
        state.tagHash = Animator::StringToHash(s.tag);
        // A motion overrides the authored length and loop flag. Both are copied from the clip
        // here, so the compiled state does not follow a later change of the clip.
        state.length = s.motion ? s.motion->Length() : s.length;
        state.loop = s.motion ? s.motion->IsLooping() : s.loop;
        state.speed = s.speed;
        // -1 stands for no speed parameter. A name that is given must belong to an existing Float
        // parameter.
        state.speedParameter = -1;
        if (!s.speedParameter.empty()) {
            state.speedParameter = model.FindParameter(Animator::StringToHash(s.speedParameter));
            if (state.speedParameter < 0 ||
                model.parameters[static_cast<size_t>(state.speedParameter)].parameter.type !=
                    ParamType::Float)
                throw ArgumentException(at + ": there is no float parameter \"" + s.speedParameter +
                                        "\".");
        }
        for (size_t t = 0; t < s.transitions.size(); ++t)
            state.transitions.push_back(CompileTransition(
                model, layer, s.transitions[t], at + ", transition " + std::to_string(t)));
        state.behaviours = s.behaviours;
        out.states.push_back(std::move(state));
    }
    for (size_t t = 0; t < layer.anyStateTransitions.size(); ++t)
        out.anyStateTransitions.push_back(
            CompileTransition(model, layer, layer.anyStateTransitions[t],
                              where + ", any-state transition " + std::to_string(t)));
    // An empty name selects the first state, or -1 when the layer has no states. A name that is
    // given must exist.
    if (layer.defaultState.empty()) {
        out.defaultState = layer.states.empty() ? -1 : 0;
    } else {
        out.defaultState = StateIndex(layer, layer.defaultState);
        if (out.defaultState < 0)
            throw ArgumentException(where + ": there is no default state \"" + layer.defaultState +
                                    "\".");
    }
    return out;
}

}  // namespace

// Starts with an empty model, so AddParameter and AddLayer can dereference _model without a null
// check.
RuntimeAnimatorController::RuntimeAnimatorController() : _model(std::make_shared<AnimModel>()) {}

RuntimeAnimatorController::~RuntimeAnimatorController() = default;

// Lists each clip once, in the order of first use through layers and states; states without a
// motion are skipped.
std::vector<Ref<AnimationClip>> AnimatorController::AnimationClips() const {
    std::vector<Ref<AnimationClip>> out;
    for (const auto& layer : _layers)
        for (const auto& state : layer.states)
            if (state.motion && std::find(out.begin(), out.end(), state.motion) == out.end())
                out.push_back(state.motion);
    return out;
}

Ref<AnimatorController> AnimatorController::Create(const std::string& name) {
    Ref<AnimatorController> controller = Object::Create<AnimatorController>();
    controller->SetName(name);
    return controller;
}

void AnimatorController::AddParameter(const AnimatorControllerParameter& parameter) {
    if (parameter.name.empty()) throw ArgumentException("A parameter needs a name.");
    const int32_t hash = Animator::StringToHash(parameter.name);
    // Compared by hash because conditions and speed parameters are resolved by hash: of two
    // different names with the same hash, a lookup could not tell which was meant.
    if (_model->FindParameter(hash) >= 0)
        throw ArgumentException("Parameter \"" + parameter.name +
                                "\": a parameter of that name (or hash) exists.");
    CheckNumber(parameter.defaultFloat, true, "Parameter \"" + parameter.name + "\": the default");
    // The model is copied and replaced, not edited, so whoever still holds the earlier pointer
    // sees no change. Appending keeps the indices stored in already compiled layers valid.
    auto model = std::make_shared<AnimModel>(*_model);
    model->parameters.push_back({parameter, hash});
    _parameters.push_back(parameter);
    _model = std::move(model);
}

void AnimatorController::AddParameter(const std::string& name,
                                      AnimatorControllerParameterType type) {
    AnimatorControllerParameter parameter;
    parameter.name = name;
    parameter.type = type;
    AddParameter(parameter);
}

void AnimatorController::AddLayer(const AnimatorControllerLayer& layer) {
    // Compiled before anything is changed: an invalid layer throws here and leaves _layers and
    // _model as they were. The pointer swap comes last, so the two lists stay in step.
    AnimModel::Layer compiled = CompileLayer(*_model, layer);
    auto model = std::make_shared<AnimModel>(*_model);
    model->layers.push_back(std::move(compiled));
    _layers.push_back(layer);
    _model = std::move(model);
}

namespace {

Mode ReadMode(const JsonReader& r) {
    return r.AsEnum<Mode>({{"If", Mode::If},
                           {"IfNot", Mode::IfNot},
                           {"Greater", Mode::Greater},
                           {"Less", Mode::Less},
                           {"Equals", Mode::Equals},
                           {"NotEqual", Mode::NotEqual}});
}

AnimatorStateTransition ReadTransition(const JsonReader& r) {
    r.ExpectObject();
    AnimatorStateTransition t;
    // Read first because it decides whether "destination" is required; for an exit a destination
    // in the JSON is not read.
    t.isExit = r.Bool("isExit", false);
    if (!t.isExit) t.destinationState = r.String("destination");
    t.name = r.String("name", "");
    for (const JsonReader& c : r.Array("conditions")) {
        c.ExpectObject();
        t.conditions.push_back(
            {ReadMode(c.Field("mode")), c.String("parameter"), c.Float("threshold", 0.0f)});
    }
    t.hasExitTime = r.Bool("hasExitTime", false);
    // The fallback is the value a default-constructed transition already has, so the defaults stay
    // in one place, the struct.
    t.exitTime = r.Float("exitTime", t.exitTime);
    t.hasFixedDuration = r.Bool("hasFixedDuration", t.hasFixedDuration);
    t.duration = r.Float("duration", t.duration);
    t.offset = r.Float("offset", 0.0f);
    t.canTransitionToSelf = r.Bool("canTransitionToSelf", true);
    return t;
}

AnimatorState ReadState(const JsonReader& r, const AnimatorControllerJsonOptions& options) {
    r.ExpectObject();
    AnimatorState s;
    s.name = r.String("name");
    s.tag = r.String("tag", "");
    s.length = r.Float("length", 1.0f);
    s.loop = r.Bool("loop", false);
    s.speed = r.Float("speed", 1.0f);
    s.speedParameter = r.String("speedParameter", "");
    // The clip is found by passing the "$ref" key to the caller's resolver. The length and loop
    // read above matter only without a motion, since CompileLayer prefers the clip's.
    if (r.Has("motion")) {
        JsonReader motion = r.Field("motion");
        const std::string key = motion.String("$ref");
        if (!options.resolve) motion.Fail("motions need an asset resolver");
        s.motion = options.resolve(key).As<AnimationClip>();
        if (!s.motion) motion.Fail("\"" + key + "\" is not an animation clip");
    }
    for (const JsonReader& b : r.Array("behaviours")) {
        if (!options.behaviour) b.Fail("state behaviours need a behaviour factory");
        // What is stored is a factory, not an instance; CompileLayer copies it into the model
        // without calling it.
        StateMachineBehaviourFactory factory = options.behaviour(b.Value(), b.Path());
        if (!factory) b.Fail("the behaviour factory made nothing");
        s.behaviours.push_back(std::move(factory));
    }
    for (const JsonReader& t : r.Array("transitions")) s.transitions.push_back(ReadTransition(t));
    return s;
}

AnimatorControllerParameter ReadParameter(const JsonReader& r) {
    r.ExpectObject();
    AnimatorControllerParameter p;
    p.name = r.String("name");
    p.type = r.Field("type").AsEnum<ParamType>({{"Float", ParamType::Float},
                                                {"Int", ParamType::Int},
                                                {"Bool", ParamType::Bool},
                                                {"Trigger", ParamType::Trigger}});
    // The type selects how "default" is read, so it must be known first. A trigger takes a bool;
    // the default fields of the other types keep their initial values.
    switch (p.type) {
        case ParamType::Float:
            p.defaultFloat = r.Float("default", 0.0f);
            break;
        case ParamType::Int:
            p.defaultInt = r.Int("default", 0);
            break;
        case ParamType::Bool:
        case ParamType::Trigger:
            p.defaultBool = r.Bool("default", false);
            break;
    }
    return p;
}

}  // namespace

Ref<AnimatorController> AnimatorController::FromJson(const nlohmann::json& json,
                                                     const AnimatorControllerJsonOptions& options) {
    std::string name;
    const JsonReader r = JsonReader::Asset(json, "AnimatorController", name, false);

    // Everything is read and checked on a controller that nobody sees until it is complete.
    auto controller = std::make_shared<AnimatorController>();
    // Parameters go in before the layers, whatever their order in the JSON, because AddLayer
    // resolves parameter names at once.
    for (const JsonReader& p : r.Array("parameters")) {
        try {
            controller->AddParameter(ReadParameter(p));
        } catch (const ArgumentException& e) {
            p.Fail(e.what());
        }
    }
    for (const JsonReader& l : r.Array("layers")) {
        l.ExpectObject();
        AnimatorControllerLayer layer;
        layer.name = l.String("name");
        layer.defaultWeight = l.Float("defaultWeight", 1.0f);
        layer.defaultState = l.String("defaultState", "");
        for (const JsonReader& s : l.Array("states")) layer.states.push_back(ReadState(s, options));
        for (const JsonReader& t : l.Array("anyStateTransitions"))
            layer.anyStateTransitions.push_back(ReadTransition(t));
        // Rule violations found while compiling know only layer and state names; passing the
        // message to `l` reports them through the reader of this layer.
        try {
            controller->AddLayer(layer);
        } catch (const ArgumentException& e) {
            l.Fail(e.what());
        }
    }

    // The named controller is created only after all input has passed. The three members are moved
    // together because the model's indices belong to these lists; the temporary is left with a
    // null model and must not be used afterwards.
    Ref<AnimatorController> out = Create(name);
    out->_parameters = std::move(controller->_parameters);
    out->_layers = std::move(controller->_layers);
    out->_model = std::move(controller->_model);
    return out;
}

}  // namespace engine
