/*
 * Connects a menu button to one challenge list that is created on first use and kept for later
 * openings. Prepare stores the menu manager that pushing and popping need, and wires the button;
 * OpenMenu then pushes the list, and the list's back button pops it.
 */
#include "shell/challenge/open_challenge_ui_extension.h"

#include "engine/assets/instantiate.h"
#include "engine/core/game_object.h"
#include "shell/flow/menu_manager.h"

REFLECT_DEFINE(OpenChallengeUIExtension)

void OpenChallengeUIExtension::Prepare(const engine::Ref<BaseMenu>& menu) {
    _menu = menu;
    _menuManager = menu ? menu->MenuManager().As<VarivAdovovOzozu::UI::MenuManager>() : nullptr;
    const engine::Ref<BaseLevelPlayer<>> player =
        _menuManager ? _menuManager->CurrentPlayer() : engine::Ref<BaseLevelPlayer<>>();
    const uint32_t session = player ? player->Session() : 0;
    // The first preparation wires the button too: a menu shown before any level has one.
    if (_prepared && session == _lastSession) return;
    _prepared = true;
    _lastSession = session;
    NewSessionStarted();
}

void OpenChallengeUIExtension::NewSessionStarted() {
    if (!openMenuButton) return;
    // Without the clear, each new session would add another listener and one press would run
    // OpenMenu several times.
    openMenuButton->onClick.Clear();
    openMenuButton->onClick +=
        engine::Action<>::Handler::Bind(this, &OpenChallengeUIExtension::OpenMenu);
}

void OpenChallengeUIExtension::OpenMenu() {
    const engine::Ref<ChallengeListUI> list = ChallengeMenuSafe();
    if (list && _menuManager) (void)_menuManager->PushMenu(list, nullptr, true);
}

engine::Ref<ChallengeListUI> OpenChallengeUIExtension::ChallengeMenuSafe() {
    // The instance is made once, so its back button also gets its listener once; without a
    // template the result is none.
    if (_challengeMenu || !challengeMenuRes) return _challengeMenu;
    _challengeMenu = engine::Instantiate(challengeMenuRes);
    if (_challengeMenu->backButton)
        _challengeMenu->backButton->onClick +=
            engine::Action<>::Handler::Bind(this, &OpenChallengeUIExtension::ChallengeMenuBack);
    return _challengeMenu;
}

void OpenChallengeUIExtension::ChallengeMenuBack() {
    // A press is ignored while the list is not fully open or lies under another menu.
    if (!_menuManager || !_challengeMenu || _menuManager->TopMenu() != _challengeMenu ||
        _challengeMenu->CurrentState() != BaseMenu::State::Open)
        return;
    (void)_menuManager->PopMenuControlled(_challengeMenu, nullptr, true);
}

void OpenChallengeUIExtension::OnDestroy() {
    // The list was instantiated here, so its whole game object goes when the extension does.
    if (_challengeMenu) engine::Object::Destroy(_challengeMenu->GetGameObject());
}
