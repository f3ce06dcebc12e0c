// Animator: plays an animator controller. Each layer has a current state and, during a
// transition, a next state; states advance in normalized time (seconds / length) by the frame
// time times the animator's speed, the state's speed and its speed parameter. Transitions are
// taken by conditions on the parameters and by exit times; Play and CrossFade switch states from
// code, taking effect at the animator's next update (Update(0) applies them at once). Ticked
// after the coroutines on scaled frame time (or as its update mode says), in creation order;
// the same inputs give the same run.
//
// Each update, layer by layer: a requested Play or CrossFade is applied; time advances and a
// transition whose time is up ends (its source exits); then, when no transition runs, the first
// transition that holds is taken, any-state transitions first, then the current state's, in
// their order (at most one per layer and update); last, the states that play and did not enter
// in this update get OnStateUpdate. A transition taken in an update starts at the end of it.
//
// State names hash with Animator::StringToHash: CRC-32 (IEEE 802.3, reflected, polynomial
// 0xEDB88320, initial and final value 0xFFFFFFFF) of the name's UTF-8 bytes, read as a signed
// 32-bit integer. A state's full path is "<layer name>.<state name>".
#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/anim/state_machine_behaviour.h"
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"

namespace engine {

/// A layer's current or next state as the animator last updated it; every field is 0 for none.
class AnimatorStateInfo {
public:
    int32_t FullPathHash() const { return _fullPathHash; }
    int32_t ShortNameHash() const { return _shortNameHash; }
    int32_t TagHash() const { return _tagHash; }
    /// Cycles played: the whole part counts the loops, the fraction is the progress in one.
    float NormalizedTime() const { return _normalizedTime; }
    /// The state's length in seconds.
    float Length() const { return _length; }
    float Speed() const { return _speed; }
    /// The value of the state's speed parameter (1 without one).
    float SpeedMultiplier() const { return _speedMultiplier; }
    bool Loop() const { return _loop; }
    /// Whether `name` is the state's name or full path.
    bool IsName(std::string_view name) const;
    bool IsTag(std::string_view tag) const;

private:
    friend class Animator;
    int32_t _fullPathHash = 0;
    int32_t _shortNameHash = 0;
    int32_t _tagHash = 0;
    float _normalizedTime = 0.0f;
    float _length = 0.0f;
    float _speed = 0.0f;
    float _speedMultiplier = 0.0f;
    bool _loop = false;
};

enum class DurationUnit { Fixed, Normalized };

/// The transition a layer runs; every field is 0 when none runs.
class AnimatorTransitionInfo {
public:
    /// Hash of "<source full path> -> <destination full path>".
    int32_t FullPathHash() const { return _fullPathHash; }
    /// Hash of "<source name> -> <destination name>".
    int32_t NameHash() const { return _nameHash; }
    /// Hash of the transition's own name.
    int32_t UserNameHash() const { return _userNameHash; }
    DurationUnit GetDurationUnit() const { return _durationUnit; }
    /// In seconds or in lengths of the source state, as the unit says.
    float Duration() const { return _duration; }
    /// Progress of the transition, 0 to 1.
    float NormalizedTime() const { return _normalizedTime; }
    bool AnyState() const { return _anyState; }

private:
    friend class Animator;
    int32_t _fullPathHash = 0;
    int32_t _nameHash = 0;
    int32_t _userNameHash = 0;
    DurationUnit _durationUnit = DurationUnit::Fixed;
    float _duration = 0.0f;
    float _normalizedTime = 0.0f;
    bool _anyState = false;
};

enum class AnimatorUpdateMode {
    /// Scaled frame time, after the coroutines.
    Normal = 0,
    /// The fixed step, inside each fixed step before physics.
    AnimatePhysics = 1,
    /// Unscaled frame time, after the coroutines.
    UnscaledTime = 2,
};
REFLECT_ENUM(AnimatorUpdateMode, Normal, AnimatePhysics, UnscaledTime)

class Animator : public Behaviour {
public:
    Animator();
    ~Animator() override;

    /// The engine's hash of a state, parameter or tag name (see the file comment).
    static int32_t StringToHash(std::string_view name);

