/*
 * Plays small levels written as JSON and checks zones, throwers, body operations, breakable joints
 * and ignored collisions under 2D and 3D physics. A level test starts its components, pushes
 * inputs with Send, advances frames with world.Step and then reads what the level's connections
 * delivered to its Recorder components. Some connections work the other way: a component pulls its
 * body through an output, and the recorder's `answer` is what it gets. Such answers are set after
 * the level starts and before the next step, because the pull happens in that step. Physics
 * settings are shared by the whole process, so the fixture resets them on both sides of a test.
 */
#include "level/components/collider_components.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/physics2d/physics2d.h"
#include "level/runtime/game_setup.h"
#include "level/runtime/prefab_spawner_component.h"
#include "tests/level/components/component_fixtures.h"

namespace {

using engine::Ref;
using engine::Rigidbody2D;
using engine::Vector2;
using engine::Vector3;
using fixtures::Recorder;

// AuthoredLevelTest brings the world, the player and the assets but is no gtest fixture itself, so
// ::testing::Test is added as a second base.
class ColliderComponents : public fixtures::AuthoredLevelTest, public ::testing::Test {
protected:
    ColliderComponents() {
        // The reset comes before the gravity calls so that the zero gravity set below is what the
        // test runs with. Without gravity a ball stays where it was put until a test moves it.
        engine::Physics2D::ResetSettings();
        engine::Physics::ResetSettings();
        engine::Physics2D::SetGravity(Vector2::Zero);
        engine::Physics::SetGravity(Vector3::Zero);
    }
    ~ColliderComponents() override {
        // The settings outlive the fixture, so they are put back here for whichever test runs next
        // in the same process.
        engine::Physics2D::ResetSettings();
        engine::Physics::ResetSettings();
    }

    /// A 2D ball (radius 0.25) with a body, solid or a trigger, at `at`, on `layer`.
    static Ref<Rigidbody2D> Ball(Vector2 at, bool trigger = false, int32_t layer = 0) {
        // The trigger flag and the radius are set before the body is added. Callers get the body,
        // and reach the object itself through GetGameObject when they have to destroy it or add
        // colliders.
        const auto object = engine::GameObject::Create(trigger ? "trigger ball" : "ball");
        object->SetLayer(layer);
        object->GetTransform()->SetPosition({at.x, at.y, 0});
        const auto circle = object->AddComponent<engine::CircleCollider2D>();
        circle->SetRadius(0.25f);
        circle->SetIsTrigger(trigger);
        return object->AddComponent<Rigidbody2D>();
    }
    /// A 2D zone at key 0 whose outputs 0 and 1 go to inputs 0 and 1 of the recorder at 1.
    void PlayZone(const std::string& fields) {
        // `fields` is pasted between two commas, so it must hold at least one "key": value pair.
        // The rectangle is centred on the origin with size 2, so it covers -1 to 1 on both axes.
        PlayComponents(R"({"0": {"definition": "ColliderComponent",
            "shape": {"shape": "Rectangle", "points": [[0, 0], [2, 2]]}, )" +
                       fields + R"(, "connections": [{"output": 0, "input": 0, "target": 1},
                                                     {"output": 1, "input": 1, "target": 1}]},
            "1": {"definition": "Recorder"}})");
    }
};

