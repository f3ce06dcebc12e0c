/*
 * Checks how a transform's local and world poses follow from each other through its parent, and
 * how the hierarchy behaves when transforms are replaced or their objects destroyed. Each test
 * first creates a TestWorld and then builds its objects in it. The pose tests set one side, local
 * or world, and read the other, with values that can be worked out by hand. The destruction test
 * also needs a world step, because a destroyed child lasts until the frame ends.
 */
#include "engine/core/transform.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/test_world.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

namespace {

// Allows 0.0001 on each axis, because rotations leave small float errors that an exact comparison
// would reject.
void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << a.ToString() << " vs " << b.ToString();
    EXPECT_NEAR(a.y, b.y, 1e-4f) << a.ToString() << " vs " << b.ToString();
    EXPECT_NEAR(a.z, b.z, 1e-4f) << a.ToString() << " vs " << b.ToString();
}

}  // namespace

TEST(Transform, WorldPoseComposesParentTranslationRotationAndScale) {
    engine::TestWorld world;
    auto parent = GameObject::Create("p")->GetTransform();
    auto child = GameObject::Create("c")->GetTransform();
    parent->SetLocalPosition({1, 0, 0});
    parent->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    parent->SetLocalScale({2, 2, 2});
    child->SetParent(parent, false);
    child->SetLocalPosition({0, 0, 1});
    ExpectNear(child->Position(),
               {3, 0, 0});  // forward of a parent turned right is +x, scaled by 2
    ExpectNear(child->Forward(), {1, 0, 0});
    ExpectNear(child->LossyScale(), {2, 2, 2});
    ExpectNear(child->InverseTransformPoint(child->TransformPoint({1, 2, 3})), {1, 2, 3});
    child->SetPosition({1, 0, 4});
    // Worked backwards: (1, 0, 4) less the parent's position is (0, 0, 4), undoing the right turn
    // gives (-4, 0, 0), and undoing the scale of 2 gives (-2, 0, 0).
    ExpectNear(child->LocalPosition(), {-2, 0, 0});
}

TEST(Transform, SetParentKeepsTheWorldPoseOrTheLocalPoseAsAsked) {
    engine::TestWorld world;
    auto parent = GameObject::Create("p")->GetTransform();
    parent->SetPosition({5, 0, 0});
    parent->SetRotation(Quaternion::Euler(0, 0, 90));
    auto a = GameObject::Create("a")->GetTransform();
    auto b = GameObject::Create("b")->GetTransform();
    a->SetPosition({1, 1, 1});
    b->SetPosition({1, 1, 1});
    a->SetParent(parent, true);
    b->SetParent(parent, false);
    ExpectNear(a->Position(), {1, 1, 1});
    EXPECT_TRUE(a->Rotation() == Quaternion::Identity);
    ExpectNear(b->LocalPosition(), {1, 1, 1});
    // The parent's quarter turn about z takes the local (1, 1, 1) to (-1, 1, 1), and its position
    // then adds 5 on x.
    ExpectNear(b->Position(), {4, 1, 1});
    // Without a second argument the world pose is kept.
    a->SetParent(nullptr);
    ExpectNear(a->LocalPosition(), {1, 1, 1});
}

TEST(Transform, TranslateRotateAndLookAt) {
    engine::TestWorld world;
    auto t = GameObject::Create("t")->GetTransform();
    t->Rotate({0, 90, 0});
    // Without a space argument the move follows the object's own axes, and after the turn its
    // forward is +x.
    t->Translate({0, 0, 2});
    ExpectNear(t->Position(), {2, 0, 0});
    t->Translate({0, 0, 2}, engine::Space::World);
    ExpectNear(t->Position(), {2, 0, 2});
    t->LookAt({2, 0, 5});
    ExpectNear(t->Forward(), {0, 0, 1});
    t->RotateAround({0, 0, 0}, {0, 1, 0}, 90);
    // A quarter turn about y takes x to -z and z to x, so (2, 0, 2) ends at (2, 0, -2).
    ExpectNear(t->Position(), {2, 0, -2});
}

namespace {
class SpecialTransform : public engine::Transform {};
}  // namespace

TEST(Transform, ASpecialisedTransformTakesThePlaceOfThePlainOne) {
    engine::TestWorld world;
    auto parent = GameObject::Create("p");
    auto go = GameObject::Create("g");
    auto child = GameObject::Create("c");
    go->GetTransform()->SetParent(parent->GetTransform());
    child->GetTransform()->SetParent(go->GetTransform());
    go->GetTransform()->SetLocalPosition({1, 2, 3});
    auto old = go->GetTransform();
    // Swaps out the plain transform at once: references to the old one go dead, while the parent,
    // the children and the local pose carry over. Code that holds a transform must fetch it again
    // after such a call.
    auto special = go->AddComponent<SpecialTransform>();
    EXPECT_FALSE(old);
    EXPECT_EQ(go->GetTransform(), special);
    EXPECT_EQ(go->GetComponents<engine::Transform>().size(), 1u);
    EXPECT_EQ(special->Parent(), parent->GetTransform());
    EXPECT_EQ(parent->GetTransform()->GetChild(0), special);
    EXPECT_EQ(child->GetTransform()->Parent(), special);
    ExpectNear(special->LocalPosition(), {1, 2, 3});
}

TEST(Transform, ChildrenDestroyedThisFrameAreNoLongerFoundWhileTheyLast) {
    engine::TestWorld world;
    auto parent = GameObject::Create("parent")->GetTransform();
    std::vector<engine::Ref<GameObject>> children;
    for (const char* name : {"a", "b", "c"}) {
        children.push_back(GameObject::Create(name));
        children.back()->GetTransform()->SetParent(parent);
    }
    engine::Object::Destroy(children[0]);
    engine::Object::Destroy(children[2], 5.0f);  // later: still found meanwhile
    EXPECT_TRUE(children[0]) << "destruction waits for the end of the frame";
    EXPECT_TRUE(children[0]->IsDoomed());
    // The count and the indices skip the doomed child, so b moves up to index 0 and c to index 1.
    EXPECT_EQ(parent->ChildCount(), 2);
    EXPECT_EQ(parent->GetChild(0)->GetGameObject(), children[1]);
    EXPECT_EQ(parent->GetChild(1)->GetGameObject(), children[2]);
    EXPECT_THROW(parent->GetChild(2), engine::ArgumentOutOfRangeException);
    EXPECT_FALSE(parent->Find("a"));
    EXPECT_TRUE(parent->Find("c"));

    auto replacement = GameObject::Create("a");
    replacement->GetTransform()->SetParent(parent);
    EXPECT_EQ(parent->Find("a")->GetGameObject(), replacement) << "the new one, not the doomed";
    // The raw list still holds the doomed a beside b, c and the new a.
    EXPECT_EQ(parent->ChildrenRaw().size(), 4u);

    world.Step();
    EXPECT_FALSE(children[0]);
    // The child c is still waiting out its delay and does not count as doomed.
    EXPECT_FALSE(engine::Object::AnyDoomed());
    EXPECT_EQ(parent->ChildCount(), 3);
    EXPECT_EQ(parent->GetChild(0)->GetGameObject(), children[1]);
}
