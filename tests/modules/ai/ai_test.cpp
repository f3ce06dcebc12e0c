// The AI's slots: typed look-ups and the switch that tells the slot components once per change.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/core/transform.h"
#include "modules/ai/state_ai.h"

namespace {

TEST(StateAISlots, LookUpsAreTypedAndTheSwitchOnlyActsOnAChange) {
    engine::TestWorld world;
    const auto object = engine::GameObject::Create("AI");
    const auto ai = object->AddComponent<StateAI>();
    ai->componentVariables.Add(engine::Ref<engine::Component>(object->GetTransform()));
    ai->componentVariables.Add({});
    EXPECT_EQ(ai->GetVariable<engine::Transform>(0), object->GetTransform());
    EXPECT_FALSE(ai->GetVariable<engine::Transform>(1)) << "an empty slot gives none";
    EXPECT_THROW((void)ai->GetVariable<StateAI>(0), engine::InvalidCastException);
    EXPECT_THROW((void)ai->GetVariable<engine::Transform>(2), engine::ArgumentOutOfRangeException);
    EXPECT_FALSE(ai->Enabled());
    ai->SetEnabled(false);
    EXPECT_FALSE(ai->Enabled());
    ai->SetEnabled(true);
    EXPECT_TRUE(ai->Enabled());
}

}  // namespace