TEST_F(ColliderComponents, AThrownBodyTripsAOneTimeZoneExactlyOnceUntilItIsReArmed) {
    // The template only serves to be cloned, and `assets` must hold it before the level is read,
    // because {"$ref": "ball"} is looked up during reading.
    const auto template_ = engine::GameObject::CreateOutsideScenes("ball");
    template_->AddComponent<engine::CircleCollider2D>()->SetRadius(0.25f);
    assets["ball"] = template_->AddComponent<Rigidbody2D>();
    PlayComponents(R"({
        "0": {"definition": "ColliderComponent", "activation": "OneTime",
              "shape": {"shape": "Rectangle", "points": [[0, 0], [2, 2]]},
              "connections": [{"output": 0, "input": 0, "target": 1},
                              {"output": 1, "input": 1, "target": 1}]},
        "1": {"definition": "Recorder"},
        "2": {"definition": "Rigidbody2DInstantiaterComponent", "position": [-4, 0, 0],
              "spawnVelocity": [10, 0], "bodies": [{"body": {"$ref": "ball"}}]}})");
    // Each throw starts at x = -4 with speed 10, so 40 physics steps of 0.02 s carry it 8 units,
    // to about x = 4 and right through the zone. One throw has crossed before the next begins.
    for (int i = 0; i < 3; ++i) {
        Send(2, 0);
        world.Step(40);
    }
    // The reference stays good while the level lives, since the player's component map owns the
    // recorder. The later checks therefore see new calls without fetching it again.
    const Recorder::Data& recorder = RecorderAt(1);
    // Three balls crossed but only the first entry was reported. Its exit, which would be a 1, is
    // missing too, because the zone turns its collider off once it has fired.
    ASSERT_EQ(recorder.Indices(), (std::vector<int32_t>{0}));
    EXPECT_EQ(recorder.calls[0].value.Get<Ref<Rigidbody2D>>()->GetGameObject()->Name(),
              "ball(Clone)");
    EXPECT_FALSE(Get<ColliderComponent::Data>(0)->Collider()->Enabled());

    // Input 0 turns the spent zone on again, so it has to come before the throw that should be
    // reported.
    Send(0, 0);  // re-armed
    Send(2, 0);
    world.Step(40);
    EXPECT_EQ(recorder.Indices(), (std::vector<int32_t>{0, 0}));
}

TEST_F(ColliderComponents, ACumulativeZoneReportsTheFirstEnterAndTheLastExitOfACrowd) {
    PlayZone(R"("activation": "CumulativeEnterExit")");
    // All three start at x = 5 or more, outside the zone, so that moving them in counts as
    // entering.
    const Ref<Rigidbody2D> balls[] = {Ball({5, 0}), Ball({6, 0}), Ball({7, 0})};
    for (int i = 0; i < 3; ++i) {
        // The balls land at x = -0.6, 0 and 0.6. Neighbours are 0.6 apart, more than the 0.5 their
        // two radii add up to, so these solid balls don't push each other out.
        balls[i]->SetPosition({0.6f * static_cast<float>(i - 1), 0});
        world.Step(2);
    }
    balls[0]->SetPosition({5, 5});
    balls[1]->SetPosition({6, 5});
    world.Step(2);
    // The crowd has gone from three to one. The second and third entries and the first two exits
    // were all silent, so only the first enter is on record.
    EXPECT_EQ(RecorderAt(1).Indices(), (std::vector<int32_t>{0}));
    balls[2]->SetPosition({7, 5});
    world.Step(2);
    EXPECT_EQ(RecorderAt(1).Indices(), (std::vector<int32_t>{0, 1}));
}

TEST_F(ColliderComponents, ZonesAcceptCollidersByKindAndLayer) {
    // The expected results pair a solid ball on layer 3 with a trigger ball on layer 0. Mask 8 is
    // 1 << 3, so it lets the solid one through and stops the other, while mask 0 accepts no layer
    // whatever the mode.
    const struct {
        const char* fields;
        bool solid, trigger;  // whether each is reported
    } cases[] = {
        {R"("mode": "AcceptCollider")", true, false},
        {R"("mode": "AcceptTrigger")", false, true},
        {R"("mode": "AcceptAny")", true, true},
        {R"("mode": "AcceptAny", "layerMask": 0)", false, false},
        {R"("mode": "AcceptAny", "layerMask": 8)", true, false},  // the solid ball is on layer 3
    };
    for (const auto& c : cases) {
        PlayZone(c.fields);
        // Both balls wait 5 units away from the centre, so neither touches the zone until it is
        // moved.
        const auto solid = Ball({0, 5}, false, 3);
        const auto trigger = Ball({0, -5}, true);
        solid->SetPosition({0, 0});
        world.Step(2);
        const bool solidReported = !RecorderAt(1).calls.empty();
        trigger->SetPosition({0, 0.1f});
        world.Step(2);
        // The solid ball is still inside, so its report has to be discounted. With AcceptAny the
        // count goes from 1 to 2 and 2 > 1 holds; with AcceptTrigger it goes from 0 to 1 and 1 > 0
        // holds.
        const bool triggerReported = RecorderAt(1).calls.size() > (solidReported ? 1u : 0u);
        EXPECT_EQ(solidReported, c.solid) << c.fields;
        EXPECT_EQ(triggerReported, c.trigger) << c.fields;
        // Every case plays a fresh level in the same world. The balls and the level are removed
        // and a frame is run, so that nothing from this case touches the next zone.
        engine::Object::Destroy(solid->GetGameObject());
        engine::Object::Destroy(trigger->GetGameObject());
        player->DestroyLevel();
        world.Step();
    }
}

