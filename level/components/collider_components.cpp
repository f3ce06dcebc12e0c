/*
 * Puts level components on top of the engine's physics: zones that report colliders coming and
 * going, a pool that spawns bodies, operations on one body, joints that break under load, and
 * collisions switched off between bodies. A zone creates its own object and collider, and a relay
 * there or on a wired body passes engine events to Enter and Exit, which filter, count and fire
 * outputs. Bodies and joints of other components are fetched through AfterStart instead of in
 * Start, so code that may run earlier has to allow for their absence.
 */
#include "level/components/collider_components.h"

#include <array>
#include <vector>

#include "engine/assets/instantiate.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics2d/physics2d.h"
#include "level/runtime/level.h"
#include "level/runtime/prefab_spawner_component.h"

REFLECT_DEFINE(Collider2DShape)
REFLECT_DEFINE(Collider3DShape)
LEVEL_COMPONENT_DEFINE(ColliderComponent)
LEVEL_COMPONENT_DEFINE(Collider3DComponent)
REFLECT_DEFINE(Rigidbody2DInstantiaterComponent::Pool)
REFLECT_DEFINE(Rigidbody2DInstantiaterComponent::Data::IntervalF)
LEVEL_COMPONENT_DEFINE(Rigidbody2DInstantiaterComponent)
LEVEL_COMPONENT_DEFINE(Rigidbody2DOperationsComponent)
REFLECT_DEFINE(PhysicalComplex::JointData)
REFLECT_DEFINE(PhysicalComplex::RigidbodyData)
LEVEL_COMPONENT_DEFINE(PhysicalComplex)
LEVEL_COMPONENT_DEFINE(DisableCollision)

using engine::Ref;
using engine::Rigidbody2D;
using engine::Vector2;
using engine::Vector3;

namespace {

/// The layer of zones whose own layer is below 0.
int32_t DefaultTriggerLayer(const BaseComponent::InitArgs& initData) {
    return initData.player->level->GameSetup()->defaultTriggerType;
}

/// The zones' filter: triggers or solids as `mode` says, then the object's layer in the mask.
template <class Mode>
bool Accepted(Mode mode, int32_t layerMask, bool trigger, int32_t layer) {
    // A mode that is neither AcceptCollider nor AcceptTrigger lets both kinds through to the mask.
    // Layer 9 tests bit 512, so a mask of 768 (layers 8 and 9) accepts it and a mask of 256 does
    // not. The remainder keeps the shift below 32 bits.
    if (trigger && mode == Mode::AcceptCollider) return false;
    if (!trigger && mode == Mode::AcceptTrigger) return false;
    return (layerMask & (1 << (layer % 32))) != 0;
}

/// The zone's object: "name" under the start node at the position, turned and on the layer.
Ref<engine::GameObject> ZoneObject(const char* name, const BaseComponent::InitArgs& initData,
                                   const Vector3& position, const engine::Quaternion& rotation,
                                   int32_t layer) {
    const Ref<engine::GameObject> object = engine::GameObject::Create(name);
    const Ref<engine::Transform> transform = object->GetTransform();
    transform->SetParent(initData.parentTr, false);
    transform->SetLocalPosition(position);
    transform->SetLocalRotation(rotation);
    object->SetLayer(layer);
    return object;
}

/// The wired relays stop reporting.
template <class R>
void Unwire(const std::vector<Ref<R>>& relays) {
    for (const Ref<R>& relay : relays)
        if (relay) relay->listener = nullptr;
}

/// A relay of type R added to `object`, listening with `listener`.
template <class R, class Listener>
Ref<R> AddRelay(const Ref<engine::GameObject>& object, BaseComponent& listener) {
    const Ref<R> relay = object->AddComponent<R>();
    relay->listener = std::dynamic_pointer_cast<Listener>(listener.shared_from_this());
    return relay;
}

/// The zone's object with the collider of its shape, heard by the trigger relay (a trigger) or
/// the collision relay (a solid).
template <class TriggerRelay, class TriggerL, class CollisionRelay, class CollisionL, class Zone>
auto MakeZone(Zone& zone, const char* name, const BaseComponent::InitArgs& initData,
              bool disabled) {
    // Callers return early on a shape of None, because AddCollider then answers an empty reference
    // that the next lines would use. The relay's kind follows isTrigger, as the engine reports
    // overlaps of triggers and contacts of solids through different callbacks.
    const auto object = ZoneObject(name, initData, zone.position, zone.rotation, zone.layer);
    const auto collider = zone.shape.AddCollider(object);
    collider->SetIsTrigger(zone.isTrigger);
    collider->SetEnabled(!disabled);
    collider->SetSharedMaterial(zone.material);
    if (zone.isTrigger)
        AddRelay<TriggerRelay, TriggerL>(object, zone);
    else
        AddRelay<CollisionRelay, CollisionL>(object, zone);
    return collider;
}

/// Inputs 2 (the layer, applied to the zone's object) and 3 (the layer mask) of both zones.
template <class Zone, class C>
void SetLayers(Zone& zone, int32_t index, const engine::Any& input, const Ref<C>& collider) {
    // A new layer goes to the field and to the live object, so the two agree; without a collider
    // just the field changes. The mask needs no such step, since Accepts reads it at each event.
    // Other indices are ignored.
    if (index == 2) {
        zone.layer = ComponentInput::ReadIndex(zone, index, input);
        if (collider) collider->GetGameObject()->SetLayer(zone.layer);
    } else if (index == 3) {
        zone.layerMask = ComponentInput::ReadIndex(zone, index, input);
    }
}

}  // namespace

