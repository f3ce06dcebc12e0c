// Ropes: a chain of hinged capsule bodies laid along a polyline and drawn by a skinned strip
// whose pieces are the chain's links.
#include "effects/physics/rope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "engine/render/material.h"
#include "engine/render/texture2d.h"

namespace {

using engine::Vector2;
using engine::Vector3;

/// A rope on a drawable strip, its chain on the strip's object.
class RopeTest : public ::testing::Test {
protected:
    RopeTest() {
        const auto texture = engine::Object::Create<engine::Texture2D>(16, 16);
        const auto material = engine::Object::Create<engine::Material>();
        material->SetMainTexture(texture);
        object = engine::GameObject::Create("rope");
        const auto skin = object->AddComponent<engine::SkinnedMeshRenderer>();
        skin->SetSharedMaterial(material);
        const auto line = object->AddComponent<LineRendererPlus>();
        line->SetSkin(skin);
        // Only the first of the three sprites is given, so the strip has to do without the other
        // two.
        line->SetSpriteSet(
            {engine::Sprite::Create({0, 0, 16, 16}, {0.5f, 0.5f}, 100, texture.AsObject()), nullptr,
             nullptr});
        // The rope drives two parts that are handed to it here, the strip that draws and the chain
        // that simulates. No links are requested yet; the tests that use this rope start with
        // SetLinkCount.
        rope = object->AddComponent<Rope>();
        rope->line = line;
        rope->physics = object->AddComponent<RopePhysics>();
    }

    /// The x of every link, in order.
    std::vector<float> LinkXs() const {
        std::vector<float> xs;
        for (const auto& link : rope->physics->linkTransforms) xs.push_back(link->Position().x);
        return xs;
    }

    engine::TestWorld world;
    engine::Ref<engine::GameObject> object;
    engine::Ref<Rope> rope;
};

}  // namespace

TEST_F(RopeTest, LinkCountRebuildsAStraightRopeAsLongAsItIsWide) {
    // A link is 2 long at thickness 1, so n links need n + 1 points and start at x = 0, 2, 4 and
    // so on. Five links run from (0, 0) to (10, 0). A requested count of 0 is raised to 1.
    const struct {
        int32_t set;
        float thicknessBefore;
        std::vector<float> linkXs;
    } cases[] = {
        {0, 1.0f, {0}},        // at least one link: points (0, 0) and (2, 0)
        {3, 0.5f, {0, 2, 4}},  // the thickness goes back to 1
        {5, 1.0f, {0, 2, 4, 6, 8}},
    };
    for (const auto& c : cases) {
        // The field is written directly, past SetThickness, so strip and chain hear nothing of it
        // before the rebuild resets it.
        rope->thickness = c.thicknessBefore;
        rope->SetLinkCount(c.set);
        const int32_t links = static_cast<int32_t>(c.linkXs.size());
        EXPECT_EQ(rope->LinkCount(), links) << c.set;
        EXPECT_EQ(rope->Thickness(), 1.0f) << c.set;
        ASSERT_EQ(rope->pointPositions.Length(), links + 1) << c.set;
        EXPECT_TRUE(rope->pointPositions[links] == Vector2(2.0f * links, 0)) << c.set;
        EXPECT_EQ(LinkXs(), c.linkXs) << c.set;
        EXPECT_EQ(rope->physics->linkHinges.Length(), links - 1) << c.set;
        EXPECT_EQ(rope->line->Width(), 2.0f) << c.set;
        const RopePhysics& chain = *rope->physics;
        // A link's transform stands on its first point with its up axis toward the next. The
        // capsule is therefore shifted by half its length, (0, 1) for a length of 2, so that it
        // covers the segment instead of being centred on the joint.
        for (int32_t i = 0; i < links; ++i) {
            EXPECT_EQ(chain.linkTransforms[i], rope->line->GetPiece(i)) << "the strip's pieces";
            EXPECT_TRUE(chain.linkCapsules[i]->Size() == Vector2(1, 2)) << c.set;
            EXPECT_TRUE(chain.linkCapsules[i]->Offset() == Vector2(0, 1)) << c.set;
            EXPECT_TRUE(chain.linkTransforms[i]->Up() == Vector3::Right) << "turned along x";
        }
        // Hinge i sits on link i and holds link i + 1, so the last link has none and a rope of one
        // link has no hinges at all. The anchor at (0, 2) is the link's far end, where the next
        // link begins.
        for (int32_t i = 0; i + 1 < links; ++i) {
            EXPECT_EQ(chain.linkHinges[i]->ConnectedBody(), chain.linkBodies[i + 1]);
            EXPECT_TRUE(chain.linkHinges[i]->Anchor() == Vector2(0, 2)) << "at the far end";
        }
        // Destroyed objects go away during a step, so each case settles before the next count
        // replaces its links.
        world.Step();
    }
    rope->SetLinkCount(5);
    EXPECT_EQ(rope->physics->linkHinges.Length(), 4) << "an unchanged count rebuilds nothing";
}