TEST_F(ColliderComponents, AZoneTakesTheDefaultTriggerLayerAndItsInputsSetLayerAndMask) {
    // The level is read and played by hand instead of through PlayComponents, because the game
    // setup must be attached between the two.
    const auto level = ReadLevel(R"({"0": {"definition": "ColliderComponent", "position": [1, 2, 0],
        "shape": {"shape": "Circle", "points": [[0, 0], [1, 1]]}}})");
    const auto setup = engine::Object::Create<GameSetup>();
    // The JSON names no layer, so the zone falls back on this value and its object ends up on
    // layer 5.
    setup->defaultTriggerType = 5;
    level->SetGameSetup(setup);
    player = NewPlayer();
    Play(player, level);
    const auto zone = Get<ColliderComponent::Data>(0);
    EXPECT_EQ(zone->layer, 5);
    const auto object = zone->Collider()->GetGameObject();
    EXPECT_EQ(object->Name(), "trigger");
    EXPECT_EQ(object->Layer(), 5);
    // The trigger object hangs under the player, so the component's "position" shows up as a local
    // position.
    EXPECT_EQ(object->GetTransform()->Parent(), player->GetTransform());
    EXPECT_TRUE(object->GetTransform()->LocalPosition() == Vector3(1, 2, 0));
    EXPECT_TRUE(object->GetComponent<Trigger2DCallbacks>());
    // Input 2 sets the layer and input 3 the mask. Both take a float and drop its fraction, so 7.9
    // becomes layer 7 rather than 8.
    Send(0, 2, 7.9f);
    Send(0, 3, 6.0f);
    EXPECT_EQ(object->Layer(), 7);
    EXPECT_EQ(zone->layerMask, 6);
    // Input 1 is the counterpart of input 0: it turns the collider off and leaves the object in
    // place.
    Send(0, 1);
    EXPECT_FALSE(zone->Collider()->Enabled());
    // A vector can't be read as a layer number, and the input throws instead of ignoring it.
    EXPECT_THROW(Send(0, 2, Vector3::One), engine::InvalidCastException);
}

TEST_F(ColliderComponents, AZoneWithoutShapeHasNoObjectAndItsInputsActOnNothing) {
    // This gives the JSON object a second "shape" key after the rectangle. The parser keeps the
    // last of two equal keys, so the zone is read with no shape.
    PlayZone(R"("shape": {"shape": "None"})");
    const auto zone = Get<ColliderComponent::Data>(0);
    EXPECT_FALSE(zone->Collider());
    EXPECT_FALSE(engine::GameObject::Find("trigger"));
    // Each of the four inputs has to cope with the absent collider: enabling, disabling, setting
    // the layer and setting the mask.
    for (int32_t input = 0; input < 4; ++input) EXPECT_TRUE(Send(0, input, 3.0f).IsNone());
    // The layer sent to input 2 is still stored in the component although there is no object to
    // put on it.
    EXPECT_EQ(zone->layer, 3);
}