// ---- Shapes ------------------------------------------------------------------------------------

Ref<engine::Collider2D> Collider2DShape::AddCollider(const Ref<engine::GameObject>& object) const {
    switch (shape) {
        case Shape::Rectangle: {
            const auto box = object->AddComponent<engine::BoxCollider2D>();
            box->SetOffset(Offset());
            box->SetSize(Size());
            return box;
        }
        case Shape::Circle: {
            const auto circle = object->AddComponent<engine::CircleCollider2D>();
            circle->SetOffset(Offset());
            circle->SetRadius(Radius());
            return circle;
        }
        case Shape::Capsule: {
            const auto capsule = object->AddComponent<engine::CapsuleCollider2D>();
            capsule->SetOffset(Offset());
            capsule->SetSize(Size());
            return capsule;
        }
        case Shape::None:
            return {};
        default: {
            const auto polygon = object->AddComponent<engine::PolygonCollider2D>();
            polygon->SetPoints({points.begin(), points.end()});
            return polygon;
        }
    }
}

// Every shape other than Sphere and None becomes a box, so a new kind of shape needs a case of its
// own here.
Ref<engine::Collider> Collider3DShape::AddCollider(const Ref<engine::GameObject>& object) const {
    switch (shape) {
        case Shape::Sphere: {
            const auto sphere = object->AddComponent<engine::SphereCollider>();
            sphere->SetCenter(Offset());
            sphere->SetRadius(Radius());
            return sphere;
        }
        case Shape::None:
            return {};
        default: {
            const auto box = object->AddComponent<engine::BoxCollider>();
            box->SetCenter(Offset());
            box->SetSize(Size());
            return box;
        }
    }
}

// ---- ColliderComponent -------------------------------------------------------------------------

void ColliderComponent::Data::Start(const InitArgs& initData) {
    _args = initData;
    _components = initData.components;
    if (layer < 0) layer = DefaultTriggerLayer(initData);
    _enterEnabled = _exitEnabled = !_disabled;
    // Comes before the return below, so a component without a shape of its own can still report
    // the collisions of wired bodies. The pull waits for AfterStart because other components'
    // bodies may not exist while Start runs.
    if (LinkCount(2) > 0) AfterStart(this, initData, &Data::WireBodies);
    if (shape.shape == Collider2DShape::Shape::None) return;

    _collider =
        MakeZone<Trigger2DCallbacks, Trigger2DListener, Collision2DCallbacks, Collision2DListerner>(
            *this, "trigger", initData, _disabled);
}

