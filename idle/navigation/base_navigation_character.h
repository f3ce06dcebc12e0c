// BaseNavigationCharacter: the base of every character that walks the navigation mesh. It runs
// a first-in first-out queue of actions, one after another, keeps finished action objects in a
// pool per concrete type so that queuing allocates nothing in steady play, and plays an idle or
// a walk animation by itself from the agent's velocity whenever no played animation holds that
// back. Movement belongs to its NavMeshMoveModule; the built-in actions (navigation_actions.h)
// drive it.
//
// Game code asks for an action with AddAction<T>(), which hands back a pooled or new T already
// queued, and initialises it before the next frame. An action object stays the character's: it
// is reused once it has finished and must not be kept by the caller after that.
#pragma once
#include <cstdint>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/behaviour.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "foundation/containers/exposed_queue.h"
#include "idle/navigation/nav_mesh_move_module.h"
#include "level/animation/animation.h"

class BaseNavigationCharacter : public engine::Behaviour, public IAnimatorOwner {
public:
    /// Why an action left the queue.
    enum class FinishReason : int32_t {
        /// Its Update answered false.
        Finished = 0,
        /// Cleared after it had been activated.
        Interrupted = 1,
        /// Cleared before it was ever activated.
        Cancelled = 2,
    };

    /// One queued piece of work. The callbacks run inside the character's frame step or inside
    /// ClearActions, and may queue or clear actions of any character.
    class IAction {
    public:
        virtual ~IAction() = default;
        /// The action became the running head of the queue.
        virtual void Activated(BaseNavigationCharacter& character) = 0;
        /// One frame of work; true to keep running, false when done.
        virtual bool Update(BaseNavigationCharacter& character) = 0;
        /// The action left the queue.
        virtual void Finished(BaseNavigationCharacter& character, FinishReason reason) = 0;
    };

    /// An animator state with an override that takes its place while set.
    struct OverridableAnimation {
        /// The state's short name hash.
        int32_t animation = 0;

        /// A state hash that replaces `animation` while not 0.
        int32_t AnimationOverride() const { return _animationOverride; }
        void SetAnimationOverride(int32_t state) { _animationOverride = state; }
        void ClearOverride() { _animationOverride = 0; }
        /// The override when set, else `animation`.
        int32_t CurrentAnimation() const {
            return _animationOverride != 0 ? _animationOverride : animation;
        }

        REFLECT_STRUCT(BaseNavigationCharacter::OverridableAnimation, animation)

    private:
        int32_t _animationOverride = 0;
    };

    /// Plays the character's animations: the automatic idle or walk choice and played states
    /// that hold the choice back for a while. Without an animator it does nothing.
    class AnimationModule {
    public:
        /// The fixed cross-fade of a state change, in seconds.
        static constexpr float kCrossFade = 0.07f;
        /// A played state's cross-fade, in lengths of the state.
        static constexpr float kPlayCrossFade = 0.1f;
        /// Squared speeds above this play the walk.
        static constexpr float kWalkThreshold = 0.0001f;

        engine::Ref<engine::Animator> animator;
        OverridableAnimation idleAnimation;
        OverridableAnimation walkAnimation;
        /// Hash of a float parameter that receives the walking speed; 0 for none.
        int32_t walkAnimationSpeed = 0;
        /// The factor of the speed written into that parameter.
        float walkSpeedRate = 1.0f;
        /// Game time until which the automatic choice waits; 0 for no hold, positive infinity
        /// for a hold until it is enabled again. Game code may write 0 to release a hold.
        float _autoAnimationDisabledTill = 0.0f;

        /// Cross-fades into `state` on `layer` unless layer 0 already heads for it, and then
        /// holds the automatic choice for the length of the layer-0 state being left (even
        /// in place of an indefinite hold).
        void Play(int32_t state, int32_t layer);
        /// Plays `state` on `layer` from `normalizedTime` (0: a cross-fade over a tenth of its
        /// length), applies it at once, and holds the automatic choice for the rest of the
        /// state, which `duration` receives (0 without an animator).
        void Play(int32_t state, int32_t layer, float normalizedTime, float& duration);
        /// Cross-fades into `state` on `layer` unless layer 0 already heads for it; no hold.
        void PlayDirect(int32_t state, int32_t layer);
        /// Holds the automatic choice for `duration` seconds from now, unless the hold is
        /// indefinite.
        void UpdateDisableDuration(float duration);
        /// Whether no hold is in force. Setting true drops any hold, false holds indefinitely.
        bool AutoAnimationEnabled() const;
        void SetAutoAnimationEnabled(bool enabled);

