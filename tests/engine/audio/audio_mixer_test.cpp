/*
 * Checks the mixer's parameters and group tree through direct calls, then the same structures read
 * from JSON. Parameters are addressed by name and answer false unless they were exposed first;
 * groups are addressed by slash-separated paths and live only as long as their mixer. The JSON
 * cases feed broken input to the mixer and clip readers, compare the place named in the error, and
 * count live objects to show that a failed read leaves none behind.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/test_world.h"
#include "tests/engine/format_error.h"

using engine::AudioMixer;
using nlohmann::json;

TEST(AudioMixer, ExposedParametersKeepTheirDecibelsAndOthersAnswerFalse) {
    engine::TestWorld world;
    auto mixer = AudioMixer::Create("Main");
    mixer->ExposeParameter("Music", 0.0f);
    // About -6.02 dB, a value with no short form. The exact comparison below would fail if the
    // mixer turned decibels into a linear gain and back.
    const float halfVolume = 20.0f * std::log10(0.50005f);
    EXPECT_TRUE(mixer->SetFloat("Music", halfVolume));
    float value = 1.0f;
    EXPECT_TRUE(mixer->GetFloat("Music", value));
    EXPECT_EQ(value, halfVolume) << "kept exactly as set";
    EXPECT_TRUE(mixer->SetFloat("Music", -80.0f));
    EXPECT_TRUE(mixer->GetFloat("Music", value));
    EXPECT_EQ(value, -80.0f);
    // Clearing does not withdraw the parameter: GetFloat still answers true and gives the default
    // from ExposeParameter.
    EXPECT_TRUE(mixer->ClearFloat("Music"));
    EXPECT_TRUE(mixer->GetFloat("Music", value));
    EXPECT_EQ(value, 0.0f) << "cleared back to its default";

    // A marker value, so that a write by the failing GetFloat would show.
    value = 7.0f;
    EXPECT_FALSE(mixer->SetFloat("FX", -10.0f));
    EXPECT_FALSE(mixer->GetFloat("FX", value));
    EXPECT_EQ(value, 7.0f) << "untouched for a parameter that is not exposed";
    EXPECT_FALSE(mixer->ClearFloat("FX"));
}

TEST(AudioMixer, GroupsFormPathsAndGoWithTheirMixer) {
    engine::TestWorld world;
    auto mixer = AudioMixer::Create("Main");
    // Only the child's path is given, yet the missing parent is made too, which gives two groups.
    auto music = mixer->AddGroup("Master/Music");
    EXPECT_EQ(music->Name(), "Music");
    EXPECT_EQ(mixer->Groups().size(), 2u) << "the root came with it";
    // Adding a path a second time returns the group already there, so the count does not grow.
    EXPECT_EQ(mixer->AddGroup("Master/Music"), music);
    mixer->AddGroup("Master/FX");
    // "Master" matches the root and both paths below it: Master, Master/Music and Master/FX.
    EXPECT_EQ(mixer->FindMatchingGroups("Master").size(), 3u);
    EXPECT_EQ(mixer->FindMatchingGroups("Music").front(), music);
    EXPECT_EQ(music->GetAudioMixer(), mixer);
    // Every part of a path needs a name; the double slash leaves an empty one in the middle.
    EXPECT_THROW(mixer->AddGroup("Master//x"), engine::ArgumentException);
    EXPECT_THROW(mixer->AddGroup(""), engine::ArgumentException);
    engine::Object::DestroyImmediate(mixer);
    EXPECT_FALSE(music);
}

TEST(AudioMixer, ReadsMixersAndClipsFromJsonAndNamesTheFaultyPlace) {
    engine::TestWorld world;
    auto mixer =
        AudioMixer::FromJson(json::parse(R"({"name": "Main", "groups": ["Master", "Master/Music"],
        "exposedParameters": [{"name": "Music", "default": -3}, {"name": "Master"}]})"));
    float value = 0.0f;
    EXPECT_TRUE(mixer->GetFloat("Music", value));
    EXPECT_EQ(value, -3.0f);
    EXPECT_TRUE(mixer->IsExposed("Master"));
    EXPECT_EQ(mixer->Groups().size(), 2u);

    auto clip = engine::AudioClip::FromJson(
        json::parse(R"({"name": "pop", "length": 0.25, "frequency": 22050})"));
    // 0.25 s at 22050 samples per second is 5512.5, and the half sample is dropped.
    EXPECT_EQ(clip->Samples(), 5512);
    EXPECT_EQ(clip->Channels(), 1);

    // The flag picks the reader, and the message is the text expected in its error: the object's
    // name, then the member and index at fault.
    const struct {
        bool mixer;
        const char* json;
        const char* message;
    } cases[] = {
        {true, R"({"groups": []})", "AudioMixer: missing \"name\""},
        {true, R"({"name": "M", "groups": ["Master/"]})",
         "AudioMixer \"M\".groups[0]: a group path cannot have"},
        {true, R"({"name": "M", "groups": [3]})", "AudioMixer \"M\".groups[0]: expected a string"},
        {true, R"({"name": "M", "exposedParameters": [{"name": "a"}, {"name": "a"}]})",
         "exposedParameters[1]: a second parameter \"a\""},
        {false, R"({"name": "c"})", "AudioClip \"c\": missing \"length\""},
        {false, R"({"name": "c", "length": -1})", "AudioClip \"c\".length: must be at least 0"},
        {false, R"({"name": "c", "length": 1, "frequency": 0.5})",
         "AudioClip \"c\".frequency: expected an integer"},
        {false, R"({"name": "c", "length": 1, "channels": 0})",
         "AudioClip \"c\".channels: must be at least 1"},
    };
    // Taken after the valid mixer and clip were made, so only objects left over from the refused
    // inputs could change the count.
    const size_t objects = engine::Object::LiveCount();
    for (const auto& c : cases) {
        if (c.mixer) {
            testing_support::ExpectFormatError(
                [](const auto& j) { return AudioMixer::FromJson(j); }, c.json, c.message);
        } else {
            testing_support::ExpectFormatError(
                [](const auto& j) { return engine::AudioClip::FromJson(j); }, c.json, c.message);
        }
    }
    EXPECT_EQ(engine::Object::LiveCount(), objects) << "nothing half-made stays";
}
