/*
 * Opens the settings over the running level, stops game time, and undoes both when the player goes
 * back. The extension subscribes itself to the menu's two actions just before it pushes the menu;
 * the menu raises them without knowing its opener. Handlers are removed before they are added,
 * because preparing and opening can happen many times on the same objects. The vibration choice is
 * not held here but read from VibrationSettingManager whenever the menu is prepared or the switch
 * is used.
 */
#include "game/context/settings_menu.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/context/vibration_setting_manager.h"
#include "shell/context/game_context.h"
#include "shell/flow/menu_manager.h"

REFLECT_DEFINE(SettingsMenu)
REFLECT_DEFINE(SettingsMenuExtension)

namespace {

/// The first button of `item`; none when it has none.
engine::Ref<engine::Button> SettingsFirstButton(const engine::Ref<UIItem>& item) {
    if (!item || item->buttons.LengthOrZero() == 0 || !item->buttons[0]) return {};
    return item->buttons[0]->button;
}

/// Binds `handler` to `button` once, however often it is bound.
void SettingsBindOnce(const engine::Ref<engine::Button>& button,
                      const engine::Action<>::Handler& handler) {
    if (!button) return;
    // Relies on a handler bound anew to the same object and method matching the earlier one; the
    // removal then leaves a single copy.
    button->onClick -= handler;
    button->onClick += handler;
}

}  // namespace

void SettingsMenu::Awake() {
    BaseMenu::Awake();
    if (backButton)
        backButton->onClick += engine::Action<>::Handler::Bind(this, &SettingsMenu::ExecuteBack);
}

void SettingsMenu::Prepare() {
    BaseMenu::Prepare();
    if (switchVibrationButton) {
        UpdateSwitchVibrationButtonImages(VibrationSettingManager::GetEnabled());
        SettingsBindOnce(
            SettingsFirstButton(switchVibrationButton),
            engine::Action<>::Handler::Bind(this, &SettingsMenu::SwitchVibrationButton));
    }
    if (restartButton)
        SettingsBindOnce(SettingsFirstButton(restartButton),
                         engine::Action<>::Handler::Bind(this, &SettingsMenu::RestartAction));
}

void SettingsMenu::ExecuteBack() { backButtonAction.Invoke(engine::Ref<SettingsMenu>(this)); }

void SettingsMenu::SwitchVibrationButton() {
    const bool enabled = !VibrationSettingManager::GetEnabled();
    VibrationSettingManager::SetEnabled(enabled);
    UpdateSwitchVibrationButtonImages(enabled);
}

void SettingsMenu::UpdateSwitchVibrationButtonImages(bool areHapticsActive) {
    ShowSwitch(switchVibrationButton, areHapticsActive);
}

void SettingsMenu::UpdateSwitchSoundButtonImages(bool areSoundsActive) {
    ShowSwitch(switchSoundButton, areSoundsActive);
}

void SettingsMenu::ShowSwitch(const engine::Ref<UIItem>& item, bool active) {
    if (!item) return;
    for (int32_t i = 0; i < 2 && i < item->images.LengthOrZero(); ++i) {
        // With active true, image 0 gets true == true and is shown, and image 1 gets true == false
        // and is hidden; with active false the two swap.
        if (const auto& image = item->images[i])
            image->GetGameObject()->SetActive(active == (i == 0));
    }
}

void SettingsMenu::RestartAction() {
    const auto flow = MenuManager().As<VarivAdovovOzozu::UI::MenuManager>();
    if (!flow || !flow->LevelRestart(engine::Any(engine::Ref<BaseMenu>(this)))) return;
    onRestart.Invoke(engine::Ref<SettingsMenu>(this));
}

engine::Ref<SettingsMenu> SettingsMenuExtension::SettingsMenuInstance() {
    return settingsMenuReference.InstanceSafe().As<SettingsMenu>();
}

void SettingsMenuExtension::Awake() { VibrationSettingManager::Apply(); }

void SettingsMenuExtension::Prepare(const engine::Ref<BaseMenu>& menu) {
    _parentMenu = menu;
    // The flow is taken again at every preparation and becomes empty when there is no menu, which
    // SettingsButtonAction reports instead of opening anything.
    _menuManager = menu ? menu->MenuManager().As<VarivAdovovOzozu::UI::MenuManager>()
                        : engine::Ref<VarivAdovovOzozu::UI::MenuManager>();
    SettingsBindOnce(settingsButton, engine::Action<>::Handler::Bind(
                                         this, &SettingsMenuExtension::SettingsButtonAction));
}

void SettingsMenuExtension::SettingsButtonAction() {
    const engine::Ref<SettingsMenu> menu = SettingsMenuInstance();
    if (!menu) return;
    if (!_menuManager) {
        engine::Debug::LogError(
            "SettingsMenuExtension: the extended menu belongs to no screen flow.");
        return;
    }
    const auto back =
        SettingsMenu::MenuAction::Handler::Bind(this, &SettingsMenuExtension::SettingsBack);
    // Both actions are bound before the push, so the menu can answer its buttons as soon as it is
    // up. A refused push leaves them bound, and the next tap removes them before adding them
    // again.
    menu->backButtonAction -= back;
    menu->backButtonAction += back;
    const auto restart =
        SettingsMenu::MenuAction::Handler::Bind(this, &SettingsMenuExtension::OnRestart);
    menu->onRestart -= restart;
    menu->onRestart += restart;
    if (!_menuManager->PushMenu(menu, nullptr, true)) return;
    // Time stops only after an accepted push, because SettingsBack, which sets the scale to 1
    // again, is reached from the opened menu.
    engine::Time::SetTimeScale(0.0f);
    if (const auto& context = _menuManager->Context())
        context->FireAnalyticsEvent(event_settings_tapped, {}, -1);
}

void SettingsMenuExtension::SettingsBack(engine::Ref<SettingsMenu> obj) {
    if (!obj || !_menuManager) return;
    // A refused pop (the menu still opening) keeps the back button working.
    if (!_menuManager->PopMenuControlled(obj, nullptr, true)) return;
    obj->backButtonAction -=
        SettingsMenu::MenuAction::Handler::Bind(this, &SettingsMenuExtension::SettingsBack);
    engine::Time::SetTimeScale(1.0f);
    if (_parentMenu) _parentMenu->Prepare();
}

void SettingsMenuExtension::OnRestart(engine::Ref<SettingsMenu> obj) {
    if (_menuManager && _menuManager->Context())
        _menuManager->Context()->FireAnalyticsEvent(event_Level_Restart, {}, -1);
}
