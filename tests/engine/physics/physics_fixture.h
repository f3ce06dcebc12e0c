// Shared set-up of the 3D physics tests: a clean engine with default physics settings, object
// builders, and a behaviour that writes down every physics call it receives.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/core/transform.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace physics_test {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

/// Lines like "zone: enter mover" in the order the calls arrived.
struct CallLog {
    std::vector<std::string> lines;
    // Hands over the lines and leaves the log empty, so a check sees what arrived since the
    // previous one.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
    /// Lines that are not stays (stays repeat every step).
    std::vector<std::string> TakeChanges() {
        std::vector<std::string> out;
        // Goes through Take, so the stay lines are dropped for good and cannot be read later. The
        // spaces around the word keep it from matching inside a longer name.
        for (auto& l : Take())
            if (l.find(" stay ") == std::string::npos) out.push_back(l);
        return out;
    }
};

// Turns callbacks into log lines and keeps the full records for closer checks. Exits are logged
// but not stored, so the collision list holds touching contacts only.
class ContactLog : public engine::Behaviour {
public:
    // Not owned. While it is null no lines are written, but records and the break force are still
    // kept.
    CallLog* log = nullptr;
    std::vector<engine::Collision> collisions;  // enter and stay records
    std::vector<engine::ControllerColliderHit> hits;

    void OnTriggerEnter(const Ref<engine::Collider>& other) override { Write("enter", other); }
    void OnTriggerStay(const Ref<engine::Collider>& other) override { Write("stay", other); }
    void OnTriggerExit(const Ref<engine::Collider>& other) override { Write("exit", other); }
    void OnCollisionEnter(const engine::Collision& c) override {
        collisions.push_back(c);
        Write("hit", c.collider);
    }
    void OnCollisionStay(const engine::Collision& c) override {
        collisions.push_back(c);
        Write("stay", c.collider);
    }
    void OnCollisionExit(const engine::Collision& c) override { Write("part", c.collider); }
    void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override {
        hits.push_back(hit);
        Write("bump", hit.collider);
    }
    void OnJointBreak(float force) override {
        if (log) log->lines.push_back(Name() + ": break");
        breakForce = force;
    }
    // The force passed to the latest joint break; 0 until one happens.
    float breakForce = 0.0f;

private:
    void Write(const char* what, const Ref<engine::Collider>& other) {
        // Builds lines such as "ball: hit floor", the receiver first. An empty collider is written
        // as "none", so its name is not asked for.
        if (log)
            log->lines.push_back(Name() + ": " + what + " " + (other ? other->Name() : "none"));
    }
};

// Base of the physics tests. Physics settings are static, so they are reset before a test and
// again after it; otherwise an ignored layer pair or changed gravity would leak into the next one.
class PhysicsTest : public ::testing::Test {
protected:
    // With steps of 0.02 seconds, 50 steps make one second, which the step counts in the tests
    // rely on.
    PhysicsTest() : world(0.02f, 0.02f) { engine::Physics::ResetSettings(); }
    ~PhysicsTest() override { engine::Physics::ResetSettings(); }

    static Ref<GameObject> Object(const std::string& name, const Vector3& position) {
        auto go = GameObject::Create(name);
        go->GetTransform()->SetPosition(position);
        return go;
    }
    static Ref<engine::BoxCollider> Box(const Ref<GameObject>& go, const Vector3& size,
                                        bool trigger = false) {
        // Adds just a collider. Without a Rigidbody on the object or a parent, the box stays
        // static.
        auto box = go->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return box;
    }
    static Ref<engine::SphereCollider> Sphere(const Ref<GameObject>& go, float radius,
                                              bool trigger = false) {
        auto sphere = go->AddComponent<engine::SphereCollider>();
        sphere->SetRadius(radius);
        sphere->SetIsTrigger(trigger);
        return sphere;
    }
    /// A static floor whose top is at y = 0.
    static Ref<GameObject> Floor(float size = 40.0f) {
        // The box is 1 high, so its centre goes half a unit below zero.
        auto floor = Object("floor", {0, -0.5f, 0});
        Box(floor, {size, 1, size});
        return floor;
    }
    // Listeners of one test share a single log, which keeps the order of calls across objects.
    Ref<ContactLog> Listen(const Ref<GameObject>& go) {
        auto l = go->AddComponent<ContactLog>();
        l->log = &calls;
        return l;
    }

    engine::TestWorld world;
    CallLog calls;
};

}  // namespace physics_test