    const Ref<RuntimeAnimatorController>& GetRuntimeAnimatorController() const {
        return _controller;
    }
    /// Binds `controller` now when the animator is enabled on an active object (every layer at
    /// its default state, parameters at their defaults), else when it next becomes so.
    void SetRuntimeAnimatorController(const Ref<RuntimeAnimatorController>& controller);
    /// Enabled on an active object with a controller bound: only then does it play.
    bool IsInitialized() const;
    /// Back to the default states and parameter values of the bound controller.
    void Rebind();

    float Speed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed; }
    AnimatorUpdateMode UpdateMode() const { return _updateMode; }
    void SetUpdateMode(AnimatorUpdateMode mode) { _updateMode = mode; }
    /// Whether states and parameters survive a disable (false: the next enable rebinds).
    bool KeepAnimatorStateOnDisable() const { return _keepStateOnDisable; }
    void SetKeepAnimatorStateOnDisable(bool keep) { _keepStateOnDisable = keep; }

    /// Advances the animator by `deltaTime` seconds now (times Speed), applying requested
    /// changes; nothing unless initialized.
    void Update(float deltaTime);
    using Behaviour::Update;

    // Parameters, by name or by name hash. A missing parameter or one of another type logs a
    // warning and changes nothing; getters then answer 0 / false. Bools and triggers accept
    // each other's setters.
    void SetFloat(std::string_view name, float value);
    void SetFloat(int32_t id, float value);
    float GetFloat(std::string_view name) const;
    float GetFloat(int32_t id) const;
    void SetInteger(std::string_view name, int32_t value);
    void SetInteger(int32_t id, int32_t value);
    int32_t GetInteger(std::string_view name) const;
    int32_t GetInteger(int32_t id) const;
    void SetBool(std::string_view name, bool value);
    void SetBool(int32_t id, bool value);
    bool GetBool(std::string_view name) const;
    bool GetBool(int32_t id) const;
    /// Sets a trigger: it stays set until a transition that tests it is taken, or it is reset.
    void SetTrigger(std::string_view name);
    void SetTrigger(int32_t id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int32_t id);
    /// The bound controller's parameters (none when not bound).
    std::vector<AnimatorControllerParameter> Parameters() const;
    int32_t ParameterCount() const;

