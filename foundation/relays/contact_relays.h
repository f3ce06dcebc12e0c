// Relays of contact and joint notifications: behaviours added to an object so that code that
// is not a behaviour on it hears its trigger, collision and joint-break calls. Each hands the
// call to its `listener` with itself as sender; a listener that is unset (or a destroyed engine
// object) hears nothing. A listener that is an engine object is given through its shared
// pointer: std::dynamic_pointer_cast<L>(object->shared_from_this()).
#pragma once
#include <memory>

#include "engine/core/behaviour.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/collision2d.h"
#include "engine/physics2d/joint2d.h"

class TriggerCallbacks;
class Trigger2DCallbacks;
class TriggerStayCallback;
class CollisionCallbacks;
class Collision2DCallbacks;
class CollisionStayCallback;
class JointCallbacks;
class Joint2DCallbacks;

class TriggerListener {
public:
    virtual ~TriggerListener() = default;
    virtual void OnTriggerEnter(const engine::Ref<TriggerCallbacks>& sender,
                                const engine::Ref<engine::Collider>& collider) = 0;
    virtual void OnTriggerExit(const engine::Ref<TriggerCallbacks>& sender,
                               const engine::Ref<engine::Collider>& collider) = 0;
};

class Trigger2DListener {
public:
    virtual ~Trigger2DListener() = default;
    virtual void OnTriggerEnter2D(const engine::Ref<Trigger2DCallbacks>& sender,
                                  const engine::Ref<engine::Collider2D>& collider) = 0;
    virtual void OnTriggerExit2D(const engine::Ref<Trigger2DCallbacks>& sender,
                                 const engine::Ref<engine::Collider2D>& collider) = 0;
};

class TriggerStayListener {
public:
    virtual ~TriggerStayListener() = default;
    virtual void OnTriggerStay(const engine::Ref<TriggerStayCallback>& sender,
                               const engine::Ref<engine::Collider>& collider) = 0;
};

class CollisionListerner {
public:
    virtual ~CollisionListerner() = default;
    virtual void OnCollisionEnter(const engine::Ref<CollisionCallbacks>& sender,
                                  const engine::Collision& collision) = 0;
    virtual void OnCollisionExit(const engine::Ref<CollisionCallbacks>& sender,
                                 const engine::Collision& collision) = 0;
};

class Collision2DListerner {
public:
    virtual ~Collision2DListerner() = default;
    virtual void OnCollisionEnter2D(const engine::Ref<Collision2DCallbacks>& sender,
                                    const engine::Collision2D& collision) = 0;
    virtual void OnCollisionExit2D(const engine::Ref<Collision2DCallbacks>& sender,
                                   const engine::Collision2D& collision) = 0;
};

class CollisionStayListerner {
public:
    virtual ~CollisionStayListerner() = default;
    virtual void OnCollisionStay(const engine::Ref<CollisionStayCallback>& sender,
                                 const engine::Collision& collision) = 0;
};

class JointListener {
public:
    virtual ~JointListener() = default;
    virtual void OnJointBreak(const engine::Ref<JointCallbacks>& sender, float breakForce) = 0;
};

class Joint2DListener {
public:
    virtual ~Joint2DListener() = default;
    virtual void OnJointBreak2D(const engine::Ref<Joint2DCallbacks>& sender,
                                const engine::Ref<engine::Joint2D>& joint) = 0;
};

/// 3D trigger entries and exits on the object.
class TriggerCallbacks : public engine::Behaviour {
public:
    std::shared_ptr<TriggerListener> listener;

    /// Hands the entries and exits of `trigger` to `listener` through the relay on the
    /// trigger's object, added on first use; nothing without a trigger.
    static void Route(const engine::Ref<engine::Collider>& trigger,
                      std::shared_ptr<TriggerListener> listener);

    void OnTriggerEnter(const engine::Ref<engine::Collider>& other) override;
    void OnTriggerExit(const engine::Ref<engine::Collider>& other) override;
};

/// 2D trigger entries and exits on the object.
class Trigger2DCallbacks : public engine::Behaviour {
public:
    std::shared_ptr<Trigger2DListener> listener;

    void OnTriggerEnter2D(const engine::Ref<engine::Collider2D>& other) override;
    void OnTriggerExit2D(const engine::Ref<engine::Collider2D>& other) override;
};

/// Every physics step while a 3D trigger contact lasts.
class TriggerStayCallback : public engine::Behaviour {
public:
    std::shared_ptr<TriggerStayListener> listener;

    void OnTriggerStay(const engine::Ref<engine::Collider>& other) override;
};

/// 3D collisions beginning and ending on the object.
class CollisionCallbacks : public engine::Behaviour {
public:
    std::shared_ptr<CollisionListerner> listener;

    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;
};

/// 2D collisions beginning and ending on the object.
class Collision2DCallbacks : public engine::Behaviour {
public:
    std::shared_ptr<Collision2DListerner> listener;

    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnCollisionExit2D(const engine::Collision2D& collision) override;
};

/// Every physics step while a 3D collision lasts.
class CollisionStayCallback : public engine::Behaviour {
public:
    std::shared_ptr<CollisionStayListerner> listener;

    void OnCollisionStay(const engine::Collision& collision) override;
};

/// A 3D joint on the object breaking, with the force that broke it.
class JointCallbacks : public engine::Behaviour {
public:
    std::shared_ptr<JointListener> listener;

    void OnJointBreak(float breakForce) override;
};

/// A 2D joint on the object breaking, with the joint.
class Joint2DCallbacks : public engine::Behaviour {
public:
    std::shared_ptr<Joint2DListener> listener;

    void OnJointBreak2D(const engine::Ref<engine::Joint2D>& joint) override;
};
