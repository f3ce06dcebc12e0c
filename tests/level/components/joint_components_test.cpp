/*
 * Plays joint and rope components from JSON in a running 2D physics world and checks the joints
 * they build, how inputs change them and what happens when a body is missing or is something else.
 * The components ask for their bodies through outputs 0 and 1, and the `answer` set on the
 * recorder at the other end comes back as body A or body B. A test therefore plays the level, sets
 * the answers and steps the world after that, since the joints to these bodies are made in the
 * first physics step. A rope builds its pieces earlier and is hung on the answered bodies in that
 * step.
 */
#include "level/components/joint_components.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/physics2d/physics2d.h"
#include "engine/render/material.h"
#include "engine/render/texture2d.h"
#include "tests/level/components/component_fixtures.h"

namespace {

using engine::Ref;
using engine::Rigidbody2D;
using engine::Vector2;
using engine::Vector3;

class JointComponents : public fixtures::AuthoredLevelTest, public ::testing::Test {
protected:
    // The physics settings are static, so they are reset on both sides of a test: it neither takes
    // over changed settings nor leaves any behind.
    JointComponents() { engine::Physics2D::ResetSettings(); }
    ~JointComponents() override { engine::Physics2D::ResetSettings(); }

    // Makes a body with a circle collider, dynamic unless told otherwise. With a radius of 0.25,
    // two such bodies more than 0.5 apart do not touch, so the joint under test is what acts
    // between them.
    static Ref<Rigidbody2D> Body(const std::string& name, Vector2 at,
                                 engine::RigidbodyType2D type = engine::RigidbodyType2D::Dynamic) {
        const auto object = engine::GameObject::Create(name);
        object->GetTransform()->SetPosition({at.x, at.y, 0});
        const auto body = object->AddComponent<Rigidbody2D>();
        body->SetBodyType(type);
        object->AddComponent<engine::CircleCollider2D>()->SetRadius(0.25f);
        return body;
    }
    /// Plays joint `fields` at key 0 whose outputs 0 and 1 go to the recorders 1 and 2.
    void PlayJoint(const std::string& definition, const std::string& fields) {
        // `fields` goes in as raw JSON members, so it needs at least one member and no comma at
        // either end.
        PlayComponents(R"({"0": {"definition": ")" + definition + R"(", )" + fields +
                       R"(, "connections": [{"output": 0, "input": 0, "target": 1},
                                            {"output": 1, "input": 0, "target": 2}]},
                           "1": {"definition": "Recorder"}, "2": {"definition": "Recorder"}})");
    }
    template <class J>
    Ref<J> JointOf(int32_t key) const {
        // Works for each joint definition, as the data is read through the common base. The result
        // is empty while no joint exists, so tests check it before they use it.
        return Get<JointComponentData>(key)->Joint().As<J>();
    }
};

TEST_F(JointComponents, HingeIsMadeAtTheFirstPhysicsStepAndItsMotorTakesInputs) {
    PlayJoint("HingeJointComponent", R"("position": [1, 2, 0], "collideConnected": true,
              "useMotor": true, "motorSpeed": 30, "maxMotorTorque": 500)");
    const auto a = Body("a", {1, 2});
    const auto b = Body("b", {3, 2}, engine::RigidbodyType2D::Static);
    // Recorder 1 answers output 0, the question for body A, and recorder 2 answers output 1, the
    // question for body B. Both answers must be in place before the first step.
    RecorderAt(1).answer = a;
    RecorderAt(2).answer = b;
    // Input 10 sets the motor speed. Sent before the joint exists it is dropped, not kept for
    // later: the hinge starts with the 30 from its fields and not with 90.
    EXPECT_TRUE(Send(0, 10, 90.0f).IsNone()) << "ignored before the set-up";
    EXPECT_FALSE(JointOf<engine::HingeJoint2D>(0));
    world.Step();
    const auto hinge = JointOf<engine::HingeJoint2D>(0);
    ASSERT_TRUE(hinge);
    // The joint is a component on A's own object, and B is merely connected to it.
    EXPECT_EQ(hinge->GetGameObject(), a->GetGameObject());
    EXPECT_EQ(hinge->ConnectedBody(), b);
    EXPECT_TRUE(hinge->EnableCollision());
    // The component's position (1, 2) is exactly where A stands, so the anchor in A's space is (0,
    // 0).
    EXPECT_TRUE(hinge->Anchor() == Vector2::Zero) << "the position in A's space";
    EXPECT_TRUE(hinge->AutoConfigureConnectedAnchor());
    EXPECT_TRUE(hinge->UseMotor());
    EXPECT_EQ(hinge->Motor().motorSpeed, 30.0f);

    EXPECT_TRUE(Send(0, 10, 90.0f).IsNone());
    EXPECT_EQ(hinge->Motor().motorSpeed, 90.0f);
    // Input 10 changes the speed alone; the torque from the fields has to survive it.
    EXPECT_EQ(hinge->Motor().maxMotorTorque, 500.0f);
    // 25 steps of 0.02 s give the motor half a second to bring A up to speed, and the tolerance
    // leaves room for the solver.
    world.Step(25);
    EXPECT_NEAR(hinge->JointSpeed(), 90.0f, 1.0f) << "the motor turns the joint at its speed";
    // Input 11 sets the torque and leaves the speed at 90. Input 5 sets neither, so the 7 it
    // carries must not show up in the motor.
    Send(0, 11, 20.0f);
    EXPECT_TRUE(Send(0, 5, 7.0f).IsNone()) << "re-applies the motor unchanged";
    EXPECT_EQ(hinge->Motor().motorSpeed, 90.0f);
    EXPECT_EQ(hinge->Motor().maxMotorTorque, 20.0f);
    // Once the joint exists, a value of the wrong type is thrown back to the sender and not
    // ignored.
    EXPECT_THROW(Send(0, 10, std::string("fast")), engine::InvalidCastException);
}

