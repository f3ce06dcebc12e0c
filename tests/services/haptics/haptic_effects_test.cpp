// Haptic effect items: presets and patterns, transient vibrations repeated by the scene's
// module every 0.1 s of unscaled time one at a time, continuous vibrations shared by every item.
#include "services/haptics/haptic_effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/sdk/call_log.h"
#include "tests/services/services_fixture.h"

namespace {

using engine::sdk::HapticPreset;
using services_test::Calls;
using Strings = std::vector<std::string>;
using Type = AdvancedHapticEffectReusable::HapticType;

// Items are built in code rather than loaded. A test sets the fields, plays the item, steps the
// world and reads the "haptics" calls from the log.
class Haptics : public services_test::ServicesTest {
protected:
    engine::Ref<AdvancedHapticEffectReusable> Item(
        Type type, float duration, HapticPreset preset = HapticPreset::MediumImpact) {
        const auto item =
            engine::GameObject::Create("Haptic")->AddComponent<AdvancedHapticEffectReusable>();
        item->AndroidVibrationType.hapticType = type;
        // Halves and quarters are exact in binary, so the logged intensity reads back as plain
        // text such as "0.5", which the tests compare as a string.
        item->AndroidVibrationType.duration = duration;
        item->AndroidVibrationType.intensity = 0.5f;
        item->AndroidVibrationType.sharpness = 0.25f;
        item->AndroidVibrationType.presetHapticType = preset;
        return item;
    }

    /// Runs frames of 5 ms for `seconds`; the unscaled times (from `start`) at which a
    /// transient haptic played, with its Android intensity.
    std::vector<std::pair<float, std::string>> Transients(float seconds, float start) {
        std::vector<std::pair<float, std::string>> played;
        // 5 ms frames are short against the 0.1 s repeat, so each play is dated closely; one
        // second takes 200 steps.
        _world->SetFrameTime(0.005f);
        for (int frame = 0; frame * 0.005f < seconds; ++frame) {
            // The log is emptied before every step, so a call counts once and gets the time of the
            // frame that made it. A call logged before the first step is not counted.
            engine::sdk::CallLog::Clear();
            _world->Step();
            for (const auto& call : engine::sdk::CallLog::Calls("haptics"))
                if (call.name == "PlayTransient")
                    played.emplace_back(engine::Time::UnscaledTime() - start, call.arguments[2]);
        }
        return played;
    }
};

}  // namespace

TEST_F(Haptics, ATransientVibrationRepeatsEveryTenthOfASecondUntilItsEndAlsoWhilePaused) {
    engine::Time::SetTimeScale(0.0f);
    const auto item = Item(Type::Transient, 0.35f);
    const float start = engine::Time::UnscaledTime();
    item->Play();
    const auto played = Transients(1.0f, start);
    // A duration of 0.35 s gives plays at about 0, 0.1, 0.2, 0.3 and 0.4 s: at 0.3 s the end is
    // not yet reached, so one more follows. The rest of the second shows that nothing comes after
    // it. The tolerance of 0.03 s is six frames.
    ASSERT_EQ(played.size(), 5u);
    for (size_t i = 0; i < played.size(); ++i)
        EXPECT_NEAR(played[i].first, 0.1f * static_cast<float>(i), 0.03f) << i;
    EXPECT_TRUE(TransientVibrationModule::Instance()->Effects().empty());
    EXPECT_FALSE(TransientVibrationModule::Instance()->Enabled()) << "disabled once found empty";
    EXPECT_FALSE(item->IsActive());
}