    // Layers. A layer index outside the layers logs an error; getters then answer defaults.
    int32_t LayerCount() const;
    std::string GetLayerName(int32_t layerIndex) const;
    /// The layer of that name, or -1.
    int32_t GetLayerIndex(std::string_view layerName) const;
    float GetLayerWeight(int32_t layerIndex) const;
    void SetLayerWeight(int32_t layerIndex, float weight);
    /// Whether `layerIndex` has a state of that short name or full path hash.
    bool HasState(int32_t layerIndex, int32_t stateId) const;

    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    /// Switches `layer` (-1: the first layer that has the state) to the state at once, at
    /// `normalizedTime`; kKeepTime leaves a state that already plays alone and starts another
    /// one at 0. An unknown state or a call before initialization logs a warning; a bad layer
    /// logs an error. Takes effect at the next update.
    void Play(std::string_view stateName, int32_t layer = -1, float normalizedTime = kKeepTime);
    void Play(int32_t stateNameHash, int32_t layer = -1, float normalizedTime = kKeepTime);
    /// Play at `fixedTime` seconds into the state.
    void PlayInFixedTime(std::string_view stateName, int32_t layer = -1,
                         float fixedTime = kKeepTime);
    void PlayInFixedTime(int32_t stateNameHash, int32_t layer = -1, float fixedTime = kKeepTime);
    /// Starts a transition to the state over `normalizedTransitionDuration` lengths of the
    /// destination state, the destination starting at `normalizedTimeOffset` (kKeepTime as in
    /// Play) and the transition at `normalizedTransitionTime` of its progress. A running
    /// transition is cut short: its destination becomes the source. A duration of 0 or less
    /// switches at once. Takes effect at the next update.
    void CrossFade(std::string_view stateName, float normalizedTransitionDuration,
                   int32_t layer = -1, float normalizedTimeOffset = kKeepTime,
                   float normalizedTransitionTime = 0.0f);
    void CrossFade(int32_t stateHashName, float normalizedTransitionDuration, int32_t layer = -1,
                   float normalizedTimeOffset = kKeepTime, float normalizedTransitionTime = 0.0f);
    /// CrossFade with the duration and the offset in seconds.
    void CrossFadeInFixedTime(std::string_view stateName, float fixedTransitionDuration,
                              int32_t layer = -1, float fixedTimeOffset = 0.0f,
                              float normalizedTransitionTime = 0.0f);
    void CrossFadeInFixedTime(int32_t stateHashName, float fixedTransitionDuration,
                              int32_t layer = -1, float fixedTimeOffset = 0.0f,
                              float normalizedTransitionTime = 0.0f);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int32_t layerIndex) const;
    /// The destination of the running transition; all 0 when none runs.
    AnimatorStateInfo GetNextAnimatorStateInfo(int32_t layerIndex) const;
    bool IsInTransition(int32_t layerIndex) const;
    AnimatorTransitionInfo GetAnimatorTransitionInfo(int32_t layerIndex) const;

    /// This animator's behaviour instances of the bound controller, in layer and state order.
    const std::vector<std::shared_ptr<StateMachineBehaviour>>& GetBehaviours() const;
    /// The first behaviour instance that is a T, or null.
    template <class T>
    std::shared_ptr<T> GetBehaviour() const {
        for (const auto& b : GetBehaviours())
            if (auto t = std::dynamic_pointer_cast<T>(b)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<std::shared_ptr<T>> GetBehaviours() const {
        std::vector<std::shared_ptr<T>> out;
        for (const auto& b : GetBehaviours())
            if (auto t = std::dynamic_pointer_cast<T>(b)) out.push_back(std::move(t));
        return out;
    }

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    friend struct AnimatorSystem;
    struct Runtime;
    struct Slot;
    struct StateRequest;
    struct BehaviourSet;
    struct ParameterValue;
    enum class Callback { Enter, Update, Exit };
    /// How an update goes on after a callback: on, with the next layer (a nested update has
    /// just run this layer), or not at all (the animator was unbound or destroyed).
    enum class Flow { Go, LayerDone, Stop };

    void Bind();
    [[nodiscard]] bool FindTarget(int32_t stateHash, int32_t& layer, int32_t& state) const;
    void Request(int32_t stateHash, int32_t layer, const StateRequest& request);
    bool CheckLayer(int32_t layerIndex) const;
    AnimatorStateInfo InfoOf(const Runtime& rt, size_t layer, const Slot& slot) const;
    int32_t FindParameter(int32_t id, std::string_view name,
                          AnimatorControllerParameterType type) const;
    /// The stored value of a parameter, or null (with the warning) when it cannot be read so.
    const ParameterValue* ValueOf(int32_t id, std::string_view name,
                                  AnimatorControllerParameterType type) const;
    void SetParameter(int32_t id, std::string_view name, AnimatorControllerParameterType type,
                      float f, int32_t i, bool b);
    Flow UpdateLayer(const std::shared_ptr<Runtime>& rt, size_t layer, float deltaTime);
    Flow ApplyRequest(const std::shared_ptr<Runtime>& rt, size_t layer, uint32_t pass);
    Flow TakeTransition(const std::shared_ptr<Runtime>& rt, size_t layer, uint32_t pass,
                        float before, float after);
    /// Sends `kind` about `info` to the behaviours of `state`.
    Flow Fire(const std::shared_ptr<Runtime>& rt, size_t layer, uint32_t pass, int32_t state,
              const AnimatorStateInfo& info, Callback kind);
    bool Still(const std::shared_ptr<Runtime>& rt) const {
        return _runtime == rt && !IsDestroyed();
    }

    Ref<RuntimeAnimatorController> _controller;
    std::shared_ptr<Runtime> _runtime;
    /// Behaviour instances, kept for as long as the same compiled controller is bound.
    std::shared_ptr<const BehaviourSet> _behaviours;
    float _speed = 1.0f;
    AnimatorUpdateMode _updateMode = AnimatorUpdateMode::Normal;
    bool _keepStateOnDisable = false;

    REFLECT_DERIVED(Animator, Behaviour, SERIALIZED(_controller), SERIALIZED(_speed),
                    SERIALIZED(_updateMode), SERIALIZED(_keepStateOnDisable))
};

}  // namespace engine