TEST_F(JointComponents, AJointWithoutBodyBHoldsToTheWorldPoint) {
    const struct {
        const char* definition;
        Vector2 connectedAnchor;  // the world point: the joints that set it themselves
    } cases[] = {{"FixedJointComponent", {1, 2}},
                 {"SliderJointComponent", {1, 2}},
                 {"HingeJointComponent", {1, 2}},
                 {"SpringJointComponent", {1, 2}}};
    for (const auto& c : cases) {
        // A stands at (1, 1), so the point (1, 2) becomes the anchor (1, 2) - (1, 1) = (0, 1) in
        // its space. Without a body B there is no second space, and the connected anchor is the
        // world point itself.
        PlayJoint(c.definition, R"("position": [1, 2, 0])");
        // Gravity does not move a kinematic body, so A is still in place when the anchors are
        // compared after the step.
        RecorderAt(1).answer = Body("a", {1, 1}, engine::RigidbodyType2D::Kinematic);
        // At output 1 a number simply counts as no body, while at output 0 the same kind of answer
        // is an error.
        RecorderAt(2).answer = 5.0f;  // not a body
        world.Step();
        const auto joint = Get<JointComponentData>(0)->Joint();
        ASSERT_TRUE(joint) << c.definition;
        EXPECT_TRUE(joint->Anchor() == Vector2(0, 1)) << c.definition;
        EXPECT_FALSE(joint->ConnectedBody()) << c.definition;
        EXPECT_TRUE(joint->ConnectedAnchor() == c.connectedAnchor)
            << c.definition << " " << joint->ConnectedAnchor().ToString();
        // The next case plays on the same player, so the old level is taken down and given a step
        // before the new one is played.
        player->DestroyLevel();
        world.Step();
    }
}

TEST_F(JointComponents, SliderLimitsApplyOnlyWhenTheyLeaveRoomToSlide) {
    const struct {
        float min, max;
        bool limited;
    } cases[] = {{2, 2, false}, {-1, 1, true}, {1, -1, false}};
    for (const auto& c : cases) {
        PlayJoint("SliderJointComponent",
                  R"("angle": 90, "useMotor": true, "motorSpeed": 2, "motorForce": 50,
                     "minLimit": )" +
                      std::to_string(c.min) + R"(, "maxLimit": )" + std::to_string(c.max));
        RecorderAt(1).answer = Body("a", {0, 0});
        RecorderAt(2).answer = Body("b", {0, 3}, engine::RigidbodyType2D::Static);
        world.Step();
        const auto slider = JointOf<engine::SliderJoint2D>(0);
        ASSERT_TRUE(slider);
        EXPECT_EQ(slider->UseLimits(), c.limited) << c.min << " " << c.max;
        if (c.limited) {
            EXPECT_EQ(slider->Limits().min, c.min);
            EXPECT_EQ(slider->Limits().max, c.max);
        }
        // Automatic configuration has to be off, or the engine would work out an angle from the
        // bodies and the 90 from the fields would be lost.
        EXPECT_FALSE(slider->AutoConfigureAngle());
        EXPECT_EQ(slider->Angle(), 90.0f);
        // No position is given, so the joint sits at the origin, which seen from B at (0, 3) is
        // (0, 0) - (0, 3) = (0, -3).
        EXPECT_TRUE(slider->ConnectedAnchor() == Vector2(0, -3)) << "the position in B's space";
        // The slider's motor keeps its force in the field that holds the torque for a hinge, so
        // `motorForce` is read back from there.
        EXPECT_EQ(slider->Motor().maxMotorTorque, 50.0f);
        Send(0, 11, 70.0f);
        EXPECT_EQ(slider->Motor().maxMotorTorque, 70.0f) << "input 11 is the slider's force";
        player->DestroyLevel();
        world.Step();
    }
}

