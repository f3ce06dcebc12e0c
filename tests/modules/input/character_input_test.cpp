// The input record of characters: growing action buttons, the jump index, presses against held
// buttons, refused indices; the mappings' look-ups by hash.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "modules/input/character_input.h"
#include "modules/input/character_mappings.h"

namespace {

// A write past the end grows the array, while a read past it answers released and leaves the
// length alone. The jump shares UpdateAction with the actions but is stored apart from them.
TEST(CharacterInput, ActionButtonsGrowByHalfAgainAndReadReleasedBeyondTheirEnd) {
    CharacterInput input;
    EXPECT_EQ(input.Actions().Length(), 3);
    input.UpdateAction(5, true);
    EXPECT_EQ(input.Actions().Length(), 9) << "room for 6, and half of that again";
    // The range runs to 11, three past the last slot at 8, so it covers the pressed button, the
    // slots that the growth added and indices without a slot.
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(input.Actions()[i].Value(), i == 5) << i;
    EXPECT_EQ(input.Actions().Length(), 9) << "reading past the end does not grow the array";
    EXPECT_FALSE(input.Jump.Value());

    input.UpdateAction(CharacterInput::JUMP_ACTION_ID, true);
    EXPECT_TRUE(input.Jump.Value());
    EXPECT_EQ(input.Actions().Length(), 9) << "the jump index leaves the actions alone";
}

TEST(CharacterInput, ANegativeIndexOtherThanTheJumpIsRefused) {
    CharacterInput input;
    // A refused write must leave no trace. Reading the same negative index answers released
    // instead of throwing, and after the loop neither the jump nor the length of 3 has changed.
    for (const int32_t index : {-1, -9, -11}) {
        EXPECT_THROW(input.UpdateAction(index, true), engine::ArgumentOutOfRangeException) << index;
        EXPECT_FALSE(input.Actions()[index].Value()) << index;
    }
    EXPECT_FALSE(input.Jump.Value());
    EXPECT_EQ(input.Actions().Length(), 3);
}

// A press is a value that is down now and was not down at the last Consumed; holding the button
// does not renew it.
TEST(CharacterInput, AHeldButtonCountsAsPressedOnlyUntilTheFirstConsume) {
    CharacterInput input;
    input.UpdateAction(1, true);
    input.UpdateAction(CharacterInput::JUMP_ACTION_ID, true);
    EXPECT_TRUE(input.Actions()[1].IsPressed());
    EXPECT_TRUE(input.Jump.IsPressed());
    input.Consumed();
    EXPECT_TRUE(input.Actions()[1].Value());
    EXPECT_FALSE(input.Actions()[1].IsPressed()) << "still held, no longer a press";
    EXPECT_FALSE(input.Jump.IsPressed());
    // The release changes the current value and leaves the previous one true, which gives the
    // Reset below something to clear.
    input.UpdateAction(1, false);
    EXPECT_TRUE(input.Actions()[1].PreviousValue());

    input.MoveInput = {0.5f, 1.0f};
    input.Reset();
    EXPECT_FALSE(input.Actions()[1].PreviousValue());
    EXPECT_FALSE(input.Jump.Value() || input.Jump.PreviousValue());
    EXPECT_TRUE(input.MoveInput == engine::Vector2::Zero);
    // NaN stands for no target position. It compares unequal even to itself, so an equality check
    // could not find it.
    EXPECT_TRUE(std::isnan(input.TargetPosition().x));
    EXPECT_FALSE(input.Target());
}

TEST(CharacterMappings, LookUpsByHashAnswerTheFirstEntryOrMinusOne) {
    engine::TestWorld world;
    auto mappings = engine::GameObject::Create("character")->AddComponent<CharacterMappings>();
    auto splitter = std::make_shared<AnimationSpliter>();
    splitter->animation = 7;
    splitter->divisions = engine::Array<AnimationSpliter::Division>(2);
    mappings->animations = engine::Array<CharacterMappings::AimationSplit>(2);
    // Both entries carry hash 11 with different splitters and tracks, so the answers 7 and 3 below
    // can come from the first entry alone.
    mappings->animations[0] = {11, splitter, 3};
    mappings->animations[1] = {11, std::make_shared<AnimationSpliter>(), 4};
    mappings->modules = engine::Array<CharacterMappings::State>(2);
    mappings->modules[0].hash = 5;
    mappings->modules[1].hash = 6;

    EXPECT_EQ(mappings->GetModuleIndex(6), 1);
    EXPECT_EQ(mappings->GetModuleIndex(9), -1);
    // The track is an output that is written on a miss too: it goes from 0 to 3 on the match and
    // then to -1, so no stale track survives a failed look-up.
    int32_t track = 0;
    EXPECT_EQ(mappings->GetAnimation({}, 11, track), 7);
    EXPECT_EQ(track, 3);
    EXPECT_EQ(mappings->GetAnimation({}, 12, track), -1);
    EXPECT_EQ(track, -1);

    AnimationSplitDurations durations;
    durations.splitterId = 11;
    durations.durations = engine::Array<float>(2);
    durations.durations[0] = 0.25f;
    durations.durations[1] = 0.75f;
    // This overload returns the stored splitter itself, not a copy, and writes the given durations
    // into its divisions. Whoever shares that splitter sees the new timing.
    EXPECT_EQ(mappings->GetAnimation({}, durations, track), splitter);
    EXPECT_EQ(track, 3);
    EXPECT_EQ(splitter->divisions[1].duration, 0.75f) << "the durations are written";

    durations.durations = engine::Array<float>(1);
    EXPECT_THROW((void)mappings->GetAnimation({}, durations, track), engine::ArgumentException)
        << "fewer durations than divisions";
    // The array is still too short for two divisions, yet nothing throws: the lengths matter after
    // a hash has matched, and an unknown one answers null.
    durations.splitterId = 99;
    EXPECT_EQ(mappings->GetAnimation({}, durations, track), nullptr);
    EXPECT_EQ(track, -1);
}

}  // namespace