TEST_F(ColliderComponents, ShapesMakeTheirCollider) {
    using S2 = Collider2DShape::Shape;
    const auto object = engine::GameObject::Create("shapes");
    const engine::Array<Vector2> points{{1, 2}, {3, 4}};
    // The same two points mean different things per shape. A rectangle or capsule takes the first
    // as centre and the second as size, a circle takes only the x of the second as its radius, and
    // a polygon takes both as vertices.
    Collider2DShape shape{S2::Rectangle, points};
    const auto box = shape.AddCollider(object).As<engine::BoxCollider2D>();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->Offset() == Vector2(1, 2));
    EXPECT_TRUE(box->Size() == Vector2(3, 4));
    shape.shape = S2::Circle;
    // The radius is 3, the x of (3, 4); the y plays no part.
    EXPECT_EQ(shape.AddCollider(object).As<engine::CircleCollider2D>()->Radius(), 3.0f);
    shape.shape = S2::Capsule;
    EXPECT_TRUE(shape.AddCollider(object).As<engine::CapsuleCollider2D>()->Size() == Vector2(3, 4));
    shape.shape = S2::None;
    EXPECT_FALSE(shape.AddCollider(object));
    // The value 9 shows the fallback: a shape number the switch doesn't single out is built as a
    // polygon.
    for (const S2 polygonal : {S2::Polygon, static_cast<S2>(9)}) {
        shape.shape = polygonal;
        const auto polygon = shape.AddCollider(object).As<engine::PolygonCollider2D>();
        ASSERT_TRUE(polygon);
        EXPECT_EQ(polygon->Points().size(), 2u);
    }

    using S3 = Collider3DShape::Shape;
    Collider3DShape shape3{S3::Sphere, {{1, 2, 3}, {4, 5, 6}}};
    const auto sphere = shape3.AddCollider(object).As<engine::SphereCollider>();
    EXPECT_TRUE(sphere->Center() == Vector3(1, 2, 3));
    // As in 2D, the radius is the x of the second point, here 4 from (4, 5, 6).
    EXPECT_EQ(sphere->Radius(), 4.0f);
    shape3.shape = S3::None;
    EXPECT_FALSE(shape3.AddCollider(object));
    // The 3D fallback differs from the 2D one: an unlisted number gives a box, sized by the second
    // point.
    shape3.shape = static_cast<S3>(7);
    EXPECT_TRUE(shape3.AddCollider(object).As<engine::BoxCollider>()->Size() == Vector3(4, 5, 6));
}

TEST_F(ColliderComponents, AZoneHearsTheBodiesItWiredUntilTheLevelEnds) {
    // The zone has no collider of its own. It pulls a body through output 2 from the recorder at
    // 2, and what that body hits is reported on outputs 0 and 1.
    PlayComponents(R"({"0": {"definition": "ColliderComponent", "shape": {"shape": "None"},
        "connections": [{"output": 0, "input": 0, "target": 1},
                        {"output": 1, "input": 1, "target": 1},
                        {"output": 2, "input": 5, "target": 2}]},
        "1": {"definition": "Recorder"}, "2": {"definition": "Recorder"}})");
    const auto ball = Ball({0, 0});
    // The answer must be in place before this step, in which the zone pulls the body and wires it.
    RecorderAt(2).answer = ball;
    world.Step();
    // Wiring puts a relay component on the ball whose listener leads back to the zone. The ball
    // doesn't belong to the level, so the relay outlives it and can be checked after the level is
    // gone.
    const auto relay = ball->GetGameObject()->GetComponent<Collision2DCallbacks>();
    ASSERT_TRUE(relay && relay->listener);
    const auto wall = engine::GameObject::Create("wall");
    wall->GetTransform()->SetPosition({2, 0, 0});
    wall->AddComponent<engine::BoxCollider2D>();
    ball->SetVelocity({10, 0});
    // At speed 10 the ball can travel 2 units in 10 physics steps of 0.02 s, enough to reach the
    // wall. Moving it to x = -5 afterwards breaks the contact and produces the exit.
    world.Step(10);
    ball->SetPosition({-5, 0});
    world.Step(2);
    EXPECT_EQ(RecorderAt(1).Indices(), (std::vector<int32_t>{0, 1})) << "the ball hit and left";
    player->DestroyLevel();
    world.Step();
    EXPECT_FALSE(relay->listener) << "a level that ended hears nothing";
}

