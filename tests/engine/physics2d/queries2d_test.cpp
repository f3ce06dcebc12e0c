/*
 * Checks 2D overlap, ray and circle queries against one fixed row of three boxes that is rebuilt
 * for each test. Results are turned into lists of object names, so a single comparison covers
 * which colliders were found and in what order. Several tests switch global query settings part
 * way through, and the checks after a switch depend on it; the base fixture restores the defaults
 * when the test ends.
 */
#include <array>

#include "engine/physics2d/contact_filter2d.h"
#include "physics2d_fixture.h"

namespace physics2d_test {
namespace {

using engine::ContactFilter2D;
using engine::Physics2D;
using engine::RaycastHit2D;

// With half a unit to each side, the boxes span x = 2.5 to 3.5, 5.5 to 6.5 and 8.5 to 9.5. The
// distances and gaps expected below come from these edges.
class Queries2D : public Physics2DTest {
protected:
    // Unit boxes at x = 3, 6, 9; the middle one a trigger on layer 5, the far one at depth 4.
    void SetUp() override {
        near = Box(Object("near", {3, 0}), {1, 1});
        middle = Box(Object("middle", {6, 0}), {1, 1}, true);
        middle->GetGameObject()->SetLayer(5);
        far = Box(Object("far", {9, 0}), {1, 1});
        // Object places things by x and y only, so the depth has to be set in a second move.
        far->GetTransform()->SetPosition({9, 0, 4});
    }
    static Lines Names(std::span<const Ref<engine::Collider2D>> found) {
        Lines out;
        for (const auto& c : found) out.push_back(c->Name());
        return out;
    }
    static Lines Names(const std::vector<RaycastHit2D>& hits) {
        Lines out;
        for (const auto& h : hits) out.push_back(h.collider->Name());
        return out;
    }

    Ref<engine::BoxCollider2D> near, middle, far;
};

TEST_F(Queries2D, OverlapsHonourTheFilterAndTheBufferNearestFirst) {
    std::array<Ref<engine::Collider2D>, 8> buffer;
    auto run = [&](const ContactFilter2D& filter) {
        // The circle reaches x = 3.4 to 10.6 and so touches all three boxes. Their nearest edges
        // are 0.5 (middle), 1.5 (far) and 3.5 (near) away, which gives the expected order.
        const int32_t n = Physics2D::OverlapCircle({7, 0}, 3.6f, filter, buffer);
        // Only the first n slots belong to this call; the buffer is reused between runs.
        return Names(std::span(buffer.data(), static_cast<size_t>(n)));
    };
    ContactFilter2D everything = ContactFilter2D::NoFilter();
    EXPECT_EQ(run(everything), (Lines{"middle", "far", "near"}));
    EXPECT_EQ(run(ContactFilter2D{}), (Lines{"far", "near"}))
        << "a plain filter leaves triggers out";
    EXPECT_EQ(run(ContactFilter2D::NoFilter().SetLayerMask(1 << 5)), (Lines{"middle"}));
    EXPECT_EQ(run(ContactFilter2D::NoFilter().SetDepth(-1, 1)), (Lines{"middle", "near"}));
    // The same range of -1 to 1 now selects what lies outside it, leaving only the box at depth 4.
    ContactFilter2D outside = ContactFilter2D::NoFilter().SetDepth(-1, 1);
    outside.useOutsideDepth = true;
    EXPECT_EQ(run(outside), (Lines{"far"}));

    std::array<Ref<engine::Collider2D>, 2> two;
    EXPECT_EQ(Physics2D::OverlapCircleNonAlloc({7, 0}, 3.6f, two), 2) << "capped at the buffer";
    EXPECT_EQ(Names(two), (Lines{"middle", "far"}));
    Physics2D::SetQueriesHitTriggers(false);
    EXPECT_EQ(Names(Physics2D::OverlapCircleAll({7, 0}, 3.6f)), (Lines{"far", "near"}));
    // Switched back on because the area and box checks below expect the trigger in their results.
    Physics2D::SetQueriesHitTriggers(true);

    EXPECT_EQ(Physics2D::OverlapPoint({3.2f, 0.1f}), near);
    EXPECT_FALSE(Physics2D::OverlapPoint({4.5f, 0}));
    EXPECT_EQ(Names(Physics2D::OverlapAreaAll({2, -1}, {6, 1})), (Lines{"near", "middle"}));
    // The box spans x = 3.3 to 5.7, overlapping each neighbour by 0.2.
    EXPECT_EQ(Names(Physics2D::OverlapBoxAll({4.5f, 0}, {2.4f, 0.2f}, 0)),
              (Lines{"near", "middle"}));
    EXPECT_TRUE(Physics2D::OverlapBoxAll({4.5f, 0}, {1.8f, 0.2f}, 90).empty())
        << "turned, the box fits between";
    EXPECT_EQ(Physics2D::OverlapBox({9, 0}, {1, 1}, 0, Physics2D::AllLayers, 0, 1), nullptr)
        << "far is at depth 4";
}

TEST_F(Queries2D, RaysComeNearestFirstWithFractionsAndMayStartInside) {
    const RaycastHit2D hit = Physics2D::Raycast({0, 0}, {1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, near);
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    // The fraction is the distance over the ray's length: 2.5 / 20 = 0.125.
    EXPECT_NEAR(hit.fraction, 2.5f / 20, 1e-4f);
    EXPECT_TRUE(hit.normal == Vector2(-1, 0));
    EXPECT_FALSE(hit.Rigidbody());
    EXPECT_EQ(Names(Physics2D::RaycastAll({12, 0}, {-1, 0})), (Lines{"far", "middle", "near"}));
    EXPECT_EQ(Names(Physics2D::RaycastAll({0, 0}, {1, 0})), (Lines{"near", "middle", "far"}));
    // A length of 2 ends half a unit short of the first face at 2.5.
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {1, 0}, 2));
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {0, 0}));

    const RaycastHit2D inside = Physics2D::Raycast({3, 0}, {1, 0});
    EXPECT_EQ(inside.collider, near) << "a ray that starts inside hits at once";
    EXPECT_EQ(inside.fraction, 0.0f);
    // There is no face to take a normal from at the start, so it points against the ray.
    EXPECT_TRUE(inside.normal == Vector2(-1, 0));
    Physics2D::SetQueriesStartInColliders(false);
    // Near is now skipped as the collider around the start, and the ray goes on to the next box.
    EXPECT_EQ(Physics2D::Raycast({3, 0}, {1, 0}).collider, middle);

    std::array<RaycastHit2D, 1> one;
    EXPECT_EQ(Physics2D::Raycast({0, 0}, {1, 0}, ContactFilter2D{}, one), 1);
    EXPECT_EQ(one[0].collider, near);
    EXPECT_EQ(Physics2D::RaycastNonAlloc({0, 0}, {1, 0}, one, 20, 1 << 5), 1);
    EXPECT_EQ(one[0].collider, middle);
}

