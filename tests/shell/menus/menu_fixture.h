// A clean engine with one menu manager, and menus on their own canvases with an animator whose
// "Enter" and "Exit" states last as long as each test asks. Events of every menu are journaled.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/raycaster.h"
#include "shell/menus/base_menu.h"
#include "shell/menus/menu_manager.h"

namespace menus_test {

using engine::Ref;
using State = BaseMenu::State;

/// Answers of transition callbacks: "complete/success", e.g. "1/1".
struct Answers {
    std::vector<std::string> got;
    RoutineManager::RoutineFinish Callback() {
        return [this](bool complete, engine::Any data) {
            got.push_back(std::to_string(complete) + "/" +
                          (data.Is<bool>() ? std::to_string(data.Get<bool>()) : "-"));
        };
    }
};

class MenuTest : public ::testing::Test {
protected:
    // Frames of 1/8 s keep the sums of time exact.
    static constexpr float kFrame = 0.125f;

    MenuTest() : world(kFrame) {
        manager = engine::GameObject::Create("Menus")->AddComponent<UI::MenuManager>();
    }

    /// A menu named `name` whose enter and exit animations last the given seconds (0: none).
    Ref<BaseMenu> MakeMenu(const std::string& name, float enterSeconds = 0.0f,
                           float exitSeconds = 0.0f) {
        auto go = engine::GameObject::Create(name);
        go->SetActive(false);
        auto canvas = go->AddComponent<engine::Canvas>();
        auto raycaster = go->AddComponent<engine::GraphicRaycaster>();
        auto animator = go->AddComponent<engine::Animator>();
        animator->SetUpdateMode(engine::AnimatorUpdateMode::UnscaledTime);
        auto controller = engine::AnimatorController::Create(name + " controller");
        engine::AnimatorControllerLayer layer;
        layer.name = "Base Layer";
        for (const auto& [state, length] :
             {std::pair{"Idle", 1.0f}, {"Enter", enterSeconds}, {"Exit", exitSeconds}}) {
            engine::AnimatorState s;
            s.name = state;
            s.length = length;
            layer.states.push_back(s);
        }
        controller->AddLayer(layer);
        animator->SetRuntimeAnimatorController(controller);
        auto menu = go->AddComponent<BaseMenu>();
        menu->canvas = canvas;
        menu->raycaster = raycaster;
        menu->animator = animator;
        if (enterSeconds > 0) menu->enterAnim = engine::Animator::StringToHash("Enter");
        if (exitSeconds > 0) menu->exitAnim = engine::Animator::StringToHash("Exit");
        go->SetActive(true);  // wakes the menu, which closes itself
        Journal(menu, name);
        return menu;
    }

    /// Records "<name> open|close|focus|unfocus" for every event of `menu`.
    void Journal(const Ref<BaseMenu>& menu, const std::string& name) {
        menu->onOpen += [this, name](Ref<BaseMenu>) { journal.push_back(name + " open"); };
        menu->onClose += [this, name](Ref<BaseMenu>) { journal.push_back(name + " close"); };
        menu->onFocusChange += [this, name](bool focused) {
            journal.push_back(name + (focused ? " focus" : " unfocus"));
        };
    }

    /// A transition-end callback that counts its calls in `ends`.
    UI::MenuManager::TransitionEnd CountEnd() {
        return [this](Ref<UI::MenuManager> m) {
            EXPECT_EQ(m, manager);
            ++ends;
        };
    }

    std::vector<std::string> TakeJournal() { return std::exchange(journal, {}); }

    engine::TestWorld world;
    Ref<UI::MenuManager> manager;
    std::vector<std::string> journal;
    int ends = 0;
};

}  // namespace menus_test