TEST_F(ColliderComponents, AOneTime3DZoneStopsHearingEveryBodyItWired) {
    const auto body = [](const char* name, Vector3 at, Vector3 velocity) {
        const auto object = engine::GameObject::Create(name);
        object->GetTransform()->SetPosition(at);
        object->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
        const auto rigidbody = object->AddComponent<engine::Rigidbody>();
        rigidbody->SetVelocity(velocity);
        return rigidbody;
    };
    const auto wall = [](Vector3 at) {
        const auto object = engine::GameObject::Create("wall");
        object->GetTransform()->SetPosition(at);
        object->AddComponent<engine::BoxCollider>();
    };
    // The zone's own box sits at y = 50, out of everyone's reach, so a report can come only from
    // the two bodies it wires. Each output 2 connection supplies one of them.
    PlayComponents(R"({"0": {"definition": "Collider3DComponent", "activation": "OneTime",
        "isTrigger": false, "position": [0, 50, 0],
        "shape": {"shape": "Box", "points": [[0, 0, 0], [1, 1, 1]]},
        "connections": [{"output": 0, "input": 0, "target": 1},
                        {"output": 2, "input": 0, "target": 2},
                        {"output": 2, "input": 0, "target": 3}]},
        "1": {"definition": "Recorder"}, "2": {"definition": "Recorder"},
        "3": {"definition": "Recorder"}})");
    // Both bodies rest at first, so neither can trip the zone before the relays are checked.
    const auto first = body("first", {-3, 0, 0}, {0, 0, 0});
    const auto second = body("second", {3, 0, 0}, {0, 0, 0});
    RecorderAt(2).answer = first;
    RecorderAt(3).answer = second;
    world.Step();
    const auto firstRelay = first->GetGameObject()->GetComponent<CollisionCallbacks>();
    const auto secondRelay = second->GetGameObject()->GetComponent<CollisionCallbacks>();
    ASSERT_TRUE(firstRelay && secondRelay);
    EXPECT_TRUE(firstRelay->listener && secondRelay->listener);

    wall({-6, 0, 0});
    wall({6, 0, 0});
    // The first body starts 3 units from its wall's centre, which speed 10 covers in 15 physics
    // steps of 0.02 s; 30 leave room to spare.
    first->SetVelocity({-10, 0, 0});
    world.Step(30);
    EXPECT_EQ(RecorderAt(1).Indices(), (std::vector<int32_t>{0}));
    EXPECT_FALSE(firstRelay->listener);
    EXPECT_FALSE(secondRelay->listener) << "every wired relay is cleared";
    // The second body now hits its own wall. A relay left connected would add another 0 to the
    // recorder.
    second->SetVelocity({10, 0, 0});
    world.Step(30);
    EXPECT_EQ(RecorderAt(1).Indices(), (std::vector<int32_t>{0})) << "nothing hears it now";
}

TEST_F(ColliderComponents, ThrowerReusesItsOldestBodyOnceMaxCountAreOut) {
    const auto template_ = engine::GameObject::CreateOutsideScenes("ball");
    assets["ball"] = template_->AddComponent<Rigidbody2D>();
    // With caching off, bodies are made as they are thrown. Equal min and max pin the random angle
    // to 30 and the spin to 90, so the results can be checked.
    PlayComponents(R"({"0": {"definition": "Rigidbody2DInstantiaterComponent", "maxCount": 2,
        "cacheObjectsOnStart": false, "spawnAngle": {"min": 30, "max": 30},
        "spawnAngularVelocity": {"min": 90, "max": 90}, "bodies": [{"body": {"$ref": "ball"}}],
        "connections": [{"output": 0, "input": 0, "target": 1}]},
        "1": {"definition": "Recorder"}})");
    // Input 2 changes the velocity for later throws and ignores the z of 9. Input 1 throws from
    // the position it is handed.
    Send(0, 2, Vector3(3, 4, 9));
    Send(0, 1, Vector3(1, 2, 5));
    Send(0, 1, Vector3(2, 2, 0));
    Send(0, 1, Vector3(3, 2, 0));
    const auto& calls = RecorderAt(1).calls;
    ASSERT_EQ(calls.size(), 3u);
    const auto first = calls[0].value.Get<Ref<Rigidbody2D>>();
    EXPECT_NE(first, calls[1].value.Get<Ref<Rigidbody2D>>());
    // The third throw finds both bodies out, so it takes back the one thrown first and places it
    // afresh. The recorder therefore holds the same body in calls 0 and 2.
    EXPECT_EQ(first, calls[2].value.Get<Ref<Rigidbody2D>>()) << "the oldest is thrown again";
    EXPECT_EQ(first->GetTransform()->Parent(), player->GetTransform());
    // No frame has run since the throw, so position and velocity are still exactly the ones it was
    // given.
    EXPECT_TRUE(first->GetTransform()->Position() == Vector3(3, 2, 0));
    EXPECT_TRUE(first->GetGameObject()->ActiveSelf());
    EXPECT_NEAR(first->Rotation(), 30.0f, 1e-4f);
    EXPECT_NEAR(first->AngularVelocity(), 90.0f, 1e-3f);
    EXPECT_TRUE(first->Velocity() == Vector2(3, 4));
    EXPECT_EQ(Get<BaseComponent>(0)->PrefabReference(), template_->GetTransform());
}

