/*
 * A video player is stepped in fixed frames of a quarter second, and its clock, frame number and
 * events are compared with exact values. The Fixture turns the player's callbacks into a list of
 * strings, which the tests drain with Take to see what happened since the last look. Play and
 * Pause on an unprepared player merely ask for preparation, which completes during the next Step;
 * the clock moves from the Step after that, so a run of n steps advances it n - 1 times.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/core/time.h"
#include "engine/video/video_player.h"

using engine::GameObject;
using engine::Ref;
using engine::VideoClip;
using engine::VideoPlayer;

namespace {

// Frames of 1/4 s keep every sum exact.
constexpr float kFrame = 0.25f;

// Owns a world with one player and records its events as text in the order they arrive. The
// callbacks capture this, so a Fixture must not be copied or moved after construction.
struct Fixture {
    Fixture() {
        engine::AssetDatabase::SetContentRoot(VIDEO_FIXTURES);
        player = GameObject::Create("screen")->AddComponent<VideoPlayer>();
        player->prepareCompleted += [this](Ref<VideoPlayer>) { events.push_back("prepared"); };
        player->started += [this](Ref<VideoPlayer>) { events.push_back("started"); };
        player->loopPointReached +=
            [this](Ref<VideoPlayer> p) { events.push_back("end at " + std::to_string(p->Time())); };
        player->errorReceived += [this](Ref<VideoPlayer>, const std::string& message) {
            events.push_back("error: " + message);
        };
    }
    // Returns the events so far and leaves the list empty, so each check covers just the time
    // since the previous one.
    std::vector<std::string> Take() { return std::exchange(events, {}); }

    // Members are destroyed in reverse order, so being declared first keeps the world alive until
    // the player reference is gone.
    engine::TestWorld world{kFrame};
    Ref<VideoPlayer> player;
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

}  // namespace

// The clip lasts 30 / 30 = 1 s. One step prepares it, three more bring the clock to 0.75 s, where
// 0.75 x 30 = 22.5 is cut to frame 22, and the fourth reaches the end. Frames count from 0, so the
// last is 29.
TEST(VideoPlayer, PreparesAtTheFramesEndThenPlaysToTheLastFrameAndSaysSoOnce) {
    Fixture f;
    f.player->SetClip(VideoClip::Create("logo", 30, 30.0));
    f.player->Play();
    EXPECT_FALSE(f.player->IsPrepared());
    EXPECT_FALSE(f.player->IsPlaying());
    EXPECT_EQ(f.player->Frame(), -1);
    f.world.Step();
    EXPECT_EQ(f.Take(), (Events{"prepared", "started"}));
    EXPECT_TRUE(f.player->IsPlaying());
    EXPECT_EQ(f.player->Time(), 0.0) << "the clock starts on the frame after the preparation";
    f.world.Step(3);
    EXPECT_EQ(f.player->Time(), 0.75);
    EXPECT_EQ(f.player->Frame(), 22);
    f.world.Step();
    EXPECT_EQ(f.Take(), (Events{"end at 1.000000"}));
    EXPECT_FALSE(f.player->IsPlaying());
    EXPECT_EQ(f.player->Frame(), 29) << "the last frame stays";
    f.world.Step(4);
    EXPECT_TRUE(f.Take().empty());

    // The clip is still prepared, so "started" comes at once, without a Step and without a second
    // "prepared".
    f.player->Play();
    EXPECT_EQ(f.Take(), (Events{"started"}));
    EXPECT_EQ(f.player->Time(), 0.0) << "played again from the start";
}

// The clip lasts 15 / 30 = 0.5 s. Of the five steps one prepares and four play 1 s, which makes
// two full rounds. The clock has already wrapped when the callback reads it, hence "end at
// 0.000000".
TEST(VideoPlayer, ALoopingClipWrapsAroundAndReportsEachEnd) {
    Fixture f;
    f.player->SetClip(VideoClip::Create("spin", 15, 30.0));
    f.player->SetIsLooping(true);
    f.player->Play();
    f.world.Step(5);
    EXPECT_EQ(f.Take(), (Events{"prepared", "started", "end at 0.000000", "end at 0.000000"}));
    EXPECT_TRUE(f.player->IsPlaying());
    f.world.Step();
    EXPECT_EQ(f.player->Time(), 0.25);
}

// After the preparing step two steps of 0.25 s count, so the expected time is 0.5 x speed, and x
// time scale as well in GameTime mode. A scale of 0.5 at speed 2 gives 0.5 again, and a speed held
// at 10 gives 5.0.
TEST(VideoPlayer, TheClockFollowsItsTimeModeAndSpeed) {
    const struct {
        engine::VideoTimeUpdateMode mode;
        float timeScale, speed;
        double after;
    } cases[] = {
        {engine::VideoTimeUpdateMode::GameTime, 1.0f, 1.0f, 0.5},
        {engine::VideoTimeUpdateMode::GameTime, 0.0f, 1.0f, 0.0},
        {engine::VideoTimeUpdateMode::GameTime, 0.5f, 2.0f, 0.5},
        {engine::VideoTimeUpdateMode::UnscaledGameTime, 0.0f, 1.0f, 0.5},
        {engine::VideoTimeUpdateMode::UnscaledGameTime, 1.0f, 20.0f, 5.0},  // speed held at 10
    };
    for (const auto& c : cases) {
        Fixture f;
        // 3000 frames last 100 s, so even the fastest case stays far from the end.
        f.player->SetClip(VideoClip::Create("long", 3000, 30.0));
        f.player->SetTimeUpdateMode(c.mode);
        f.player->SetPlaybackSpeed(c.speed);
        engine::Time::SetTimeScale(c.timeScale);
        f.player->Play();
        f.world.Step(3);
        EXPECT_EQ(f.player->Time(), c.after) << c.timeScale << " x " << c.speed;
    }
}

TEST(VideoPlayer, PauseHoldsTheClockAndStopForgetsThePreparation) {
    Fixture f;
    f.player->SetClip(VideoClip::Create("logo", 30, 30.0));
    f.player->Pause();
    f.world.Step(2);
    EXPECT_EQ(f.Take(), (Events{"prepared"})) << "a pause prepares and waits";
    EXPECT_TRUE(f.player->IsPaused());
    f.player->Play();
    // Preparation was finished during the pause, so both steps move the clock, to 0.5 s; the two
    // steps after the next Pause add nothing.
    f.world.Step(2);
    f.player->Pause();
    f.world.Step(2);
    EXPECT_EQ(f.player->Time(), 0.5);
    f.player->Play();
    EXPECT_EQ(f.Take(), (Events{"started"})) << "only the first play starts; a resume does not";

    // Stop also cancels the wish to play: the Step that follows neither prepares the clip again
    // nor raises an event.
    f.player->Stop();
    EXPECT_FALSE(f.player->IsPrepared());
    EXPECT_EQ(f.player->Time(), 0.0);
    EXPECT_EQ(f.player->Frame(), -1);
    f.world.Step();
    EXPECT_TRUE(f.Take().empty());
}

// Each case runs three steps but expects a single event, so a failed preparation is not tried
// again on later frames. The reason is searched for as a part of the message, which may say more.
TEST(VideoPlayer, AClipThatCannotBePreparedIsReportedOnceWithTheReason) {
    const struct {
        engine::VideoSource source;
        const char* url;
        const char* reason;
    } cases[] = {
        {engine::VideoSource::VideoClip, "", "The video player has no clip to play."},
        {engine::VideoSource::Url, "", "The video player has no url to play."},
        {engine::VideoSource::Url, "video/missing", "video/missing"},
        {engine::VideoSource::Url, "video/broken", "frameRate"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.player->SetSource(c.source);
        f.player->SetUrl(c.url);
        f.player->Play();
        f.world.Step(3);
        const Events events = f.Take();
        ASSERT_EQ(events.size(), 1u) << c.url;
        EXPECT_NE(events[0].find(c.reason), std::string::npos) << events[0];
        EXPECT_FALSE(f.player->IsPrepared());
        EXPECT_FALSE(f.player->IsPlaying());
    }

    Fixture f;
    f.player->SetSource(engine::VideoSource::Url);
    f.player->SetUrl("video/logo");
    // Prepare without Play yields "prepared" but no "started", and the player does not run.
    f.player->Prepare();
    f.world.Step();
    EXPECT_EQ(f.Take(), (Events{"prepared"}));
    EXPECT_EQ(f.player->FrameCount(), 90u);
    EXPECT_EQ(f.player->Length(), 3.0) << "90 frames at 30 a second, from the clip's file";
    EXPECT_FALSE(f.player->IsPlaying());
}
