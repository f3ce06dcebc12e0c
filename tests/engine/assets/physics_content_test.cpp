// Physics components in content: templates with bodies, colliders, triggers and joints whose
// copies each simulate on their own, and stored fields read into components already simulating.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/assets/content_json.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/scene_loader.h"
#include "engine/core/json_reader.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/joint2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "probe.h"

using namespace testing_support;
using engine::AssetDatabase;
using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;

namespace {

using Lines = std::vector<std::string>;

// The list is one static shared by all TriggerLog instances. It outlives every world, so it has to
// be emptied between tests.
Lines& Entered() {
    static Lines lines;
    return lines;
}

/// Writes "<object>: enter <collider>" for each trigger enter it hears.
class TriggerLog : public engine::Behaviour {
public:
    void OnTriggerEnter(const Ref<engine::Collider>& other) override {
        Entered().push_back(Name() + ": enter " + other->Name());
    }

    REFLECT_DERIVED(TriggerLog, engine::Behaviour)
};

// Use this in place of AssetWorld wherever trigger lines are compared: it empties the shared list,
// so lines from an earlier test cannot leak in.
class PhysicsWorld : public AssetWorld {
public:
    PhysicsWorld() { Entered().clear(); }
};

// The loaded template is a shared prototype; each call makes a separate copy of it at `at`,
// without rotation.
Ref<GameObject> Copy(const std::string& key, const Vector3& at) {
    return engine::Instantiate(AssetDatabase::Load<GameObject>(key), at, Quaternion::Identity);
}

/// Reads `json` into the stored fields of `component`, as content does.
template <class T>
void ReadInto(const Ref<T>& component, const char* json) {
    // The JSON passed in may hold plain values only. A field that names an asset or an object ends
    // in Fail, at the place of that value.
    struct NoReferences : engine::ContentResolver {
        Ref<engine::Object> Asset(const std::string&, const engine::JsonReader& place) override {
            place.Fail("no assets here");
        }
        Ref<GameObject> LocalObject(const std::string&, const engine::JsonReader& place) override {
            place.Fail("no objects here");
        }
    } resolver;
    const nlohmann::json document = nlohmann::json::parse(json);
    engine::ContentJson::ReadFields(engine::TypeOf<T>(), component.Get(),
                                    engine::JsonReader(document, "test"), resolver);
}

}  // namespace

TEST(PhysicsContent, CopiesOfABodyTemplateFallOnTheirOwnAndLandOnTheScenesFloor) {
    PhysicsWorld world;
    engine::SceneLoader::LoadScene("physics/floor");
    // Six units apart in x, so the copies never touch, and at different heights, so each must fall
    // from its own start.
    auto a = Copy("physics/crate", {-3, 4, 0});
    auto b = Copy("physics/crate", {3, 8, 0});

    auto body = a->GetComponent<engine::Rigidbody>();
    ASSERT_TRUE(body);
    EXPECT_FLOAT_EQ(body->Mass(), 2.0f);
    EXPECT_EQ(body->Constraints(), engine::RigidbodyConstraints::FreezeRotation);
    EXPECT_EQ(body->CollisionDetectionMode(), engine::CollisionDetectionMode::Continuous);
    auto box = a->GetComponent<engine::BoxCollider>();
    ASSERT_TRUE(box->SharedMaterial());
    EXPECT_TRUE(box->SharedMaterial() == AssetDatabase::Load("physics/slick"));
    EXPECT_EQ(box->SharedMaterial()->DynamicFriction(), 0.0f) << "kept within the setter's range";
    EXPECT_EQ(box->SharedMaterial()->BounceCombine(), engine::PhysicsMaterialCombine::Maximum);
    auto sensor = a->GetTransform()->Find("Sensor")->GetComponent<engine::SphereCollider>();
    EXPECT_TRUE(sensor->IsTrigger());
    EXPECT_TRUE(sensor->AttachedRigidbody() == body) << "the child trigger follows its own copy";

    // Short enough that neither has landed. With gravity near 9.81, 0.6 seconds give a drop of
    // about 1.8, while the lower copy has 3 units to go before it rests at height 1.
    world.RunFor(0.6f);
    const float fallenA = 4 - a->GetTransform()->Position().y;
    const float fallenB = 8 - b->GetTransform()->Position().y;
    EXPECT_GT(fallenA, 1.0f);
    EXPECT_NEAR(fallenA, fallenB, 0.05f) << "two bodies, each falling from its own start";

    // The higher copy drops 7 units, which takes about 1.2 seconds, so this leaves time to come to
    // rest.
    world.RunFor(3.0f);
    for (const auto& [copy, x] : {std::pair{a, -3.0f}, std::pair{b, 3.0f}}) {
        const Vector3 p = copy->GetTransform()->Position();
        EXPECT_NEAR(p.y, 1.0f, 0.05f) << copy->Name() << " rests on the floor at half its height";
        EXPECT_NEAR(p.x, x, 0.05f);
    }
    EXPECT_EQ(AssetDatabase::Load<GameObject>("physics/crate")->GetTransform()->Position(),
              Vector3::Zero)
        << "the prototype takes no part";
}

TEST(PhysicsContent, ATriggerFromOneTemplateHearsTheBodyOfAnother) {
    PhysicsWorld world;
    Copy("physics/zone", {0, 2, 0});
    Copy("physics/crate", {0, 6, 0});
    world.RunFor(1.5f);
    // Each collider of the falling copy is reported by itself. Only the root's name gets
    // "(Clone)"; the child stays "Sensor".
    EXPECT_EQ(Entered(), (Lines{"Zone(Clone): enter Sensor", "Zone(Clone): enter Crate(Clone)"}))
        << "the falling copy's trigger child first, then its box";
}