        /// The automatic choice: walk while the character moves (its speed into the speed
        /// parameter), else idle; nothing while held or without an animator.
        void Update(const BaseNavigationCharacter& character);

        REFLECT(BaseNavigationCharacter::AnimationModule, animator, idleAnimation, walkAnimation,
                walkAnimationSpeed, walkSpeedRate)
    };

    /// The pool of finished actions: idle objects by their concrete type, last in first out.
    class ActionCache {
    public:
        /// The idle T put back last, or a new one.
        template <class T>
        std::shared_ptr<T> New() {
            std::vector<std::shared_ptr<IAction>>& idle = _cache[typeid(T)];
            if (idle.empty()) return std::make_shared<T>();
            std::shared_ptr<T> action = std::static_pointer_cast<T>(std::move(idle.back()));
            idle.pop_back();
            return action;
        }
        /// Puts `action` back into the list of its own run-time type.
        void Recycle(std::shared_ptr<IAction> action);
        /// The idle objects of type T.
        template <class T>
        int32_t IdleCount() const {
            const auto it = _cache.find(typeid(T));
            return it == _cache.end() ? 0 : static_cast<int32_t>(it->second.size());
        }

    private:
        std::unordered_map<std::type_index, std::vector<std::shared_ptr<IAction>>> _cache;
    };

    /// The action queue.
    class StateManager {
    public:
        struct ActionState {
            std::shared_ptr<IAction> action;
            /// Set when Activated was called.
            bool started = false;
            /// Names this entry of the queue apart from every other, also from a later entry of
            /// the same recycled object.
            uint64_t serial = 0;
        };

        /// Appends `action`, not started.
        void AddState(std::shared_ptr<IAction> action);
        /// One frame: activates a head that has not been, updates it, and when it is done
        /// finishes it, recycles it and activates the next one.
        void Step(BaseNavigationCharacter& character);
        /// Finishes and recycles every queued action, oldest first, and empties the queue.
        void Clear(BaseNavigationCharacter& character);
        int32_t Count() const { return _queue.Count(); }

    private:
        /// Activates the head; false when its Activated took it out of the queue.
        bool ActivateHead(BaseNavigationCharacter& character);
        bool IsHead(uint64_t serial) const {
            return _queue.Count() > 0 && _queue.array[_queue.Head()].serial == serial;
        }

        ExposedQueue<ActionState> _queue;
        bool _needsStart = false;
        bool _clearing = false;
        uint64_t _nextSerial = 0;
    };

    class MoveAction;
    class SetDirection;
    class PlayAnimation;
    class CallAction;
    class CoroutineAction;
    class WaitAction;

    /// The character's mover.
    engine::Ref<NavMeshMoveModule> moveModule;
    std::shared_ptr<AnimationModule> animationModule = std::make_shared<AnimationModule>();

    /// A pooled or new T, queued and not yet activated, for the caller to initialise.
    template <class T>
    std::shared_ptr<T> AddAction() {
        std::shared_ptr<T> action = _actionCache.New<T>();
        _stateManager.AddState(action);
        return action;
    }
    /// Finishes every queued action (Interrupted when it had been activated, else Cancelled),
    /// oldest first, returns them to the pool and empties the queue. What their Finished queues
    /// meanwhile is cleared in the same walk; what the Finished of such a follow-up queues in
    /// turn is dropped into the pool without a call, so that an action that queues itself again
    /// cannot keep a clear going.
    void ClearActions() { _stateManager.Clear(*this); }
    /// Whether the queue holds an action.
    bool IsDoingAction() const { return _stateManager.Count() > 0; }
    /// The navigation agent's enabled flag.
    bool NavigationEnabled() const { return moveModule->NavigationEnabled(); }
    void SetNavigationEnabled(bool enabled) { moveModule->SetNavigationEnabled(enabled); }
    /// The engine's scaled time since start; actions read time through this.
    float Time() const;
    /// The engine's frame time.
    float DeltaTime() const;
    const ActionCache& Pool() const { return _actionCache; }

    /// The animation module's animator, or none without a module.
    engine::Ref<engine::Animator> GetAnimator() const override;

    /// Clears a queue left from before.
    void Awake() override;
    /// Drops any animation hold.
    void OnEnable() override;
    /// The queue's frame step, then the automatic animation. A derived character runs this
    /// first and its own frame work after it.
    void Update() override;

private:
    ActionCache _actionCache;
    StateManager _stateManager;

    REFLECT_DERIVED(BaseNavigationCharacter, engine::Behaviour, moveModule, animationModule)
};
