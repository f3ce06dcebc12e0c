// OpenChallengeUIExtension: a menu extension whose button opens the challenge list on top of
// its menu; the list's back button closes it again.
#pragma once
#include <cstdint>

#include "engine/reflect/reflect.h"
#include "engine/ui/selectable.h"
#include "shell/challenge/challenge_list_ui.h"
#include "shell/menus/base_menu.h"
#include "shell/menus/menu_extension.h"

namespace VarivAdovovOzozu::UI {
class MenuManager;
}

class OpenChallengeUIExtension : public MenuExtension, public BaseMenu::IExtension {
public:
    engine::Ref<ChallengeListUI> challengeMenuRes;
    engine::Ref<engine::Button> openMenuButton;

    /// Keeps the menu and its flow; the first time and once per level load after it, wires
    /// the button (NewSessionStarted).
    void Prepare(const engine::Ref<BaseMenu>& menu) override;
    /// The button opens the list (its listeners replaced).
    virtual void NewSessionStarted();
    /// Pushes the list on the menu stack, animated.
    void OpenMenu();
    /// The list, made on first use; its back button closes it.
    engine::Ref<ChallengeListUI> ChallengeMenuSafe();
    /// Closes the list when it is the open top menu.
    void ChallengeMenuBack();

    void OnDestroy() override;

private:
    engine::Ref<ChallengeListUI> _challengeMenu;
    uint32_t _lastSession = 0;
    bool _prepared = false;
    engine::Ref<VarivAdovovOzozu::UI::MenuManager> _menuManager;
    engine::Ref<BaseMenu> _menu;

    REFLECT_DERIVED(OpenChallengeUIExtension, MenuExtension, challengeMenuRes, openMenuButton)
};