void ColliderComponent::Data::WireBodies(engine::Any data, bool completed) {
    for (auto pull = Pull(2); pull.MoveNext();) {
        const auto body = ComponentInput::ReadAnswer<Ref<Rigidbody2D>>(*this, 2, pull.Current());
        // The relay goes on the body's own object but reports to this component, so contacts of
        // wired bodies and of the zone share one Enter, one Exit and one count. Each answer must
        // hold a body, as its object is asked for at once.
        _callbacks.push_back(
            AddRelay<Collision2DCallbacks, Collision2DListerner>(body->GetGameObject(), *this));
    }
}

// The relays sit on objects of other components, which may go on after this one has ended.
void ColliderComponent::Data::End() { Unwire(_callbacks); }

bool ColliderComponent::Data::Accepts(const engine::Collider2D& other) const {
    return Accepted(mode, layerMask, other.IsTrigger(), other.GetGameObject()->Layer());
}

// A OneTime zone disarms itself before it fires, so an enter caused by the output's receivers is
// not reported again. The exit flag is left alone, so an exit may still be reported.
// CumulativeEnterExit counts accepted colliders: the first (0 to 1) fires, a second (1 to 2) is
// just counted.
void ColliderComponent::Data::Enter(const Ref<engine::Collider2D>& other) {
    if (!_enterEnabled || !Accepts(*other)) return;
    switch (activation) {
        case Activation::OneTime:
            _enterEnabled = false;
            if (_collider) _collider->SetEnabled(false);
            break;
        case Activation::CumulativeEnterExit:
            if (_itemCount++ != 0) return;
            break;
        default:
            break;
    }
    Fire(0, other->AttachedRigidbody());
}

// Uses the same filter as Enter, so the count goes down for what it went up for: 2 to 1 is silent,
// 1 to 0 fires output 1. OneTime drops its own flag and lets no further exit through until
// reporting is switched on.
void ColliderComponent::Data::Exit(const Ref<engine::Collider2D>& other) {
    if (!_exitEnabled || !Accepts(*other)) return;
    switch (activation) {
        case Activation::OneTime:
            _exitEnabled = false;
            break;
        case Activation::CumulativeEnterExit:
            if (_itemCount-- != 1) return;
            break;
        default:
            break;
    }
    Fire(1, other->AttachedRigidbody());
}

void ColliderComponent::Data::SetReporting(bool on) {
    if (_collider) _collider->SetEnabled(on);
    // The flags are needed besides the collider, as wired bodies report through relays that
    // switching the zone's collider does not touch. Setting both also arms a spent OneTime zone
    // again.
    _enterEnabled = _exitEnabled = on;
}

engine::Any ColliderComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                                 const engine::Any& input) {
    switch (index) {
        case 0:
            SetReporting(true);
            break;
        case 1:
            SetReporting(false);
            break;
        default:
            SetLayers(*this, index, input, _collider);
            break;
    }
    return {};
}

// ---- Collider3DComponent -----------------------------------------------------------------------

void Collider3DComponent::Data::Start(const InitArgs& initData) {
    _args = initData;
    _components = initData.components;
    if (layer < 0) layer = DefaultTriggerLayer(initData);
    if (LinkCount(2) > 0) AfterStart(this, initData, &Data::WireBodies);
    if (shape.shape == Collider3DShape::Shape::None) return;

    _collider = MakeZone<TriggerCallbacks, TriggerListener, CollisionCallbacks, CollisionListerner>(
        *this, "trigger3D", initData, _disabled);
    if (hasRigidbody)
        _collider->GetGameObject()->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
}

void Collider3DComponent::Data::WireBodies(engine::Any data, bool completed) {
    for (auto pull = Pull(2); pull.MoveNext();) {
        const auto body =
            ComponentInput::ReadAnswer<Ref<engine::Rigidbody>>(*this, 2, pull.Current());
        _callbacks.push_back(
            AddRelay<CollisionCallbacks, CollisionListerner>(body->GetGameObject(), *this));
    }
}

void Collider3DComponent::Data::End() { Unwire(_callbacks); }

bool Collider3DComponent::Data::Accepts(const engine::Collider& other) const {
    return Accepted(mode, layerMask, other.IsTrigger(), other.GetGameObject()->Layer());
}

