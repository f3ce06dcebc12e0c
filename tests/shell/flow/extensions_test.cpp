// The menu extensions of the display and the result screens: the coin counter and its counting,
// the score line and its animation, the level caption, the sub-level progress bar and the
// delayed fade-in.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "flow_fixture.h"
#include "shell/flow/level_extensions.h"
#include "shell/flow/score_extensions.h"

namespace flow_test {
namespace {

class Extensions : public FlowTest {
protected:
    // Every test starts in level 0-0 with the flow at rest. The final Take throws away the steps
    // journaled while the level opened, so a test sees only what it causes itself.
    Extensions() {
        Boot("scenes/Bare");
        EXPECT_TRUE(flow->TryOpenLevel(ID::New(0, 0)));
        Settle();
        Take();
    }

    /// A menu of the flow (not opened) carrying extension T.
    template <class T>
    Ref<T> Extension() {
        // The extension list is set before the menu is registered with the flow. The menu is
        // neither prepared nor pushed here, so a test can still fill in the extension's fields
        // before calling Prepare or PushMenu.
        auto go = engine::GameObject::Create("Screen");
        menu = go->AddComponent<BaseMenu>();
        auto extension = go->AddComponent<T>();
        menu->SetExtensions({BaseMenu::ExtensionReference(extension)});
        flow->EnsureRegistration(menu);
        return extension;
    }
    static Ref<engine::Text> Label() {
        return engine::GameObject::Create("Label")->AddComponent<engine::Text>();
    }

