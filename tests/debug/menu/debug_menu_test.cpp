/*
 * Checks the access hash, the corner gestures that open the debug menu, the login by code and the
 * menu's open and close events. Gestures go in as injected touches and run on the world's 0.05 s
 * frames, so waits between presses are world time and cost no real waiting. A successful login is
 * saved and changes which gesture opens the menu, so the order of login, quit and restart matters
 * in the cases that use it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../debug_fixture.h"
#include "debug/menu/access_hash.h"
#include "debug/menu/debug_settings.h"
#include "engine/core/player_loop.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"

namespace debug_test {
namespace {

TEST(AccessCodeHash, IsTheSha256DigestInHex) {
    const struct {
        std::string text, hash;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    // The longest text has 56 bytes; with SHA-256's padding byte and 8-byte length that makes 65,
    // one more than a 64-byte block, so it also covers a digest over two blocks.
    for (const auto& c : cases) EXPECT_EQ(AccessCodeHash(c.text), c.hash) << c.text;
}

TEST_F(DebugMenuTest, TheLongGestureOpensOnlyWhenMadeInOrderAndInTime) {
    // L and R are the two top corners, M the top edge between them, "wait" seconds pass first.
    struct Press {
        float wait;
        char where;
    };
    // In the second case the third press breaks the sequence, and the last five, L R L R R, form a
    // whole gesture. In the fourth, four taps take 0.4 s before the 5 s wait, so the last press
    // falls more than 5 s after the first. The 8 s wait in the final case shows that the time
    // counts from the first press and not from the start of the run.
    const struct {
        const char* name;
        std::vector<Press> presses;
        bool opens;
    } cases[] = {
        {"in order, in time", {{0, 'L'}, {0, 'R'}, {0, 'L'}, {0, 'R'}, {0, 'R'}}, true},
        {"a wrong corner restarts the sequence",
         {{0, 'L'}, {0, 'R'}, {0, 'R'}, {0, 'L'}, {0, 'R'}, {0, 'L'}, {0, 'R'}, {0, 'R'}},
         true},
        {"a press outside the corners restarts it",
         {{0, 'L'}, {0, 'R'}, {0, 'L'}, {0, 'M'}, {0, 'R'}, {0, 'R'}},
         false},
        {"the last press 5 s after the first is too late",
         {{0, 'L'}, {0, 'R'}, {0, 'L'}, {0, 'R'}, {5, 'R'}},
         false},
        {"after a slow attempt a quick one opens",
         {{0, 'L'},
          {0, 'R'},
          {0, 'L'},
          {0, 'R'},
          {5, 'R'},
          {0, 'L'},
          {0, 'R'},
          {0, 'L'},
          {0, 'R'},
          {0, 'R'}},
         true},
        {"a gesture begun long after the start of the run has its whole time",
         {{8, 'L'}, {0, 'R'}, {0, 'L'}, {0, 'R'}, {0, 'R'}},
         true},
    };
    for (const auto& c : cases) {
        // The cases share one persistent folder, but none logs in, so the long gesture stays the
        // one required in every case.
        Restart();
        Boot();
        ASSERT_TRUE(menu) << c.name;
        ASSERT_FALSE(menu->IsMenuOpened()) << c.name;
        for (size_t i = 0; i < c.presses.size(); ++i) {
            // Checked before each press, so a gesture that opens the menu too early fails at the
            // press where it happened.
            EXPECT_FALSE(menu->IsMenuOpened()) << c.name << ": open before press " << i;
            if (c.presses[i].wait > 0) _world->RunFor(c.presses[i].wait);
            const char where = c.presses[i].where;
            // M lies at x = 540, halfway between the corners at 40 and 1040 and at the same
            // height, so only the horizontal position is wrong.
            Tap(where == 'L' ? TopLeft() : where == 'R' ? TopRight() : engine::Vector2(540, 1880));
        }
        EXPECT_EQ(menu->IsMenuOpened(), c.opens) << c.name;
    }
}

TEST_F(DebugMenuTest, AWrongCodeIsRefusedAndTheRightOneOpensThePages) {
    Boot();
    ASSERT_TRUE(menu);
    const auto pages = Find<engine::Transform>("Pages")->GetGameObject();
    Login("1234");
    EXPECT_TRUE(screen->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(pages->ActiveSelf());
    EXPECT_TRUE(screen->errorText->GetGameObject()->ActiveSelf());
    // A refused code is cleared from the field, so the next attempt starts empty.
    EXPECT_EQ(screen->inputField->GetText(), "");
    EXPECT_FALSE(screen->AlreadyLoggedIn());

    for (const auto& button : screen->numberButtons) {
        const std::string digit =
            button->GetGameObject()->GetComponentInChildren<engine::Text>()->GetText();
        if (std::string(kAccessCode).find(digit) == 0) button->onClick.Invoke();
    }
    // The loop above presses only the button for 2, the first digit of 2580. The text set here
    // replaces that digit; were it appended, the code would read 22580 and be refused.
    screen->inputField->SetText(kAccessCode);
    screen->loginButton->onClick.Invoke();
    EXPECT_TRUE(screen->AlreadyLoggedIn());
    EXPECT_FALSE(screen->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(pages->ActiveSelf());
    EXPECT_FALSE(screen->errorText->GetGameObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(screen->bg->GetColor().a, 1.0f);
}

TEST_F(DebugMenuTest, TheDigitButtonsTypeTheCode) {
    Boot();
    ASSERT_TRUE(menu);
    // Here the buttons alone fill the field, so a digit lost or typed twice makes the login fail.
    Login(kAccessCode);
    EXPECT_TRUE(screen->AlreadyLoggedIn());
}

TEST_F(DebugMenuTest, AfterLoginTheShortGestureOpensOntoThePagesAlsoAfterARestart) {
    Boot();
    ASSERT_TRUE(menu);
    Login(kAccessCode);
    ASSERT_TRUE(screen->AlreadyLoggedIn());
    menu->Hide();
    Tap(TopRight());  // the press after a completed gesture only restarts it
    // This press starts a new short gesture, right then left, which the left press below
    // completes.
    Tap(TopRight());
    EXPECT_FALSE(menu->IsMenuOpened());
    Tap(TopLeft());
    EXPECT_TRUE(menu->IsMenuOpened());

    engine::PlayerLoop::SendApplicationQuit();  // writes the pending save
    // The world is replaced but the folder is kept, so the login seen below has to come from saved
    // data.
    Restart();
    Boot();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(screen->AlreadyLoggedIn());
    _world->RunFor(30.0f);  // no time limit once logged in
    Tap(TopRight());
    _world->RunFor(30.0f);
    Tap(TopLeft());
    ASSERT_TRUE(menu->IsMenuOpened());
    EXPECT_FALSE(screen->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(Find<engine::Transform>("Pages")->GetGameObject()->ActiveSelf());
}

TEST_F(DebugMenuTest, OpeningAnOpenMenuDoesNothingAndEveryCloseIsHeard) {
    Boot();
    ASSERT_TRUE(menu);
    int opened = 0, closed = 0;
    menu->OnMenuOpened += [&] { ++opened; };
    menu->OnMenuClosed += [&] { ++closed; };
    menu->Show();
    menu->Show();
    // The second Show finds the menu open and raises no event. Hide is different: it raises one
    // even on a closed menu, so the button and the Hide after it give two.
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(menu->IsMenuOpened());
    menu->closeButton->onClick.Invoke();
    menu->Hide();
    EXPECT_EQ(closed, 2);
    EXPECT_FALSE(menu->IsMenuOpened());
    EXPECT_FALSE(menu->version->GetText().empty());
    EXPECT_FALSE(menu->commit->GetText().empty());
}

TEST_F(DebugMenuTest, WithDebuggingOffTheMenuIsNotMade) {
    // The fixture's constructor has already switched debugging on, so it must be switched off
    // before Boot loads the scene.
    DebugSettings::SetEnabled(false);
    Boot();
    _world->Step();
    EXPECT_TRUE(engine::Object::FindObjectsOfType<DebugMenu>().empty());
}

}  // namespace
}  // namespace debug_test