void Collider3DComponent::Data::Enter(const Ref<engine::Collider>& other) {
    // There are no enter and exit flags in this variant: a OneTime zone is silenced by switching
    // off its collider and unwiring the relays. That happens before Fire, and exits of the wired
    // bodies fall silent with it.
    if (!Accepts(*other)) return;
    switch (activation) {
        case Activation::OneTime:
            if (_collider) _collider->SetEnabled(false);
            // Every wired body stops reporting, not only the last one wired.
            Unwire(_callbacks);
            break;
        case Activation::CumulativeEnterExit:
            if (_itemCount++ != 0) return;
            break;
        default:
            break;
    }
    Fire(0, other->AttachedRigidbody());
}

void Collider3DComponent::Data::Exit(const Ref<engine::Collider>& other) {
    if (!Accepts(*other)) return;
    // The count is touched in the cumulative mode alone, as the first test stops the expression
    // otherwise; 2 to 1 returns, 1 to 0 fires.
    if (activation == Activation::CumulativeEnterExit && _itemCount-- != 1) return;
    Fire(1, other->AttachedRigidbody());
}

engine::Any Collider3DComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                                   const engine::Any& input) {
    switch (index) {
        case 0:
        case 1:
            if (_collider) _collider->SetEnabled(index == 0);
            break;
        default:
            SetLayers(*this, index, input, _collider);
            break;
    }
    return {};
}

// ---- Rigidbody2DInstantiaterComponent ----------------------------------------------------------

float Rigidbody2DInstantiaterComponent::Data::IntervalF::NextRandom() const {
    return engine::Random::Range(min, max);
}

Ref<engine::Transform> Rigidbody2DInstantiaterComponent::Data::PrefabReference() const {
    if (bodies.LengthOrZero() == 0 || !bodies[0].body) return {};
    return bodies[0].body->GetTransform();
}

void Rigidbody2DInstantiaterComponent::Data::Start(const InitArgs& initData) {
    _player = initData.player;
    _components = initData.components;
    // A working copy, so that input 2 can change the velocity without altering the stored setting.
    _spawnVelocity = spawnVelocity;
    const int32_t slots = std::max(maxCount, 0);
    for (Pool& pool : bodies) {
        pool._nextIndex = 0;
        // Each pool is a ring of maxCount slots; a negative maxCount gives none. Without caching
        // the slots stay empty until Spawn fills them. maxCount has to keep its value from here
        // on, since Spawn wraps its index by it, not by the array's length.
        pool._bodies = engine::Array<Ref<Rigidbody2D>>(slots);
        if (!cacheObjectsOnStart) continue;
        for (Ref<Rigidbody2D>& slot : pool._bodies) {
            slot = engine::Instantiate(pool.body, initData.parentTr, false);
            slot->GetGameObject()->SetActive(false);
        }
    }
}

Ref<Rigidbody2D> Rigidbody2DInstantiaterComponent::Data::Spawn(float x, float y) {
    const int32_t pools = bodies.LengthOrZero();
    if (pools == 0 || maxCount < 1) return {};
    // Outside the random mode the index moves on before it is used: with 3 pools, 0 leads to 1 and
    // 2 back to 0.
    if (mode == SpawnMode::Random) {
        _nextObject = engine::Random::Range(0, pools);
    } else {
        _nextObject = _nextObject + 1 >= pools ? 0 : _nextObject + 1;
    }
    Pool& pool = bodies[_nextObject];
    // A reference, so a new instance is kept in the ring. With maxCount 2 the third spawn from a
    // pool takes the first body again, even if it is still in use.
    Ref<Rigidbody2D>& slot = pool._bodies[pool._nextIndex];
    const Vector3 at(x, y, 0.0f);
    if (!slot) {
        slot = engine::Instantiate(pool.body, at, engine::Quaternion::Identity,
                                   _player->GetTransform());
    } else {
        const Ref<engine::GameObject> object = slot->GetGameObject();
        // Switched off for the move and on again afterwards, so the instance appears at the new
        // place; this also wakes the ones Start cached as inactive.
        object->SetActive(false);
        object->GetTransform()->SetPosition(at);
        object->SetActive(true);
    }
    pool._nextIndex = pool._nextIndex + 1 >= maxCount ? 0 : pool._nextIndex + 1;

    const Ref<Rigidbody2D> body = slot;
    // Set on new and reused bodies alike, so no motion is left over from an earlier use, and
    // before Fire, so receivers get a body with its final values and may change them.
    body->SetRotation(spawnAngle.NextRandom());
    body->SetAngularVelocity(spawnAngularVelocity.NextRandom());
    body->SetVelocity(_spawnVelocity);
    Fire(0, body);
    return body;
}