TEST(PhysicsContent, AJointInATemplateHoldsEachCopysOwnBody) {
    PhysicsWorld world;
    const Vector3 starts[] = {{-5, 0, 0}, {5, 3, 0}};
    std::vector<Ref<GameObject>> copies;
    for (const Vector3& at : starts) copies.push_back(Copy("physics/pendulum2d", at));

    // Every copy must refer to its own bob. A joint still bound to the prototype's body, or to the
    // other copy's, would pass the value checks but fail this comparison.
    for (const auto& copy : copies) {
        auto hinge = copy->GetComponent<engine::HingeJoint2D>();
        auto bob = copy->GetTransform()->Find("Bob")->GetComponent<engine::Rigidbody2D>();
        ASSERT_TRUE(hinge && bob);
        EXPECT_TRUE(hinge->ConnectedBody() == bob) << "remapped to the copy's own body";
        EXPECT_EQ(hinge->Anchor(), Vector2(0.5f, 0));
        EXPECT_EQ(hinge->Limits().max, 30.0f);
        EXPECT_EQ(hinge->Motor().motorSpeed, 90.0f) << "a record given as an array";
        EXPECT_EQ(copy->GetComponent<engine::Rigidbody2D>()->BodyType(),
                  engine::RigidbodyType2D::Kinematic);
    }

    // Starts at 0, the height of the pivot, since only positions below it matter.
    float lowest[2] = {0, 0};
    for (int frame = 0; frame < 75; ++frame) {
        world.Step();
        for (size_t i = 0; i < copies.size(); ++i) {
            // The root body is kinematic and stays put, so the pivot is the start plus the anchor:
            // for the first copy (-5, 0) + (0.5, 0) = (-4.5, 0).
            const Vector2 pivot = Vector2(starts[i].x, starts[i].y) + Vector2(0.5f, 0);
            const Vector2 arm = copies[i]
                                    ->GetTransform()
                                    ->Find("Bob")
                                    ->GetComponent<engine::Rigidbody2D>()
                                    ->Position() -
                                pivot;
            // The bob hangs one unit from the pivot, and the hinge must keep that length in each
            // frame, not just at the end. ASSERT stops at the first frame that breaks it.
            ASSERT_NEAR(arm.Magnitude(), 1.0f, 0.05f) << "copy " << i << " frame " << frame;
            lowest[i] = std::min(lowest[i], arm.y);
        }
    }
    // With an arm of length 1, y is minus the sine of the angle. The bounds allow roughly 17 to 49
    // degrees around the limit of 30; without a limit the bob could reach -1.
    for (float y : lowest) {
        EXPECT_LT(y, -0.3f) << "the bob swings down";
        EXPECT_GT(y, -0.75f) << "held near the 30 degree limit (sin 30 = 0.5), far from 90";
    }
}

TEST(PhysicsContent, FieldsReadIntoSimulatingComponentsTakeEffectAndRereadingChangesNothing) {
    PhysicsWorld world;
    auto zone = GameObject::Create("zone");
    zone->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
    zone->AddComponent<TriggerLog>();
    auto mover = GameObject::Create("mover");
    auto body = mover->AddComponent<engine::Rigidbody>();
    // Without gravity the mover stays inside the zone, so the only thing that could produce
    // another enter is the reading of fields.
    body->SetUseGravity(false);
    auto box = mover->AddComponent<engine::BoxCollider>();
    world.Step();
    ASSERT_EQ(Entered(), (Lines{"zone: enter mover"}));
    // Emptied so that a pair which is dropped and found again would show up as a new line.
    Entered().clear();

    ReadInto(box, R"({"size": [3, -3, 3], "isTrigger": false})");
    EXPECT_EQ(box->Bounds().Size(), Vector3(3, 3, 3)) << "rebuilt at once, the size made positive";
    ReadInto(box, R"({"size": [3, 3, 3]})");
    world.Step(3);
    EXPECT_TRUE(Entered().empty()) << "an unchanged role keeps the pair";

    // Both fields arrive in one read, and being kinematic outweighs gravity.
    ReadInto(body, R"({"useGravity": true, "isKinematic": true})");
    world.Step(10);
    EXPECT_EQ(mover->GetTransform()->Position(), Vector3::Zero)
        << "kinematic now: gravity moves it not";
    // useGravity is left out and keeps the true read before; that is why the body now falls.
    ReadInto(body, R"({"isKinematic": false})");
    world.Step(10);
    EXPECT_LT(mover->GetTransform()->Position().y, -0.05f) << "dynamic again, it falls";

    auto disc = GameObject::Create("disc")->AddComponent<engine::CircleCollider2D>();
    world.Step();
    // The negative radius counts as 2, giving a width of 4, and the offset moves the centre to x =
    // 1 because the disc's object is at the origin.
    ReadInto(disc, R"({"radius": -2, "offset": [1, 0]})");
    EXPECT_NEAR(disc->Bounds().Size().x, 4.0f, 1e-3f);
    EXPECT_NEAR(disc->Bounds().center.x, 1.0f, 1e-3f);
}

// TriggerLog lives in the unnamed namespace, so its reflection data can only be defined in this
// file.
REFLECT_DEFINE(TriggerLog)
