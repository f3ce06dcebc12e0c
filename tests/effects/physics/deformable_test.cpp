// Collision deformation and breakables: dents around contact points, parts swapped for their
// pieces by strong hits, and joints worn out by the force on them.
#include "effects/physics/deformable_root_object.h"
#include "effects/physics/rotation_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

using Root = DeformableRootObject;

// Vertices go in before the triangles, whose indices refer to them. Everything lands in submesh 0.
Ref<engine::Mesh> MakeMesh(const std::vector<Vector3>& vertices,
                           const std::vector<int32_t>& triangles) {
    const auto mesh = engine::Object::Create<engine::Mesh>();
    mesh->SetVertices(vertices);
    mesh->SetTriangles(triangles, 0);
    return mesh;
}

// Index bits follow the loop order: x adds 4, y adds 2 and z adds 1 when positive, so vertex 6 is
// (half, half, -half) and vertex 0 has all three negative. The triangle list and PatchDented
// depend on this order. Faces share their corners, which keeps the count at 8.
Ref<engine::Mesh> Cube(float half) {
    std::vector<Vector3> vertices;
    for (const float x : {-half, half})
        for (const float y : {-half, half})
            for (const float z : {-half, half}) vertices.push_back({x, y, z});
    return MakeMesh(vertices, {0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7, 0, 4, 1, 1, 4, 5,
                               2, 3, 6, 3, 7, 6, 0, 2, 4, 2, 6, 4, 1, 5, 3, 3, 5, 7});
}

/// An object under `parent` at `position` showing `mesh`.
Ref<GameObject> Part(const std::string& name, const Ref<GameObject>& parent,
                     const Vector3& position, const Ref<engine::Mesh>& mesh) {
    const auto object = GameObject::Create(name);
    // With false the local values are kept, and the position set next is relative to the parent;
    // without a parent it is a world position.
    if (parent) object->GetTransform()->SetParent(parent->GetTransform(), false);
    object->GetTransform()->SetLocalPosition(position);
    object->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
    object->AddComponent<engine::MeshRenderer>();
    return object;
}

/// A hit on a part: `impulse` long, at `localPoints` of `part`, from an object of `layer`.
engine::Collision Hit(const Ref<GameObject>& part, float impulse,
                      const std::vector<Vector3>& localPoints, const Ref<GameObject>& from) {
    engine::Collision collision;
    collision.gameObject = from;
    collision.transform = from->GetTransform();
    collision.impulse = {0, impulse, 0};
    for (const Vector3& p : localPoints) {
        engine::ContactPoint contact;
        // Contacts are in world space, so local points are converted; the numbers in the tests
        // then hold wherever the part stands, such as on the crate at x = 10.
        contact.point = part->GetTransform()->TransformPoint(p);
        contact.normal = Vector3::Up;
        collision.contacts.push_back(contact);
    }
    return collision;
}

/// A kinematic crate with a breakable lid (two pieces) at (0, 1, 0), a deformable patch on the
/// lid, and a ball of layer 3 that hits them.
class Crate {
public:
    // Only sets the scene up: the colliders, bodies and joints of the parts appear on the first
    // world step, so a test may still change settings between construction and that step.
    Crate() {
        root = GameObject::Create("crate");
        root->GetTransform()->SetPosition({10, 0, 0});
        root->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        root->AddComponent<engine::BoxCollider>();
        deformable = root->AddComponent<Root>();
        lid = Part("lid", root, {0, 1, 0}, Cube(0.5f));
        pieces = {Part("piece a", lid, {-0.25f, 0, 0}, Cube(0.25f)),
                  Part("piece b", lid, {0.25f, 0, 0}, Cube(0.25f))};
        patch = Part("patch", lid, {0, 0.5f, 0}, Cube(0.1f));
        Root::Breakable breakable;
        breakable.meshFilter = lid->GetComponent<engine::MeshFilter>();
        breakable.pieces =
            engine::Array<Ref<engine::MeshFilter>>{pieces[0]->GetComponent<engine::MeshFilter>(),
                                                   pieces[1]->GetComponent<engine::MeshFilter>()};
        breakable.breakTreshold = 2.0f;
        // The callback holds this, so a Crate must stay in place, neither copied nor moved, while
        // hits can reach it.
        breakable.onDamageCallbacks +=
            [this](const Root::Breakable&, float damage) { damages.push_back(damage); };
        deformable->breakables = engine::Array<Root::Breakable>{breakable};
        Root::Deformable dent;
        dent.meshFilter = patch->GetComponent<engine::MeshFilter>();
        // Wide enough for hits on the lid to reach the patch: the contact (1, 0, 0) is about 1.1
        // from the patch's origin and (0, 3, 0) is 2.5 away.
        dent.minDeformRadius = 10.0f;
        dent.maxDeformDistance = 0.01f;
        dent.damageFalloff = 1.0f;
        dent.damageMultiplier = 1.0f;
        deformable->deformables = engine::Array<Root::Deformable>{dent};
        deformable->ignoreDamageFrom = engine::Array<int32_t>{3};
        ball = GameObject::Create("ball");
    }

