/*
 * Plays legacy clips in a stepped world and checks the weights, times and enabled flags of their
 * states frame by frame. A fixture gives each playback test a fresh component with two looping
 * clips and one short clip that takes its wrap mode from the component. Play, CrossFade and
 * PlayQueued request changes, and the world's steps then advance times, move weights, end states
 * and start queued copies, so the number of steps before a check is part of the test. The last
 * test reads clips from JSON and checks that failed reads leave no objects behind.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/anim/animation.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "engine/core/time.h"
#include "tests/engine/format_error.h"

using engine::Animation;
using engine::AnimationClip;
using engine::GameObject;
using engine::Ref;
using engine::WrapMode;

namespace {

// Frames of 1/16 s keep every sum exact.
constexpr float kFrame = 0.0625f;

// The legacy flag has to be set before the clip is added, since the component refuses clips
// without it.
Ref<AnimationClip> LegacyClip(const std::string& name, float length, WrapMode mode) {
    auto clip = AnimationClip::Create(name, length);
    clip->SetLegacy(true);
    clip->SetWrapMode(mode);
    return clip;
}

// Members are built in declaration order and destroyed in reverse, so the world exists before the
// object and its component and outlives their handles.
struct Fixture {
    engine::TestWorld world{kFrame};
    Ref<GameObject> go = GameObject::Create("legacy");
    Ref<Animation> animation = go->AddComponent<Animation>();

    // A loop of 1 s takes 16 frames and "wave" takes 8. These three clips give the three states
    // that later counts are compared with.
    Fixture() {
        animation->AddClip(LegacyClip("walk", 1.0f, WrapMode::Loop), "walk");
        animation->AddClip(LegacyClip("run", 1.0f, WrapMode::Loop), "run");
        animation->AddClip(LegacyClip("wave", 0.5f, WrapMode::Default), "wave");
    }
};

}  // namespace

TEST(Animation, CrossFadeMovesTheWeightsOverTheFadeAndStopsTheOthersAtZero) {
    Fixture f;
    ASSERT_TRUE(f.animation->Play("walk"));
    f.world.Step(4);
    auto walk = (*f.animation)["walk"];
    auto run = (*f.animation)["run"];
    EXPECT_FLOAT_EQ(walk->Time(), 0.25f);
    EXPECT_FLOAT_EQ(walk->Weight(), 1.0f);

    // A fade of 0.25 s lasts four frames, so each weight moves by 0.25 per frame: after two frames
    // both are 0.5, and after four "run" is at 1 and "walk" at 0. "run" advances from the first
    // frame of the fade, which puts it at 0.25 s when the fade ends.
    f.animation->CrossFade("run", 0.25f);
    EXPECT_TRUE(run->Enabled());
    EXPECT_FLOAT_EQ(run->Weight(), 0.0f) << "a state that did not play fades in from 0";
    f.world.Step(2);
    EXPECT_FLOAT_EQ(walk->Weight(), 0.5f);
    EXPECT_FLOAT_EQ(run->Weight(), 0.5f);
    EXPECT_TRUE(f.animation->IsPlaying("walk"));
    f.world.Step(2);
    EXPECT_FLOAT_EQ(run->Weight(), 1.0f);
    EXPECT_FALSE(walk->Enabled()) << "faded out, stopped";
    EXPECT_FLOAT_EQ(walk->Time(), 0.0f) << "and rewound";
    EXPECT_FLOAT_EQ(run->Time(), 0.25f);
    EXPECT_TRUE(f.animation->IsPlaying());

    ASSERT_TRUE(f.animation->Play("run"));
    EXPECT_FLOAT_EQ(run->Time(), 0.25f) << "playing a playing state does not rewind it";
}

TEST(Animation, WrapModesDecideWhetherAStateEndsOrGoesOn) {
    Fixture f;
    ASSERT_TRUE(f.animation->Play("wave"));
    auto wave = (*f.animation)["wave"];
    // Seven frames are 0.4375 s, or 0.875 of the clip's 0.5 s. The eighth frame lands exactly on
    // the end, where the state stops and rewinds.
    f.world.Step(7);
    EXPECT_TRUE(f.animation->IsPlaying("wave"));
    EXPECT_FLOAT_EQ(wave->NormalizedTime(), 0.875f);
    f.world.Step();
    EXPECT_FALSE(f.animation->IsPlaying()) << "a Default clip on a Default component plays once";
    EXPECT_FLOAT_EQ(wave->Time(), 0.0f);

    f.animation->SetWrapMode(WrapMode::ClampForever);
    ASSERT_TRUE(f.animation->Play("wave"));
    // Twelve frames are 0.75 s, past the clip's end. ClampForever keeps the state playing, and its
    // time runs on instead of stopping at 0.5.
    f.world.Step(12);
    EXPECT_TRUE(f.animation->IsPlaying("wave")) << "the component's mode fills in for Default";
    EXPECT_FLOAT_EQ(wave->Time(), 0.75f);

    // The time is already past the end, so Once ends the state in the very next update.
    wave->SetWrapMode(WrapMode::Once);
    f.world.Step();
    EXPECT_FALSE(wave->Enabled()) << "the state's own mode comes first";

    ASSERT_TRUE(f.animation->Play("wave"));
    wave->SetSpeed(0.0f);
    // The time is set right on the end, but at speed 0 it does not advance. A state ends by
    // advancing to its end, not by standing on it.
    wave->SetTime(0.5f);
    f.world.Step(4);
    EXPECT_TRUE(wave->Enabled()) << "a held state never reaches its end by itself";
}

TEST(Animation, QueuedStatesWaitForTheOthersThenGoAway) {
    Fixture f;
    ASSERT_TRUE(f.animation->Play("wave"));
    // The copy exists from this call on, disabled and under its own name, and waits until the
    // other states have ended.
    auto queued = f.animation->PlayQueued("walk");
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->Name(), "walk - Queued Clone");
    EXPECT_EQ(f.animation->GetClipCount(), 3) << "queued copies are not clips";
    EXPECT_FALSE(f.animation->IsPlaying("walk"));
    f.world.Step(7);
    EXPECT_FALSE(queued->Enabled());
    f.world.Step();
    EXPECT_TRUE(queued->Enabled()) << "starts in the update in which the others end";
    // IsPlaying finds the copy by the name of its clip, while the index operator returns the
    // original state, which stays disabled. Code that watches a queued clip needs the handle
    // PlayQueued returned.
    EXPECT_TRUE(f.animation->IsPlaying("walk"));
    EXPECT_FALSE((*f.animation)["walk"]->Enabled()) << "the copy plays, not the state";

    // PlayNow skips the wait and StopAll ends what is playing. Without StopAll the looping "walk"
    // copy would go on and "wave" would have company.
    auto now =
        f.animation->PlayQueued("wave", engine::QueueMode::PlayNow, engine::PlayMode::StopAll);
    EXPECT_TRUE(now->Enabled());
    EXPECT_FALSE(queued->Enabled()) << "StopAll stopped the looping copy";
    // The three clips' own states plus the new copy. The stopped copy has already left the list,
    // though its handle could still be read above.
    EXPECT_EQ(f.animation->States().size(), 4u);
    f.world.Step(8);
    EXPECT_FALSE(f.animation->IsPlaying());
    EXPECT_EQ(f.animation->States().size(), 3u) << "finished copies are dropped";
}

TEST(Animation, StopDropsTheQueueAndBadClipsAreRefused) {
    engine::LogCapture log;
    Fixture f;
    ASSERT_TRUE(f.animation->Play("walk"));
    // "walk" loops and so never ends by itself, which leaves the copy waiting until Stop removes
    // it along with the playback. The state count is back to three afterwards.
    f.animation->PlayQueued("wave");
    f.animation->Stop();
    f.world.Step(40);
    EXPECT_FALSE(f.animation->IsPlaying());
    EXPECT_EQ(f.animation->States().size(), 3u);

    // A clip is not legacy unless marked so. The refusal is logged rather than thrown, and the
    // name stays unknown to the component.
    f.animation->AddClip(AnimationClip::Create("modern", 1.0f), "modern");
    EXPECT_TRUE(log.Contains("must be marked as Legacy"));
    EXPECT_EQ(f.animation->GetClip("modern"), nullptr);
    EXPECT_FALSE(f.animation->Play("missing"));
    EXPECT_TRUE(log.Contains("could not be found"));
    EXPECT_EQ(f.animation->PlayQueued("missing"), nullptr);
}

TEST(Animation, PlaysItsDefaultClipWhenEnabledAndAdvancesOnScaledTimeOnlyWhileLive) {
    Fixture f;
    f.animation->SetClip(LegacyClip("idle", 2.0f, WrapMode::Loop));
    EXPECT_FALSE(f.animation->IsPlaying());
    // Setting the default clip starts nothing by itself. Enabling the component does, so it is
    // switched off and on again.
    f.animation->SetEnabled(false);
    f.animation->SetEnabled(true);
    EXPECT_TRUE(f.animation->IsPlaying("idle"));

    engine::Time::SetTimeScale(0.5f);
    // Two frames of 0.0625 s at half speed add 0.0625 s to the state's time.
    f.world.Step(2);
    EXPECT_FLOAT_EQ((*f.animation)["idle"]->Time(), 0.0625f);
    f.go->SetActive(false);
    f.world.Step(2);
    EXPECT_FLOAT_EQ((*f.animation)["idle"]->Time(), 0.0625f)
        << "an inactive object holds its states";
}

TEST(AnimationClip, ReadsJsonAndNamesTheFaultyPlace) {
    engine::TestWorld world;
    // The document has no frame rate, so the clip falls back to 60. "loop" and "wrapMode" are
    // separate settings and both are kept.
    auto clip = AnimationClip::FromJson(nlohmann::json::parse(
        R"({"name": "walk", "length": 1.5, "wrapMode": "PingPong", "legacy": true, "loop": true})"));
    EXPECT_EQ(clip->Name(), "walk");
    EXPECT_FLOAT_EQ(clip->Length(), 1.5f);
    EXPECT_EQ(clip->WrapMode(), WrapMode::PingPong);
    EXPECT_TRUE(clip->Legacy());
    EXPECT_TRUE(clip->IsLooping());
    EXPECT_FLOAT_EQ(clip->FrameRate(), 60.0f);

    // Once the name has been read, messages quote it to tell which clip is at fault; the first
    // case has no name to quote.
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"length": 1})", "AnimationClip: missing \"name\""},
        {R"({"name": "w", "length": -0.5})", "AnimationClip \"w\".length: must be at least 0"},
        {R"({"name": "w", "length": 1, "frameRate": 0})",
         "AnimationClip \"w\".frameRate: a frame rate"},
        {R"({"name": "w", "length": 1, "wrapMode": 2})",
         "AnimationClip \"w\".wrapMode: expected a string"},
        {R"({"name": "w", "length": 1, "legacy": "yes"})",
         "AnimationClip \"w\".legacy: expected true or false"},
    };
    // Counted after the valid clip was made, so anything above this number would be an object left
    // behind by a failed read.
    const size_t objects = engine::Object::LiveCount();
    for (const auto& c : cases)
        testing_support::ExpectFormatError([](const auto& j) { return AnimationClip::FromJson(j); },
                                           c.json, c.message);
    EXPECT_EQ(engine::Object::LiveCount(), objects) << "nothing half-made stays";
    EXPECT_THROW(clip->SetLength(-1.0f), engine::ArgumentException);
}
