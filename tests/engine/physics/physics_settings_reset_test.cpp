/*
 * Changes static 3D and 2D physics settings, then checks that a single engine reset restores the
 * gravity and forgets the ignored layer pair.
 */
#include <gtest/gtest.h>

#include "engine/core/player_loop.h"
#include "engine/physics/physics.h"
#include "engine/physics2d/physics2d.h"

TEST(PhysicsSettings, AnEngineResetRestoresTheDefaults) {
    engine::Physics::SetGravity({0, -1, 0});
    engine::Physics::IgnoreLayerCollision(3, 4, true);
    engine::Physics2D::SetGravity({0, 5});
    engine::ResetEngine();
    EXPECT_FLOAT_EQ(engine::Physics::Gravity().y, -9.81f);
    EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(3, 4));
    EXPECT_FLOAT_EQ(engine::Physics2D::Gravity().y, -9.81f);
}