    // Call only after a world step: the constructor adds no listener, and the result is
    // dereferenced without a check.
    Root::DeformableCollisionListener& LidListener() const {
        return *lid->GetComponent<Root::DeformableCollisionListener>();
    }
    // Reads the mesh from the filter, since a dent goes into the part's own mesh and not the one
    // first assigned. Vertex 0 of the patch starts at (-0.1, -0.1, -0.1), so a dent must move that
    // corner to be seen here.
    bool PatchDented() const {
        const engine::Mesh& mesh = *patch->GetComponent<engine::MeshFilter>()->SharedMesh();
        return !(mesh.Vertices()[0] == Vector3(-0.1f, -0.1f, -0.1f));
    }

    Ref<GameObject> root, lid, patch, ball;
    std::vector<Ref<GameObject>> pieces;
    Ref<Root> deformable;
    std::vector<float> damages;
};

class Deformables : public ::testing::Test {
protected:
    // Gravity is global and one test turns it off, so the fixture sets it again for each test.
    // This body runs after world is constructed.
    Deformables() { engine::Physics::SetGravity({0, -10, 0}); }
    engine::TestWorld world;
};

}  // namespace

TEST_F(Deformables, PartsArePreparedOnTheFirstUpdate) {
    Crate crate;
    EXPECT_FALSE(crate.deformable->IsPrepared());
    world.Step();
    ASSERT_TRUE(crate.deformable->IsPrepared());
    const Root::Breakable& lid = crate.deformable->breakables[0];
    ASSERT_TRUE(lid.collider.Is<engine::MeshCollider>());
    EXPECT_TRUE(lid.collider.As<engine::MeshCollider>()->Convex());
    EXPECT_TRUE(crate.lid->GetComponent<engine::Rigidbody>());
    // The lid has a body of its own, held to the root's by a fixed joint that keeps the two from
    // colliding with each other.
    const auto joint = crate.lid->GetComponent<engine::FixedJoint>();
    ASSERT_TRUE(joint);
    EXPECT_EQ(joint->ConnectedBody(), crate.root->GetComponent<engine::Rigidbody>());
    EXPECT_FALSE(joint->EnableCollision());
    // The pieces get their collider and body while still inactive, so they are ready when a break
    // switches them on.
    for (const auto& piece : crate.pieces) {
        EXPECT_FALSE(piece->ActiveSelf());
        EXPECT_TRUE(piece->GetComponent<engine::MeshCollider>());
        EXPECT_TRUE(piece->GetComponent<engine::Rigidbody>());
    }
    EXPECT_EQ(crate.patch->GetComponent<Root::DeformableCollisionListener>()->type,
              Root::Type::Deformable);
    EXPECT_EQ(crate.deformable->deformables[0].meshVertices.Length(), 8);
    EXPECT_TRUE(engine::Physics::GetIgnoreCollision(crate.root->GetComponent<engine::Collider>(),
                                                    lid.collider))
        << "the root's own collider ignores its parts";
}

