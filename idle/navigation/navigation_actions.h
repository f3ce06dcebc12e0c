// The built-in actions of a navigation character: walking to a point, turning on the spot,
// playing an animation, calling back, running a step routine and waiting until stopped. Each is
// queued with AddAction<T>() and then initialised.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/delegate.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "idle/navigation/base_navigation_character.h"
#include "idle/navigation/step_routine.h"

/// Walks to a point with the move module; done once the module no longer navigates.
class BaseNavigationCharacter::MoveAction : public IAction {
public:
    /// The target, local to `parent` when one is set.
    engine::Vector3 target;
    engine::Ref<engine::Transform> parent;

    void Init(const engine::Vector3& localTarget, const engine::Ref<engine::Transform>& frame);
    /// The target in world space.
    engine::Vector3 WorldTarget() const;

    void Activated(BaseNavigationCharacter& character) override;
    bool Update(BaseNavigationCharacter& character) override;
    void Finished(BaseNavigationCharacter& character, FinishReason reason) override {}
};

/// Turns the character on the spot until it faces a direction.
class BaseNavigationCharacter::SetDirection : public IAction {
public:
    /// The direction, in `parent`'s space when one is set.
    engine::Vector3 direction;
    engine::Ref<engine::Transform> parent;

    void Init(const engine::Vector3& localDirection, const engine::Ref<engine::Transform>& frame);
    /// The direction in world space (turned by the parent's rotation only).
    engine::Vector3 WorldDirection() const;

    void Activated(BaseNavigationCharacter& character) override {}
    /// Done, with the move module's input zeroed, once the horizontal direction's dot product
    /// with the character's forward axis exceeds 0.995 (the direction is not normalised);
    /// until then it sets the module's turn input toward it.
    bool Update(BaseNavigationCharacter& character) override;
    void Finished(BaseNavigationCharacter& character, FinishReason reason) override {}
};

/// Plays an animator state once and waits for its end (or a custom duration), holding the
/// automatic animation meanwhile.
class BaseNavigationCharacter::PlayAnimation : public IAction {
public:
    /// The state's short name hash.
    int32_t animationState = 0;
    int32_t layer = 0;

    void Init(int32_t state, int32_t stateLayer);
    /// Runs, and holds the automatic animation, for `customDuration` seconds instead of the
    /// state's length when it is positive.
    void InitWithCustomDuration(int32_t state, int32_t stateLayer, float customDuration);

    void Activated(BaseNavigationCharacter& character) override;
    bool Update(BaseNavigationCharacter& character) override;
    /// An interrupted play releases its hold at once.
    void Finished(BaseNavigationCharacter& character, FinishReason reason) override;

protected:
    float _endTime = 0.0f;
    float _customDuration = 0.0f;
};

/// Calls back once, when activated, and finishes at its first update.
class BaseNavigationCharacter::CallAction : public IAction {
public:
    using Callback = engine::Delegate<void(BaseNavigationCharacter&)>;

    void Init(Callback action) { _action = std::move(action); }

    void Activated(BaseNavigationCharacter& character) override;
    bool Update(BaseNavigationCharacter& character) override { return false; }
    void Finished(BaseNavigationCharacter& character, FinishReason reason) override {
        _action = nullptr;
    }

private:
    Callback _action;
};

/// Runs a step routine, one step per frame, until it ends.
class BaseNavigationCharacter::CoroutineAction : public IAction {
public:
    void Init(StepRoutine routine) { _routine = std::move(routine); }

    void Activated(BaseNavigationCharacter& character) override {}
    bool Update(BaseNavigationCharacter& character) override { return _routine.MoveNext(); }
    void Finished(BaseNavigationCharacter& character, FinishReason reason) override {}

private:
    StepRoutine _routine;
};

/// Waits, once activated, until its handle stops it.
class BaseNavigationCharacter::WaitAction : public IAction,
                                            public std::enable_shared_from_this<WaitAction> {
public:
    /// Stops one use of a wait. A handle issued for an earlier use of the same pooled wait
    /// reads as not running and stops nothing.
    class Handle {
    public:
        Handle() = default;
        /// Whether the wait of this use is running.
        bool IsRunning() const;
        /// Ends the running wait at the character's next frame step; false, and nothing
        /// changes, when it is not running (not yet activated, or already finished).
        [[nodiscard]] bool Stop();

    private:
        friend class WaitAction;
        Handle(std::shared_ptr<WaitAction> wait, int32_t version)
            : _waitAction(std::move(wait)), _version(version) {}

        std::shared_ptr<WaitAction> _waitAction;
        int32_t _version = 0;
    };

    /// A handle of this use of the wait.
    Handle InitWithHandle() { return Handle(shared_from_this(), _version); }

    void Activated(BaseNavigationCharacter& character) override { _isRunning = true; }
    bool Update(BaseNavigationCharacter& character) override { return _isRunning; }
    void Finished(BaseNavigationCharacter& character, FinishReason reason) override {
        _isRunning = false;
        ++_version;
    }

private:
    int32_t _version = 0;
    bool _isRunning = false;
};
