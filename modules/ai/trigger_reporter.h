// TriggerReporter: a diagnostic that stages three trigger scenes below itself, one after the
// other, and logs which enters and exits the engine sent: a body passing through a trigger, a
// body switched on and off inside one, and a body made and destroyed inside one.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/vector.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/reflect.h"
#include "foundation/timing/routine_manager.h"

/// Logs and flags the 3D trigger entries and exits of its object.
class TriggerSniffer : public engine::Behaviour {
public:
    bool entered = false;
    bool exited = false;
    engine::Ref<engine::Rigidbody> rb;

    void OnTriggerEnter(const engine::Ref<engine::Collider>& other) override;
    void OnTriggerExit(const engine::Ref<engine::Collider>& other) override;

    REFLECT_DERIVED(TriggerSniffer, engine::Behaviour, entered, exited, rb)
};

class TriggerReporter : public engine::Behaviour {
public:
    /// Seconds between the end of one scene and the start of the next.
    static constexpr float kPause = 0.5f;

    void Awake() override;
    /// Ticks the scenes' clock and starts the next scene when it is due.
    void FixedUpdate() override;
    /// Whether every scene has run.
    bool IsDone() const { return _index >= static_cast<int32_t>(_tests.size()); }

private:
    using Finish = std::function<void()>;
    using Test = void (TriggerReporter::*)(Finish);

    /// A child "rb": a kinematic body with a sphere of `radius` at `localPosition`.
    engine::Ref<TriggerSniffer> MakeBody(const engine::Vector3& localPosition, float radius,
                                         bool isTrigger);
    void EnterExit(Finish finish);
    void EnableDisable(Finish finish);
    void SpawnDestroy(Finish finish);
    void Finished();

    std::unique_ptr<RoutineManager> _routineManager;
    int32_t _index = 0;
    bool _started = false;
    float _nextTestStart = 0.0f;
    std::vector<Test> _tests;

    REFLECT_DERIVED(TriggerReporter, engine::Behaviour)
};