engine::Any Rigidbody2DInstantiaterComponent::Data::HandleInput(ILogicComponent* sender,
                                                                int32_t index,
                                                                const engine::Any& input) {
    switch (index) {
        case 1: {
            const Vector3 at = ComponentInput::Read<Vector3>(*this, index, input);
            Spawn(at.x, at.y);
            break;
        }
        case 2: {
            const Vector3 velocity = ComponentInput::Read<Vector3>(*this, index, input);
            // Applies to later spawns; bodies already out keep their velocity. The z part is
            // dropped.
            _spawnVelocity = {velocity.x, velocity.y};
            break;
        }
        default:
            Spawn(position.x, position.y);
            break;
    }
    return {};
}

// ---- Rigidbody2DOperationsComponent ------------------------------------------------------------

void Rigidbody2DOperationsComponent::Data::Start(const InitArgs& initData) {
    _player = initData.player;
    _components = initData.components;
    AfterStart(this, initData, &Data::PullBody);
}

void Rigidbody2DOperationsComponent::Data::PullBody(engine::Any data, bool completed) {
    // A body given through input 0 before this step wins over the pulled ones. Among the answers
    // the last valid one is kept, as the loop goes on to the end.
    if (_rb) return;
    for (auto pull = Pull(0); pull.MoveNext();) {
        Ref<Rigidbody2D> body;
        if (pull.Current().TryGet(body) && body) _rb = body;
    }
}

engine::Any Rigidbody2DOperationsComponent::Data::HandleInput(ILogicComponent* sender,
                                                              int32_t index,
                                                              const engine::Any& input) {
    switch (index) {
        case 1: {
            const Vector2 at = _rb->Position();
            return Vector3(at.x, at.y, 0.0f);
        }
        case 2: {
            const Vector3 at = ComponentInput::Read<Vector3>(*this, index, input);
            _rb->SetPosition({at.x, at.y});
            return {};
        }
        case 3: {
            const Vector3 at = ComponentInput::Read<Vector3>(*this, index, input);
            // The velocity that covers the distance in one physics step: from (1, 0) to (2, 0)
            // with a step of 0.02 s it is (50, 0). It is not reset here after that step.
            _rb->SetVelocity((Vector2(at.x, at.y) - _rb->Position()) /
                             engine::Time::FixedDeltaTime());
            return {};
        }
        case 4: {
            const Vector3 velocity = ComponentInput::Read<Vector3>(*this, index, input);
            _rb->SetVelocity({velocity.x, velocity.y});
            return {};
        }
        default:
            _rb = input.IsNone() ? Ref<Rigidbody2D>()
                                 : ComponentInput::Read<Ref<Rigidbody2D>>(*this, index, input);
            return {};
    }
}

// ---- PhysicalComplex ---------------------------------------------------------------------------

void PhysicalComplex::Data::Start(const InitArgs& initData) {
    _player = initData.player;
    _components = initData.components;
    _player->FixedActionManager().DoRoutine(
        BindComponent<ActionManager::RoutineStep>(this, &Data::CheckBreaks));
    AfterStart(this, initData, &Data::DelayedStart);
}

void PhysicalComplex::Data::DelayedStart(engine::Any data, bool completed) {
    // The keys are those of components in the level. A spawner must already have its instance,
    // hence the call through AfterStart; a wrong component or a missing instance throws, and the
    // joints, filled second, then stay empty and are skipped by CheckBreaks.
    physicalBodies.ForEach([&](int32_t key, RigidbodyData& entry) {
        const auto spawner =
            std::dynamic_pointer_cast<PrefabSpawnerComponent::BaseData>(_components->At(key));
        if (!spawner) engine::detail::ThrowInvalidCast();
        const Ref<engine::Transform>& instance = spawner->Instance();
        if (!instance) engine::ThrowNullReference();
        entry.body = instance->GetComponent<Rigidbody2D>();
        // Multiplies the mass the body has now: 2 with a factor of 1.5 gives 3, and running this
        // again would give 4.5, so it must run once per instance.
        entry.body->SetMass(entry.body->Mass() * massMultiplayer);
    });
    jointDatas.ForEach([&](int32_t key, JointData& entry) {
        entry.jointData = std::dynamic_pointer_cast<JointComponentData>(_components->At(key));
        if (!entry.jointData) engine::detail::ThrowInvalidCast();
    });
}

