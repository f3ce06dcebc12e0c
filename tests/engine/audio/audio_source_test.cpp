/*
 * Drives an audio source frame by frame and reads its playback position, with no sound needed. A
 * play call starts the clock, each world step moves it on by the frame time times the pitch, and
 * reaching the clip's length ends or wraps it. Source pause, listener pause, delay and disabling
 * each hold or end that clock. The frame length of 1/16 s lets the tests name the exact step at
 * which something happens.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/core/time.h"

using engine::AudioClip;
using engine::AudioListener;
using engine::AudioSource;
using engine::GameObject;
using engine::Ref;

namespace {

// Frames of 1/16 s keep every sum exact.
constexpr float kFrame = 0.0625f;

// Members are built in the order they are declared, so the world exists before the clip and the
// source are created, and it is destroyed after both references.
struct Fixture {
    Fixture() {
        source = GameObject::Create("speaker")->AddComponent<AudioSource>();
        source->SetClip(clip);
    }
    // The listener's pause is static, not part of the world, so it is lifted here for the tests
    // that follow.
    ~Fixture() { AudioListener::SetPause(false); }

    engine::TestWorld world{kFrame};
    Ref<AudioClip> clip = AudioClip::Create("chime", 0.5f);
    Ref<AudioSource> source;
};

}  // namespace

TEST(AudioSource, StopsAtTheClipsLengthOnThePlaybackClockWhateverTheTimeScale) {
    Fixture f;
    engine::Time::SetTimeScale(0.0f);
    f.source->Play();
    // Seven frames make 7 x 0.0625 = 0.4375 s, one short of the 0.5 s clip. At 44100 samples per
    // second that is 19293.75, cut to 19293.
    f.world.Step(7);
    EXPECT_TRUE(f.source->IsPlaying());
    EXPECT_FLOAT_EQ(f.source->Time(), 0.4375f);
    EXPECT_EQ(f.source->TimeSamples(), 19293);
    f.world.Step();
    EXPECT_FALSE(f.source->IsPlaying());
    EXPECT_FLOAT_EQ(f.source->Time(), 0.0f);

    f.source->SetPitch(2.0f);
    f.source->Play();
    // Each frame now covers 0.125 s of the clip, so four reach its end.
    f.world.Step(4);
    EXPECT_FALSE(f.source->IsPlaying()) << "twice the pitch, half the time";
    f.source->SetPitch(9.0f);
    EXPECT_FLOAT_EQ(f.source->Pitch(), 3.0f);
}

TEST(AudioSource, ALoopingSourceKeepsPlayingAndWrapsItsTime) {
    Fixture f;
    f.source->SetLoop(true);
    f.source->Play();
    // Ten frames make 0.625 s; less one clip length of 0.5 s this leaves 0.125 s.
    f.world.Step(10);
    EXPECT_TRUE(f.source->IsPlaying());
    EXPECT_FLOAT_EQ(f.source->Time(), 0.125f);
    f.source->Play();
    EXPECT_FLOAT_EQ(f.source->Time(), 0.0f) << "Play starts over";
    f.source->SetTime(5.0f);
    EXPECT_FLOAT_EQ(f.source->Time(), 0.5f) << "seeking stays within the clip";
}

TEST(AudioSource, PausesHoldTheClockAndOneShotsPlayBeside) {
    Fixture f;
    f.source->Play();
    f.world.Step(2);
    f.source->Pause();
    EXPECT_FALSE(f.source->IsPlaying());
    f.world.Step(20);
    f.source->UnPause();
    EXPECT_TRUE(f.source->IsPlaying());
    EXPECT_FLOAT_EQ(f.source->Time(), 0.125f);

    AudioListener::SetPause(true);
    f.world.Step(2);
    EXPECT_FLOAT_EQ(f.source->Time(), 0.125f) << "the listener's pause holds every source";
    f.source->SetIgnoreListenerPause(true);
    f.world.Step(2);
    EXPECT_FLOAT_EQ(f.source->Time(), 0.25f) << "except those that ignore it";
    AudioListener::SetPause(false);

    // Ends the clip, so that IsPlaying below can only be true because of the one-shot. That lasts
    // 0.25 s, four frames.
    f.source->Stop();
    auto ding = AudioClip::Create("ding", 0.25f);
    f.source->PlayOneShot(ding, 0.5f);
    EXPECT_TRUE(f.source->IsPlaying());
    EXPECT_EQ(f.source->Clip(), f.clip) << "a one-shot leaves the clip alone";
    f.world.Step(3);
    EXPECT_TRUE(f.source->IsPlaying());
    f.world.Step();
    EXPECT_FALSE(f.source->IsPlaying());
    f.source->PlayOneShot(ding);
    f.source->Stop();
    EXPECT_FALSE(f.source->IsPlaying()) << "Stop ends one-shots too";
}

TEST(AudioSource, PlaysOnAwakeAndStopsWhenDisabled) {
    engine::TestWorld world(kFrame);
    auto go = GameObject::Create("ambient");
    // Set up while inactive, so that the source wakes with its clip and loop flag already in
    // place.
    go->SetActive(false);
    auto source = go->AddComponent<AudioSource>();
    source->SetClip(AudioClip::Create("wind", 2.0f));
    source->SetLoop(true);
    go->SetActive(true);
    EXPECT_TRUE(source->IsPlaying());
    source->SetEnabled(false);
    EXPECT_FALSE(source->IsPlaying());
    source->SetPlayOnAwake(false);
    source->SetEnabled(true);
    EXPECT_FALSE(source->IsPlaying());

    // The delay takes up two frames exactly; the third is the first to move the clip.
    source->PlayDelayed(0.125f);
    world.Step(2);
    EXPECT_FLOAT_EQ(source->Time(), 0.0f) << "the delay runs first";
    world.Step();
    EXPECT_FLOAT_EQ(source->Time(), 0.0625f);
    source->SetVolume(-1.0f);
    EXPECT_FLOAT_EQ(source->Volume(), 0.0f);
}