TEST_F(Deformables, AHitBreaksWhenItsDamageReachesTheThreshold) {
    // Impulse 10, contacts 1 and 3 from the lid's origin (mean 2), falloff 1: damage 10 / 5 = 2.
    const struct {
        const char* name;
        float threshold;
        std::vector<Vector3> points;
        int32_t layer;
        // dents tells whether the layer lets the hit through. With no contact points the patch
        // stays as it was even then, which the check in the loop adds.
        bool breaks, dents;
    } cases[] = {
        {"at the threshold", 2.0f, {{1, 0, 0}, {0, 3, 0}}, 0, true, true},
        {"just below", 2.01f, {{1, 0, 0}, {0, 3, 0}}, 0, false, true},
        {"no contact points", 0.0f, {}, 0, false, true},
        {"an ignored layer", 0.0f, {{1, 0, 0}}, 3, false, false},
    };
    for (const auto& c : cases) {
        // A new crate for each case, since a broken lid or a dented patch would carry over into
        // the next.
        Crate crate;
        crate.deformable->breakables[0].breakTreshold = c.threshold;
        world.Step();
        crate.ball->SetLayer(c.layer);
        // The listener is called directly, so the impulse and contacts are the exact numbers of
        // the case and do not come from the simulation.
        crate.LidListener().HandleCollision(Hit(crate.lid, 10.0f, c.points, crate.ball));
        const Root::Breakable& lid = crate.deformable->breakables[0];
        EXPECT_EQ(lid.broken, c.breaks) << c.name;
        EXPECT_EQ(crate.pieces[0]->ActiveSelf(), c.breaks) << c.name;
        EXPECT_EQ(crate.pieces[1]->ActiveSelf(), c.breaks) << c.name;
        EXPECT_EQ(lid.renderer->Enabled(), !c.breaks) << c.name;
        EXPECT_EQ(lid.collider->Enabled(), !c.breaks) << c.name;
        // The callback runs on a break only: the case just below the threshold also comes to a
        // damage of 2, but 2 is less than 2.01 and nothing is reported.
        EXPECT_EQ(crate.damages, c.breaks ? std::vector<float>{2.0f} : std::vector<float>{})
            << c.name;
        EXPECT_EQ(crate.PatchDented(), c.dents && !c.points.empty())
            << c.name << ": the hit reaches the listeners of the lid's children";
        world.Step();
    }
}

TEST_F(Deformables, ADentPushesNearVerticesUpToTheirLimit) {
    // Vertices 0 (1 from the contact: not moved), 1 (on it), 2 (half way), 3 (beyond).
    const auto mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0.5f, 0, 0}, {0, 1, 0}}, {0, 1, 3, 2, 1, 3});
    const auto root = GameObject::Create("root");
    root->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    const auto deformable = root->AddComponent<Root>();
    const auto part = Part("part", root, {0, 0, 0}, mesh);
    part->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    // Convex is not requested, and the check on the collider's vertices further down relies on
    // that.
    part->AddComponent<engine::MeshCollider>()->SetSharedMesh(mesh);
    Root::Deformable dent;
    dent.meshFilter = part->GetComponent<engine::MeshFilter>();
    dent.minDeformRadius = 1.0f;
    // With the contact on vertex 1 and a radius of 1, vertices 1 and 2 can each move 0.25 at most,
    // from x = 1 to 0.75 and from x = 0.5 to 0.25.
    dent.maxDeformDistance = 0.25f;
    dent.damageFalloff = 1.0f;
    dent.damageMultiplier = 1.0f;
    dent.minDamageTreshold = 5.0f;
    std::vector<float> impulses;
    dent.onDamageCallbacks +=
        [&](const Root::Deformable&, float impulse) { impulses.push_back(impulse); };
    deformable->deformables = engine::Array<Root::Deformable>{dent};
    world.Step();
    auto& listener = *part->GetComponent<Root::DeformableCollisionListener>();
    const auto ball = GameObject::Create("ball");

    listener.HandleCollision(Hit(part, 4.0f, {{1, 0, 0}}, ball));
    EXPECT_TRUE(impulses.empty()) << "below the threshold";
    // Hitting the same spot twice shows that the limit holds for the sum of all hits. Were it
    // counted for each hit, vertex 1 could go past 0.75 to 0.5.
    for (int hit = 0; hit < 2; ++hit) listener.HandleCollision(Hit(part, 6.0f, {{1, 0, 0}}, ball));
    const engine::Mesh& own = *part->GetComponent<engine::MeshFilter>()->SharedMesh();
    EXPECT_EQ(own.Vertices(),
              (std::vector<Vector3>{{0, 0, 0}, {0.75f, 0, 0}, {0.25f, 0, 0}, {0, 1, 0}}))
        << "each moved its limit and no further";
    EXPECT_TRUE(mesh->Vertices()[1] == Vector3(1, 0, 0)) << "the shared mesh is left alone";
    const auto collider = part->GetComponent<engine::MeshCollider>();
    EXPECT_TRUE(collider->Vertices()[1] == Vector3(0.75f, 0, 0)) << "a non-convex collider follows";
    // The callback gets the impulse itself, not a damage scaled by distance, and runs once for
    // each hit above the threshold.
    EXPECT_EQ(impulses, (std::vector<float>{6.0f, 6.0f}));
}

