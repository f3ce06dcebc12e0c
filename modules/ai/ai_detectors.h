// What an AI aims at: a fixed or carried target point, and detectors that remember the objects
// inside their trigger, keep the AI's count parameter up to date and choose the nearest valid
// one. A detector is switched on while it remembers something; it hears its trigger through a
// relay on its object, so it hears entries also while switched off.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/reflect.h"
#include "level/animation/animation.h"
#include "modules/ai/state_ai.h"

/// A target point, in a transform's space or in the world.
class TargetAIComponent : public engine::Behaviour, public IAITarget {
public:
    /// The point in world space.
    engine::Vector3 WorldTarget() const override;
    void SetTarget(const engine::Ref<engine::Transform>& target,
                   const engine::Vector3& relativePos);
    void SetTarget(const engine::Ref<engine::Transform>& target) {
        SetTarget(target, engine::Vector3::Zero);
    }
    /// A world point, carried by no transform.
    void SetTarget(const engine::Vector3& worldPos) { SetTarget({}, worldPos); }

    /// Without an authored target: the own transform, at its origin.
    void Awake() override;

private:
    engine::Ref<engine::Transform> _target;
    engine::Vector3 _targetPos;

    REFLECT_DERIVED(TargetAIComponent, engine::Behaviour, SERIALIZED(_target),
                    SERIALIZED(_targetPos))
};

template <class T>
class AIObjectDetector : public engine::Behaviour,
                         public IAITarget,
                         public IAnimatorOwner,
                         public IAIComponent {
public:
    struct Pair {
        engine::Ref<engine::Collider> collider;
        T value{};
    };
    struct Entry {
        engine::Ref<engine::Transform> transform;
        Pair pair;
    };

    engine::Ref<StateAI> ai;
    /// Accepted tag; empty accepts any.
    std::string targetTag;
    int32_t layerMask = -1;
    /// Integer parameter that receives the valid count.
    int32_t countParameter = 0;
    /// Forgets an invalid object at once (else it stays, uncounted).
    bool removeInvalidsImmediately = false;
    /// Seconds between updates.
    float updateCooldown = 0.2f;

    /// The chosen object's position, or the AI's own without one.
    engine::Vector3 WorldTarget() const override;
    /// The AI's animator; none without an AI.
    engine::Ref<engine::Animator> GetAnimator() const override;
    /// Forgets everything.
    void OnAIEnable(bool enabled) override;
    /// The object a collider stands for; false when it stands for none.
    [[nodiscard]] virtual bool TryGetObject(const engine::Ref<engine::Collider>& collider,
                                            T& value) const = 0;
    [[nodiscard]] virtual bool IsValid(const T& value) const = 0;
    /// The chosen transform with its value (updating first when the choice is no longer valid);
    /// none when nothing is chosen.
    virtual engine::Ref<engine::Transform> ChooseTarget(T& value);

    /// The remembered entries, in the order they were met.
    const std::vector<Entry>& Objects() const { return _objects; }
    /// Cleans up, chooses and writes the count, at most once per physics time.
    void UpdateObjects();

    void Awake() override;
    /// Switches off with nothing remembered, else updates once the cooldown has passed.
    void FixedUpdate() override;
    void TriggerEntered(const engine::Ref<engine::Collider>& other);
    void TriggerExited(const engine::Ref<engine::Collider>& other);

protected:
    /// Where distances are measured from: the AI, or this object without one.
    engine::Vector3 Origin() const;
    /// The entry of `transform`, or null.
    Entry* Find(const engine::Transform* transform);

    float _lastUpdateTime = 0.0f;
    bool _updated = false;
    std::vector<Entry> _objects;
    Entry _choosenObject;

    REFLECT_DERIVED(AIObjectDetector, engine::Behaviour, ai, targetTag, layerMask, countParameter,
                    removeInvalidsImmediately, updateCooldown)
};

REFLECT_DEFINE_TEMPLATE((class T), AIObjectDetector<T>)

/// Remembers 3D bodies.
class AIRigidbodyDetector : public AIObjectDetector<engine::Ref<engine::Rigidbody>> {
public:
    /// The collider's attached body; false without one.
    bool TryGetObject(const engine::Ref<engine::Collider>& collider,
                      engine::Ref<engine::Rigidbody>& value) const override;
    bool IsValid(const engine::Ref<engine::Rigidbody>&) const override { return true; }

    REFLECT_DERIVED(AIRigidbodyDetector, AIObjectDetector<engine::Ref<engine::Rigidbody>>)
};

extern template class AIObjectDetector<engine::Ref<engine::Rigidbody>>;

/// Marks an AI's brain object.
class Brain : public engine::Behaviour {
    REFLECT_DERIVED(Brain, engine::Behaviour)
};
