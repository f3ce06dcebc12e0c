/*
 * Checks how a menu moves between closed, opening, open and closing, and what each move does to
 * its object, its raycaster and its open, close and focus hooks. Menus come from the fixture,
 * which logs the hooks in a journal that TakeJournal hands over and empties. Tests therefore take
 * the journal at each stage and step the world to let timers and end-of-frame announcements run.
 * The last tests cover extensions, which a menu prepares in list order and finds by type.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.h"
#include "tests/shell/menus/menu_fixture.h"

namespace menus_test {
namespace {

using Lines = std::vector<std::string>;

// Writes its own name and the menu's to a list owned by the test. The list pointer starts null and
// must be set before the menu is prepared.
class Extension : public engine::Behaviour, public BaseMenu::IExtension {
public:
    void Prepare(const Ref<BaseMenu>& menu) override {
        prepared->push_back(name + " " + menu->Name());
    }
    std::string name;
    Lines* prepared = nullptr;
};
// Derives from Extension, so a lookup by the base type can find it as well.
class OtherExtension : public Extension {};
// A component without the extension interface, used to provoke the failed cast.
class NotAnExtension : public engine::Behaviour {};

class BaseMenuTest : public MenuTest {};

TEST_F(BaseMenuTest, WakesClosedInactiveAndNotInteractableFacingTheMainCamera) {
    // The camera has to exist before the menu is made, as the menu is expected to face it right
    // after waking.
    auto cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    auto camera = cameraObject->AddComponent<engine::Camera>();
    auto menu = MakeMenu("A");
    EXPECT_EQ(menu->CurrentState(), State::Closed);
    EXPECT_FALSE(menu->Active());
    // Interactable is true from the start, but a closed menu keeps its raycaster off.
    EXPECT_FALSE(menu->raycaster->Enabled());
    EXPECT_TRUE(menu->Interactable());
    EXPECT_EQ(menu->canvas->WorldCamera(), camera);
    EXPECT_TRUE(TakeJournal().empty());
}

TEST_F(BaseMenuTest, StateChangesApplyTheirSideEffectsOnce) {
    // The rows run in order on one menu, so each starts from the state the row before left.
    // Reordering them changes which events are expected: the hooks for closing run here on the way
    // from Open to Closing.
    const struct {
        State state;
        bool active, raycaster;
        Lines events;
    } cases[] = {
        {State::Opening, true, false, {}},
        {State::Open, true, true, {}},
        {State::Closing, true, false, {"A close", "A unfocus"}},
        {State::Closed, false, false, {}},
        {State::Open, true, true, {}},
        {State::Closed, false, false, {}},  // an immediate close runs no OnClose
    };
    auto menu = MakeMenu("A");
    std::vector<State> changes;
    menu->onStateChange += [&](Ref<BaseMenu> m, State s) {
        EXPECT_EQ(m, menu);
        changes.push_back(s);
    };
    std::vector<State> expected;
    for (const auto& c : cases) {
        menu->SetCurrentState(c.state);
        menu->SetCurrentState(c.state);  // the same state again changes nothing
        // Recorded once though the state is set twice, so a repeated notification would make the
        // final comparison fail.
        expected.push_back(c.state);
        EXPECT_EQ(menu->Active(), c.active) << static_cast<int>(c.state);
        EXPECT_EQ(menu->raycaster->Enabled(), c.raycaster) << static_cast<int>(c.state);
        EXPECT_EQ(TakeJournal(), c.events) << static_cast<int>(c.state);
    }
    EXPECT_EQ(changes, expected);
}

TEST_F(BaseMenuTest, RaycasterIsEnabledOnlyWhenBothInteractableFlagsAre) {
    auto menu = MakeMenu("A");
    menu->SetCurrentState(State::Open);
    // The raycaster needs two things at once: the flag set here and the Open state. The test takes
    // away the flag first, then the state, and restores both at the end.
    menu->SetInteractable(false);
    EXPECT_FALSE(menu->raycaster->Enabled());
    menu->SetCurrentState(State::Closed);
    menu->SetInteractable(true);
    EXPECT_FALSE(menu->raycaster->Enabled());
    menu->SetCurrentState(State::Open);
    EXPECT_TRUE(menu->raycaster->Enabled());
}

TEST_F(BaseMenuTest, AnimatedTogglesRunOnUnscaledTimeWhileTheGameIsPaused) {
    auto menu = MakeMenu("A", 0.5f, 0.25f);
    menu->SetMenuManager(manager);
    // At scale 0 the scaled game time stands still, so the menu can finish only if it counts
    // unscaled time.
    engine::Time::SetTimeScale(0.0f);
    Answers answers;

    ASSERT_TRUE(menu->SetEnabledWithAnimation(true, answers.Callback()));
    EXPECT_EQ(menu->CurrentState(), State::Opening);
    EXPECT_TRUE(menu->Active());
    EXPECT_FALSE(menu->raycaster->Enabled());
    // Three steps are too few for the 0.5 second opening and the fourth ends it, while the 0.25
    // second closing takes two. That fits a step of an eighth of a second.
    world.Step(3);
    EXPECT_EQ(menu->CurrentState(), State::Opening);
    EXPECT_TRUE(answers.got.empty());
    world.Step(1);
    EXPECT_EQ(menu->CurrentState(), State::Open);
    EXPECT_TRUE(menu->raycaster->Enabled());
    // A finished toggle is recorded as "1/1", a refused or interrupted one as "1/0".
    EXPECT_EQ(answers.got, Lines{"1/1"});
    EXPECT_EQ(TakeJournal(), (Lines{"A open", "A focus"}));

    ASSERT_TRUE(menu->SetEnabledWithAnimation(false, answers.Callback()));
    EXPECT_EQ(menu->CurrentState(), State::Closing);
    EXPECT_EQ(TakeJournal(), (Lines{"A close", "A unfocus"}));  // when the close starts
    world.Step(2);
    EXPECT_EQ(menu->CurrentState(), State::Closed);
    EXPECT_FALSE(menu->Active());
    EXPECT_EQ(answers.got, (Lines{"1/1", "1/1"}));
    EXPECT_TRUE(TakeJournal().empty());
}

TEST_F(BaseMenuTest, RefusedTogglesAnswerAtOnceAndChangeNothing) {
    // Of the eight pairs of state and request these six are refused. Left out are opening a closed
    // menu and closing an open one; a menu that is on its way cannot be turned round.
    const struct {
        State state;
        bool enable;
    } cases[] = {
        {State::Opening, true}, {State::Open, true},     {State::Closing, true},
        {State::Closed, false}, {State::Opening, false}, {State::Closing, false},
    };
    for (const auto& c : cases) {
        for (const bool animated : {false, true}) {
            auto menu = MakeMenu("A", animated ? 0.5f : 0.0f, animated ? 0.5f : 0.0f);
            menu->SetMenuManager(manager);
            menu->SetCurrentState(c.state);
            // Putting the menu into Closing has already run its close hooks, so the journal is
            // emptied before the toggle is judged.
            TakeJournal();
            Answers answers;
            EXPECT_FALSE(menu->SetEnabledWithAnimation(c.enable, answers.Callback()));
            EXPECT_EQ(answers.got, Lines{"1/0"});
            EXPECT_EQ(menu->CurrentState(), c.state);
            // Five steps outlast the half-second animation, so a timer started by mistake would
            // show up here.
            world.Step(5);
            EXPECT_EQ(menu->CurrentState(), c.state);
            EXPECT_EQ(answers.got, Lines{"1/0"});
            EXPECT_TRUE(TakeJournal().empty());
        }
    }
}

TEST_F(BaseMenuTest, StoppedOpeningTimerStillOpensFocusButKeepsTheState) {
    auto menu = MakeMenu("A", 0.5f);
    menu->SetMenuManager(manager);
    Answers opening, other;
    ASSERT_TRUE(menu->SetEnabledWithAnimation(true, opening.Callback()));
    // Playing another animation takes over the opening's timer. The opening is answered as not
    // completed and its hooks still run, but the state stays at Opening even after the new
    // animation ends.
    menu->PlayAnimation(engine::Animator::StringToHash("Idle"), other.Callback());
    EXPECT_EQ(opening.got, Lines{"1/0"});
    EXPECT_EQ(menu->CurrentState(), State::Opening);
    EXPECT_EQ(TakeJournal(), (Lines{"A open", "A focus"}));
    world.Step(8);
    EXPECT_EQ(other.got, Lines{"1/-"});
    EXPECT_EQ(menu->CurrentState(), State::Opening);
}

TEST_F(BaseMenuTest, ImmediateTogglesAnnounceWhatTheyDidAtTheEndOfTheFrame) {
    auto menu = MakeMenu("A");
    menu->SetMenuManager(manager);
    Answers answers;
    ASSERT_TRUE(menu->SetEnabledWithAnimation(true, answers.Callback()));  // no enter animation
    // Without an enter animation the answer and the state come at once, while the hooks wait for
    // the end of the frame.
    EXPECT_EQ(answers.got, Lines{"1/1"});
    EXPECT_EQ(menu->CurrentState(), State::Open);
    EXPECT_TRUE(TakeJournal().empty());
    world.Step();
    EXPECT_EQ(TakeJournal(), (Lines{"A open", "A focus"}));

    menu->SetEnabled(false);
    EXPECT_EQ(menu->CurrentState(), State::Closed);
    EXPECT_TRUE(TakeJournal().empty());
    world.Step();
    EXPECT_EQ(TakeJournal(), (Lines{"A close", "A unfocus"}));

    // Toggled back and forth within one frame, the menu announces once what it ended as.
    menu->SetEnabled(true);
    menu->SetEnabled(false);
    menu->SetEnabled(true);
    world.Step();
    EXPECT_EQ(TakeJournal(), (Lines{"A open", "A focus"}));
    // A close followed by an animated open in the same frame also ends in one announcement, of the
    // opening. The later steps show that no second one follows.
    menu->SetEnabled(false);
    ASSERT_TRUE(menu->SetEnabledWithAnimation(true, answers.Callback()));
    world.Step();
    EXPECT_EQ(TakeJournal(), (Lines{"A open", "A focus"}));
    world.Step(8);
    EXPECT_TRUE(TakeJournal().empty());
}

TEST_F(BaseMenuTest, ImmediateOpenJumpsToTheEndOfTheEnterAnimation) {
    auto menu = MakeMenu("A", 0.5f);
    menu->SetMenuManager(manager);
    menu->SetEnabled(true);
    // An update by zero time makes the animator take up the state it was told to play before it is
    // read. A normalized time of 1 is the end of the clip.
    menu->animator->Update(0.0f);
    const auto info = menu->animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info.ShortNameHash(), menu->enterAnim);
    EXPECT_FLOAT_EQ(info.NormalizedTime(), 1.0f);
}

TEST_F(BaseMenuTest, ExtensionsPrepareInOrderAndAreFoundByType) {
    Lines prepared;
    auto menu = MakeMenu("A");
    auto first = menu->GetGameObject()->AddComponent<Extension>();
    auto second = menu->GetGameObject()->AddComponent<OtherExtension>();
    first->name = "first";
    second->name = "second";
    first->prepared = second->prepared = &prepared;
    // The list order decides, not the order in which the components were added. The empty entry in
    // the middle is passed over by Prepare but still counts towards the 3.
    menu->SetExtensions({BaseMenu::ExtensionReference(second), BaseMenu::ExtensionReference(),
                         BaseMenu::ExtensionReference(first)});
    menu->Prepare();
    EXPECT_EQ(prepared, (Lines{"second A", "first A"}));

    EXPECT_EQ(menu->ExtensionCount(), 3);
    // Without an index the first match in the list wins, and that is the derived one.
    EXPECT_EQ(menu->GetExtension<Extension>(), second);
    EXPECT_EQ(menu->GetExtension<OtherExtension>(), second);
    // With an index just that entry is examined: a wrong type or an empty entry gives null, and
    // index 3 of three entries throws.
    EXPECT_EQ(menu->GetExtension<Extension>(2), first);
    EXPECT_EQ(menu->GetExtension<OtherExtension>(2), nullptr);
    EXPECT_EQ(menu->GetExtension<Extension>(1), nullptr);
    EXPECT_THROW(menu->GetExtension<Extension>(3), engine::IndexOutOfRangeException);
    EXPECT_EQ(MakeMenu("B")->ExtensionCount(), 0);
}

TEST_F(BaseMenuTest, AnEntryThatIsNoExtensionIsAnInvalidCast) {
    auto menu = MakeMenu("A");
    auto component = menu->GetGameObject()->AddComponent<NotAnExtension>();
    // The reference accepts any component; the cast that fails happens when the extension is asked
    // for.
    const BaseMenu::ExtensionReference entry(component);
    EXPECT_THROW(entry.Extension(), engine::InvalidCastException);
    EXPECT_EQ(BaseMenu::ExtensionReference().Extension(), nullptr);
    menu->SetExtensions({entry});
    EXPECT_THROW(menu->Prepare(), engine::InvalidCastException);
    // Lookup by type still finds the component, since it does not go through the cast to the
    // extension interface.
    EXPECT_EQ(menu->GetExtension<NotAnExtension>(), component);
}

}  // namespace
}  // namespace menus_test
