// Shared set-up of the 2D physics tests: a clean engine with default 2D settings, object
// builders, and a behaviour that writes down every 2D physics call it receives.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/core/transform.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/collision2d.h"
#include "engine/physics2d/joint2d.h"
#include "engine/physics2d/physics2d.h"
#include "engine/physics2d/rigidbody2d.h"

namespace physics2d_test {

using engine::GameObject;
using engine::Ref;
using engine::Rigidbody2D;
using engine::Vector2;
using engine::Vector3;
using Lines = std::vector<std::string>;

// Holds one line of text per call, in order of arrival, for every object given this log. Both
// readers empty it, so the next check sees only what came after the last one.
struct CallLog {
    Lines lines;
    Lines Take() { return std::exchange(lines, {}); }
    // Empties the log as Take does, then drops the lines with "stay" between spaces, whose number
    // depends on how many steps ran. From "a: enter b", "a: stay b", "a: exit b" the first and
    // last remain.
    Lines TakeChanges() {
        Lines out;
        for (auto& l : Take())
            if (l.find(" stay ") == std::string::npos) out.push_back(l);
        return out;
    }
};

// Turns each call into text such as "ball: hit ground". Triggers write enter and exit, collisions
// hit and part, so the word tells them apart; "stay" is shared by both.
class ContactLog2D : public engine::Behaviour {
public:
    // Not owned. While it is null no text is written, but collisions and breaks are still
    // recorded.
    CallLog* log = nullptr;
    // Filled by OnCollisionEnter2D alone and untouched by CallLog::Take, so it grows through the
    // whole test.
    std::vector<engine::Collision2D> collisions;
    int breaks = 0;

    void OnTriggerEnter2D(const Ref<engine::Collider2D>& other) override { Write("enter", other); }
    void OnTriggerStay2D(const Ref<engine::Collider2D>& other) override { Write("stay", other); }
    void OnTriggerExit2D(const Ref<engine::Collider2D>& other) override { Write("exit", other); }
    void OnCollisionEnter2D(const engine::Collision2D& c) override {
        collisions.push_back(c);
        Write("hit", c.collider);
    }
    void OnCollisionStay2D(const engine::Collision2D& c) override { Write("stay", c.collider); }
    void OnCollisionExit2D(const engine::Collision2D& c) override { Write("part", c.collider); }
    void OnJointBreak2D(const Ref<engine::Joint2D>& joint) override {
        ++breaks;
        if (log) log->lines.push_back(Name() + ": break " + (joint ? "joint" : "none"));
    }

private:
    void Write(const char* what, const Ref<engine::Collider2D>& other) {
        if (log)
            log->lines.push_back(Name() + ": " + what + " " + (other ? other->Name() : "none"));
    }
};

class Physics2DTest : public ::testing::Test {
protected:
    // The settings are static state that outlives a test, so they are reset on both sides: nothing
    // set earlier reaches this test, and nothing it sets reaches the next.
    Physics2DTest() : world(0.02f, 0.02f) { engine::Physics2D::ResetSettings(); }
    ~Physics2DTest() override { engine::Physics2D::ResetSettings(); }

    static Ref<GameObject> Object(const std::string& name, const Vector2& at) {
        auto go = GameObject::Create(name);
        go->GetTransform()->SetPosition(Vector3(at));
        return go;
    }
    static Ref<engine::BoxCollider2D> Box(const Ref<GameObject>& go, const Vector2& size,
                                          bool trigger = false) {
        auto box = go->AddComponent<engine::BoxCollider2D>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return box;
    }
    static Ref<engine::CircleCollider2D> Circle(const Ref<GameObject>& go, float radius,
                                                bool trigger = false) {
        auto circle = go->AddComponent<engine::CircleCollider2D>();
        circle->SetRadius(radius);
        circle->SetIsTrigger(trigger);
        return circle;
    }
    static Ref<Rigidbody2D> Body(const Ref<GameObject>& go,
                                 engine::RigidbodyType2D type = engine::RigidbodyType2D::Dynamic) {
        auto body = go->AddComponent<Rigidbody2D>();
        body->SetBodyType(type);
        return body;
    }
    /// A static ground whose top is at y = 0.
    static Ref<GameObject> Ground(float width = 40.0f) {
        // A centre at -0.5 plus half the height of 1 puts the top at 0. No Rigidbody2D is added,
        // which keeps the ground static.
        auto ground = Object("ground", {0, -0.5f});
        Box(ground, {width, 1});
        return ground;
    }
    // Not static like the builders above, because it hands out the address of this fixture's log.
    // Objects that listen share it, so their calls appear in one common order.
    Ref<ContactLog2D> Listen(const Ref<GameObject>& go) {
        auto l = go->AddComponent<ContactLog2D>();
        l->log = &calls;
        return l;
    }

    engine::TestWorld world;
    CallLog calls;
};

}  // namespace physics2d_test
