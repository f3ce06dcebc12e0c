// The in-game settings: a menu with the vibration switch, the sound switch's visuals and a
// restart of the current level, and the extension of the in-game display whose button opens it
// (the game stands still while it is open).
#pragma once
#include <string>

#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/selectable.h"
#include "shell/menus/base_menu.h"
#include "shell/menus/menu_extension.h"
#include "shell/menus/menu_manager.h"
#include "shell/menus/ui_item.h"

namespace VarivAdovovOzozu::UI {
class MenuManager;
}

class SettingsMenu : public BaseMenu {
public:
    using MenuAction = engine::Action<engine::Ref<SettingsMenu>>;

    engine::Ref<engine::Button> backButton;
    /// Its first button toggles the vibration; image 0 shows on, image 1 off.
    engine::Ref<UIItem> switchVibrationButton;
    /// Image 0 shows on, image 1 off.
    engine::Ref<UIItem> switchSoundButton;
    /// Its first button restarts the current level.
    engine::Ref<UIItem> restartButton;
    /// Run by the back button; set by the opener.
    MenuAction backButtonAction;
    /// Run after a restart was accepted; set by the opener.
    MenuAction onRestart;

    /// The base creation; the back button runs ExecuteBack.
    void Awake() override;
    /// The base preparation, then the switch shows the stored vibration choice and the switch
    /// and restart buttons are bound (once each).
    void Prepare() override;
    /// Runs backButtonAction with this menu.
    void ExecuteBack();
    /// Toggles the stored vibration choice and shows it.
    void SwitchVibrationButton();
    void UpdateSwitchVibrationButtonImages(bool areHapticsActive);
    void UpdateSwitchSoundButtonImages(bool areSoundsActive);
    /// Asks the screen flow to restart the level; onRestart runs only when it accepted.
    void RestartAction();

private:
    static void ShowSwitch(const engine::Ref<UIItem>& item, bool active);

    REFLECT_DERIVED(SettingsMenu, BaseMenu, backButton, switchVibrationButton, switchSoundButton,
                    restartButton)
};

class SettingsMenuExtension : public MenuExtension, public BaseMenu::IExtension {
public:
    std::string event_settings_tapped = "settings_tapped";
    std::string event_Level_Restart = "Level_Restart";
    UI::MenuManager::MenuReference settingsMenuReference;
    engine::Ref<engine::Button> settingsButton;

    /// The settings menu, made on first use; none when the reference makes no SettingsMenu.
    engine::Ref<SettingsMenu> SettingsMenuInstance();

    /// Applies the stored vibration choice to the haptics package.
    void Awake() override;
    /// Remembers the menu and its screen flow, and binds the settings button (once).
    void Prepare(const engine::Ref<BaseMenu>& menu) override;
    /// Pushes the settings menu, stops game time and fires the tap event; nothing of that when
    /// the push is refused.
    void SettingsButtonAction();
    /// Pops the settings menu, restores game time and prepares the extended menu again.
    void SettingsBack(engine::Ref<SettingsMenu> obj);
    /// Fires the restart event.
    void OnRestart(engine::Ref<SettingsMenu> obj);

private:
    engine::Ref<VarivAdovovOzozu::UI::MenuManager> _menuManager;
    engine::Ref<BaseMenu> _parentMenu;

    REFLECT_DERIVED(SettingsMenuExtension, MenuExtension, event_settings_tapped,
                    event_Level_Restart, PRIVATE(_menuManager), settingsMenuReference,
                    settingsButton, PRIVATE(_parentMenu))
};
