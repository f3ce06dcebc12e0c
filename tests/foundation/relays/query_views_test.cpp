/*
 * Checks the 2D query lists, which are views onto a buffer shared by the lists of their type, so a
 * newer query makes the older views unreadable. The tests place colliders, run an overlap query or
 * step the physics until a contact exists, and then read the view. Order matters throughout: a
 * view has to be read before the next query of its type, and several checks break that order on
 * purpose to see the error.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/core/transform.h"
#include "engine/physics2d/physics2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "foundation/relays/collider2d_list.h"
#include "foundation/relays/contact_point2d_list.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector2;

class QueryViews : public ::testing::Test {
protected:
    QueryViews() { engine::Physics2D::ResetSettings(); }
    // The returned reference may be dropped, as the object stays in the world and queries still
    // find it.
    static Ref<engine::CircleCollider2D> Coin(const Vector2& at, float radius = 0.2f) {
        auto go = GameObject::Create("coin");
        go->GetTransform()->SetPosition(engine::Vector3(at));
        auto circle = go->AddComponent<engine::CircleCollider2D>();
        circle->SetRadius(radius);
        return circle;
    }
    engine::TestWorld world;
};

TEST_F(QueryViews, AViewIsValidUntilTheNextQueryOfItsType) {
    Coin({0, 0});
    Coin({5, 0});
    // The circle spans x from -1 to 1, so the coin at 5 stays outside and one hit is left.
    const Collider2dList first = Collider2dList::OverlapCircle({0, 0}, 1, -1);
    ASSERT_EQ(first.Count(), 1);
    EXPECT_TRUE(first[0]);
    const Collider2dList second = Collider2dList::OverlapCircle({5, 0}, 1, -1);
    ASSERT_EQ(second.Count(), 1);
    EXPECT_TRUE(second[0]) << "the newer view reads fine";
    try {
        (void)first[0];
        FAIL() << "an older view must not read the buffer";
    } catch (const engine::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "This instance of Vodre.Collider2dList is invalidated.");
    }
    try {
        (void)second[1];
        FAIL();
    } catch (const engine::IndexOutOfRangeException& e) {
        EXPECT_STREQ(e.what(), "Specified index must be smaller than Count.");
    }
    // A negative index counts as out of range, while a default-made list fails earlier, on its
    // validity.
    EXPECT_THROW((void)second[-1], engine::IndexOutOfRangeException);
    EXPECT_THROW((void)Collider2dList{}[0], engine::InvalidOperationException)
        << "made before any query";
}

TEST_F(QueryViews, AQueryFindsAtMostFiftyAndBoundsQueriesUseTheFilterAndOffset) {
    // The grid runs from (0, 0) to (0.9, 0.5), wholly inside the radius of 5, so 50 is the limit
    // and not a matter of reach.
    for (int i = 0; i < 60; ++i)
        Coin({static_cast<float>(i % 10) * 0.1f, static_cast<float>(i / 10) * 0.1f}, 0.05f);
    EXPECT_EQ(Collider2dList::OverlapCircle({0.5f, 0.3f}, 5, -1).Count(), 50);

    auto probe = Coin({20, 0}, 0.5f);
    probe->GetGameObject()->SetLayer(3);
    Coin({23, 0})->GetGameObject()->SetLayer(4);
    Coin({23, 0.1f})->SetIsTrigger(true);
    engine::ContactFilter2D filter;
    // The offset moves the probe's bounds from x = 20 to x = 23, away from the probe itself and
    // onto the two coins there.
    const Collider2dList moved = Collider2dList::OverlapBoundsWithOffset(probe, filter, {3, 0});
    EXPECT_EQ(moved.Count(), 1) << "the trigger is left out by a plain filter";
    EXPECT_EQ(moved[0]->GetGameObject()->Layer(), 4);
    EXPECT_EQ(
        Collider2dList::OverlapBoundsWithOffset(probe, filter.SetLayerMask(1 << 3), {3, 0}).Count(),
        0);
    EXPECT_THROW(Collider2dList::OverlapBoundsWithOffset(nullptr, filter, {}),
                 engine::NullReferenceException);
}

TEST_F(QueryViews, ContactViewsReadTheBodysContactsAndShareOneBuffer) {
    auto ground = GameObject::Create("ground");
    ground->GetTransform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider2D>()->SetSize({10, 1});
    auto ball = Coin({0, 0.5f}, 0.25f);
    auto body = ball->GetGameObject()->AddComponent<engine::Rigidbody2D>();
    // The ball's underside starts at 0.25 and the ground's top is at 0, so it needs some steps to
    // land.
    world.Step(30);
    const ContactPoint2DList contacts(body, engine::ContactFilter2D::NoFilter());
    ASSERT_EQ(contacts.Count(), 1);
    EXPECT_TRUE(contacts[0].normal == Vector2(0, 1));
    EXPECT_EQ(&contacts.UnsafeContacts()[0], &contacts[0]) << "the shared buffer itself";
    engine::ContactFilter2D walls;
    // The ground's normal points up, at 90 degrees, outside the range 0 to 10. The query finds
    // nothing but still invalidates the earlier view.
    walls.SetNormalAngle(0, 10);
    const ContactPoint2DList none(body, walls);
    EXPECT_EQ(none.Count(), 0);
    try {
        (void)contacts[0];
        FAIL();
    } catch (const engine::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "This instance of Vodre.ContactPoint2DList is invalidated.");
    }
    EXPECT_THROW((void)none[0], engine::IndexOutOfRangeException);
    EXPECT_THROW(ContactPoint2DList(nullptr, walls), engine::NullReferenceException);
}

}  // namespace