void PhysicalComplex::Data::CheckBreaks(float time) {
    // A reaction taken over no time would be infinite and break every loaded joint at once.
    const float over = breakForceTime > 0.0f ? breakForceTime : engine::Time::FixedDeltaTime();
    for (auto entries = jointDatas.GetEnumerator(); entries.MoveNext();) {
        const JointData& entry = entries.Current().value;
        // Entries are filled at the first physics step; a joint that was never made (its
        // set-up failed) or is gone has nothing to break.
        if (!entry.jointData) continue;
        const Ref<engine::AnchoredJoint2D> joint = entry.jointData->Joint();
        // Break disables the joint, so a broken one is passed over here and does not break at each
        // step.
        if (!joint || !joint->Enabled()) continue;
        const float force = breakForceMultiplayer * entry.breakForce;
        // Squares are compared to save a root: a breakForce of 50 and a factor of 2 give a limit
        // of 100, and a reaction of (80, 70) has the square 11300 against 10000, so the joint
        // breaks.
        if (joint->GetReactionForce(over).SqrMagnitude() > force * force ||
            joint->GetReactionTorque(over) > breakTorqueMultiplayer * entry.breakForce)
            Break(entry, *joint);
    }
}

void PhysicalComplex::Data::Break(const JointData& entry, engine::AnchoredJoint2D& joint) {
    // Disabled first, so that the handlers see a joint already broken. They run while CheckBreaks
    // is still walking jointDatas, so they should not add or remove entries.
    joint.SetEnabled(false);
    const Vector3 point =
        joint.GetTransform()->TransformPoint({joint.Anchor().x, joint.Anchor().y, 0.0f});
    breakEffect.SpawnItem(point, _player->GetTransform());
    onBreak.Invoke(entry, point);
    Fire(0, point);
}

engine::Any PhysicalComplex::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                               const engine::Any& input) {
    return index == 0 ? Boxed() : engine::Any();
}

// ---- DisableCollision --------------------------------------------------------------------------

void DisableCollision::Data::Start(const InitArgs& initData) {
    _components = initData.components;
    AfterStart(this, initData, &Data::Disable);
}

void DisableCollision::Data::Disable(engine::Any data, bool completed) {
    // Scratch buffers shared by all instances, so two calls must not overlap.
    static std::array<Ref<engine::Collider2D>, 32> s_tempColliders;
    static std::vector<Ref<engine::Collider2D>> s_tempList;
    if (!completed) return;
    // Empties the buffers on each way out from here, exceptions included, so that the next call
    // starts with an empty list and no collider references linger.
    struct ClearAtEnd {
        ~ClearAtEnd() {
            s_tempList.clear();
            s_tempColliders.fill({});
        }
    } clearAtEnd;
    for (auto pull = Pull(0); pull.MoveNext();) {
        Ref<Rigidbody2D> body;
        if (!pull.Current().TryGet(body) || !body) continue;
        // The array takes at most 32 colliders per body. Entries past `count` may belong to the
        // body before, so just the first `count` are copied.
        const int32_t count = body->GetAttachedColliders(s_tempColliders);
        s_tempList.insert(s_tempList.end(), s_tempColliders.begin(),
                          s_tempColliders.begin() + count);
    }
    // Each pair is visited once, with j above i: 4 colliders give 6 pairs. Colliders of one body
    // are paired with each other as well.
    for (size_t i = 0; i < s_tempList.size(); ++i)
        for (size_t j = i + 1; j < s_tempList.size(); ++j)
            engine::Physics2D::IgnoreCollision(s_tempList[i], s_tempList[j]);
}
