// The game's debug sample on a fresh persistent data folder: a start
// scene whose analytics context makes the screen flow and the debug menu, and a
// catalogue of three levels. Frames are 0.05 s.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "debug/menu/debug_menu.h"
#include "debug/menu/debug_menu_password_screen.h"
#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "engine/files/temporary_folder.h"
#include "engine/math/vector.h"
#include "services/analytics/game_context_with_analytics.h"
#include "shell/flow/menu_manager.h"

namespace debug_test {

/// The sample's access code (its hash is in the access setting).
inline constexpr const char* kAccessCode = "2580";

class DebugMenuTest : public ::testing::Test {
protected:
    DebugMenuTest() { Restart(); }

    /// A fresh engine on the same persistent data folder, debugging on.
    void Restart();
    /// Loads the start scene and runs frames until the screen flow exists.
    void Boot();
    /// Runs frames until `done` holds (at most `frames`); whether it held.
    template <class F>
    bool RunUntil(F done, int frames = 400) {
        for (int i = 0; i < frames && !done(); ++i) _world->Step();
        return done();
    }

    /// The centre of a top corner region.
    static engine::Vector2 TopLeft();
    static engine::Vector2 TopRight();
    /// Touches the screen at `at` for one frame and lifts the finger the frame after.
    void Tap(const engine::Vector2& at);
    /// Opens the menu with the long gesture, types `code` on its digit buttons and logs in.
    void Login(const std::string& code);
    /// The component of type T under the menu, found by the object's path from its root.
    template <class T>
    engine::Ref<T> Find(const std::string& path) const;

    engine::TemporaryPersistentFolder _folder{"/tmp", "debug_test"};
    engine::LogCapture _log;
    std::optional<engine::TestWorld> _world;
    engine::Ref<GameContextWithAnalytics> context;
    engine::Ref<VarivAdovovOzozu::UI::MenuManager> flow;
    engine::Ref<DebugMenu> menu;
    engine::Ref<DebugMenuPasswordScreen> screen;
};

template <class T>
engine::Ref<T> DebugMenuTest::Find(const std::string& path) const {
    engine::Ref<engine::Transform> at = menu->GetTransform();
    size_t start = 0;
    while (at && start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string name = path.substr(start, slash - start);
        engine::Ref<engine::Transform> next;
        for (int32_t i = 0; i < at->ChildCount(); ++i)
            if (at->GetChild(i)->GetGameObject()->Name() == name) next = at->GetChild(i);
        at = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return at ? at->GetGameObject()->GetComponent<T>() : nullptr;
}

}  // namespace debug_test
