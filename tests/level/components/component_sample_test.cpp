// The game's sample levels of the generic components, read from the game's content folder and
// played headless: a timer counts into a number whose count is logged and compared, the start
// event plays a looping animation sequence and eases a colour into a light; a thrower throws
// balls through a one-time gate, a motor turns a pendulum and a platform slides on a curve.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics2d/physics2d.h"
#include "level/animation/animator_adapter.h"
#include "level/components/collider_components.h"
#include "level/components/platform_components.h"
#include "level/components/presentation_components.h"
#include "level/runtime/prefab_spawner_component.h"
#include "tests/level/runtime/level_fixtures.h"

namespace {

class ComponentSample : public fixtures::LevelTest, public ::testing::Test {
protected:
    // The root has to be set before a test loads anything, because names such as
    // "levels/component_sample" are looked up beneath it.
    ComponentSample() { engine::AssetDatabase::SetContentRoot(GAME_CONTENT); }
};

}  // namespace

TEST_F(ComponentSample, TheChainLogsItsCountsAndTheLightTakesTheEasedColour) {
    const engine::LogCapture quiet;
    std::vector<std::pair<int32_t, std::string>> lines;
    int32_t startFrame = 0;
    // The sink notes each log line with the frame it came in, counted from startFrame. It refers
    // to local variables, so it must be removed before they go out of scope.
    const int sink = engine::Debug::AddSink([&](const engine::LogEntry& entry) {
        lines.emplace_back(engine::Time::FrameCount() - startFrame,
                           std::string(engine::ToString(entry.type)) + " " + entry.message);
    });
    const engine::Ref<Level> level = engine::AssetDatabase::Load<Level>("levels/component_sample");
    const engine::Ref<LevelPlayer> player = NewPlayer();
    Play(player, level);
    ASSERT_TRUE(player->IsLevelStarted());
    // Set once the level has started, so that the expected frame numbers below count from the
    // start and not from the beginning of the process.
    startFrame = engine::Time::FrameCount();

    // The keys are those of the sample's content file. If a key there holds another kind of
    // component, the cast gives null.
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
    // 27 frames after the start the ease is still under way: green is on its way down from 1 to
    // its final 0.5019608, so it must lie between the two. The first animation has already handed
    // over to the second.
    world.Step(25);
    const engine::Color easing = light->Renderer().Light()->Color();
    EXPECT_TRUE(easing.g < 1.0f && easing.g > 0.5f) << easing.ToString();
    EXPECT_EQ(adapter->GetCurrent(0)->AnimationId(), 1) << "spin follows spin-up";
    // That makes 87 frames in all, past the end of the ease and past the last expected log line at
    // frame 75.
    world.Step(60);
    EXPECT_TRUE(light->Renderer().Light()->Color() == engine::Color(1.0f, 0.5019608f, 0.0f, 1.0f));
    EXPECT_EQ(adapter->GetCurrent(0)->AnimationId(), 1) << "spin loops";
    EXPECT_EQ(adapter->animator->GetCurrentAnimatorStateInfo(0).ShortNameHash(),
              engine::Animator::StringToHash("Spin"));
    // Removed as soon as the last frame has run, so nothing logged afterwards can reach `lines`.
    engine::Debug::RemoveSink(sink);

    // The whole list is compared, so an extra line or a different order fails too. The count rises
    // every 25 frames; at frame 75 it is logged as 3 and then found to be above 2, in that order.
    EXPECT_EQ(lines,
              (std::vector<std::pair<int32_t, std::string>>{{25, "Log count 1"},
                                                            {50, "Log count 2"},
                                                            {75, "Log count 3"},
                                                            {75, "Log the count passed 2"}}));
}

TEST_F(ComponentSample, ThePhysicsSampleThrowsThroughAOneTimeGateAndSwingsAndSlides) {
    const engine::LogCapture log;
    const engine::Ref<Level> level = engine::AssetDatabase::Load<Level>("levels/physics_sample");
    const engine::Ref<LevelPlayer> player = NewPlayer();
    Play(player, level);
    ASSERT_TRUE(player->IsLevelStarted());
    const auto component = [&](int32_t key) { return player->RootComponents->At(key); };
    const auto bob =
        std::dynamic_pointer_cast<PrefabSpawnerComponent::Data>(component(4))->Instance();
    const auto platform = std::dynamic_pointer_cast<PrefabSpawnerComponent::Data>(component(6))
                              ->Instance()
                              ->GetComponent<engine::Rigidbody2D>();
    // Both extremes begin at the starting position and are widened every frame, since the platform
    // turns back and its final position alone would not show how far it went.
    float leftmost = platform->Position().x, rightmost = leftmost;
    for (int32_t frame = 0; frame < 200; ++frame) {
        world.Step();
        leftmost = std::min(leftmost, platform->Position().x);
        rightmost = std::max(rightmost, platform->Position().x);
    }

    EXPECT_EQ(log.Count(engine::LogType::Error) + log.Count(engine::LogType::Exception), 0u);
    std::vector<std::string> lines;
    for (const engine::LogEntry& entry : log.Entries()) lines.push_back(entry.message);
    // The captured log must hold this single message, so a second report from the gate or any
    // stray line fails the test.
    EXPECT_EQ(lines, (std::vector<std::string>{"the gate was passed"}))
        << "three balls, one report";
    int32_t thrown = 0;
    const auto thrower =
        std::dynamic_pointer_cast<Rigidbody2DInstantiaterComponent::Data>(component(1));
    // The pool may also hold bodies that are still waiting, so only active ones beyond x = 0.5
    // count as thrown.
    for (const auto& ball : thrower->bodies[0]._bodies)
        thrown += ball->GetGameObject()->ActiveSelf() && ball->Position().x > 0.5f ? 1 : 0;
    EXPECT_EQ(thrown, 3) << "thrown past the gate";

    const auto hinge = std::dynamic_pointer_cast<JointComponentData>(component(5))->Joint();
    ASSERT_TRUE(hinge && hinge->Enabled());
    EXPECT_EQ(hinge->GetGameObject(), bob->GetGameObject());
    // The hinge is anchored at (5, 2) and the bob hangs 2 units from it. The distance stays the
    // same wherever the swing has got to, so the check doesn't depend on the frame.
    EXPECT_NEAR(
        engine::Vector2::Distance(bob->GetComponent<engine::Rigidbody2D>()->Position(), {5, 2}),
        2.0f, 0.05f)
        << "the bob hangs on its hinge";
    // The motor's speed is read from the joint with a margin of 5, because the solver only has to
    // come close to its target.
    EXPECT_NEAR(hinge.As<engine::HingeJoint2D>()->JointSpeed(), 90.0f, 5.0f)
        << "its motor turns it";
    EXPECT_LT(leftmost, -1.5f);
    EXPECT_GT(rightmost, 1.5f) << "the platform slides along its curve and back";
    // The level also switches off collisions between the bob and the platform, so the swing and
    // the slide can't disturb each other.
    EXPECT_TRUE(engine::Physics2D::GetIgnoreCollision(
        bob->GetComponent<engine::Collider2D>(), platform->GetComponent<engine::Collider2D>()));
}