TEST_F(Haptics, TransientItemsWaitTheirTurnAndAReplayRefreshesItsEntry) {
    const auto first = Item(Type::Transient, 0.15f);
    const auto second = Item(Type::Transient, 0.05f);
    // A strength of its own tells the second item's plays from the first's in the log.
    second->AndroidVibrationType.intensity = 0.75f;
    const float start = engine::Time::UnscaledTime();
    first->Play();
    second->Play();
    // The replay must neither add a third entry nor move the first item behind the second, so the
    // order of plays below stays first, then second.
    first->Play();
    EXPECT_EQ(TransientVibrationModule::Instance()->Effects().size(), 2u);
    const auto played = Transients(1.0f, start);
    Strings strengths;
    for (const auto& entry : played) strengths.push_back(entry.second);
    EXPECT_EQ(strengths, (Strings{"0.5", "0.5", "0.5", "0.75"}))
        << "the first at about 0, 0.1 and 0.2 s (past its end), then the second, whose time "
           "has passed meanwhile, once";

    const auto stopped = Item(Type::Transient, 5.0f);
    stopped->Play();
    // Stopping takes the waiting entry out at once; no frame is stepped before the check.
    stopped->Stop();
    EXPECT_TRUE(TransientVibrationModule::Instance()->Effects().empty());
}

TEST_F(Haptics, ContinuousVibrationsAreSharedAndOneStopEndsThemAll) {
    auto& android = AdvancedHapticEffectReusable::s_continuousAndroidEffectManager();
    // Both items use the default preset MediumImpact, the key of the shared end times, so they
    // meet in one entry.
    const auto first = Item(Type::Continuous, 1.0f);
    const auto second = Item(Type::Continuous, 1.0f);
    // No frame is stepped between this reading and the plays, so the end times are plain sums: 1 s
    // from the first item and 1 s more from the second.
    const float now = engine::Time::RealtimeSinceStartup();
    first->Play();
    first->Play();
    ASSERT_EQ(android.vibrates.Count(), 1);
    EXPECT_FLOAT_EQ(android.vibrates.At(HapticPreset::MediumImpact), now + 1.0f)
        << "playing again while it plays adds nothing";
    second->Play();
    EXPECT_FLOAT_EQ(android.vibrates.At(HapticPreset::MediumImpact), now + 2.0f)
        << "another item extends the end time";

    // Drops what the plays logged, leaving the calls of the next four frames. At 0.25 s each they
    // cover 1 s, within the 2 s the entry lasts.
    engine::sdk::CallLog::Clear();
    _world->Step(4);
    const Strings during = Calls("haptics");
    EXPECT_GE(during.size(), 3u);
    for (const auto& call : during) EXPECT_EQ(call, "PlayPreset(MediumImpact)");

    second->Stop();
    EXPECT_EQ(android.vibrates.Count(), 0) << "every continuous vibration ends";
    EXPECT_FALSE(second->ContinuousStarted());
    // The started flag belongs to each item: stopping the second empties the shared entries but
    // leaves the first's flag set, and still no further call is logged.
    EXPECT_TRUE(first->ContinuousStarted());
    engine::sdk::CallLog::Clear();
    _world->Step(4);
    EXPECT_TRUE(Calls("haptics").empty());
}

TEST_F(Haptics, PresetsAndPatternsPlayOnceAndStopEverything) {
    const auto basic =
        engine::GameObject::Create("Basic")->AddComponent<BasicHapticEffectReusable>();
    basic->hapticType = HapticPreset::Success;
    basic->Play();
    // Stop leaves no line in the expected list; the "StopAll" after the preset comes from
    // StopImmediately. The same holds for the preset item at the end.
    basic->Stop();
    basic->StopImmediately();
    const auto pattern = Item(Type::Advanced, 0.0f);
    // The text between the raw string's parentheses is 15 characters long, the length the log line
    // reports in place of the pattern.
    pattern->AndroidVibrationType.AHAP = R"({"Pattern": []})";
    pattern->AndroidVibrationType.fallbackOld = HapticPreset::HeavyImpact;
    pattern->Play();
    pattern->StopImmediately();
    const auto preset = Item(Type::Preset, 0.0f, HapticPreset::LightImpact);
    preset->Play();
    preset->Stop();
    EXPECT_EQ(Calls("haptics"), (Strings{
                                    "PlayPreset(Success)",
                                    "StopAll(with rumble)",
                                    "PlayPattern(15 characters, repeat -1, HeavyImpact)",
                                    "StopAll(with rumble)",
                                    "PlayPreset(LightImpact)",
                                }));
}
