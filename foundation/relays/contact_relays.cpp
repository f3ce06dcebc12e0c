/*
 * Forwards the engine's trigger, collision and joint messages to a listener, with the receiving
 * component as first argument, so one listener can tell several objects apart. Each handler asks
 * Live for the listener and drops the message when it gets null. Enter and exit share a component
 * per kind; stay messages have their own, so they are forwarded only where that component is
 * present.
 */
#include "foundation/relays/contact_relays.h"

#include <utility>

#include "foundation/relays/engine_extensions.h"
#include "foundation/relays/listener.h"

using relays_detail::Live;
using relays_detail::Self;

void TriggerCallbacks::Route(const engine::Ref<engine::Collider>& trigger,
                             std::shared_ptr<TriggerListener> listener) {
    // Without a collider no component is added and the listener passed in is let go.
    if (!trigger) return;
    // An existing TriggerCallbacks is reused, so routing again, or routing another collider on the
    // same object, replaces the earlier listener.
    EngineExtensions::GetOrAddComponent<TriggerCallbacks>(trigger->GetGameObject())->listener =
        std::move(listener);
}

void TriggerCallbacks::OnTriggerEnter(const engine::Ref<engine::Collider>& other) {
    if (auto* l = Live(listener)) l->OnTriggerEnter(Self(this), other);
}

void TriggerCallbacks::OnTriggerExit(const engine::Ref<engine::Collider>& other) {
    if (auto* l = Live(listener)) l->OnTriggerExit(Self(this), other);
}

void Trigger2DCallbacks::OnTriggerEnter2D(const engine::Ref<engine::Collider2D>& other) {
    if (auto* l = Live(listener)) l->OnTriggerEnter2D(Self(this), other);
}

void Trigger2DCallbacks::OnTriggerExit2D(const engine::Ref<engine::Collider2D>& other) {
    if (auto* l = Live(listener)) l->OnTriggerExit2D(Self(this), other);
}

void TriggerStayCallback::OnTriggerStay(const engine::Ref<engine::Collider>& other) {
    if (auto* l = Live(listener)) l->OnTriggerStay(Self(this), other);
}

void CollisionCallbacks::OnCollisionEnter(const engine::Collision& collision) {
    if (auto* l = Live(listener)) l->OnCollisionEnter(Self(this), collision);
}

void CollisionCallbacks::OnCollisionExit(const engine::Collision& collision) {
    if (auto* l = Live(listener)) l->OnCollisionExit(Self(this), collision);
}

void Collision2DCallbacks::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (auto* l = Live(listener)) l->OnCollisionEnter2D(Self(this), collision);
}

void Collision2DCallbacks::OnCollisionExit2D(const engine::Collision2D& collision) {
    if (auto* l = Live(listener)) l->OnCollisionExit2D(Self(this), collision);
}

void CollisionStayCallback::OnCollisionStay(const engine::Collision& collision) {
    if (auto* l = Live(listener)) l->OnCollisionStay(Self(this), collision);
}

// This message carries the breaking force; the 2D one below carries the joint instead.
void JointCallbacks::OnJointBreak(float breakForce) {
    if (auto* l = Live(listener)) l->OnJointBreak(Self(this), breakForce);
}

void Joint2DCallbacks::OnJointBreak2D(const engine::Ref<engine::Joint2D>& joint) {
    if (auto* l = Live(listener)) l->OnJointBreak2D(Self(this), joint);
}