TEST_F(RopeTest, OwnModeMakesNamedChildrenAndExternalModeRefusesToInvent) {
    const auto chain = engine::GameObject::Create("chain")->AddComponent<RopePhysics>();
    // Without external transforms the chain makes its own links as children, and the arrays of
    // transforms, capsules, bodies and hinges share one index.
    chain->Construct(10);
    ASSERT_EQ(chain->GetTransform()->ChildCount(), 10);
    for (int32_t i = 0; i < 10; ++i) {
        const auto piece = chain->GetTransform()->GetChild(i);
        EXPECT_EQ(piece->Name(), "piece " + std::to_string(i));
        EXPECT_EQ(piece->LocalPosition().x, 2.0f * static_cast<float>(i));
        EXPECT_EQ(piece->GetGameObject()->GetComponent<engine::CapsuleCollider2D>(),
                  chain->linkCapsules[i]);
    }
    EXPECT_EQ(chain->linkHinges.Length(), 9);
    world.Step();
    chain->Construct(3);
    // The replaced children are counted only after a step, since destruction is deferred until
    // then.
    world.Step();
    EXPECT_EQ(chain->GetTransform()->ChildCount(), 3) << "the old children are gone";

    const engine::LogCapture log;
    // In this mode the links must be handed over, so the overload that takes only a count logs an
    // error and leaves the three existing links in place.
    chain->useExternalTransforms = true;
    chain->Construct(4);
    EXPECT_TRUE(log.Contains(
        "RopePhysics is in external transform mode, cannot Construct without transform array"));
    EXPECT_EQ(chain->linkCount, 3);

    // External links: its own children go, except the links it is given.
    const auto leftover = engine::GameObject::Create("leftover")->GetTransform();
    // The leftover is a child of the chain but not one of its links, so it becomes the fourth
    // child beside the three pieces.
    leftover->SetParent(chain->GetTransform(), false);
    const auto own = chain->GetTransform()->GetChild(0);
    const auto outside = engine::GameObject::Create("outside")->GetTransform();
    // One given link is already a child of the chain and the other stands elsewhere. Cleaning up
    // has to spare the first, and the second is not moved under the chain, which is why one child
    // is left of four.
    const std::vector<engine::Ref<engine::Transform>> links = {own, outside};
    chain->Construct(links);
    world.Step();
    // A Ref to a destroyed object tests false, so these two checks tell the removed object from
    // the spared one.
    EXPECT_FALSE(leftover);
    EXPECT_TRUE(own) << "a given link survives";
    EXPECT_EQ(chain->GetTransform()->ChildCount(), 1);
    EXPECT_EQ(chain->linkCount, 2);
    EXPECT_EQ(chain->linkHinges[0]->ConnectedBody(),
              outside->GetGameObject()->GetComponent<engine::Rigidbody2D>());
}

TEST_F(RopeTest, RefusedPointsAndThicknessLeaveTheChainAsItWas) {
    rope->SetLinkCount(3);
    world.Step();
    const std::vector<float> before = LinkXs();
    engine::LogCapture log;

    // Three points for three links: the chain refuses them and the strip keeps its pieces.
    const std::vector<Vector2> three = {{0, 0}, {1, 1}, {2, 2}};
    rope->SetPoints(three, 1.0f);
    EXPECT_TRUE(
        log.Contains("RopePhysics UpdatePoints cannot update point data if array size wont match"));
    world.Step();
    // Strip and chain share the same transforms. Had the strip rebuilt itself for two pieces, it
    // would have destroyed links the chain still uses, so a refusal by the chain must stop the
    // strip too. The step before this gives any pending destruction time to show.
    EXPECT_EQ(rope->line->PieceCount(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(rope->physics->linkTransforms[i]) << i;
    EXPECT_EQ(LinkXs(), before);
    EXPECT_EQ(rope->pointPositions.Length(), 4);

    // A thickness of 0: the chain keeps its shape, the strip is drawn as thin as it goes.
    log.Clear();
    // The rope clamps -1 to 0 and stores that. The chain refuses 0 and keeps its capsules of 1 by
    // 2, while the strip's width of 2 * 0 is raised to its minimum of 0.001.
    rope->SetThickness(-1.0f);
    EXPECT_TRUE(log.Contains("RopePhysics thickness cannot be less or equal than 0"));
    EXPECT_EQ(rope->Thickness(), 0.0f);
    EXPECT_TRUE(rope->physics->linkCapsules[0]->Size() == Vector2(1, 2));
    EXPECT_EQ(rope->line->Width(), 0.001f);

    // Points that fit are taken by both.
    log.Clear();
    // Segment lengths are 1, 1 and 2. Link 1 therefore starts at (0, -1), hinge 0 is anchored 1
    // along its link, and the last capsule is 0.25 by 2. The strip is twice the thickness wide,
    // 0.5.
    const std::vector<Vector2> bent = {{0, 0}, {0, -1}, {1, -1}, {1, -3}};
    rope->SetPoints(bent, 0.25f);
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_TRUE(rope->physics->linkTransforms[1]->Position() == Vector3(0, -1, 0));
    EXPECT_TRUE(rope->physics->linkCapsules[2]->Size() == Vector2(0.25f, 2));
    EXPECT_TRUE(rope->physics->linkHinges[0]->Anchor() == Vector2(0, 1));
    EXPECT_EQ(rope->line->Width(), 0.5f);
}

TEST_F(RopeTest, TheChainHangsFromAStaticFirstLink) {
    rope->SetLinkCount(4);
    // The body is made static after SetLinkCount, because that call creates the bodies.
    rope->physics->linkBodies[0]->SetBodyType(engine::RigidbodyType2D::Static);
    world.Step(150);
    const auto& links = rope->physics->linkTransforms;
    EXPECT_NEAR(links[3]->Position().x, 0.0f, 0.3f) << "the rope hangs straight down";
    EXPECT_LT(links[3]->Position().y, -3.0f);
    for (int32_t i = 0; i + 1 < 4; ++i) {
        // The far end is the same local point the hinge is anchored at, so its distance to the
        // next link's origin is the gap in the joint. A small gap is allowed, as a stepped
        // simulation holds joints only approximately.
        const Vector3 end = links[i]->TransformPoint({0, 2, 0});
        EXPECT_LT(Vector3::Distance(end, links[i + 1]->Position()), 0.05f) << "hinged " << i;
    }
}
