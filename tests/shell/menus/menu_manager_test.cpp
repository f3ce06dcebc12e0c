/*
 * Exercises the menu stack through pushes, pops, pop-until and replacement, by way of the stack's
 * content, the menus' states, the journal of their events and the count of finished transitions.
 * Many tests first settle a stack with PushAll, which clears journal and counter. Unanimated
 * transitions are checked straight after the call, animated ones after stepping the world in
 * frames of an eighth of a second. Several tests destroy a menu in mid-transition, or from its own
 * event, and require that the transition still ends exactly once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/core/time.h"
#include "tests/shell/menus/menu_fixture.h"

namespace menus_test {
namespace {

using Lines = std::vector<std::string>;

class MenuStackTest : public MenuTest {
protected:
    /// Pushes each menu without animation and settles the frame.
    void PushAll(const std::vector<Ref<BaseMenu>>& menus) {
        for (const auto& m : menus) ASSERT_TRUE(manager->PushMenu(m, CountEnd(), false));
        // Some events come only with a frame, so the step has to run before the journal is
        // cleared, or they would turn up in the test's own lines.
        world.Step();
        TakeJournal();
        ends = 0;
    }
    // Bottom menu first, top menu last.
    std::vector<Ref<BaseMenu>> Stack() const { return manager->MenuStack(); }
};

TEST_F(MenuStackTest, PushKeepsTheFormerTopOpenButUnfocusedUntilItIsTheTopAgain) {
    auto a = MakeMenu("A"), b = MakeMenu("B");
    // Without animation the end callback runs before PushMenu returns, so ends is already 1 on the
    // next check.
    ASSERT_TRUE(manager->PushMenu(a, CountEnd(), false));
    EXPECT_EQ(a->MenuManager(), manager);
    EXPECT_EQ(ends, 1);
    world.Step();
    EXPECT_EQ(TakeJournal(), (Lines{"A open", "A focus"}));

    ASSERT_TRUE(manager->PushMenu(b, CountEnd(), false));
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(manager->TopMenu(), b);
    EXPECT_EQ(a->CurrentState(), State::Open);
    EXPECT_TRUE(a->Active());
    EXPECT_FALSE(a->Interactable());
    EXPECT_FALSE(a->raycaster->Enabled());
    world.Step();
    EXPECT_EQ(TakeJournal(), (Lines{"A unfocus", "B open", "B focus"}));

    ASSERT_TRUE(manager->PopMenuControlled(b, CountEnd(), false));
    EXPECT_EQ(ends, 3);
    EXPECT_EQ(Stack(), std::vector<Ref<BaseMenu>>{a});
    EXPECT_EQ(b->CurrentState(), State::Closed);
    EXPECT_TRUE(a->raycaster->Enabled());
    world.Step();
    // A gets its focus back before B reports its close, because focus moves during the pop itself
    // while B's events wait for the frame.
    EXPECT_EQ(TakeJournal(), (Lines{"A focus", "B close", "B unfocus"}));
}

// Refusal is checked with the top opening, with it closing, for a menu that is not the top and on
// an empty stack. A refused call returns false and leaves the stack, the menus and the pending
// callback alone.
TEST_F(MenuStackTest, NothingIsAcceptedWhileTheTopIsStillMoving) {
    engine::Time::SetTimeScale(0.0f);
    auto a = MakeMenu("A", 0.5f, 0.5f), b = MakeMenu("B");
    ASSERT_TRUE(manager->PushMenu(a, CountEnd(), true));
    ASSERT_EQ(a->CurrentState(), State::Opening);
    // Counted apart from ends, so that a refused call that stored or fired its callback would be
    // noticed.
    int refusedEnds = 0;
    const UI::MenuManager::TransitionEnd refused = [&](Ref<UI::MenuManager>) { ++refusedEnds; };
    EXPECT_FALSE(manager->PushMenu(b, refused, false));
    EXPECT_FALSE(manager->PopMenuControlled(a, refused, false));
    EXPECT_FALSE(manager->PopUntil(nullptr, refused, false));
    EXPECT_FALSE(manager->ReplaceTopMenu(b, refused));
    EXPECT_EQ(Stack(), std::vector<Ref<BaseMenu>>{a});
    EXPECT_EQ(b->CurrentState(), State::Closed);

    world.Step(4);  // the original transition still ends, with its own callback only
    EXPECT_EQ(a->CurrentState(), State::Open);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(manager->PopMenuControlled(b, refused, false));  // not the top
    ASSERT_TRUE(manager->PopMenuControlled(a, CountEnd(), true));
    EXPECT_FALSE(manager->PushMenu(b, refused, false));  // closing
    world.Step(4);
    EXPECT_TRUE(Stack().empty());
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(refusedEnds, 0);
    EXPECT_FALSE(manager->PopUntil(nullptr, refused, false));  // empty
    EXPECT_FALSE(manager->ReplaceTopMenu(b, refused));
}

TEST_F(MenuStackTest, PopUntilNoneClosesEveryMenuAndEndsOnce) {
    auto a = MakeMenu("A"), b = MakeMenu("B"), c = MakeMenu("C");
    PushAll({a, b, c});
    ASSERT_TRUE(manager->PopUntil(nullptr, CountEnd(), false));
    EXPECT_TRUE(Stack().empty());
    EXPECT_EQ(ends, 1);
    for (const auto& m : {a, b, c}) EXPECT_EQ(m->CurrentState(), State::Closed);
    world.Step();
    // Top to bottom, each close before its unfocus. B and A get no focus line although each is on
    // top for a moment, since neither is where the pop stops.
    EXPECT_EQ(TakeJournal(),
              (Lines{"C close", "C unfocus", "B close", "B unfocus", "A close", "A unfocus"}));
}

TEST_F(MenuStackTest, PopUntilStopsWithTheTargetOnTopInteractableAndFocused) {
    auto a = MakeMenu("A"), b = MakeMenu("B"), c = MakeMenu("C");
    PushAll({a, b, c});
    ASSERT_TRUE(manager->PopUntil(b, CountEnd(), false));
    EXPECT_EQ(Stack(), (std::vector<Ref<BaseMenu>>{a, b}));
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(b->Interactable());
    EXPECT_FALSE(a->Interactable());
    // No frame has run yet, so C's close and unfocus are still missing and just the target's focus
    // is journaled.
    EXPECT_EQ(TakeJournal(), Lines{"B focus"});
}

TEST_F(MenuStackTest, LaterClosesOfPopUntilAreAnimatedAndRunWhileTheGameIsPaused) {
    engine::Time::SetTimeScale(0.0f);
    auto a = MakeMenu("A", 0.0f, 0.25f), b = MakeMenu("B", 0.0f, 0.25f),
         c = MakeMenu("C", 0.0f, 0.25f);
    PushAll({a, b, c});
    ASSERT_TRUE(manager->PopUntil(a, CountEnd(), false));
    EXPECT_EQ(c->CurrentState(), State::Closed);  // the first close follows the caller
    // B closes with animation despite the false passed above, so the call returns with one pop
    // still to finish and no end reported.
    EXPECT_EQ(b->CurrentState(), State::Closing);
    EXPECT_EQ(ends, 0);
    world.Step(2);
    EXPECT_EQ(Stack(), std::vector<Ref<BaseMenu>>{a});
    EXPECT_EQ(b->CurrentState(), State::Closed);
    EXPECT_EQ(ends, 1);
    // The journal is not in popping order: C left the stack first, yet its close follows B's. A is
    // focused last, once it is on top.
    EXPECT_EQ(TakeJournal(), (Lines{"B close", "B unfocus", "C close", "C unfocus", "A focus"}));
}

TEST_F(MenuStackTest, PopUntilATargetNotOnTheStackPopsEverythingAndStillEnds) {
    auto a = MakeMenu("A", 0.0f, 0.25f), b = MakeMenu("B"), stranger = MakeMenu("S");
    PushAll({a, b});
    ASSERT_TRUE(manager->PopUntil(stranger, CountEnd(), false));
    world.Step(2);
    EXPECT_TRUE(Stack().empty());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(stranger->CurrentState(), State::Closed);
}

TEST_F(MenuStackTest, APopWhoseMenuWentAwayStillEnds) {
    auto a = MakeMenu("A"), b = MakeMenu("B", 0.0f, 0.5f), c = MakeMenu("C"), d = MakeMenu("D");
    PushAll({a, b});
    // Destroyed while its close animation runs.
    ASSERT_TRUE(manager->PopMenuControlled(b, CountEnd(), true));
    // B's 0.5 s exit cannot finish any more, so one frame instead of four has to be enough to end
    // the pop.
    engine::Object::Destroy(b->GetGameObject());
    world.Step();
    EXPECT_EQ(Stack(), std::vector<Ref<BaseMenu>>{a});
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(a->Interactable());

    // Destroyed while open on top, then popped.
    ASSERT_TRUE(manager->PushMenu(c, CountEnd(), false));
    engine::Object::Destroy(c->GetGameObject());
    world.Step();
    // The destroyed C still occupies the top, so a push is refused until a pop has cleared it
    // away.
    EXPECT_FALSE(manager->PushMenu(d, CountEnd(), false));
    ASSERT_TRUE(manager->PopUntil(nullptr, CountEnd(), true));
    EXPECT_TRUE(Stack().empty());
    // One from B's pop, one from C's push, one from PopUntil; the refused push of D adds none.
    EXPECT_EQ(ends, 3);
}

// The destruction comes from inside the manager's own call, through an event of the menu being
// moved, so the manager has to carry on after its Ref has turned empty.
TEST_F(MenuStackTest, AMenuDestroyedAtOnceByItsOwnNotificationStillEndsItsTransition) {
    const struct {
        const char* what;
        bool push;  // the push's state change destroys the menu, else the pop's close
    } cases[] = {{"animated pop, close notification", false},
                 {"animated push, state change", true}};
    for (const auto& c : cases) {
        auto a = MakeMenu("A"), b = MakeMenu("B", 0.5f, 0.5f), d = MakeMenu("D");
        PushAll({a});
        if (!c.push) PushAll({b});
        const auto destroy = [b] { engine::Object::DestroyImmediate(b->GetGameObject()); };
        if (c.push) {
            b->onStateChange += [destroy](Ref<BaseMenu>, State state) {
                if (state == State::Opening) destroy();
            };
            EXPECT_TRUE(manager->PushMenu(b, CountEnd(), true)) << c.what;
        } else {
            b->onClose += [destroy](Ref<BaseMenu>) { destroy(); };
            EXPECT_TRUE(manager->PopMenuControlled(b, CountEnd(), true)) << c.what;
        }
        EXPECT_FALSE(b) << c.what;
        // No frame has run since the call: the end was reported inside it, not by a later update.
        EXPECT_EQ(ends, 1) << c.what;
        EXPECT_EQ(Stack(), std::vector<Ref<BaseMenu>>{a}) << c.what;
        EXPECT_TRUE(a->Interactable()) << c.what;
        world.Step();
        EXPECT_TRUE(manager->PushMenu(d, CountEnd(), false)) << c.what << ": the stack goes on";
        EXPECT_EQ(ends, 2) << c.what;
        ASSERT_TRUE(manager->PopUntil(nullptr, nullptr, false));
        world.Step();
        ends = 0;
    }
}

TEST_F(MenuStackTest, APushWhoseMenuWentAwayEndsWithTheFormerTopBackInFront) {
    auto a = MakeMenu("A"), b = MakeMenu("B", 0.5f);
    PushAll({a});
    ASSERT_TRUE(manager->PushMenu(b, CountEnd(), true));
    engine::Object::Destroy(b->GetGameObject());
    world.Step();
    EXPECT_EQ(Stack(), std::vector<Ref<BaseMenu>>{a});
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(a->Interactable());
    // B leaves no line at all: it was destroyed before it counted as open.
    EXPECT_EQ(TakeJournal(), (Lines{"A unfocus", "A focus"}));
}

TEST_F(MenuStackTest, PushOfAMenuThatIsNotClosedStillEndsAtOnce) {
    auto a = MakeMenu("A", 0.5f);
    a->SetCurrentState(State::Open);
    ASSERT_TRUE(manager->PushMenu(a, CountEnd(), true));
    // With A already open there is no enter animation to wait for, so the end comes at once even
    // though animation was asked for.
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(Stack(), std::vector<Ref<BaseMenu>>{a});
}

TEST_F(MenuStackTest, TheTransitionEndIsClearedBeforeItIsCalled) {
    auto a = MakeMenu("A"), b = MakeMenu("B", 0.25f);
    std::vector<std::string> calls;
    ASSERT_TRUE(manager->PushMenu(
        a,
        [&](Ref<UI::MenuManager> m) {
            calls.push_back("a");
            // Pushing from inside A's end callback works because A's transition counts as finished
            // by then. If the stored callback were cleared after the call instead, B's new one
            // would be wiped out with it.
            EXPECT_TRUE(m->PushMenu(
                b, [&](Ref<UI::MenuManager>) { calls.push_back("b"); }, true));
        },
        false));
    EXPECT_EQ(calls, Lines{"a"});
    manager->FireTransitionEnd();  // b's callback is pending, not a's
    EXPECT_EQ(calls, (Lines{"a", "b"}));
    world.Step(4);
    EXPECT_EQ(calls, (Lines{"a", "b"}));
    EXPECT_EQ(b->CurrentState(), State::Open);
}

TEST_F(MenuStackTest, ReplaceClosesTheTopAndOpensTheNewMenuAnimated) {
    auto a = MakeMenu("A", 0.0f, 0.25f), b = MakeMenu("B", 0.25f);
    PushAll({a});
    ASSERT_TRUE(manager->ReplaceTopMenu(b, CountEnd()));
    EXPECT_EQ(a->CurrentState(), State::Closing);
    // The first 0.25 s is A's exit, the next 0.25 s B's enter; the callback waits for both, so
    // ends is still 0 in between.
    world.Step(2);
    EXPECT_EQ(b->CurrentState(), State::Opening);
    EXPECT_EQ(Stack(), std::vector<Ref<BaseMenu>>{b});
    EXPECT_EQ(ends, 0);
    world.Step(2);
    EXPECT_EQ(b->CurrentState(), State::Open);
    EXPECT_EQ(ends, 1);
}

TEST_F(MenuStackTest, PushPreparesTheMenuFirst) {
    struct Preparing : engine::Behaviour, BaseMenu::IExtension {
        void Prepare(const Ref<BaseMenu>& menu) override {
            stateWhenPrepared = menu->CurrentState();
            managerWhenPrepared = menu->MenuManager();
        }
        State stateWhenPrepared = State::Open;
        Ref<UI::MenuManager> managerWhenPrepared;
    };
    auto a = MakeMenu("A");
    auto extension = a->GetGameObject()->AddComponent<Preparing>();
    a->SetExtensions({BaseMenu::ExtensionReference(extension)});
    ASSERT_TRUE(manager->PushMenu(a, CountEnd(), true));
    EXPECT_EQ(extension->stateWhenPrepared, State::Closed);
    EXPECT_EQ(extension->managerWhenPrepared, manager);
}

TEST_F(MenuStackTest, StartGameKeepsTheContextAndReportsNoTestMode) {
    // Starts as true, so the false read afterwards must have been written by StartGame.
    bool testMode = true;
    manager->StartGame(nullptr, testMode);
    EXPECT_FALSE(testMode);
    EXPECT_EQ(manager->CurrentLevel(), nullptr);
}

TEST_F(MenuStackTest, AMenuRegisteredWithOneManagerCannotJoinAnother) {
    auto other = engine::GameObject::Create("Other")->AddComponent<UI::MenuManager>();
    auto a = MakeMenu("A");
    manager->EnsureRegistration(a);
    // Repeating a registration with the same manager is accepted and adds no second entry.
    manager->EnsureRegistration(a);
    EXPECT_EQ(manager->RegisteredMenus().size(), 1u);
    try {
        other->EnsureRegistration(a);
        FAIL() << "no error";
    } catch (const engine::InvalidOperationException& error) {
        EXPECT_STREQ(error.what(),
                     "One instance of Vodre.UI.BaseMenu cannot be registered two different "
                     "instances ofVodre.UI.MenuManager.");
    }
    EXPECT_EQ(a->MenuManager(), manager);
    EXPECT_TRUE(other->RegisteredMenus().empty());
    EXPECT_TRUE(manager->Unregister(a));
    EXPECT_FALSE(manager->Unregister(a));
}

TEST_F(MenuStackTest, DestroyingTheManagerDestroysItsRegisteredMenusOnly) {
    auto a = MakeMenu("A"), b = MakeMenu("B");
    manager->EnsureRegistration(a);
    // B is pushed but not registered: a place on the stack does not tie its life to the manager.
    ASSERT_TRUE(manager->PushMenu(b, CountEnd(), false));
    engine::Object::Destroy(manager->GetGameObject());
    world.Step();
    EXPECT_FALSE(manager);
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
}

}  // namespace
}  // namespace menus_test
