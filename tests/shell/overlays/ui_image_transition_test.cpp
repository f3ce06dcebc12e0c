/*
 * Tests an image that flies from a source box to a target over a set time. TranslateImage takes an
 * image from a pool or makes one, then moves and scales it between the two boxes as the world
 * steps. At the end, or when stopped, the image is deactivated and pooled; the completion callback
 * runs only for a flight that reaches its end. A target given as a transform is read again during
 * the flight, so the image follows it.
 */
#include "shell/overlays/ui_image_transition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/core/transform.h"

namespace {

using engine::Ref;
using engine::Vector3;

class ImageTransition : public ::testing::Test {
protected:
    // A step lasts 0.25 s, so a flight of one second takes four steps and Step(2) stops exactly
    // halfway.
    ImageTransition() : world(0.25f) {
        transition = engine::GameObject::Create("Transitions")->AddComponent<UIImageTransition>();
        target = engine::CreateUIObject("Counter");
        target->SetSizeDelta({4, 2});
        target->GetTransform()->SetPosition({10, 0, 0});
    }

    /// A second from a 2 x 2 box at the origin to the counter, with a 100 x 50 pixel sprite at
    /// 100 pixels per unit (drawn 1 x 0.5 units before scaling).
    UIImageTransition::TransitionParameters Flight() {
        UIImageTransition::TransitionParameters p;
        p.source = engine::Bounds(Vector3(0, 0, 0), Vector3(2, 2, 0));
        p.target = UIImageTransition::Endpoint(target);
        p.sprite = engine::Sprite::Create({0, 0, 100, 50});
        p.time = 1.0f;
        // The callback reads this value back as a std::string, so the type stored here and the
        // type in Get must agree.
        p.data = engine::Any(std::string("coin"));
        p.onComplete = [this](const engine::Any& data) {
            completed.push_back(data.Get<std::string>());
        };
        return p;
    }
    /// The flying image: the transition's first child.
    Ref<engine::Image> Image() const {
        // Child 0 is enough because the tests fly one image at a time, and a later flight reuses
        // the pooled one.
        return transition->GetTransform()->GetChild(0)->GetComponent<engine::Image>();
    }

    engine::TestWorld world;
    Ref<UIImageTransition> transition;
    Ref<engine::RectTransform> target;
    std::vector<std::string> completed;
};

TEST_F(ImageTransition, TheSpriteFliesToTheTargetsCurrentBoxScaledToItAndIsPooledAtTheEnd) {
    (void)transition->TranslateImage(Flight());
    const Ref<engine::Image> image = Image();
    EXPECT_EQ(image->GetGameObject()->Name(), "-");
    EXPECT_TRUE(image->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(image->GetSprite());
    world.Step(2);
    // Halfway between x 0 and x 10 is 5. The box is then (2 + 4) / 2 = 3 wide and (2 + 2) / 2 = 2
    // high, so the 1 x 0.5 sprite is scaled by 3 / 1 = 3 and 2 / 0.5 = 4; z repeats the x scale.
    EXPECT_EQ(image->GetTransform()->LocalPosition(), Vector3(5, 0, 0));
    EXPECT_EQ(image->GetTransform()->LocalScale(), Vector3(3, 4, 3)) << "a 3 x 2 box";
    target->GetTransform()->SetPosition({20, 0, 0});
    world.Step(2);
    EXPECT_EQ(image->GetTransform()->LocalPosition(), Vector3(20, 0, 0)) << "the target moved";
    EXPECT_EQ(completed, (std::vector<std::string>{"coin"}));
    EXPECT_FALSE(image->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(image->GetSprite());
    EXPECT_EQ(transition->PooledCount(), 1);

    // The pooled image serves the next flight, which keeps the sprite's aspect and lands on the
    // last box of a target that is gone.
    auto p = Flight();
    p.fitInFrame = true;
    (void)transition->TranslateImage(p);
    EXPECT_EQ(transition->PooledCount(), 0);
    EXPECT_EQ(Image(), image);
    world.Step(2);
    // The halfway box is 3 x 2 again, but fitInFrame uses the smaller of the scales 3 and 4 on
    // each axis, which keeps the sprite 2 : 1 and inside the box.
    EXPECT_EQ(image->GetTransform()->LocalScale(), Vector3(3, 3, 3));
    engine::Object::DestroyImmediate(target->GetGameObject());
    world.Step(2);
    EXPECT_EQ(image->GetTransform()->LocalPosition(), Vector3(20, 0, 0));
}

TEST_F(ImageTransition, AStoppedFlightIsPooledWithoutItsCompletion) {
    ActionManager::Action flight = transition->TranslateImage(Flight());
    world.Step();
    // Stop does the pooling itself: the checks below follow without another world step.
    EXPECT_TRUE(flight.Stop());
    EXPECT_TRUE(completed.empty());
    EXPECT_EQ(transition->PooledCount(), 1);
    EXPECT_FALSE(Image()->GetGameObject()->ActiveSelf());
}

TEST_F(ImageTransition, BoxesLiveInTheSimulationParentsSpace) {
    auto space = engine::GameObject::Create("Space")->GetTransform();
    space->SetPosition({5, 0, 0});
    space->SetLocalScale({2, 2, 2});
    UIImageTransition::Endpoint end(target);
    const engine::Bounds box = end.GetBounds(space);
    // The target's world position and size are converted to the space's own units: (10 - 5) / 2 =
    // 2.5 for the centre, and 4 x 2 halved to 2 x 1.
    EXPECT_EQ(box.center, Vector3(2.5f, 0, 0));
    EXPECT_EQ(box.Size(), Vector3(2, 1, 0));
}

}  // namespace