TEST_F(Deformables, AJointWornByTheForceOnItBreaksOnItsThirdStep) {
    // 2.5 kg held against gravity 10: a force of 25, worn 25 x 1 x 0.02 = 0.5 a step.
    const auto frame = GameObject::Create("frame");
    frame->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    const auto deformable = frame->AddComponent<Root>();
    const auto weight = GameObject::Create("weight");
    weight->GetTransform()->SetParent(frame->GetTransform(), false);
    weight->GetTransform()->SetLocalPosition({0, -2, 0});
    const auto body = weight->AddComponent<engine::Rigidbody>();
    body->SetMass(2.5f);
    weight->AddComponent<engine::BoxCollider>();
    // Held from the start, so that it has not fallen by the time the parts are prepared.
    const auto held = weight->AddComponent<engine::FixedJoint>();
    held->SetConnectedBody(frame->GetComponent<engine::Rigidbody>());
    Root::BreakableJoint link;
    link.body = body;
    link.tensionMultiplier = 1.0f;
    // At 0.5 a step the durability goes 1, 0.5, 0, -0.5. The joint breaks only below 0, so it
    // takes the third step.
    link.totalDurability = 1.0f;
    std::vector<float> damages;
    link.onDamageCallbacks +=
        [&](const Root::BreakableJoint&, float damage) { damages.push_back(damage); };
    // Has no body, so preparing reports it and skips it. The array keeps its place, and link stays
    // at index 1.
    Root::BreakableJoint unnamed;
    engine::LogCapture log;
    deformable->breakableJoints = engine::Array<Root::BreakableJoint>{unnamed, link};
    // This step prepares the joints and wears nothing: the first loss of durability falls on the
    // first step of the loop below.
    world.Step();
    EXPECT_TRUE(log.Contains("breakable joint 0 names no body; it is left out."));
    const Root::BreakableJoint& worn = deformable->breakableJoints[1];
    EXPECT_EQ(worn.joint, held) << "its own joint is taken";

    std::vector<float> durability;
    // Ends at the break or after 5 steps, so a joint that never wears out fails the checks below
    // instead of looping forever.
    for (int step = 0; step < 5 && !worn.Broken(); ++step) {
        world.Step();
        durability.push_back(worn.CurrentDurability());
    }
    for (float d : damages) EXPECT_NEAR(d, 0.5f, 1e-3f);
    ASSERT_EQ(damages.size(), 3u) << "worn on the steps that felt the weight";
    ASSERT_EQ(durability.size(), 3u);
    EXPECT_NEAR(durability[0], 0.5f, 1e-3f);
    EXPECT_NEAR(durability[1], 0.0f, 1e-3f) << "used up, not yet below 0";
    EXPECT_TRUE(worn.Broken());
    // After the break the reference is empty and the component is gone from the weight, while the
    // body is left free to fall.
    EXPECT_FALSE(worn.joint);
    EXPECT_FALSE(weight->GetComponent<engine::FixedJoint>());
    EXPECT_TRUE(body->UseGravity() && !body->IsKinematic());

    // Then the collider is off for a moment, once.
    std::vector<bool> enabled;
    // The exact steps on which the collider is off are not fixed, so the checks ask for at least
    // one false value and for true at the end.
    for (int step = 0; step < 6; ++step) {
        world.Step();
        enabled.push_back(worn.collider->Enabled());
    }
    EXPECT_NE(std::find(enabled.begin(), enabled.end(), false), enabled.end());
    EXPECT_TRUE(enabled.back());
    // The timer is back at exactly -1 once the collider is on again.
    EXPECT_EQ(worn.timeAfterBreak, -1.0f);
    EXPECT_LT(body->Position().y, -2.05f) << "the freed weight falls";
    EXPECT_EQ(damages.size(), 3u);
}

TEST_F(Deformables, TheRotationTestTurnsTheBodyAndTheTransformAlike) {
    // Without gravity the sphere turns in place, and the body's rotation can be compared with that
    // of the plain transform.
    engine::Physics::SetGravity(Vector3::Zero);
    const auto body = GameObject::Create("spun")->AddComponent<engine::Rigidbody>();
    body->GetGameObject()->AddComponent<engine::SphereCollider>();
    const auto copy = GameObject::Create("copy")->GetTransform();
    const auto test = GameObject::Create("test")->AddComponent<RotationTest>();
    test->testObject = body;
    test->rotationApplyObject = copy;
    test->angularVelocity = {0, 90, 0};
    // The remaining 25 steps of 0.02 s make 0.5 s, and 0.5 s at 90 degrees a second gives the 45
    // degrees expected below.
    world.Step(26);  // the first frame's step comes before the test starts
    EXPECT_NEAR(copy->EulerAngles().y, 45.0f, 0.5f);
    EXPECT_LT(engine::Quaternion::Angle(copy->Rotation(), body->GetTransform()->Rotation()), 1.0f);
}
