/*
 * Runs physics experiments one after another and logs which trigger callbacks arrived when a body
 * passes through a trigger, is activated and deactivated inside it, or is spawned and destroyed
 * there. FixedUpdate advances the routine manager and starts the next test after a pause. Each
 * test builds its bodies under this object, chains its steps as timed callbacks and ends by
 * calling finish, which leads to Finished. Sniffers on the bodies record the callbacks as flags
 * that the tests read.
 */
#include "modules/ai/trigger_reporter.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "foundation/relays/engine_extensions.h"

REFLECT_DEFINE(TriggerSniffer)
REFLECT_DEFINE(TriggerReporter)

namespace {

const char* ReporterFlag(bool value) { return value ? "True" : "False"; }

std::string ReporterPair(const char* label, bool a, bool b) {
    return std::string(label) + ReporterFlag(a) + ", " + ReporterFlag(b);
}

}  // namespace

void TriggerSniffer::OnTriggerEnter(const engine::Ref<engine::Collider>&) {
    engine::Debug::Log("enter");
    // Stays set until a test clears it, so a test can ask later whether the callback came at any
    // time in between.
    entered = true;
}

void TriggerSniffer::OnTriggerExit(const engine::Ref<engine::Collider>&) {
    engine::Debug::Log("exit");
    exited = true;
}

void TriggerReporter::Awake() {
    _routineManager = std::make_unique<RoutineManager>();
    // The order of this list is the order in which the tests run.
    _tests = {&TriggerReporter::EnterExit, &TriggerReporter::EnableDisable,
              &TriggerReporter::SpawnDestroy};
}

void TriggerReporter::FixedUpdate() {
    // Routines advance before the start check, so a test started in this step gets its first time
    // advance in the next one.
    _routineManager->Update(engine::Time::FixedDeltaTime());
    if (_started || IsDone() || engine::Time::FixedTime() <= _nextTestStart) return;
    // Set before the call, so that a test finishing at once would not have its reset in Finished
    // overwritten.
    _started = true;
    (this->*_tests[_index])([this] { Finished(); });
}

void TriggerReporter::Finished() {
    _started = false;
    ++_index;
    _nextTestStart = engine::Time::FixedTime() + kPause;
    // Removes the bodies of the finished test, which MakeBody parents here, along with any other
    // child of this object.
    EngineExtensions::DestroyAllChildren(GetTransform());
}

engine::Ref<TriggerSniffer> TriggerReporter::MakeBody(const engine::Vector3& localPosition,
                                                      float radius, bool isTrigger) {
    const auto object = engine::GameObject::Create("rb");
    // Parenting comes before the position, so localPosition is measured from this object, and
    // Finished can find the body among the children.
    object->GetTransform()->SetParent(GetTransform(), false);
    object->GetTransform()->SetLocalPosition(localPosition);
    const auto body = object->AddComponent<engine::Rigidbody>();
    // Kinematic bodies are not moved by gravity or contacts, so a body stays where the test puts
    // it.
    body->SetIsKinematic(true);
    const auto sphere = object->AddComponent<engine::SphereCollider>();
    sphere->SetRadius(radius);
    sphere->SetIsTrigger(isTrigger);
    const auto sniffer = object->AddComponent<TriggerSniffer>();
    sniffer->rb = body;
    return sniffer;
}

void TriggerReporter::EnterExit(Finish finish) {
    // Both spheres have radius 1, so they overlap while the centres are less than 2 apart. The
    // moving one runs from z = 10 to z = -10, which puts the overlap between progress 0.4 and 0.6.
    const auto b1 = MakeBody(engine::Vector3::Zero, 1.0f, true);
    const auto b2 = MakeBody({0, 0, 10}, 1.0f, false);
    const engine::Ref<engine::Transform> frame = GetTransform();
    (void)_routineManager->DoRoutine(
        [b2, frame](float progress, const engine::Any&) {
            if (!b2 || !frame) return;
            const engine::Vector3 local = engine::Vector3::Lerp({0, 0, 10}, {0, 0, -10}, progress);
            // The path is computed in this object's space and converted, because MovePosition
            // takes a world position.
            b2->rb->MovePosition(frame->TransformPoint(local));
        },
        1.0f,
        [b1, b2, finish](bool, engine::Any) {
            if (b1 && b2) {
                engine::Debug::Log(ReporterPair("standart enter: ", b1->entered, b2->entered));
                engine::Debug::Log(ReporterPair("standart exit: ", b1->exited, b2->exited));
            }
            // Called even when a body is gone: without it _started would stay true and no further
            // test would begin.
            finish();
        });
}

void TriggerReporter::EnableDisable(Finish finish) {
    // Radii of 2 with centres 1 apart make the spheres overlap from the start, so activation alone
    // has to produce the enter callback.
    const auto b1 = MakeBody(engine::Vector3::Zero, 2.0f, true);
    const auto b2 = MakeBody({0, 0, 1}, 2.0f, false);
    // Deactivated in the same call that creates it, before a physics step can report the overlap.
    b2->GetGameObject()->SetActive(false);
    // The nested callbacks use the manager by reference; it is owned by this component and must
    // outlive them.
    RoutineManager& clock = *_routineManager;
    (void)clock.DoAction(
        [&clock, b1, b2, finish](bool, engine::Any) {
            // Each early exit still calls finish, so a lost body ends this test and lets the
            // sequence go on.
            if (!b1 || !b2) return finish();
            b2->GetGameObject()->SetActive(true);
            (void)clock.DoAction(
                [&clock, b1, b2, finish](bool, engine::Any) {
                    if (!b1 || !b2) return finish();
                    engine::Debug::Log(
                        ReporterPair("activate inside collider: ", b1->entered, b2->entered));
                    b1->entered = b2->entered = false;
                    b2->GetGameObject()->SetActive(false);
                    (void)clock.DoAction(
                        [b1, b2, finish](bool, engine::Any) {
                            if (b1 && b2)
                                engine::Debug::Log(ReporterPair(
                                    "deactivate inside collider: ", b1->exited, b2->exited));
                            finish();
                        },
                        kPause);
                },
                kPause);
        },
        kPause);
}

void TriggerReporter::SpawnDestroy(Finish finish) {
    const auto b1 = MakeBody(engine::Vector3::Zero, 2.0f, true);
    RoutineManager& clock = *_routineManager;
    (void)clock.DoAction(
        [this, &clock, b1, finish](bool, engine::Any) {
            if (!b1) return finish();
            // Created only after the first pause, so the body appears inside a trigger that
            // already exists, in contrast to the activation test, which builds both together.
            const auto b2 = MakeBody({0, 0, 1}, 2.0f, false);
            (void)clock.DoAction(
                [&clock, b1, b2, finish](bool, engine::Any) {
                    if (!b1 || !b2) return finish();
                    engine::Debug::Log(
                        ReporterPair("spawn inside collider: ", b1->entered, b2->entered));
                    b1->entered = b2->entered = false;
                    engine::Object::Destroy(b2->GetGameObject());
                    (void)clock.DoAction(
                        [b1, finish](bool, engine::Any) {
                            // Only the trigger's flag is logged, because the other sniffer was
                            // destroyed together with its object.
                            if (b1)
                                engine::Debug::Log(std::string("destroy inside collider: ") +
                                                   ReporterFlag(b1->exited));
                            finish();
                        },
                        kPause);
                },
                kPause);
        },
        kPause);
}
