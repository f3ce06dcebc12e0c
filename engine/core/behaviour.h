// Behaviour: a component with an enabled flag and the engine's callbacks. Override the callbacks
// you need; the player loop calls them in the documented order. An error escaping a callback is
// logged and the loop goes on.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/coroutine.h"

namespace engine {

class Collider;
class Collision;
class Collider2D;
class Collision2D;
class ControllerColliderHit;
class Joint2D;

class Behaviour : public Component {
public:
    Behaviour();
    ~Behaviour() override;

    bool Enabled() const { return EnabledSelf(); }
    void SetEnabled(bool enabled) { SetEnabledSelf(enabled); }
    /// Enabled and on an object active in the hierarchy.
    bool IsActiveAndEnabled() const { return IsLive(); }
    /// True once Start has run.
    bool HasStarted() const { return _started; }

    /// Runs `routine` now up to its first wait, then from the player loop. Fails (empty handle,
    /// error logged) when the behaviour is not on an active object.
    CoroutineHandle StartCoroutine(Coroutine routine);
    void StopCoroutine(const CoroutineHandle& routine);
    void StopAllCoroutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}

    virtual void OnTriggerEnter(const Ref<Collider>& other) {}
    virtual void OnTriggerStay(const Ref<Collider>& other) {}
    virtual void OnTriggerExit(const Ref<Collider>& other) {}
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnCollisionStay(const Collision& collision) {}
    virtual void OnCollisionExit(const Collision& collision) {}
    virtual void OnControllerColliderHit(const ControllerColliderHit& hit) {}
    virtual void OnJointBreak(float breakForce) {}
    virtual void OnTriggerEnter2D(const Ref<Collider2D>& other) {}
    virtual void OnTriggerStay2D(const Ref<Collider2D>& other) {}
    virtual void OnTriggerExit2D(const Ref<Collider2D>& other) {}
    virtual void OnCollisionEnter2D(const Collision2D& collision) {}
    virtual void OnCollisionStay2D(const Collision2D& collision) {}
    virtual void OnCollisionExit2D(const Collision2D& collision) {}
    virtual void OnJointBreak2D(const Ref<Joint2D>& joint) {}
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}

    /// Calls `callback` on this behaviour, logging an error that escapes it.
    template <class F>
    void Guarded(F&& callback) noexcept;

protected:
    void EngineAwake() override;
    void EngineEnable() override;
    void EngineDisable() override;
    void EngineDestroy() override;

private:
    friend struct Lifecycle;
    friend class PlayerLoop;
    bool _started = false;
    size_t _loopIndex = 0;  // place in the player loop's list of behaviours
};

namespace detail {
void LogCallbackError(const std::exception& error);
void LogUnknownCallbackError();
}  // namespace detail

template <class F>
void Behaviour::Guarded(F&& callback) noexcept {
    try {
        callback();
    } catch (const std::exception& error) {
        detail::LogCallbackError(error);
    } catch (...) {
        detail::LogUnknownCallbackError();
    }
}

}  // namespace engine
