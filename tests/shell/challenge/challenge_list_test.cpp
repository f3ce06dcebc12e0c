// The challenge list: the open levels with their time left, tiers and best counts, free plays
// and advert plays per occurrence of an interval, the saved play counts, and the button that
// opens the list.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "challenge_fixture.h"
#include "shell/challenge/open_challenge_ui_extension.h"

namespace challenge_test {
namespace {

// Checks the challenge list by driving it as a player would: the fixture registers one list with
// the flow, Open pushes it, and Play finds a cell by its title and clicks its free or advert
// button. The tests then read the cells' texts, which button is active, the play counts and the
// level the flow opened last. Session works out the key under which a play is counted, so that a
// count can be looked up directly. After the clock is moved, UpdateList has to run before the
// cells are read again.
class ChallengeList : public ChallengeTest {
protected:
    ChallengeList() {
        list = ListOf(data, true);
        flow->EnsureRegistration(list);
    }

    void Open() {
        // ASSERT_TRUE needs a void function and returns from this helper alone, so the calling
        // test runs on after a failure here.
        ASSERT_TRUE(flow->PushMenu(list, nullptr, false));
        Settle();
    }
    // Compares the first rich text of each cell, which holds the level's name. Returns an empty
    // reference when no cell has that name, as for a level that is closed now.
    Ref<ChallengeListItem> CellOf(const std::string& name) const {
        for (int32_t i = 0; i < list->collection.Count(); ++i)
            if (list->collection[i]->richTexts[0]->GetText() == name) return list->collection[i];
        return {};
    }
    static bool Shows(const Ref<ChallengeListItem>& cell, int32_t button) {
        return cell->buttons[button]->button->GetGameObject()->ActiveSelf();
    }
    /// Taps the free (0) or advert (1) button of `name`'s cell.
    void Play(const std::string& name, int32_t button = 0) {
        CellOf(name)->buttons[button]->button->onClick.Invoke();
        Settle();
    }
    int64_t Session(int32_t levelIndex) const {
        int32_t interval = -1;
        // Called for its output only: it sets `interval` to the occurrence that is open now.
        const auto& level = data->levels[levelIndex];
        (void)level.GetLeftTime(list->TimeOffset(), interval);
        int64_t week = 0;
        (void)ChallengeListUI::GetTimeOffset(engine::Time::UtcNow(), week);
        return list->GetCurrentSessionId(level, interval, week);
    }

    Ref<ChallengeListUI> list;
};

TEST_F(ChallengeList, ShowsTheLevelsOpenNowWithTheirTimeLeftTiersAndBest) {
    auto best = std::make_shared<LevelResult>();
    best->levelChallenge = 3;
    // The best of 3 lies between A's tiers at 2 and 5, so one reward shows as reached and the
    // other does not.
    progress()->SetLevelResult(context.Get(), ID::New(0, 0), best);
    Open();
    ASSERT_EQ(list->collection.Count(), 2) << "A and B; C opens on Tuesday";
    const Ref<ChallengeListItem> a = CellOf("A");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->richTexts[1]->GetText(), "01h:30m:00s");
    EXPECT_EQ(a->richTexts[2]->GetText(), "3");
    ASSERT_EQ(a->rewards.Count(), 2);
    EXPECT_EQ(a->rewards[0]->richTexts[0]->GetText(), "2");
    EXPECT_EQ(a->rewards[0]->CurrentState(), 1) << "3 reaches 2";
    EXPECT_EQ(a->rewards[1]->CurrentState(), 0) << "but not 5";
    EXPECT_EQ(CellOf("B")->richTexts[2]->GetText(), "0") << "never played";
    EXPECT_TRUE(list->IsFirstLevelFree());

