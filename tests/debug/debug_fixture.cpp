/*
 * Builds and drives the engine world that the debug tests run in. Restart replaces the world, Boot
 * then loads the scene and fills the shared references, and Login works on the menu and screen
 * that Boot found, so the calls must come in that order. The persistent folder belongs to the
 * fixture and not to the world, so what a test saved is still there after a Restart.
 */
#include "debug_fixture.h"

#include "debug/menu/debug_settings.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/scene_loader.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace debug_test {

void DebugMenuTest::Restart() {
    // The references go first, so that none of them still points into the old world when it is
    // destroyed.
    context = nullptr;
    flow = nullptr;
    menu = nullptr;
    screen = nullptr;
    _world.reset();
    _world.emplace(0.05f, 0.05f);
    engine::Time::SetMaximumDeltaTime(10.0f);
    engine::Screen::SetResolution(1080, 1920);
    engine::AssetDatabase::SetContentRoot(GAME_CONTENT);
    DebugSettings::SetEnabled(true);
}

void DebugMenuTest::Boot() {
    engine::SceneLoader::LoadScene("Debug");
    const auto contexts = engine::Object::FindObjectsOfType<GameContextWithAnalytics>();
    ASSERT_EQ(contexts.size(), 1u);
    context = contexts.front();
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(context->MenuManager()); }));
    flow = context->MenuManager();
    const auto menus = engine::Object::FindObjectsOfType<DebugMenu>();
    // With debugging off there is no menu; menu and screen then stay null, so callers check menu
    // before using it.
    if (menus.empty()) return;
    menu = menus.front();
    screen = menu->GetGameObject()->GetComponentInChildren<DebugMenuPasswordScreen>(true);
}

engine::Vector2 DebugMenuTest::TopLeft() { return {40.0f, 1880.0f}; }
engine::Vector2 DebugMenuTest::TopRight() { return {1040.0f, 1880.0f}; }

void DebugMenuTest::Tap(const engine::Vector2& at) {
    engine::InputInjector::TouchDown(0, at);
    _world->Step();
    engine::InputInjector::TouchUp(0);
    _world->Step();
}

void DebugMenuTest::Login(const std::string& code) {
    // Each tap takes two frames, so the five presses last 0.5 s of world time.
    for (const auto& corner : {TopLeft(), TopRight(), TopLeft(), TopRight(), TopRight()})
        Tap(corner);
    ASSERT_TRUE(menu->IsMenuOpened());
    for (const char digit : code) {
        for (const auto& button : screen->numberButtons) {
            // Buttons are matched by label, not by position; a character without a button types
            // nothing.
            if (button->GetGameObject()->GetComponentInChildren<engine::Text>()->GetText() ==
                std::string(1, digit))
                button->onClick.Invoke();
        }
    }
    screen->loginButton->onClick.Invoke();
}

}  // namespace debug_test