    // Set by Extension; a second call in the same test replaces it.
    Ref<BaseMenu> menu;
};

TEST_F(Extensions, TheCoinCounterFollowsItsPlayerOnceHoweverOftenItIsPrepared) {
    const auto coins = Extension<CoinExtension>();
    coins->scoreText = Label();
    // The count is taken before the first Prepare because other listeners may already follow the
    // player. Two calls must add exactly one handler, or each score change would be handled twice.
    const size_t before = player()->OnScoreChange.Count();
    menu->Prepare();
    menu->Prepare();
    EXPECT_EQ(player()->OnScoreChange.Count(), before + 1);
    Input(0, 2, engine::Any(3.0f));
    EXPECT_EQ(coins->scoreText->GetText(), "3/10") << "the level can give 10";
    coins->formatString = "{2} saved, {3} short";
    // The amount shown is now 1 while {2} is still 0, and {3} comes out as -1: a negative
    // difference is printed as it is, not held at zero.
    coins->SetCurrentAmount(1);
    EXPECT_EQ(coins->scoreText->GetText(), "0 saved, -1 short");
}

TEST_F(Extensions, CountingPassesThroughWholeNumbersAndRefusesASecondCount) {
    const auto coins = Extension<CoinExtension>();
    coins->scoreText = Label();
    ASSERT_TRUE(flow->PushMenu(menu, nullptr, false));  // open, so that it ticks
    coins->SetCurrentAmount(10);
    std::vector<float> changes;
    bool finished = false;
    // The first argument is an amount to add, not a target: 10 + 5 ends at 15. The change callback
    // receives the distance from the start rather than the step since the last frame, which is why
    // its last value is 5.
    ASSERT_TRUE(coins->ChangeCoinsWithAnimation(
        5, 1.0f, [&](engine::Any, bool completed) { finished = completed; },
        [&](float change) { changes.push_back(change); }));
    // A second count is refused while one runs and leaves it undisturbed: the first still
    // completes and ends at 15, not 16.
    EXPECT_FALSE(coins->ChangeCoinsWithAnimation(1, 1.0f, nullptr, nullptr));
    Run(1.0f);
    EXPECT_TRUE(finished);
    EXPECT_EQ(coins->CurrentAmount(), 15.0f);
    EXPECT_EQ(changes.back(), 5.0f);
    for (float change : changes) EXPECT_EQ(change, std::floor(change)) << change;

    // Halfway between two whole numbers the count takes the even one.
    for (const auto& [from, to, shown] : {std::tuple{12.0f, 13.0f, 12.0f}, {13.0f, 14.0f, 14.0f}}) {
        // One frame of 0.125 s is half of 0.25 s, so the raw values are 12.5 and 13.5. Rounding
        // half up would show 13 for the first and cutting off the fraction would show 13 for the
        // second; only rounding to even gives 12 and 14.
        coins->SetCurrentAmount(from);
        ASSERT_TRUE(coins->ChangeValueWithAnimation(to, 0.25f, nullptr, nullptr));
        _world->Step();  // half of the count
        EXPECT_EQ(coins->CurrentAmount(), shown) << from;
        // The count has to end before the next pass, since a running count would refuse the new
        // one.
        Run(0.25f);
    }
}

TEST_F(Extensions, AScoreAnimationStoppedHalfwayStartsTheNextFromWhereItStood) {
    const auto score = Extension<ScoreExtension>();
    const auto label = Label();
    score->scoreText.texts = {label};
    score->formatString = "{0} of {1}";
    ASSERT_TRUE(flow->PushMenu(menu, nullptr, false));
    EXPECT_EQ(label->GetText(), "0 of 10");

    // The score jumps to 100, but the label is moved there by the animation: after 0.5 s of 1 s it
    // shows 50. The level's 10 does not cap the value shown.
    Input(0, 2, engine::Any(100.0f));
    std::vector<std::string> ends;
    score->UpdateScoresWithAnimation(1.0f, nullptr, [&](Ref<ScoreExtension>, bool completed) {
        ends.push_back(completed ? "completed" : "stopped");
    });
    Run(0.5f);
    EXPECT_EQ(label->GetText(), "50 of 10");
    // Starting again ends the running animation within this call: its end callback has already
    // reported "stopped" before another frame runs. Starting over from 0 would show 12 on the next
    // frame instead of 56.
    score->UpdateScoresWithAnimation(1.0f, nullptr, nullptr);
    EXPECT_EQ(ends, (std::vector<std::string>{"stopped"}));
    _world->Step();
    EXPECT_EQ(label->GetText(), "56 of 10") << "50 + 50 x 0.125, from the value shown";
    Run(1.0f);
    EXPECT_EQ(label->GetText(), "100 of 10");
}

TEST_F(Extensions, TheCaptionNamesTheLastOpenedLevel) {
    const auto caption = Extension<LevelTextExtension>();
    const auto label = Label();
    caption->text.texts = {label};
    // The caption is the level's zero-based index plus one plus the offset: 0 + 1 + 0 = 1, then 0
    // + 1 + 2 = 3. The offset is read again at each Prepare, so a change takes effect without a
    // new menu.
    for (const auto& [offset, text] : {std::pair{0, "LEVEL 1"}, {2, "LEVEL 3"}}) {
        caption->indexOffset = offset;
        menu->Prepare();
        EXPECT_EQ(label->GetText(), text);
    }
}

TEST_F(Extensions, TheProgressBarOfALevelWithoutSubLevelsHasNoCells) {
    const auto bar = Extension<LevelProgressBar>();
    const auto left = Label();
    const auto right = Label();
    bar->leftProgress.texts = {left};
    bar->rightProgress.texts = {right};
    menu->Prepare();
    // The level has index 0, so the labels show its own number, 1, and the next one, 2. They are
    // filled even though there are no cells between them.
    EXPECT_EQ(bar->bar.Count(), 0);
    EXPECT_EQ(left->GetText(), "1");
    EXPECT_EQ(right->GetText(), "2");
}

TEST_F(Extensions, TheFadeInKeepsItsGroupHiddenThenShowsItAndLetsItTakeInput) {
    const auto fade = Extension<DelayedFadeInExtension>();
    fade->group = menu->GetGameObject()->AddComponent<engine::CanvasGroup>();
    ASSERT_TRUE(flow->PushMenu(menu, nullptr, false));
    // Only the group is set, so delay and fade length are the extension's defaults. The group is
    // still fully hidden at 2 s and fully shown by 2.25 s. Input is checked apart from alpha
    // because an invisible group that blocked raycasts would swallow taps meant for what lies
    // below.
    Run(2.0f);
    EXPECT_EQ(fade->group->Alpha(), 0.0f);
    EXPECT_FALSE(fade->group->Interactable());
    EXPECT_FALSE(fade->group->BlocksRaycasts());
    Run(0.25f);
    EXPECT_EQ(fade->group->Alpha(), 1.0f);
    EXPECT_TRUE(fade->group->Interactable());
    EXPECT_TRUE(fade->group->BlocksRaycasts());
}

}  // namespace
}  // namespace flow_test