    Play("B");
    EXPECT_EQ(flow->LastOpenedId(), ID::New(0, 1)) << "each cell opens its own level";
}

TEST_F(ChallengeList, TheFreePlaysOfAnOccurrenceGiveWayToAdvertPlays) {
    list->claimKey = "challenge_play";
    // Makes the free plays count per occurrence, so the session id changes with the week.
    list->noClaimOnlyFirstTime = false;
    Open();
    EXPECT_TRUE(Shows(CellOf("A"), 0));
    EXPECT_FALSE(Shows(CellOf("A"), 1));
    Play("A");
    EXPECT_EQ(flow->LastOpenedId(), ID::New(0, 0));
    EXPECT_TRUE(progress()->HasBytes("challenge_levels"));

    list->UpdateList();  // read back from the saved bytes
    EXPECT_EQ(list->Plays()->GetNumberOfPlays(0, Session(0)), 1);
    EXPECT_FALSE(Shows(CellOf("A"), 0));
    EXPECT_TRUE(Shows(CellOf("A"), 1));
    EXPECT_TRUE(Shows(CellOf("B"), 0)) << "each level counts its own plays";

    // Seven days on it is the same weekday and hour, so A is open again; only the week in its
    // session id differs.
    engine::Time::SetUtcNow(Monday1030() + std::chrono::days(7));
    list->UpdateList();
    EXPECT_TRUE(Shows(CellOf("A"), 0)) << "a new week, a new occurrence";
}

TEST_F(ChallengeList, FreePlaysCountedOnceForEverStayUsed) {
    list->claimKey = "challenge_play";
    Open();
    Play("A");
    engine::Time::SetUtcNow(Monday1030() + std::chrono::days(7));
    list->UpdateList();
    EXPECT_TRUE(Shows(CellOf("A"), 1));
    // With plays counted once for ever the session id stays 0 in a later week too, so the old play
    // is still found.
    EXPECT_EQ(Session(0), 0);
}

TEST_F(ChallengeList, UnreadableCountsStartAgainAndARefusedOpenCountsNothing) {
    list->claimKey = "challenge_play";
    progress()->SetBytes("challenge_levels", {0x0B, 0xFF, 0xFF});
    Open();
    EXPECT_TRUE(Shows(CellOf("A"), 0));
    EXPECT_EQ(list->Plays()->GetNumberOfPlays(0, 0), 0);

    flow->Enqueue(flow_test::Flow::Action::DelayAction(1.0f));
    flow->ConsumeQueue();  // the flow is busy
    // Clicked directly, since Play would settle the flow afterwards and the refusal has to be seen
    // while the delay still holds it.
    CellOf("A")->buttons[0]->button->onClick.Invoke();
    EXPECT_EQ(list->Plays()->GetNumberOfPlays(0, 0), 0);
    EXPECT_EQ(progress()->GetBytes("challenge_levels")->Length(), 3) << "nothing saved";
}

TEST_F(ChallengeList, AnAdvertThatIsNotWatchedOpensNothing) {
    list->claimKey = "challenge_play";
    Open();
    // Uses up the free play, so that the reopened list offers the advert button on A.
    Play("A");
    Open();
    const ID before = flow->LastOpenedId();
    CellOf("A")->buttons[1]->button->onClick.Invoke();
    // The list takes no input while the claim is pending, and takes it again once the claim has
    // failed.
    EXPECT_FALSE(list->Interactable());
    Run(0.4f);  // the shell's own claim fails after 0.3 s
    EXPECT_TRUE(list->Interactable());
    EXPECT_EQ(flow->LastOpenedId(), before);
    EXPECT_EQ(flow->TopMenu(), list);
}

TEST_F(ChallengeList, AMenuButtonOpensTheListAndItsBackButtonClosesIt) {
    auto go = engine::GameObject::Create("Main");
    const auto menu = go->AddComponent<BaseMenu>();
    const auto opener = go->AddComponent<OpenChallengeUIExtension>();
    opener->challengeMenuRes = ListOf(data, false);
    opener->openMenuButton = go->AddComponent<engine::Button>();
    menu->SetExtensions({BaseMenu::ExtensionReference(opener)});
    flow->EnsureRegistration(menu);
    ASSERT_TRUE(flow->PushMenu(menu, nullptr, false));
    Settle();
    opener->openMenuButton->onClick.Invoke();
    Settle();
    // The flow shows the menu the opener hands out here, so the test closes that one and not the
    // list held by the fixture.
    const Ref<ChallengeListUI> shown = opener->ChallengeMenuSafe();
    ASSERT_EQ(flow->TopMenu(), shown);
    EXPECT_EQ(shown->collection.Count(), 2);
    shown->backButton->onClick.Invoke();
    Settle();
    EXPECT_EQ(flow->TopMenu(), menu);
}

}  // namespace
}  // namespace challenge_test