TEST_F(ColliderComponents, ThrowerCachesItsBodiesAndWithoutPoolsOrRoomDoesNothing) {
    // Counts the clones under the player whether they are active or not, so cached bodies still
    // waiting are included.
    const auto Balls = [this] {
        int32_t balls = 0;
        for (const auto& child : player->GetTransform()->ChildrenRaw())
            balls += child->GetGameObject()->Name() == "ball(Clone)" ? 1 : 0;
        return balls;
    };
    const auto template_ = engine::GameObject::CreateOutsideScenes("ball");
    assets["ball"] = template_->AddComponent<Rigidbody2D>();
    // Component 0 lists the same prefab twice, component 1 has no bodies at all, and component 2
    // has a prefab but room for none.
    PlayComponents(R"({"0": {"definition": "Rigidbody2DInstantiaterComponent", "maxCount": 3,
                             "bodies": [{"body": {"$ref": "ball"}}, {"body": {"$ref": "ball"}}]},
                       "1": {"definition": "Rigidbody2DInstantiaterComponent"},
                       "2": {"definition": "Rigidbody2DInstantiaterComponent", "maxCount": 0,
                             "bodies": [{"body": {"$ref": "ball"}}]}})");
    // The two entries name one prefab yet each fills a pool of its own, which gives 2 x 3 = 6
    // clones before anything is thrown.
    EXPECT_EQ(Balls(), 6) << "2 pools of 3, made at the start";
    EXPECT_FALSE(Get<Rigidbody2DInstantiaterComponent::Data>(1)->Spawn(0, 0));
    EXPECT_FALSE(Get<Rigidbody2DInstantiaterComponent::Data>(2)->Spawn(0, 0));
    EXPECT_TRUE(Send(1, 0).IsNone());
    EXPECT_FALSE(Get<BaseComponent>(1)->PrefabReference());
    const auto thrower = Get<Rigidbody2DInstantiaterComponent::Data>(0);
    const auto a = thrower->Spawn(0, 0);
    const auto b = thrower->Spawn(0, 0);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b) << "the pools take turns";
    EXPECT_EQ(Balls(), 6) << "cached bodies are reused";
    // Two throws used one body from each pool. Had both come from the first pool, its second body
    // would be active now.
    EXPECT_FALSE(thrower->bodies[0]._bodies[1]->GetGameObject()->ActiveSelf()) << "still waiting";
}

TEST_F(ColliderComponents, OperationsReadAndDriveTheirBody) {
    PlayComponents(R"({"0": {"definition": "Rigidbody2DOperationsComponent",
                             "connections": [{"output": 0, "input": 0, "target": 1}]},
                       "1": {"definition": "Recorder"}})");
    const auto body = Ball({1, 1});
    // The component asks for its body through output 0 in the next frame, so the recorder must be
    // ready to answer by then.
    RecorderAt(1).answer = body;
    world.Step();
    EXPECT_EQ(Get<Rigidbody2DOperationsComponent::Data>(0)->Body(), body) << "pulled";
    EXPECT_TRUE(Send(0, 1).Get<Vector3>() == Vector3(1, 1, 0));
    // Input 3 moves the body by velocity instead of placing it: from (1, 1) to (2, 1) is 1 unit,
    // and 1 / 0.02 s gives 50.
    EXPECT_TRUE(Send(0, 3, Vector3(2, 1, 0)).IsNone());
    EXPECT_NEAR(body->Velocity().x, 50.0f, 1e-3f) << "there in one step of 0.02 s";
    EXPECT_EQ(body->Velocity().y, 0.0f);
    // Input 4 sets the velocity and input 2 sets the position. Both take a Vector3 and drop its z.
    Send(0, 4, Vector3(0, -2, 7));
    EXPECT_TRUE(body->Velocity() == Vector2(0, -2));
    Send(0, 2, Vector3(4, 5, 6));
    EXPECT_TRUE(body->Position() == Vector2(4, 5));
    EXPECT_THROW(Send(0, 2, 1.0f), engine::InvalidCastException);

    const auto other = Ball({0, 0});
    // A body handed to input 0 replaces the one that was pulled.
    Send(0, 0, other);
    EXPECT_EQ(Get<Rigidbody2DOperationsComponent::Data>(0)->Body(), other);
    // Input 7 lets go of the body. Reading the position through input 1 then throws, since there
    // is nothing to read from.
    Send(0, 7);
    EXPECT_FALSE(Get<Rigidbody2DOperationsComponent::Data>(0)->Body());
    EXPECT_THROW(Send(0, 1), engine::NullReferenceException);
}

