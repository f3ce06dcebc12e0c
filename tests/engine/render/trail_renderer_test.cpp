/*
 * Moves an object in fixed steps and follows the points its trail gains and loses. A point is
 * added when the object is far enough from the last one, and it expires once it reaches the
 * trail's time.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/core/transform.h"
#include "engine/render/trail_renderer.h"

using engine::GameObject;
using engine::TrailRenderer;
using engine::Vector3;

TEST(TrailRenderer, LeavesPointsWhereItMovesAndForgetsThemAfterItsTime) {
    // At 1/16 s a frame, the trail time of 0.25 s is four frames.
    engine::TestWorld world(0.0625f);
    auto go = GameObject::Create("comet");
    auto trail = go->AddComponent<TrailRenderer>();
    trail->SetTime(0.25f);
    trail->SetMinVertexDistance(0.5f);
    EXPECT_FALSE(trail->IsVisible()) << "no points yet";
    world.Step();
    EXPECT_EQ(trail->PositionCount(), 1);
    go->GetTransform()->SetPosition({0.25f, 0, 0});
    world.Step();
    EXPECT_EQ(trail->PositionCount(), 1) << "not far enough";
    // The distance is measured from the last stored point at the origin, not from the skipped
    // position at 0.25.
    go->GetTransform()->SetPosition({1, 0, 0});
    world.Step();
    ASSERT_EQ(trail->PositionCount(), 2);
    EXPECT_EQ(trail->GetPosition(1), Vector3(1, 0, 0));
    EXPECT_TRUE(trail->IsVisible());

    trail->SetEmitting(false);
    go->GetTransform()->SetPosition({5, 0, 0});
    world.Step(2);
    EXPECT_EQ(trail->PositionCount(), 1) << "the first point is 0.25 s old";
    // The second point was left two frames after the first, so it expires two frames later.
    world.Step(2);
    EXPECT_EQ(trail->PositionCount(), 0);
    EXPECT_FALSE(trail->IsVisible());

    trail->AddPosition({1, 2, 3});
    trail->Clear();
    EXPECT_EQ(trail->PositionCount(), 0);
    EXPECT_THROW(trail->GetPosition(0), engine::IndexOutOfRangeException);
}