TEST_F(JointComponents, ASpringBreaksOnlyUnderItsOwnBreakForce) {
    const struct {
        const char* fields;
        bool breaks;
    } cases[] = {{R"("frequencyHertz": 0)", false},
                 {R"("frequencyHertz": 0, "breakForce": 100)", true}};
    for (const auto& c : cases) {
        PlayJoint("SpringJointComponent", c.fields);
        const auto weight = Body("weight", {0, -1});
        weight->SetMass(20);  // about 196 of weight, on a rod of 2 to the hook's origin
        RecorderAt(1).answer = weight;
        RecorderAt(2).answer = Body("hook", {0, 2}, engine::RigidbodyType2D::Static);
        world.Step(10);
        const auto spring = JointOf<engine::SpringJoint2D>(0);
        // A joint that breaks is destroyed, so the reference turning empty is the sign of the
        // break.
        EXPECT_EQ(static_cast<bool>(spring), !c.breaks) << c.fields;
        if (spring) {
            EXPECT_EQ(spring->BreakForce(), engine::Mathf::Infinity);
        }
        EXPECT_EQ(weight->Position().y < -1.2f, c.breaks) << "falls once broken: " << c.fields;
        player->DestroyLevel();
        world.Step();
    }
}

TEST_F(JointComponents, BodyAMustBeABody) {
    // The two wrong answers fail in different ways: an empty one as a null reference, a number as
    // a bad cast. Both messages name the component and the output that asked.
    const struct {
        engine::Any answer;
        const char* error;
    } cases[] = {{engine::Any(),
                  "Object reference not set to an instance of an object. "
                  "(FixedJointComponent::Data output: 0"},
                 {3.0f, "Specified cast is not valid. (FixedJointComponent::Data output: 0"}};
    for (const auto& c : cases) {
        PlayJoint("FixedJointComponent", R"("enableCollision": true)");
        RecorderAt(1).answer = c.answer;
        engine::LogCapture log;
        // The error must end up in the log and not leave Step as an exception, and no half-made
        // joint may remain.
        world.Step();
        EXPECT_TRUE(log.Contains(c.error)) << c.error;
        EXPECT_FALSE(Get<JointComponentData>(0)->Joint());
        player->DestroyLevel();
        world.Step();
    }
}

/// A rope template: a strip on a skin with a textured material and a middle sprite.
class RopeComponent : public JointComponents {
protected:
    RopeComponent() {
        const auto texture = engine::Object::Create<engine::Texture2D>(16, 16);
        const auto material = engine::Object::Create<engine::Material>();
        material->SetMainTexture(texture);
        // The template stays outside the scenes, so it takes no part in the played world; the
        // component works on an instance of it.
        const auto object = engine::GameObject::CreateOutsideScenes("rope");
        const auto skin = object->AddComponent<engine::SkinnedMeshRenderer>();
        skin->SetSharedMaterial(material);
        const auto strip = object->AddComponent<LineRendererPlus>();
        strip->SetSkin(skin);
        strip->SetWidth(0.2f);
        strip->SetSpriteSet(
            {engine::Sprite::Create({0, 0, 16, 16}, {0.5f, 0.5f}, 100, texture.AsObject()), nullptr,
             nullptr});
        // The key is what "$ref": "rope" in the JSON looks up, so the entry must exist before the
        // level is played.
        assets["rope"] = strip;
    }
    // `positions` is a JSON array of points relative to the component's own position (0, 5): the
    // point [0, -3] lies at (0, 2) in the player's space.
    void PlayRope(const std::string& positions) {
        PlayComponents(R"({"0": {"definition": "Rope2DComponent", "position": [0, 5, 0],
            "positions": )" +
                       positions + R"(, "layer": 9, "lineRes": {"$ref": "rope"},
            "physics": {"pieceMass": 1, "thicknessMultiplayer": 1, "pieceDrag": 0,
                        "hasCollider": true},
            "connections": [{"output": 0, "input": 0, "target": 1},
                            {"output": 1, "input": 0, "target": 2}]},
            "1": {"definition": "Recorder"}, "2": {"definition": "Recorder"}})");
    }
    // Counts the hinges that sit on the body's own object. A hinge on another object that merely
    // connects to this body is not included.
    static int32_t HingesOn(const Ref<Rigidbody2D>& body) {
        return static_cast<int32_t>(
            body->GetGameObject()->GetComponents<engine::HingeJoint2D>().size());
    }
};