/// Weights welded to the world by fixed joint components, watched by a breakable group.
class BreakableJoints : public ColliderComponents {
protected:
    // The base constructor has already set gravity to zero, and this one runs after it, so -10 is
    // what holds. A mass m then weighs 10 x m.
    BreakableJoints() { engine::Physics2D::SetGravity({0, -10}); }

    /// A ball of `mass` at (x, 0).
    Ref<Rigidbody2D> Weight(float x, float mass) {
        const auto weight = Ball({x, 0});
        weight->SetMass(mass);
        return weight;
    }
    /// Joint components at keys 10, 11, ... welding the weights (their recorders at 20, 21, ...)
    /// at the given x, grouped by a PhysicalComplex at key 0 reporting to the recorder at 1.
    void PlayGroup(const std::string& groupFields, const std::vector<float>& anchors) {
        // `groupFields` is followed by a comma, so it can't be empty. Joint keys start at 10 and
        // recorder keys at 20, so at most ten anchors fit before the two ranges meet.
        std::string components = R"("0": {"definition": "PhysicalComplex", )" + groupFields +
                                 R"(, "connections": [{"output": 0, "input": 0, "target": 1}]},
                                    "1": {"definition": "Recorder"})";
        for (size_t i = 0; i < anchors.size(); ++i) {
            const std::string joint = std::to_string(10 + i);
            const std::string body = std::to_string(20 + i);
            components += R"(, ")" + joint + R"(": {"definition": "FixedJointComponent",
                "position": [)" +
                          std::to_string(anchors[i]) + R"(, 0, 0],
                "connections": [{"output": 0, "input": 0, "target": )" +
                          body + R"(}]},
                ")" + body +
                          R"(": {"definition": "Recorder"})";
        }
        PlayComponents("{" + components + "}");
    }
    // A broken joint is disabled and not destroyed, so its Joint() can still be asked. The weight
    // must have been wired first, or there is no joint to look at.
    bool Broken(int32_t key) const { return !Get<JointComponentData>(key)->Joint()->Enabled(); }
};

TEST_F(BreakableJoints, AJointBreaksPastItsScaledForceAndNotShortOfIt) {
    // The limit is breakForce times the group's factor, 10 x 2 = 20. The weights of 20.5 and 19.5
    // stand just either side of it.
    PlayGroup(R"("breakForceMultiplayer": 2, "jointDatas": {"10": {"breakForce": 10},
                                                          "11": {"breakForce": 10}})",
              {0, 5});
    RecorderAt(20).answer = Weight(0, 2.05f);  // 20.5 of weight
    RecorderAt(21).answer = Weight(5, 1.95f);  // 19.5
    world.Step(20);
    EXPECT_TRUE(Broken(10));
    EXPECT_FALSE(Broken(11)) << "its reaction over the physics step stays short of 20";
    ASSERT_EQ(RecorderAt(1).calls.size(), 1u);
    const Vector3 at = RecorderAt(1).calls[0].value.Get<Vector3>();
    EXPECT_NEAR(at.x, 0.0f, 1e-3f) << "the break point is the joint's anchor in the world";
    EXPECT_NEAR(at.y, 0.0f, 0.05f);
    // Input 0 answers with the group's own data, while input 1 gives nothing back.
    EXPECT_TRUE(Send(0, 0).Is<std::shared_ptr<PhysicalComplex::Data>>());
    EXPECT_TRUE(Send(0, 1).IsNone());
}

