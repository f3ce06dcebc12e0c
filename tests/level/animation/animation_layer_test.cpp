/*
 * Plays animations through an AnimatorAdapter on a small five-state controller and checks that the
 * adapter's entries and the animator's own state agree. Rig builds both sides from one table, and
 * each test then advances the world in steps of 1/16 s, so that clip lengths become whole numbers
 * of steps. Entries come from a pool shared by all adapters, so the tests compare its active count
 * with a value taken earlier in the same test, not with a fixed number. The later tests cover the
 * two splitters, which vary a clip's speed over its divisions, and the curve type.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "level/animation/animation_splitters.h"
#include "level/animation/animator_adapter.h"
#include "level/animation/curve.h"

using engine::Animator;
using engine::Ref;

namespace {

// Frames and physics steps of 1/16 s keep every sum exact.
constexpr float kStep = 0.0625f;

// An id is an index into the adapter's animations, so this order must match the rows of the states
// table in Rig. Inserting a state in only one of them would make the ids play the wrong clips.
enum Anim { kIdle, kAttack, kJump, kRun, kSwing };

/// An animator whose states are named like their clips, and an adapter over it: Idle and Run
/// loop, Attack and Jump return to Idle when they end, Swing (2 s) holds; Run and Swing take
/// their speed from a parameter.
struct Rig {
    Ref<engine::GameObject> object;
    Ref<Animator> animator;
    Ref<AnimatorAdapter> adapter;

    // The object stays inactive until the controller, the animator reference and the definitions
    // are set, so the components wake up with everything in place.
    Rig() {
        auto controller = engine::AnimatorController::Create("rig");
        for (const char* speed : {"runSpeed", "swingSpeed"})
            controller->AddParameter({speed, engine::AnimatorControllerParameterType::Float, 1.0f});
        engine::AnimatorControllerLayer layer;
        layer.name = "Base";
        std::vector<std::shared_ptr<AnimatorAdapter::AnimationDefinition>> definitions;
        const struct {
            const char* name;
            float length;
            bool loop;
            const char* speed;
        } states[] = {{"Idle", 1, true, ""},
                      {"Attack", 0.5f, false, ""},
                      {"Jump", 0.5f, false, ""},
                      {"Run", 1, true, "runSpeed"},
                      {"Swing", 2, false, "swingSpeed"}};
        for (const auto& s : states) {
            auto clip = engine::AnimationClip::Create(s.name, s.length);
            clip->SetLooping(s.loop);
            engine::AnimatorState state;
            state.name = s.name;
            state.motion = clip;
            state.speedParameter = s.speed;
            if (std::string(s.name) == "Attack" || std::string(s.name) == "Jump") {
                engine::AnimatorStateTransition back;
                back.destinationState = "Idle";
                back.hasExitTime = true;
                // Exit time 1 is the end of the clip and duration 0 is a cut without a fade, so
                // Attack is left after exactly 0.5 s, which is 8 steps.
                back.exitTime = 1.0f;
                back.duration = 0.0f;
                state.transitions.push_back(back);
            }
            layer.states.push_back(state);
            auto definition = std::make_shared<AnimatorAdapter::AnimationDefinition>();
            definition->clip = clip;
            // Only Run and Swing get a speed key. For the others, an entry's speed has to go to
            // the animator as a whole.
            if (*s.speed) definition->speedKey = Animator::StringToHash(s.speed);
            definitions.push_back(definition);
        }
        controller->AddLayer(layer);

        object = engine::GameObject::Create("rig");
        object->SetActive(false);
        animator = object->AddComponent<Animator>();
        animator->SetRuntimeAnimatorController(controller);
        adapter = object->AddComponent<AnimatorAdapter>();
        adapter->animator = animator;
        adapter->animations = engine::Array<std::shared_ptr<AnimatorAdapter::AnimationDefinition>>(
            definitions.begin(), definitions.end());
        object->SetActive(true);
    }

    int32_t StateHash() const { return animator->GetCurrentAnimatorStateInfo(0).ShortNameHash(); }
    // This is the adapter's view of track 0, while StateHash is the animator's. An empty track
    // gives -1, which is no valid id.
    int32_t PlayingId() const {
        auto current = adapter->GetCurrent(0);
        return current ? current->AnimationId() : -1;
    }
};

class AnimationLayer : public ::testing::Test {
protected:
    engine::TestWorld world{kStep, kStep};
};

}  // namespace

TEST_F(AnimationLayer, OrderedPlayStartsTheSecondAnimationWhenTheAnimatorLeavesTheFirst) {
    Rig rig;
    world.Step();
    const auto first = rig.adapter->PlayOrdered(0, kAttack, kRun, true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->AnimationId(), kAttack);
    EXPECT_TRUE(rig.adapter->IsPlaying(0, kAttack));
    EXPECT_TRUE(rig.adapter->IsPlaying(first));
    EXPECT_EQ(rig.StateHash(), Animator::StringToHash("Attack"))
        << "the change takes effect at once";
    world.Step(8);  // Attack ends and the animator returns to Idle
    // The 8 steps bring the animator back to Idle; one more lets the adapter notice that Attack
    // was left and start Run.
    world.Step();
    EXPECT_EQ(rig.PlayingId(), kRun);
    EXPECT_EQ(rig.StateHash(), Animator::StringToHash("Run"));
    EXPECT_FALSE(rig.adapter->IsPlaying(first));
    // 40 steps are 2.5 s, two and a half rounds of the 1 s clip.
    world.Step(40);
    EXPECT_EQ(rig.PlayingId(), kRun) << "Run loops as the animator defines";

    // A negative id stands for no animation: two of them give a null entry, and a negative first
    // id starts the second animation right away.
    EXPECT_FALSE(rig.adapter->PlayOrdered(0, -1, -1, true));
    EXPECT_EQ(rig.adapter->PlayOrdered(0, -1, kJump, false)->AnimationId(), kJump);
}

TEST_F(AnimationLayer, OneEntryWaitsPerTrackAndAReplacedOneGoesBackToThePool) {
    Rig rig;
    world.Step();
    AnimationStatePool<AnimatorAdapter::Entry>& pool = AnimatorAdapter::EntryPool();
    rig.adapter->PlayAnimation(0, kAttack, false, 0.0f);
    // Counted while Attack already holds its entry, so the one extra entry expected below is the
    // one that waits.
    const int32_t active = pool.ActiveCount();
    const auto replaced = rig.adapter->QueueAnimation(0, kJump, false);
    // The id is copied because the entry object itself is reused; comparing it later is how a
    // holder can tell that its entry now belongs to another request.
    const int32_t replacedId = replaced->id;
    for (int i = 0; i < 100; ++i) rig.adapter->QueueAnimation(0, kRun, false);
    EXPECT_EQ(pool.ActiveCount(), active + 1) << "the pool does not grow with the queue";
    EXPECT_NE(replaced->id, replacedId) << "a holder sees that its entry was recycled";

    // Eight steps finish Attack and the ninth starts the waiting entry.
    world.Step(9);
    EXPECT_EQ(rig.PlayingId(), kRun) << "only the last queued entry plays";
}

TEST_F(AnimationLayer, StoppingATrackZeroesItsWeightAndReleasesItsEntries) {
    Rig rig;
    world.Step();
    rig.adapter->StopAnimation(0);  // idle: nothing happens
    EXPECT_FLOAT_EQ(rig.animator->GetLayerWeight(0), 1.0f);
    AnimationStatePool<AnimatorAdapter::Entry>& pool = AnimatorAdapter::EntryPool();
    // The baseline is taken before anything plays, so both the playing and the queued entry must
    // be returned for the count to match again.
    const int32_t active = pool.ActiveCount();
    const auto playing = rig.adapter->PlayAnimation(0, kAttack, false, 0.0f);
    rig.adapter->QueueAnimation(0, kJump, false);
    rig.adapter->StopAnimation();
    EXPECT_FLOAT_EQ(rig.animator->GetLayerWeight(0), 0.0f);
    EXPECT_FALSE(rig.adapter->GetCurrent(0));
    EXPECT_FALSE(rig.adapter->IsPlaying(0, kAttack));
    EXPECT_EQ(pool.ActiveCount(), active) << "the queued entry goes back too";
    EXPECT_FALSE(rig.adapter->GetCurrent(7)) << "a track beyond the list";

    rig.adapter->PlayAnimation(0, kRun, true, 0.0f);
    rig.object->SetActive(false);
    engine::Object::DestroyImmediate(rig.object);
    EXPECT_EQ(pool.ActiveCount(), active) << "a destroyed adapter gives its entries back";
}

// A fade of 0.5 s lasts 8 steps. After 3 of them the entry must already count as playing and its
// time must advance, although the animator is still in transition; after 13 the fade is over and
// the looping Run goes on.
TEST_F(AnimationLayer, AStateEnteredByACrossFadePlaysFromTheStartOfTheFade) {
    Rig rig;
    world.Step();
    const auto run = rig.adapter->PlayAnimation(0, kRun, true, 0.5f);
    ASSERT_TRUE(rig.animator->IsInTransition(0));
    world.Step(3);
    ASSERT_TRUE(rig.animator->IsInTransition(0)) << "still fading after 3 of 8 steps";
    EXPECT_TRUE(rig.adapter->IsPlaying(run));
    EXPECT_GT(std::static_pointer_cast<AnimatorAdapter::Entry>(run)->time, 0.0f);
    world.Step(10);
    EXPECT_TRUE(rig.adapter->IsPlaying(run));
}

TEST_F(AnimationLayer, EntrySpeedGoesToItsParameterOrToTheAnimator) {
    Rig rig;
    world.Step();
    const auto run = rig.adapter->PlayAnimation(0, kRun, true, 0.0f);
    run->SetSpeed(2.0f);
    EXPECT_FLOAT_EQ(rig.animator->GetFloat("runSpeed"), 2.0f);
    // The 1 s clip at speed 2 plays in 0.5 s.
    EXPECT_FLOAT_EQ(run->PlayDuration(), 0.5f);
    const auto idle = rig.adapter->PlayAnimation(0, kIdle, true, 0.0f);
    idle->SetSpeed(0.5f);
    // Idle has no speed parameter, so its entry changes the speed of the whole animator.
    EXPECT_FLOAT_EQ(rig.animator->Speed(), 0.5f);
    idle->SetTime(0.25f);
    // 0.25 s of a 1 s clip is a normalized time of 0.25, and it is visible without a further step.
    EXPECT_FLOAT_EQ(rig.animator->GetCurrentAnimatorStateInfo(0).NormalizedTime(), 0.25f);
}

TEST_F(AnimationLayer, SplittersStretchTheClipOverTheirDivisions) {
    // Each splitter needs its own rig, since both set the speed of Swing and would otherwise
    // overwrite each other.
    Rig rig, other;
    world.Step();
    AnimatorSplitter splitter;
    splitter.animation = Animator::StringToHash("Swing");
    splitter.animationSpeed = Animator::StringToHash("swingSpeed");
    // Each division gives its duration in seconds and the fraction of the clip reached at its end.
    // For the 2 s clip, the first covers 0.4 * 2 = 0.8 s in 0.5 s, speed 1.6; the second covers
    // the remaining 1.2 s in 1 s, speed 1.2.
    splitter.divisions = {{0.5f, 0.4f}, {1.0f, 1.0f}};
    AnimatorSplitter::Updater updater;
    splitter.Start(rig.animator, updater);
    EXPECT_FLOAT_EQ(updater.animationDuration, 2.0f);

    AnimationSpliter spliter;
    spliter.animation = kSwing;
    spliter.divisions = {{0.5f, 0.4f}, {1.0f, 1.0f}};
    AnimationSpliter::Updater stateUpdater;
    spliter.Start(0, engine::Ref<AAnimation>(other.adapter), stateUpdater);
    EXPECT_FLOAT_EQ(spliter.TotalTime(), 1.5f);

    // Speeds and division changes per physics step: 0.8 clip seconds in 0.5 s, then 1.2 in 1 s.
    std::vector<float> speeds, stateSpeeds;
    std::vector<int> changes;
    for (int step = 1; step <= 30; ++step) {
        world.Step();
        bool changed = false, stateChanged = false;
        const bool going = splitter.Update(rig.animator, updater, changed);
        const bool stateGoing =
            spliter.Update(engine::Ref<AAnimation>(other.adapter), stateUpdater, stateChanged);
        EXPECT_EQ(going, stateGoing);
        EXPECT_EQ(changed, stateChanged);
        if (changed) changes.push_back(step);
        if (!going) break;
        speeds.push_back(rig.animator->GetFloat("swingSpeed"));
        stateSpeeds.push_back(stateUpdater.state->Speed());
    }
    // 0.5 s is 8 steps and 1.5 s is 24. Step 24 reports a change but is no longer going, so the
    // loop ends before storing its speed and 23 speeds remain.
    EXPECT_EQ(changes, (std::vector<int>{8, 24}));
    ASSERT_EQ(speeds.size(), 23u);
    EXPECT_FLOAT_EQ(speeds.front(), 1.6f);
    EXPECT_FLOAT_EQ(speeds.back(), 1.2f);
    EXPECT_FLOAT_EQ(stateSpeeds.front(), 1.6f);
    EXPECT_FLOAT_EQ(stateSpeeds.back(), 1.2f);

    // Finishing the current division ends it at the next update.
    splitter.Start(rig.animator, updater);
    updater.FinishCurrentState();
    bool changed = false;
    // No world step lies between, so the move to division 1 comes from the finish request and not
    // from elapsed time.
    EXPECT_TRUE(splitter.Update(rig.animator, updater, changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(updater.currentIndex, 1);
    EXPECT_EQ(AnimationSpliter().TotalTime(), 0.0f);
}

TEST_F(AnimationLayer, CurveEvaluatesItsKeysAndEndsAtTheLast) {
    Curve curve;
    EXPECT_FALSE(curve.IsValid());
    curve = Curve::New();
    EXPECT_TRUE(curve.IsValid());
    EXPECT_EQ(curve.Evaluate(3.0f), 0.0f) << "no keys";
    // The values at times 0, 1 and 2 are 0, 2 and 2. Halfway through the first segment gives 1,
    // and time 3, past the last key, holds 2.
    curve.SetKeys({{0, 0, 0, 2}, {1, 2, 2, 0}, {2, 2, 0, 0}});
    const struct { float time, value; } cases[] = {{0, 0}, {1, 2}, {2, 2}, {3, 2}, {0.5f, 1.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(curve.Evaluate(c.time), c.value) << c.time;
    EXPECT_EQ(curve.TotalTime(), 2.0f);
    // Without keys, Evaluate returns 0 but TotalTime throws, so a caller must check for keys
    // before asking for the length.
    EXPECT_THROW((void)Curve::New().TotalTime(), engine::IndexOutOfRangeException);
}
