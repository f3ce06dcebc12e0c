// The character's animations: the automatic idle and walk choice, played states and the holds
// they put on that choice, through the queue's actions and directly.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/time.h"
#include "idle/navigation/navigation_actions.h"
#include "tests/idle/navigation/navigation_fixture.h"

namespace idle_test {
namespace {

using Module = BaseNavigationCharacter::AnimationModule;

// Fixture with a baked floor and a walker that has an animator. The two steps at the end let the
// automatic choice settle on Idle before a test begins.
class CharacterAnimation : public NavigationTest {
protected:
    CharacterAnimation() {
        Floor(20);
        Bake();
        w = MakeWalker({0, 0, 0}, true);
        world.Step(2);
    }
    Module& Animation() const { return *w.character->animationModule; }
    // Only queues the play, which starts when the action reaches the head of the queue. A
    // customDuration of 0 means the state's own length, 1 s for Wave.
    void PlayAnimation(const char* state, float customDuration = 0) const {
        w.character->AddAction<BaseNavigationCharacter::PlayAnimation>()->InitWithCustomDuration(
            Hash(state), 0, customDuration);
    }

    Walker w;
};

TEST_F(CharacterAnimation,
       ACharacterWalksThenPlaysAStateThenCallsBackWithTheAutomaticChoiceHeldMeanwhile) {
    EXPECT_EQ(w.Heading(), Hash("Idle"));
    w.character->AddAction<BaseNavigationCharacter::MoveAction>()->Init({4, 0, 0}, {});
    PlayAnimation("Wave");
    float calledAt = -1;
    int32_t headingAtCall = 0;
    w.character->AddAction<BaseNavigationCharacter::CallAction>()->Init(
        [&](BaseNavigationCharacter&) {
            calledAt = w.character->Time();
            headingAtCall = w.Heading();
        });

    int walkingFrames = 0;
    float waveFrom = -1;
    // The frame limit ends the loop if the callback never comes, and the checks below then fail
    // instead of the test hanging.
    for (int frame = 0; frame < 400 && calledAt < 0; ++frame) {
        // Read before the step, because the choice made during the step goes by the speed the
        // agent had when it began.
        const float speed = w.agent->Velocity().Magnitude();
        world.Step();
        if (waveFrom < 0 && w.Heading() == Hash("Wave")) waveFrom = w.character->Time();
        if (waveFrom >= 0) {
            // The step above may have run the callback already; from that moment the hold is
            // ending and is no longer checked.
            if (calledAt < 0) {
                EXPECT_EQ(w.Heading(), Hash("Wave")) << "held at " << w.character->Time();
                EXPECT_FALSE(Animation().AutoAnimationEnabled());
            }
        } else if (speed * speed > Module::kWalkThreshold) {
            ++walkingFrames;
            ASSERT_EQ(w.Heading(), Hash("Walk")) << "walking at " << speed;
            ASSERT_FLOAT_EQ(w.animator->GetFloat("walkSpeed"), 0.5f * speed) << "rate x speed";
        }
    }
    EXPECT_GT(walkingFrames, 40);
    EXPECT_LT(Flat(w.Position(), {4, 0, 0}), 0.01f);
    ASSERT_GE(waveFrom, 0);
    // The tolerance is one frame of 0.02 s and a little for rounding, since start and end are seen
    // only at frame steps.
    EXPECT_NEAR(calledAt - waveFrom, 1.0f, 0.021f) << "the play lasts the state's length";
    EXPECT_EQ(headingAtCall, Hash("Wave"));
    world.Step(2);
    EXPECT_EQ(w.Heading(), Hash("Idle")) << "the automatic choice resumes after the hold";
    EXPECT_FALSE(w.character->IsDoingAction());
}

// The duration given replaces the state's length both for the action and for the hold: at 1.5 s
// the 1 s state is over, yet the character must not fall back to Idle before 2 s.
TEST_F(CharacterAnimation, ACustomDurationRunsAndHoldsThatLongAndAnInterruptionReleasesTheHold) {
    PlayAnimation("Wave", 2);  // a 1 s state
    world.Step();
    const float start = w.character->Time();
    world.RunFor(1.5f);
    EXPECT_TRUE(w.character->IsDoingAction());
    EXPECT_EQ(w.Heading(), Hash("Wave"));
    EXPECT_FALSE(Animation().AutoAnimationEnabled());
    while (w.character->IsDoingAction() && w.character->Time() < start + 3) world.Step();
    EXPECT_NEAR(w.character->Time() - start, 2.0f, 0.021f);

    PlayAnimation("Wave", 2);
    world.Step();
    world.RunFor(0.5f);
    w.character->ClearActions();
    // Clearing lifts the hold but chooses no state itself; the next step does that.
    EXPECT_EQ(w.Heading(), Hash("Wave"));
    world.Step();
    EXPECT_EQ(w.Heading(), Hash("Idle")) << "idle from the next frame on";
    EXPECT_TRUE(Animation().AutoAnimationEnabled());
}

TEST_F(CharacterAnimation, AnIndefiniteHoldOutlastsPlaysUntilADirectPlayReplacesItByTheStateLeft) {
    // Without an end time the hold is infinite, and a queued play must not replace it with its own
    // earlier end.
    Animation().SetAutoAnimationEnabled(false);
    EXPECT_EQ(Animation()._autoAnimationDisabledTill, std::numeric_limits<float>::infinity());
    PlayAnimation("Wave");
    // Longer than the 1 s of Wave, so the play is over and only the indefinite hold remains.
    world.RunFor(1.5f);
    EXPECT_FALSE(w.character->IsDoingAction());
    EXPECT_FALSE(Animation().AutoAnimationEnabled()) << "not shortened to the state";

    // A direct play holds for the length of the state being left (Wave, 1 s), not of Bow.
    const float now = engine::Time::TimeSeconds();
    Animation().Play(Hash("Bow"), 0);
    EXPECT_FLOAT_EQ(Animation()._autoAnimationDisabledTill, now + 1.0f);
    world.Step();
    // Playing the state already being entered must not extend the hold: its end stays at the first
    // call's time plus 1 s, although a frame has passed.
    Animation().Play(Hash("Bow"), 0);
    EXPECT_FLOAT_EQ(Animation()._autoAnimationDisabledTill, now + 1.0f) << "already heading there";
    // With the step above, 0.72 s of the 1 s hold have passed; the 0.4 s below bring it to 1.12 s,
    // past the end.
    world.RunFor(0.7f);
    EXPECT_FALSE(Animation().AutoAnimationEnabled());
    world.RunFor(0.4f);
    EXPECT_TRUE(Animation().AutoAnimationEnabled());
    world.Step();
    EXPECT_EQ(w.Heading(), Hash("Idle"));

    // A play part way in holds for the rest of the state.
    float duration = 0;
    // Starting at 0.25 of a 1 s state leaves 0.75 s, which is both returned through the last
    // argument and used for the hold.
    Animation().Play(Hash("Wave"), 0, 0.25f, duration);
    EXPECT_FLOAT_EQ(duration, 0.75f);
    EXPECT_FLOAT_EQ(Animation()._autoAnimationDisabledTill, engine::Time::TimeSeconds() + 0.75f);
}

TEST_F(CharacterAnimation, TheAutomaticChoiceWalksOnlyAboveTheSpeedThreshold) {
    // The threshold is compared with the squared speed and lies between 0.0099 and 0.0101 squared,
    // about 0.000098 and 0.000102. The cases run on one character, so the third also shows the way
    // back from Walk to Idle.
    const struct {
        Vector3 velocity;
        const char* state;
    } cases[] = {{{0.0099f, 0, 0}, "Idle"},
                 {{0.0101f, 0, 0}, "Walk"},
                 {{0, 0, 0}, "Idle"},
                 {{0, 0, -2}, "Walk"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        w.agent->SetVelocity(c.velocity);
        // Called directly, without a world step, so the agent cannot change the velocity just set.
        // The animator update of 0 s then takes in the chosen state without letting time pass.
        Animation().Update(*w.character);
        w.animator->Update(0);
        EXPECT_EQ(w.Heading(), Hash(c.state));
    }
    // From the last case, with speed 2: 0.5 x 2 = 1.
    EXPECT_FLOAT_EQ(w.animator->GetFloat("walkSpeed"), 1.0f) << "written while walking only";
}

TEST_F(CharacterAnimation, WithoutAnAnimatorPlaysTakeNoTimeAndTheQueueRunsOn) {
    const Walker plain = MakeWalker({2, 0, 0});
    EXPECT_FALSE(plain.character->GetAnimator());
    // Starts at 1, so that the 0 below must have been written by the call.
    float duration = 1;
    plain.character->animationModule->Play(Hash("Wave"), 0, 0.5f, duration);
    EXPECT_EQ(duration, 0);
    plain.character->AddAction<BaseNavigationCharacter::PlayAnimation>()->Init(Hash("Wave"), 0);
    plain.character->AddAction<BaseNavigationCharacter::PlayAnimation>()->InitWithCustomDuration(
        Hash("Wave"), 0, 0.1f);
    // The first play has no length without an animator and ends at once. The second is then
    // running, on its 0.1 s alone.
    world.Step(2);
    EXPECT_TRUE(plain.character->IsDoingAction()) << "the custom duration still counts";
    world.RunFor(0.1f);
    EXPECT_FALSE(plain.character->IsDoingAction());
}

}  // namespace
}  // namespace idle_test