TEST_F(ComponentSample, TheVisualsSampleDrawsTilesBushesAndPlatformsThatHoldWhatFalls) {
    const engine::LogCapture log;
    const engine::Ref<Level> level = engine::AssetDatabase::Load<Level>("levels/visuals_sample");
    const engine::Ref<LevelPlayer> player = NewPlayer();
    Play(player, level);
    // This level may need a few frames before it starts, so up to four are run. The loop stops at
    // the first frame in which the level is up.
    for (int32_t frame = 0; frame < 4 && !player->IsLevelStarted(); ++frame) world.Step();
    ASSERT_TRUE(player->IsLevelStarted());
    const auto component = [&](int32_t key) { return player->RootComponents->At(key); };
    // The falling ball and box need time to land and come to rest; the checks on position and
    // speed below rely on that.
    world.Step(240);
    // Warnings count as failures here as well, unlike in the physics sample.
    EXPECT_EQ(log.Count(engine::LogType::Error) + log.Count(engine::LogType::Exception) +
                  log.Count(engine::LogType::Warning),
              0u);

    // Tiles: one "renderer" with a tile mesh per index; three boxes, a U and its outline.
    const engine::Ref<engine::Transform> tiles = player->DecorationRoot()->Find("renderer");
    ASSERT_TRUE(tiles);
    EXPECT_EQ(tiles->ChildCount(), 2);
    // The tile colliders all sit on the physics root, apart from the drawn meshes under the
    // decoration root, so they are counted there.
    const auto root = player->PhysicsRoot()->GetGameObject();
    EXPECT_EQ(root->GetComponents<engine::BoxCollider2D>().size(), 3u);
    EXPECT_EQ(root->GetComponents<engine::PolygonCollider2D>().size(), 1u);
    const auto bushes = player->GetTransform()->Find("_decorRenderer");
    ASSERT_TRUE(bushes);
    EXPECT_EQ(bushes->ChildCount(), 3);

    const auto ball = std::dynamic_pointer_cast<PrefabSpawnerComponent::Data>(component(3))
                          ->Instance()
                          ->GetComponent<engine::Rigidbody2D>();
    // The notch's floor is at y = -3 and the ball's radius is 0.25, so its centre settles at
    // -2.75.
    EXPECT_NEAR(ball->Position().y, -3.0f + 0.25f, 0.03f) << "the ball rests in the U's notch";
    // The sideways bound shows that the ball stayed within the notch and did not roll off over an
    // edge.
    EXPECT_LT(std::abs(ball->Position().x), 0.76f);

    const auto box = std::dynamic_pointer_cast<PolygonComponent::Data>(component(4));
    ASSERT_TRUE(box->Rigidbody());
    EXPECT_NEAR(box->Rigidbody()->Position().y, -2.9f, 0.2f)
        << "the rounded box fell onto the tiles";
    // Height alone could match a box still passing by, so its speed must have dropped to nearly
    // nothing too.
    EXPECT_LT(box->Rigidbody()->Velocity().Magnitude(), 0.05f) << "and rests there";
    const auto rock = std::dynamic_pointer_cast<BezierPlatformComponent::Data>(component(5));
    ASSERT_TRUE(rock->Rigidbody());
    // Gravity doesn't move a kinematic body, so after 240 frames its position can be compared
    // exactly.
    EXPECT_TRUE(rock->Rigidbody()->Position() == engine::Vector2(4, -1)) << "kinematic, held";
    const auto outline = std::dynamic_pointer_cast<PlatformOutlineComponent::Data>(component(6));
    ASSERT_EQ(outline->Renderers().size(), 1u);
    // The outline is drawn under the transform of the polygon at key 2, so it follows that shape
    // and not its own component.
    EXPECT_EQ(outline->Renderers()[0]->Transform()->Parent(),
              std::dynamic_pointer_cast<PolygonComponent::Data>(component(2))->Transform());
}
