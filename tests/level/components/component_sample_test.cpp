// The game's sample level of the generic components, read from the game's content folder and
// played headless: a timer counts into a number whose count is logged and compared, the start
// event plays a looping animation sequence and eases a colour into a light.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "level/animation/animator_adapter.h"
#include "level/components/presentation_components.h"
#include "tests/level/runtime/level_fixtures.h"

namespace {

class ComponentSample : public fixtures::LevelTest, public ::testing::Test {
protected:
    ComponentSample() { engine::AssetDatabase::SetContentRoot(GAME_CONTENT); }
};

}  // namespace

TEST_F(ComponentSample, TheChainLogsItsCountsAndTheLightTakesTheEasedColour) {
    const engine::LogCapture quiet;
    std::vector<std::pair<int32_t, std::string>> lines;
    int32_t startFrame = 0;
    const int sink = engine::Debug::AddSink([&](const engine::LogEntry& entry) {
        lines.emplace_back(engine::Time::FrameCount() - startFrame,
                           std::string(engine::ToString(entry.type)) + " " + entry.message);
    });
    const engine::Ref<Level> level = engine::AssetDatabase::Load<Level>("levels/component_sample");
    const engine::Ref<LevelPlayer> player = NewPlayer();
    Play(player, level);
    ASSERT_TRUE(player->IsLevelStarted());
    startFrame = engine::Time::FrameCount();

    const auto fan =
        std::dynamic_pointer_cast<AnimationComponent::Data>(player->RootComponents->At(6));
    const auto light =
        std::dynamic_pointer_cast<LightComponent::Data>(player->RootComponents->At(9));
    const engine::Ref<AnimatorAdapter> adapter = fan->Instance().As<AnimatorAdapter>();
    ASSERT_TRUE(adapter);
    EXPECT_FALSE(adapter->GetCurrent(0)) << "nothing plays before the start event";

    world.Step(2);  // the start event: the sequence plays and the ease begins
    ASSERT_TRUE(adapter->GetCurrent(0));
    EXPECT_EQ(adapter->GetCurrent(0)->AnimationId(), 0);
    world.Step(25);
    const engine::Color easing = light->Renderer().Light()->Color();
    EXPECT_TRUE(easing.g < 1.0f && easing.g > 0.5f) << easing.ToString();
    EXPECT_EQ(adapter->GetCurrent(0)->AnimationId(), 1) << "spin follows spin-up";
    world.Step(60);
    EXPECT_TRUE(light->Renderer().Light()->Color() == engine::Color(1.0f, 0.5019608f, 0.0f, 1.0f));
    EXPECT_EQ(adapter->GetCurrent(0)->AnimationId(), 1) << "spin loops";
    EXPECT_EQ(adapter->animator->GetCurrentAnimatorStateInfo(0).ShortNameHash(),
              engine::Animator::StringToHash("Spin"));
    engine::Debug::RemoveSink(sink);

    EXPECT_EQ(lines,
              (std::vector<std::pair<int32_t, std::string>>{{25, "Log count 1"},
                                                            {50, "Log count 2"},
                                                            {75, "Log count 3"},
                                                            {75, "Log the count passed 2"}}));
}