TEST_F(RopeComponent, ThreePointsMakeTwoHingedBodiesHungOnTheLinkedBodies) {
    // Each pair of neighbouring points makes one piece, so three points give two pieces, here of
    // length 1 and 2.
    PlayRope("[[0, 0], [0, -1], [0, -3]]");
    const auto rope = Get<Rope2DComponent::Data>(0);
    ASSERT_EQ(rope->Bodies().Length(), 2);
    EXPECT_EQ(rope->Instance()->GetTransform()->Parent(), player->GetTransform());
    EXPECT_TRUE(rope->Instance()->GetTransform()->LocalPosition() == Vector3(0, 5, 0));
    // Before the first step there is just the hinge between the two pieces. The sum leaves open
    // which of them carries it.
    EXPECT_EQ(HingesOn(rope->Bodies()[0].body) + HingesOn(rope->Bodies()[1].body), 1);
    for (const auto& piece : rope->Bodies()) {
        EXPECT_EQ(piece.body->GetGameObject()->Layer(), 9);
        EXPECT_TRUE(piece.collider);
    }

    // Both bodies stand exactly on the rope's ends, at 5 + 0 = 5 and 5 - 3 = 2, so the new hinges
    // start without strain.
    const auto top = Body("top", {0, 5}, engine::RigidbodyType2D::Static);
    const auto weight = Body("weight", {0, 2});
    RecorderAt(1).answer = top;
    RecorderAt(2).answer = weight;
    world.Step();
    // Piece 0 holds the hinge between the pieces and the new one to `top`. Piece 1 holds just the
    // one to `weight`, so GetComponent below cannot pick the wrong hinge.
    EXPECT_EQ(HingesOn(rope->Bodies()[0].body), 2);
    EXPECT_EQ(HingesOn(rope->Bodies()[1].body), 1);
    const auto end = rope->Bodies()[1].body->GetGameObject()->GetComponent<engine::HingeJoint2D>();
    EXPECT_EQ(end->ConnectedBody(), weight);
    // The last piece runs 2 units downward from its near end, and its own y axis points along the
    // rope, so the far end is (0, 2) and not (0, -2).
    EXPECT_TRUE(end->Anchor() == Vector2(0, 2)) << "the far end of the last piece";
    // One second of simulation lets the dynamic weight pull on the chain; without the hinges it
    // would fall far beyond the tolerance.
    world.Step(50);
    EXPECT_NEAR(weight->Position().y, 2.0f, 0.1f) << "the weight hangs on the rope";
}

TEST_F(RopeComponent, UnlinkedOrNonBodyEndsAddNoJointAndTooFewPointsFailTheLoad) {
    PlayRope("[[0, 0], [1, 0]]");
    // Recorder 1 is given no answer and recorder 2 a number, so neither end finds a body and the
    // single piece stays without a hinge.
    RecorderAt(2).answer = 4.0f;
    world.Step();
    const auto rope = Get<Rope2DComponent::Data>(0);
    ASSERT_EQ(rope->Bodies().Length(), 1);
    EXPECT_EQ(HingesOn(rope->Bodies()[0].body), 0);
    player->DestroyLevel();
    world.Step();

    engine::LogCapture log;
    const auto level = ReadLevel(R"({"0": {"definition": "Rope2DComponent", "positions": [[0, 0]],
                                           "lineRes": {"$ref": "rope"}}})");
    player = NewPlayer();
    // LoadLevel still returns true for the rope with a single point. The failure shows in the
    // steps after it: the level does not become started, and the log names the cause.
    ASSERT_TRUE(player->LoadLevel(level, nullptr, true, nullptr));
    world.Step(2);
    EXPECT_FALSE(player->IsLevelStarted());
    EXPECT_TRUE(log.Contains("A rope needs at least 2 positions, not 1 (Rope2DComponent::Data"));
}

}  // namespace