TEST_F(BreakableJoints, OnlyAPositiveReactionTorquePastTheLimitBreaksAJoint) {
    // Welded a unit to either side of the weight's centre: the torques have opposite signs.
    PlayGroup(R"("breakForceMultiplayer": 1000, "jointDatas": {"10": {"breakForce": 1},
                                                             "11": {"breakForce": 1}})",
              {-1, 6});
    RecorderAt(20).answer = Weight(0, 1.0f);
    RecorderAt(21).answer = Weight(5, 1.0f);
    world.Step(10);
    ASSERT_NE(Broken(10), Broken(11));
    // Which side breaks depends on the engine's sign for torque, so the test looks up the joint
    // that was kept instead of naming it.
    const int32_t kept = Broken(10) ? 11 : 10;
    EXPECT_LT(Get<JointComponentData>(kept)->Joint()->ReactionTorque(), -1.0f)
        << "the joint left is held by a negative torque past the limit";
}

TEST_F(BreakableJoints, TheGroupScalesTheMassOfItsSpawnersBodies) {
    const auto template_ = engine::GameObject::CreateOutsideScenes("crate");
    template_->AddComponent<Rigidbody2D>()->SetMass(3);
    assets["crate"] = template_->GetComponent<Rigidbody2D>();
    // "physicalBodies" names the spawner by its key, and the group multiplies the mass of what it
    // spawned: 3 x 1.5 = 4.5.
    PlayComponents(R"({"0": {"definition": "PhysicalComplex", "massMultiplayer": 1.5,
                             "physicalBodies": {"1": {}}},
                       "1": {"definition": "PrefabSpawnerComponent", "res": {"$ref": "crate"}}})");
    world.Step();
    const auto spawner = Get<PrefabSpawnerComponent::Data>(1);
    EXPECT_FLOAT_EQ(spawner->Instance()->GetComponent<Rigidbody2D>()->Mass(), 4.5f);
}

TEST_F(ColliderComponents, DisableCollisionIgnoresEveryPairOfTheBodiesColliders) {
    PlayComponents(R"({"0": {"definition": "DisableCollision",
        "connections": [{"output": 0, "input": 0, "target": 1},
                        {"output": 0, "input": 0, "target": 2},
                        {"output": 0, "input": 0, "target": 3}]},
        "1": {"definition": "Recorder"}, "2": {"definition": "Recorder"},
        "3": {"definition": "Recorder"}})");
    // `a` ends up with two colliders and `b` with three, so that pairs within one body are tested
    // as well as pairs across the two.
    const auto a = Ball({0, 0});
    a->GetGameObject()->AddComponent<engine::BoxCollider2D>();
    const auto b = Ball({3, 0});
    b->GetGameObject()->AddComponent<engine::BoxCollider2D>();
    b->GetGameObject()->AddComponent<engine::BoxCollider2D>();
    RecorderAt(1).answer = a;
    // A plain number is no body; the component passes over it and still handles the answers on
    // either side.
    RecorderAt(2).answer = 1.0f;  // skipped
    RecorderAt(3).answer = b;
    world.Step();
    std::vector<Ref<engine::Collider2D>> colliders;
    for (const auto& body : {a, b})
        for (const auto& c : body->GetGameObject()->GetComponents<engine::Collider2D>())
            colliders.push_back(c);
    ASSERT_EQ(colliders.size(), 5u);
    int32_t ignored = 0;
    // Starting j at i + 1 visits each pair once and never a collider with itself. Five colliders
    // make 5 x 4 / 2 = 10 pairs, so a count of 10 means every one is ignored.
    for (size_t i = 0; i < colliders.size(); ++i)
        for (size_t j = i + 1; j < colliders.size(); ++j)
            ignored += engine::Physics2D::GetIgnoreCollision(colliders[i], colliders[j]) ? 1 : 0;
    EXPECT_EQ(ignored, 10);
}

}  // namespace