TEST_F(Queries2D, CircleCastsReportWhereTheCircleStops) {
    const RaycastHit2D hit = Physics2D::CircleCast({0, 0.7f}, 0.5f, {1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, near);
    EXPECT_NEAR(hit.point.x, 2.5f, 0.02f);
    EXPECT_NEAR(hit.point.y, 0.5f, 0.02f) << "grazes the top corner";
    // The corner is at (2.5, 0.5) and the centre travels at y = 0.7. Contact comes when sqrt(0.5²
    // - 0.2²) = 0.458 remains in x, so the centre stops at 2.5 - 0.458 = 2.042.
    EXPECT_NEAR(hit.centroid.x, 2.04f, 0.02f) << "0.5 from the corner at a height of 0.2 above it";
    EXPECT_NEAR(hit.distance, 2.04f, 0.02f);
    // The circle's lowest point is at y = 0.6, which clears the box top at 0.5.
    EXPECT_FALSE(Physics2D::CircleCast({0, 1.1f}, 0.5f, {1, 0}, 20));
    EXPECT_EQ(Names(Physics2D::CircleCastAll({12, 0}, 0.2f, {-1, 0}, 20)),
              (Lines{"far", "middle", "near"}));
    const RaycastHit2D start = Physics2D::CircleCast({3.5f, 0}, 0.5f, {1, 0}, 20);
    EXPECT_EQ(start.collider, near);
    EXPECT_EQ(start.distance, 0.0f);
}

TEST_F(Queries2D, QueriesSeeMovedCollidersAfterASync) {
    world.Step();
    near->GetTransform()->SetPosition({3, 10, 0});
    // The box has moved away, yet the ray still hits it at its old place until a sync. A length of
    // 4 ends before the middle box at 5.5, so only near can be the hit.
    EXPECT_TRUE(Physics2D::Raycast({0, 0}, {1, 0}, 4));
    Physics2D::SyncTransforms();
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {1, 0}, 4));
    near->GetTransform()->SetPosition({3, 0, 0});
    Physics2D::SetAutoSyncTransforms(true);
    // With automatic sync on, the query picks up the move back without an explicit call.
    EXPECT_TRUE(Physics2D::Raycast({0, 0}, {1, 0}, 4));
}

}  // namespace
}  // namespace physics2d_test
