/*
 * Runs the layered state machines of an animator controller: each tick advances the playing
 * states, takes transitions and calls the states' behaviours. The model is shared and constant,
 * while Bind builds a Runtime holding what changes: slots, requests, weights and parameter values.
 * Parameter setters write to that Runtime at once, whereas Play and CrossFade leave a request that
 * Update applies layer by layer. Behaviours receive the animator itself and may change it in the
 * middle of an update, so their calls go through Fire, whose Flow result tells the caller whether
 * to go on, leave the layer or stop altogether.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "engine/anim/detail/animator_model.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/tick_list.h"
#include "engine/core/time.h"

REFLECT_DEFINE(engine::Animator)

namespace engine {

using AnimModel = detail::AnimatorModel;
using ParamType = AnimatorControllerParameterType;

// A state as it plays on a layer; state -1 marks an empty slot. Bind places the default state with
// `entered` false so that the first update calls its OnStateEnter, while slots made by requests
// and transitions are marked entered from the start.
struct Animator::Slot {
    int32_t state = -1;
    float normalizedTime = 0.0f;
    bool entered = false;
    uint32_t enteredPass = 0;  // the layer pass in which it entered
};

// Each parameter has all three fields, and its declared type decides which one counts. Bool and
// Trigger share `b`.
struct Animator::ParameterValue {
    float f = 0.0f;
    int32_t i = 0;
    bool b = false;
};

/// A Play or CrossFade asked for by code, applied at the layer's next update: the state, where
/// it starts (kKeepTime as in Play) and how long the fade to it runs (0 or less: a switch).
struct Animator::StateRequest {
    int32_t state = -1;
    float time = kKeepTime;
    DurationUnit timeUnit = DurationUnit::Normalized;
    float duration = 0.0f;
    DurationUnit durationUnit = DurationUnit::Normalized;
    float transitionTime = 0.0f;  // where the fade's progress starts
};

// The behaviour instances made for one model. The set outlives a Runtime, so binding again to the
// same model finds the same instances with whatever they have stored. Holding the model also keeps
// its address from being reused, which makes the pointer comparison in Bind reliable.
struct Animator::BehaviourSet {
    std::shared_ptr<const AnimModel> model;
    std::vector<std::vector<std::vector<std::shared_ptr<StateMachineBehaviour>>>>
        perState;  // [layer][state]
    std::vector<std::shared_ptr<StateMachineBehaviour>> all;
};

namespace {

/// How a transition runs: its length in seconds and what it reports of itself.
struct TransitionRun {
    // Above zero for a started transition, because ApplyRequest and TakeTransition treat other
    // lengths as a direct switch. UpdateLayer divides by it.
    float seconds = 0.0f;
    DurationUnit unit = DurationUnit::Fixed;
    float duration = 0.0f;  // in `unit`
    bool anyState = false;
    int32_t userNameHash = 0;
};

struct LayerRuntime {
    float weight = 1.0f;
    uint32_t pass = 0;  // counts the updates of this layer, nested ones included
    // The running transition.
    bool inTransition = false;
    float progress = 0.0f;
    TransitionRun run;
};

// Each entry is one byte value put through the eight bit steps of the reflected CRC-32, so that
// StringToHash needs a single lookup per character.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

// Bool and Trigger may stand in for each other, so SetBool works on a trigger. Int and Float do
// not mix.
bool Compatible(ParamType actual, ParamType asked) {
    const auto boolish = [](ParamType t) {
        return t == ParamType::Bool || t == ParamType::Trigger;
    };
    return actual == asked || (boolish(actual) && boolish(asked));
}

const char* kNotPlaying = "Animator is not playing an AnimatorController";

}  // namespace

struct Animator::Runtime {
    std::shared_ptr<const AnimModel> model;
    std::shared_ptr<const BehaviourSet> behaviours;
    std::vector<LayerRuntime> layers;
    std::vector<Slot> current;                          // per layer
    std::vector<Slot> next;                             // per layer, while a transition runs
    std::vector<std::optional<StateRequest>> requests;  // per layer
    // Runs parallel to model->parameters: conditions and speed parameters index straight into it,
    // so its size and order must match the model.
    std::vector<ParameterValue> values;

    /// Starts `run` on `layer` toward `entering`, its progress at `progress`.
    void StartTransition(size_t layer, const Slot& entering, float progress,
                         const TransitionRun& run) {
        next[layer] = entering;
        LayerRuntime& l = layers[layer];
        l.inTransition = true;
        l.progress = progress;
        l.run = run;
    }

    float Multiplier(const AnimModel::State& s) const {
        return s.speedParameter >= 0 ? values[static_cast<size_t>(s.speedParameter)].f : 1.0f;
    }
    /// Normalized time gained per second of animator time.
    float Rate(size_t layer, int32_t state) const {
        const AnimModel::State& s = model->layers[layer].states[static_cast<size_t>(state)];
        // A state with speed 2, multiplier 1.5 and length 4 gains 2 * 1.5 / 4 = 0.75 per second. A
        // length of zero counts as one second, which avoids a division by zero.
        return s.speed * Multiplier(s) / (s.length > 0.0f ? s.length : 1.0f);
    }
    bool Holds(const AnimModel::Condition& c) const {
        const ParameterValue& v = values[static_cast<size_t>(c.parameter)];
        const bool isInt =
            model->parameters[static_cast<size_t>(c.parameter)].parameter.type == ParamType::Int;
        // Thresholds are floats, so an Int is converted before it is compared.
        const float number = isInt ? static_cast<float>(v.i) : v.f;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                return v.b;
            case AnimatorConditionMode::IfNot:
                return !v.b;
            case AnimatorConditionMode::Greater:
                return number > c.threshold;
            case AnimatorConditionMode::Less:
                return number < c.threshold;
            case AnimatorConditionMode::Equals:
                return number == c.threshold;
            case AnimatorConditionMode::NotEqual:
                return number != c.threshold;
        }
        return false;
    }
};

namespace {

/// Whether an exit time is reached by a step of normalized time from `before` to `after`.
bool ExitTimeReached(bool loop, float exitTime, float before, float after) {
    // In a looping state an exit time below 1 comes round once per cycle and has to be crossed by
    // this very step. In other cases it is a fixed point in normalized time that stays reached
    // once passed.
    if (loop && exitTime < 1.0f) {
        if (!(after > before)) return false;
        const float cycle =
            std::floor(after - exitTime);  // the last cycle whose exit point is reached
        // With exit time 0.75, a step from 1.5 to 1.8 finds cycle 1 and its point 1.75 lies after
        // 1.5, so it counts. A step from 1.8 to 2.2 also finds cycle 1, but 1.75 was passed
        // earlier. A point hit exactly at the end of a step counts there and not again in the
        // next.
        return cycle >= 0.0f && cycle + exitTime > before;
    }
    return after >= exitTime;
}

}  // namespace

// Both ticks walk the same list, and the update mode picks the one that serves an animator.
// Without that test an animator would advance in both the frame and the physics phase.
struct AnimatorSystem {
    static void Tick(bool physics) {
        TickListOf<Animator>().ForEach([physics](Animator& a) {
            if (!a.IsLive()) return;
            const AnimatorUpdateMode mode = a._updateMode;
            if ((mode == AnimatorUpdateMode::AnimatePhysics) != physics) return;
            a.Update(mode == AnimatorUpdateMode::UnscaledTime ? Time::UnscaledDeltaTime()
                                                              : Time::DeltaTime());
        });
    }
    static void TickFrame() { Tick(false); }
    static void TickPhysics() { Tick(true); }
};

// ---- hashes and state information

int32_t Animator::StringToHash(std::string_view name) {
    // CRC-32 with its usual start value and final inversion; an empty name gives 0. Parameters and
    // states are looked up by this hash, so it must agree with the hashes stored in the model.
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : name) crc = kCrcTable[(crc ^ static_cast<uint8_t>(ch)) & 0xFFu] ^ (crc >> 8);
    return static_cast<int32_t>(crc ^ 0xFFFFFFFFu);
}

bool AnimatorStateInfo::IsName(std::string_view name) const {
    const int32_t hash = Animator::StringToHash(name);
    // Either form matches, so a short name can fit states of that name on several layers.
    return hash == _fullPathHash || hash == _shortNameHash;
}

bool AnimatorStateInfo::IsTag(std::string_view tag) const {
    return Animator::StringToHash(tag) == _tagHash;
}

AnimatorStateInfo Animator::InfoOf(const Runtime& rt, size_t layer, const Slot& slot) const {
    AnimatorStateInfo info;
    if (slot.state < 0) return info;
    const AnimModel::State& s = rt.model->layers[layer].states[static_cast<size_t>(slot.state)];
    info._fullPathHash = s.fullPathHash;
    info._shortNameHash = s.shortNameHash;
    info._tagHash = s.tagHash;
    info._normalizedTime = slot.normalizedTime;
    info._length = s.length;
    info._speed = s.speed;
    // Read from the parameter now: the info is a snapshot and does not follow later changes.
    info._speedMultiplier = rt.Multiplier(s);
    info._loop = s.loop;
    return info;
}

// ---- life

Animator::Animator() {
    // Animators that follow physics run before the physics step of each fixed step.
    static const int physics =
        PlayerLoop::AddSystem(LoopPhase::FixedPhysics3D, &AnimatorSystem::TickPhysics, -100);
    (void)physics;
    // The list is given a plain `this`, so the destructor has to take it out again. Animators that
    // follow physics are on it too, since TickPhysics walks the same list.
    TickListOf<Animator>().Add(this, LoopPhase::Animators, &AnimatorSystem::TickFrame);
}

Animator::~Animator() { TickListOf<Animator>().Remove(this); }

void Animator::SetRuntimeAnimatorController(const Ref<RuntimeAnimatorController>& controller) {
    _controller = controller;
    // Dropped even when the animator is not live, so no state of the old controller remains.
    // Binding then waits for EngineEnable.
    _runtime.reset();
    if (IsLive()) Bind();
}

bool Animator::IsInitialized() const { return _runtime != nullptr && IsLive(); }

void Animator::Rebind() {
    if (IsLive()) Bind();
}

void Animator::EngineEnable() {
    Behaviour::EngineEnable();
    // A Runtime kept through the disable goes on from where it stood; a new one is built when
    // there is none.
    if (!_runtime && IsLive()) Bind();
}

void Animator::EngineDisable() {
    // The behaviour set is left in place, so enabling again with the same model reuses its
    // instances.
    if (!_keepStateOnDisable) _runtime.reset();
    Behaviour::EngineDisable();
}

void Animator::Bind() {
    // Binding starts everything over: default states, weights and parameter values, and no pending
    // requests. An update under way holds its own pointer to the old Runtime, which therefore
    // stays alive until that update returns.
    _runtime.reset();
    if (!_controller) return;
    std::shared_ptr<const AnimModel> model = _controller->Model();
    if (!_behaviours || _behaviours->model != model) {
        auto set = std::make_shared<BehaviourSet>();
        set->model = model;
        for (const auto& layer : model->layers) {
            auto& states = set->perState.emplace_back();
            for (const auto& state : layer.states) {
                // Every state gets a list, even an empty one, so that perState can be indexed by
                // the model's layer and state numbers.
                auto& list = states.emplace_back();
                for (const auto& factory : state.behaviours) {
                    std::shared_ptr<StateMachineBehaviour> instance;
                    Guarded([&] { instance = factory(); });
                    // A factory that yields no instance is passed over, and the state keeps its
                    // other behaviours.
                    if (!instance) continue;
                    list.push_back(instance);
                    set->all.push_back(std::move(instance));
                }
            }
        }
        _behaviours = std::move(set);
    }
    auto rt = std::make_shared<Runtime>();
    rt->model = model;
    // The Runtime shares ownership of the set, so a Fire walking one of its lists is not cut off
    // when a callback binds another model and _behaviours is replaced.
    rt->behaviours = _behaviours;
    for (const auto& layer : model->layers) {
        LayerRuntime& l = rt->layers.emplace_back();
        l.weight = layer.defaultWeight;
        rt->current.push_back(Slot{layer.defaultState, 0.0f, false, 0});
        rt->next.emplace_back();
        rt->requests.emplace_back();
    }
    for (const auto& p : model->parameters) {
        ParameterValue& v = rt->values.emplace_back();
        v.f = p.parameter.defaultFloat;
        v.i = p.parameter.defaultInt;
        v.b = p.parameter.defaultBool;
    }
    // Published last, when every array has the size the model asks for.
    _runtime = std::move(rt);
}

const std::vector<std::shared_ptr<StateMachineBehaviour>>& Animator::GetBehaviours() const {
    static const std::vector<std::shared_ptr<StateMachineBehaviour>> none;
    // The reference points into the current set and goes stale when Bind replaces that set.
    return _behaviours ? _behaviours->all : none;
}

// ---- parameters

int32_t Animator::FindParameter(int32_t id, std::string_view name, ParamType type) const {
    if (!_runtime) {
        Debug::LogWarning(kNotPlaying);
        return -1;
    }
    // Callers that have just an id pass an empty name, and the warnings then show the hash.
    const std::string label = name.empty() ? "Hash " + std::to_string(id) : std::string(name);
    const int32_t p = _runtime->model->FindParameter(id);
    if (p < 0) {
        Debug::LogWarning("Parameter '" + label + "' does not exist.");
        return -1;
    }
    if (!Compatible(_runtime->model->parameters[static_cast<size_t>(p)].parameter.type, type)) {
        Debug::LogWarning("Parameter '" + label + "' is of another type.");
        return -1;
    }
    return p;
}

void Animator::SetParameter(int32_t id, std::string_view name, ParamType type, float f, int32_t i,
                            bool b) {
    const int32_t p = FindParameter(id, name, type);
    if (p < 0) return;
    // The write takes effect at once, so a parameter set in OnStateEnter on the first update can
    // already satisfy a transition tested later in that same pass.
    ParameterValue& v = _runtime->values[static_cast<size_t>(p)];
    switch (type) {
        case ParamType::Float:
            v.f = f;
            break;
        case ParamType::Int:
            v.i = i;
            break;
        case ParamType::Bool:
        case ParamType::Trigger:
            v.b = b;
            break;
    }
}

const Animator::ParameterValue* Animator::ValueOf(int32_t id, std::string_view name,
                                                  ParamType type) const {
    const int32_t p = FindParameter(id, name, type);
    // Points into the Runtime's values, so it must not be kept past the next Bind; the getters
    // read it at once.
    return p < 0 ? nullptr : &_runtime->values[static_cast<size_t>(p)];
}

namespace {
template <class V>
const V& Read(const V* value) {
    // A failed lookup reads as zeros, which lets the getters answer 0 or false after the warning
    // without a null test of their own.
    static const V none{};
    return value ? *value : none;
}
}  // namespace

void Animator::SetFloat(std::string_view name, float value) {
    // The lookup goes by the hash; the name is passed along for the warning text.
    SetParameter(StringToHash(name), name, ParamType::Float, value, 0, false);
}
void Animator::SetFloat(int32_t id, float value) {
    SetParameter(id, {}, ParamType::Float, value, 0, false);
}
float Animator::GetFloat(std::string_view name) const {
    return Read(ValueOf(StringToHash(name), name, ParamType::Float)).f;
}
float Animator::GetFloat(int32_t id) const { return Read(ValueOf(id, {}, ParamType::Float)).f; }
void Animator::SetInteger(std::string_view name, int32_t value) {
    SetParameter(StringToHash(name), name, ParamType::Int, 0.0f, value, false);
}
void Animator::SetInteger(int32_t id, int32_t value) {
    SetParameter(id, {}, ParamType::Int, 0.0f, value, false);
}
int32_t Animator::GetInteger(std::string_view name) const {
    return Read(ValueOf(StringToHash(name), name, ParamType::Int)).i;
}
int32_t Animator::GetInteger(int32_t id) const { return Read(ValueOf(id, {}, ParamType::Int)).i; }
void Animator::SetBool(std::string_view name, bool value) {
    SetParameter(StringToHash(name), name, ParamType::Bool, 0.0f, 0, value);
}
void Animator::SetBool(int32_t id, bool value) {
    SetParameter(id, {}, ParamType::Bool, 0.0f, 0, value);
}
bool Animator::GetBool(std::string_view name) const {
    return Read(ValueOf(StringToHash(name), name, ParamType::Bool)).b;
}
bool Animator::GetBool(int32_t id) const { return Read(ValueOf(id, {}, ParamType::Bool)).b; }
// The trigger stays set until a transition with a condition on it is taken, or until it is reset.
void Animator::SetTrigger(std::string_view name) {
    SetParameter(StringToHash(name), name, ParamType::Trigger, 0.0f, 0, true);
}
void Animator::SetTrigger(int32_t id) { SetParameter(id, {}, ParamType::Trigger, 0.0f, 0, true); }
void Animator::ResetTrigger(std::string_view name) {
    SetParameter(StringToHash(name), name, ParamType::Trigger, 0.0f, 0, false);
}
void Animator::ResetTrigger(int32_t id) {
    SetParameter(id, {}, ParamType::Trigger, 0.0f, 0, false);
}

std::vector<AnimatorControllerParameter> Animator::Parameters() const {
    std::vector<AnimatorControllerParameter> out;
    if (_runtime)
        for (const auto& p : _runtime->model->parameters) out.push_back(p.parameter);
    return out;
}

int32_t Animator::ParameterCount() const {
    return _runtime ? static_cast<int32_t>(_runtime->model->parameters.size()) : 0;
}

// ---- layers

int32_t Animator::LayerCount() const {
    return _runtime ? static_cast<int32_t>(_runtime->layers.size()) : 0;
}

bool Animator::CheckLayer(int32_t layerIndex) const {
    // A missing Runtime gives a silent false, while a bad index is logged. After true, callers may
    // use _runtime and the index unchecked.
    if (!_runtime) return false;
    if (layerIndex < 0 || layerIndex >= LayerCount()) {
        Debug::LogError("Invalid Layer Index '" + std::to_string(layerIndex) + "'");
        return false;
    }
    return true;
}

std::string Animator::GetLayerName(int32_t layerIndex) const {
    return CheckLayer(layerIndex) ? _runtime->model->layers[static_cast<size_t>(layerIndex)].name
                                  : std::string();
}

int32_t Animator::GetLayerIndex(std::string_view layerName) const {
    // LayerCount is 0 without a Runtime, which keeps the loop from touching a null pointer. The
    // first layer of that name wins.
    for (int32_t i = 0; i < LayerCount(); ++i)
        if (_runtime->model->layers[static_cast<size_t>(i)].name == layerName) return i;
    return -1;
}

float Animator::GetLayerWeight(int32_t layerIndex) const {
    return CheckLayer(layerIndex) ? _runtime->layers[static_cast<size_t>(layerIndex)].weight : 0.0f;
}

void Animator::SetLayerWeight(int32_t layerIndex, float weight) {
    // The weight is stored as given, without clamping. UpdateLayer runs the layer's state machine
    // the same way at any weight.
    if (CheckLayer(layerIndex)) _runtime->layers[static_cast<size_t>(layerIndex)].weight = weight;
}

bool Animator::HasState(int32_t layerIndex, int32_t stateId) const {
    return CheckLayer(layerIndex) &&
           _runtime->model->FindState(static_cast<size_t>(layerIndex), stateId) >= 0;
}

// ---- requests

bool Animator::FindTarget(int32_t stateHash, int32_t& layer, int32_t& state) const {
    if (!IsInitialized()) {
        Debug::LogWarning(kNotPlaying);
        return false;
    }
    // `layer` is input and output: -1 searches the layers from 0 up and is replaced by the first
    // one that has the state. Other negative values fail in CheckLayer.
    if (layer == -1) {
        for (int32_t i = 0; i < LayerCount(); ++i) {
            state = _runtime->model->FindState(static_cast<size_t>(i), stateHash);
            if (state >= 0) {
                layer = i;
                return true;
            }
        }
    } else {
        if (!CheckLayer(layer)) return false;
        state = _runtime->model->FindState(static_cast<size_t>(layer), stateHash);
        if (state >= 0) return true;
    }
    Debug::LogWarning("Animator.GotoState: State could not be found");
    return false;
}

void Animator::Request(int32_t stateHash, int32_t layer, const StateRequest& request) {
    int32_t state = -1;
    if (!FindTarget(stateHash, layer, state)) return;
    std::optional<StateRequest>& slot = _runtime->requests[static_cast<size_t>(layer)];
    // A layer holds one pending request, so a later call replaces an earlier one. The target was
    // looked up first, so a call for an unknown state leaves the earlier request alone.
    slot = request;
    slot->state = state;
}

void Animator::Play(std::string_view stateName, int32_t layer, float normalizedTime) {
    Play(StringToHash(stateName), layer, normalizedTime);
}
void Animator::Play(int32_t stateNameHash, int32_t layer, float normalizedTime) {
    // The duration stays at its default of 0, which ApplyRequest carries out as a direct switch.
    Request(stateNameHash, layer, {.time = normalizedTime});
}
void Animator::PlayInFixedTime(std::string_view stateName, int32_t layer, float fixedTime) {
    PlayInFixedTime(StringToHash(stateName), layer, fixedTime);
}
void Animator::PlayInFixedTime(int32_t stateNameHash, int32_t layer, float fixedTime) {
    Request(stateNameHash, layer, {.time = fixedTime, .timeUnit = DurationUnit::Fixed});
}
void Animator::CrossFade(std::string_view stateName, float normalizedTransitionDuration,
                         int32_t layer, float normalizedTimeOffset,
                         float normalizedTransitionTime) {
    CrossFade(StringToHash(stateName), normalizedTransitionDuration, layer, normalizedTimeOffset,
              normalizedTransitionTime);
}
void Animator::CrossFade(int32_t stateHashName, float normalizedTransitionDuration, int32_t layer,
                         float normalizedTimeOffset, float normalizedTransitionTime) {
    Request(stateHashName, layer,
            {.time = normalizedTimeOffset,
             .duration = normalizedTransitionDuration,
             .transitionTime = normalizedTransitionTime});
}
void Animator::CrossFadeInFixedTime(std::string_view stateName, float fixedTransitionDuration,
                                    int32_t layer, float fixedTimeOffset,
                                    float normalizedTransitionTime) {
    CrossFadeInFixedTime(StringToHash(stateName), fixedTransitionDuration, layer, fixedTimeOffset,
                         normalizedTransitionTime);
}
void Animator::CrossFadeInFixedTime(int32_t stateHashName, float fixedTransitionDuration,
                                    int32_t layer, float fixedTimeOffset,
                                    float normalizedTransitionTime) {
    Request(stateHashName, layer,
            {.time = fixedTimeOffset,
             .timeUnit = DurationUnit::Fixed,
             .duration = fixedTransitionDuration,
             .durationUnit = DurationUnit::Fixed,
             .transitionTime = normalizedTransitionTime});
}

// ---- queries

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int32_t layerIndex) const {
    if (!CheckLayer(layerIndex)) return {};
    return InfoOf(*_runtime, static_cast<size_t>(layerIndex),
                  _runtime->current[static_cast<size_t>(layerIndex)]);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int32_t layerIndex) const {
    if (!CheckLayer(layerIndex) || !_runtime->layers[static_cast<size_t>(layerIndex)].inTransition)
        return {};
    return InfoOf(*_runtime, static_cast<size_t>(layerIndex),
                  _runtime->next[static_cast<size_t>(layerIndex)]);
}

bool Animator::IsInTransition(int32_t layerIndex) const {
    return CheckLayer(layerIndex) && _runtime->layers[static_cast<size_t>(layerIndex)].inTransition;
}

AnimatorTransitionInfo Animator::GetAnimatorTransitionInfo(int32_t layerIndex) const {
    AnimatorTransitionInfo info;
    if (!CheckLayer(layerIndex)) return info;
    const size_t li = static_cast<size_t>(layerIndex);
    const LayerRuntime& l = _runtime->layers[li];
    if (!l.inTransition) return info;
    const AnimModel::Layer& layer = _runtime->model->layers[li];
    const AnimModel::State& from = layer.states[static_cast<size_t>(_runtime->current[li].state)];
    const AnimModel::State& to = layer.states[static_cast<size_t>(_runtime->next[li].state)];
    // For a layer "Base" going from "Idle" to "Run", the full path hashed is "Base.Idle ->
    // Base.Run" and the name is "Idle -> Run".
    info._fullPathHash =
        StringToHash(layer.name + "." + from.name + " -> " + layer.name + "." + to.name);
    info._nameHash = StringToHash(from.name + " -> " + to.name);
    info._userNameHash = l.run.userNameHash;
    info._durationUnit = l.run.unit;
    info._duration = l.run.duration;
    info._normalizedTime = l.progress;
    info._anyState = l.run.anyState;
    return info;
}

// ---- the update

void Animator::Update(float deltaTime) {
    if (!IsInitialized()) return;
    // Callbacks may bind the animator again and replace _runtime. This copy keeps the Runtime
    // being walked alive and lets Fire test with Still whether to go on.
    const std::shared_ptr<Runtime> rt = _runtime;
    // Holds the animator itself until the loop ends, in case a callback lets go of the last other
    // reference. Unlike shared_from_this, this gives null instead of throwing when no shared
    // pointer owns the object.
    const std::shared_ptr<Object> keep = weak_from_this().lock();
    const float step = deltaTime * _speed;
    // LayerDone ends the work on one layer and the next still runs; Stop ends the whole update.
    for (size_t li = 0; li < rt->layers.size(); ++li)
        if (UpdateLayer(rt, li, step) == Flow::Stop) return;
}

// Calls one kind of callback on each behaviour of a state and reports how the caller may proceed.
// Callers build `info` beforehand, so all behaviours of the state see the same values even if one
// of them changes the slot.
Animator::Flow Animator::Fire(const std::shared_ptr<Runtime>& rt, size_t layer, uint32_t pass,
                              int32_t state, const AnimatorStateInfo& info, Callback kind) {
    const auto& list = rt->behaviours->perState[layer][static_cast<size_t>(state)];
    const int32_t layerIndex = static_cast<int32_t>(layer);
    for (const auto& behaviour : list) {
        Guarded([&] {
            switch (kind) {
                case Callback::Enter:
                    behaviour->OnStateEnter(*this, info, layerIndex);
                    break;
                case Callback::Update:
                    behaviour->OnStateUpdate(*this, info, layerIndex);
                    break;
                case Callback::Exit:
                    behaviour->OnStateExit(*this, info, layerIndex);
                    break;
            }
        });
        // Tested after each behaviour, not once at the end, so that the remaining ones are not
        // called for a Runtime that no longer applies.
        if (!Still(rt)) return Flow::Stop;
    }
    // A callback that called Update has raised the layer's pass. The nested update has then
    // already advanced this layer, and the caller's before and after times are out of date, so the
    // caller must leave the layer.
    return rt->layers[layer].pass == pass ? Flow::Go : Flow::LayerDone;
}

// One pass over a layer: first entry, pending request, time step, end of a finished transition,
// choice of a new one, then update callbacks. Each step that can run callbacks returns a Flow, and
// anything but Go has to end the pass at once.
Animator::Flow Animator::UpdateLayer(const std::shared_ptr<Runtime>& rt, size_t li, float dt) {
    if (rt->model->layers[li].states.empty()) return Flow::Go;
    const uint32_t pass = ++rt->layers[li].pass;
    Flow flow = Flow::Go;

    // The first state of a fresh binding enters on the first update.
    if (!rt->current[li].entered) {
        // Marked before the callback, so that an Update called from OnStateEnter does not enter
        // the state a second time.
        rt->current[li].entered = true;
        rt->current[li].enteredPass = pass;
        if ((flow = Fire(rt, li, pass, rt->current[li].state, InfoOf(*rt, li, rt->current[li]),
                         Callback::Enter)) != Flow::Go)
            return flow;
    }
    // Applied before the time step, so the requested state already advances in this pass. Played
    // from 0 with length 2, speed 1 and a step of 0.5 seconds, it enters at 0 and stands at 0.25
    // afterwards.
    if (rt->requests[li] && (flow = ApplyRequest(rt, li, pass)) != Flow::Go) return flow;

    // Time.
    LayerRuntime& l = rt->layers[li];
    Slot& current = rt->current[li];
    float before = current.normalizedTime;
    current.normalizedTime += dt * rt->Rate(li, current.state);
    float after = current.normalizedTime;
    if (l.inTransition) {
        Slot& next = rt->next[li];
        const float nextBefore = next.normalizedTime;
        next.normalizedTime += dt * rt->Rate(li, next.state);
        // Progress follows the animator's time, not the speed of either state. A fade of 0.25
        // seconds gains 0.2 from a step of 0.05.
        l.progress += dt / l.run.seconds;
        if (l.progress >= 1.0f) {
            // Copied because `current` is overwritten next. The layer is brought into its final
            // form before OnStateExit runs, so the callback already sees the destination as the
            // current state.
            const Slot source = current;
            current = next;
            next = Slot{};
            l.inTransition = false;
            l.progress = 0.0f;
            // From here the two times must describe the new current state; otherwise its exit
            // times would be tested against the movement of the state that has just left.
            before = nextBefore;
            after = current.normalizedTime;
            if ((flow = Fire(rt, li, pass, source.state, InfoOf(*rt, li, source),
                             Callback::Exit)) != Flow::Go)
                return flow;
        }
    }

    // A running transition is not interrupted by another one from the model; a request can do
    // that. When a transition has just ended, the next may start in the same pass.
    if (!rt->layers[li].inTransition &&
        (flow = TakeTransition(rt, li, pass, before, after)) != Flow::Go)
        return flow;

    // Updates of the states that play and did not enter in this update.
    if (rt->current[li].enteredPass != pass) {
        const Slot slot = rt->current[li];
        if ((flow = Fire(rt, li, pass, slot.state, InfoOf(*rt, li, slot), Callback::Update)) !=
            Flow::Go)
            return flow;
    }
    if (rt->layers[li].inTransition && rt->next[li].enteredPass != pass) {
        const Slot slot = rt->next[li];
        if ((flow = Fire(rt, li, pass, slot.state, InfoOf(*rt, li, slot), Callback::Update)) !=
            Flow::Go)
            return flow;
    }
    return Flow::Go;
}

Animator::Flow Animator::ApplyRequest(const std::shared_ptr<Runtime>& rt, size_t li,
                                      uint32_t pass) {
    LayerRuntime& l = rt->layers[li];
    const StateRequest request = *rt->requests[li];
    // Cleared before any callback runs, so a request made by one of them is kept for the next
    // pass.
    rt->requests[li].reset();
    const int32_t target = request.state;
    const AnimModel::State& state = rt->model->layers[li].states[static_cast<size_t>(target)];
    // During a transition the destination counts as what is playing, so asking for it again
    // changes nothing when no start time is given.
    const int32_t playing = l.inTransition ? rt->next[li].state : rt->current[li].state;
    float start = request.time;
    // Negative infinity stands for no particular start: a state already playing goes on
    // undisturbed, and another one begins at 0.
    if (std::isinf(start) && start < 0.0f) {
        if (target == playing) return Flow::Go;
        start = 0.0f;
    } else if (request.timeUnit == DurationUnit::Fixed) {
        // Seconds become normalized time: 0.5 seconds into a state of length 2 is 0.25.
        start /= state.length > 0.0f ? state.length : 1.0f;
    }
    const bool fixed = request.durationUnit == DurationUnit::Fixed;
    // A normalized duration is measured against the target state: 0.25 of a length of 2 is 0.5
    // seconds. TakeTransition measures against the source instead.
    const float seconds = fixed ? request.duration : request.duration * state.length;
    const Slot entering{target, start, true, pass};
    Flow flow = Flow::Go;

    if (!(seconds > 0.0f)) {
        // A direct switch: what plays exits.
        const Slot oldCurrent = rt->current[li];
        const Slot oldNext = rt->next[li];
        const bool hadNext = l.inTransition;
        rt->current[li] = entering;
        rt->next[li] = Slot{};
        l.inTransition = false;
        l.progress = 0.0f;
        // When a transition is cut off, both its states exit, the source before the destination,
        // and then the new state enters. The slots were switched above, so all three calls see the
        // new state as current.
        if (oldCurrent.entered &&
            (flow = Fire(rt, li, pass, oldCurrent.state, InfoOf(*rt, li, oldCurrent),
                         Callback::Exit)) != Flow::Go)
            return flow;
        if (hadNext && (flow = Fire(rt, li, pass, oldNext.state, InfoOf(*rt, li, oldNext),
                                    Callback::Exit)) != Flow::Go)
            return flow;
        return Fire(rt, li, pass, entering.state, InfoOf(*rt, li, entering), Callback::Enter);
    }

    // A cross-fade; one that cuts a running transition short starts from its destination.
    Slot leaving{};
    // With a fade from A to B running, a request for C makes B the source at the time it has
    // reached, and A exits. Without a fade `leaving` stays empty, and its false `entered` skips
    // the exit call below.
    if (l.inTransition) {
        leaving = rt->current[li];
        rt->current[li] = rt->next[li];
    }
    rt->StartTransition(li, entering, std::clamp(request.transitionTime, 0.0f, 1.0f),
                        {seconds, request.durationUnit, request.duration, false, 0});
    if (leaving.entered && (flow = Fire(rt, li, pass, leaving.state, InfoOf(*rt, li, leaving),
                                        Callback::Exit)) != Flow::Go)
        return flow;
    return Fire(rt, li, pass, entering.state, InfoOf(*rt, li, entering), Callback::Enter);
}

Animator::Flow Animator::TakeTransition(const std::shared_ptr<Runtime>& rt, size_t li,
                                        uint32_t pass, float before, float after) {
    const AnimModel::Layer& layer = rt->model->layers[li];
    const int32_t from = rt->current[li].state;
    const AnimModel::State& source = layer.states[static_cast<size_t>(from)];
    const auto target = [&](const AnimModel::Transition& t) {
        // A negative destination leads to the layer's default state.
        return t.destination < 0 ? layer.defaultState : t.destination;
    };
    const auto holds = [&](const AnimModel::Transition& t) {
        // All conditions must hold, and the exit time as well if there is one. For any-state
        // transitions too, that time is measured on the state now playing.
        for (const auto& c : t.conditions)
            if (!rt->Holds(c)) return false;
        return !t.hasExitTime || ExitTimeReached(source.loop, t.exitTime, before, after);
    };
    const AnimModel::Transition* taken = nullptr;
    bool anyState = false;
    for (const auto& t : layer.anyStateTransitions) {
        // Without this test a state reached from any state would be entered anew on each update
        // for as long as the conditions hold.
        if (!t.canTransitionToSelf && target(t) == from) continue;
        if (holds(t)) {
            taken = &t;
            anyState = true;
            break;
        }
    }
    // Any-state transitions take precedence over the state's own. Within each list the first that
    // holds is taken.
    if (!taken) {
        for (const auto& t : source.transitions) {
            if (holds(t)) {
                taken = &t;
                break;
            }
        }
    }
    if (!taken) return Flow::Go;

    // Triggers are used up by the transition taken, not by those merely tested. This happens
    // before the callbacks, so a trigger set again in one of them survives.
    for (const auto& c : taken->conditions)
        if (rt->model->parameters[static_cast<size_t>(c.parameter)].parameter.type ==
            ParamType::Trigger)
            rt->values[static_cast<size_t>(c.parameter)].b = false;
    // The time step is already over, so the new state first advances in the next pass, unlike one
    // started by a request.
    const Slot entering{target(*taken), taken->offset, true, pass};
    const float seconds =
        taken->hasFixedDuration ? taken->duration : taken->duration * source.length;
    Flow flow = Flow::Go;
    // The `next` slot needs no clearing, since the caller comes here when no transition is
    // running.
    if (!(seconds > 0.0f)) {
        const Slot leaving = rt->current[li];
        rt->current[li] = entering;
        if ((flow = Fire(rt, li, pass, leaving.state, InfoOf(*rt, li, leaving), Callback::Exit)) !=
            Flow::Go)
            return flow;
        return Fire(rt, li, pass, entering.state, InfoOf(*rt, li, entering), Callback::Enter);
    }
    // The source does not exit yet. Its OnStateExit follows when progress reaches 1, or when a
    // request cuts the transition short.
    rt->StartTransition(
        li, entering, 0.0f,
        {seconds, taken->hasFixedDuration ? DurationUnit::Fixed : DurationUnit::Normalized,
         taken->duration, anyState, taken->userNameHash});
    return Fire(rt, li, pass, entering.state, InfoOf(*rt, li, entering), Callback::Enter);
}

}  // namespace engine
