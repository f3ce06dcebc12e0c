#include "debug/menu/debug_menu_password_screen.h"

#include "engine/core/game_object.h"

REFLECT_DEFINE(DebugMenuPasswordScreen)

namespace {

void DebugPasswordSetActive(const engine::Ref<engine::Text>& text, bool active) {
    if (text) text->GetGameObject()->SetActive(active);
}

}  // namespace

bool DebugMenuPasswordScreen::AlreadyLoggedIn() const {
    if (!_menu || !_menu->Context()) return false;
    const auto progress = _menu->Context()->GameProgressValue();
    return progress && progress->GetBool(_loginkey, false);
}

void DebugMenuPasswordScreen::SetAlreadyLoggedIn(bool loggedIn) {
    if (!_menu || !_menu->Context()) return;
    const auto progress = _menu->Context()->GameProgressValue();
    if (!progress) return;
    progress->SetBool(_loginkey, loggedIn);
    _menu->Context()->SaveProgress();
}

bool DebugMenuPasswordScreen::PasswordIsCorrect() const {
    return access && inputField && access->Accepts(inputField->GetText());
}

void DebugMenuPasswordScreen::Init(const engine::Ref<DebugMenu>& menu) {
    _menu = menu;
    if (_menu)
        _menu->OnMenuOpened +=
            engine::Action<>::Handler::Bind(this, &DebugMenuPasswordScreen::OnMenuOpened);
    for (int32_t i = 0; !numberButtons.IsNull() && i < numberButtons.Count(); ++i) {
        const engine::Ref<engine::Button>& button = numberButtons[i];
        if (!button) continue;
        button->onClick.Clear();
        const engine::Ref<DebugMenuPasswordScreen> self(this);
        button->onClick += [self, i] {
            if (self) self->ButtonOnClick(i);
        };
    }
    if (loginButton)
        loginButton->onClick +=
            engine::Action<>::Handler::Bind(this, &DebugMenuPasswordScreen::LoginOnClick);
    if (backButton)
        backButton->onClick +=
            engine::Action<>::Handler::Bind(this, &DebugMenuPasswordScreen::BackButtonOnClick);
    DebugPasswordSetActive(errorText, false);
}

void DebugMenuPasswordScreen::OnMenuOpened() {
    if (inputField) inputField->SetText("");
    const bool loggedIn = AlreadyLoggedIn();
    ShowContent(loggedIn);
    if (!loggedIn) DebugPasswordSetActive(errorText, false);
}

void DebugMenuPasswordScreen::ButtonOnClick(int32_t index) {
    if (numberButtons.IsNull() || index < 0 || index >= numberButtons.Count() || !inputField)
        return;
    const engine::Ref<engine::Button>& button = numberButtons[index];
    const auto label = button ? button->GetGameObject()->GetComponentInChildren<engine::Text>(true)
                              : engine::Ref<engine::Text>();
    if (label) inputField->SetText(inputField->GetText() + label->GetText());
}

void DebugMenuPasswordScreen::LoginOnClick() {
    if (PasswordIsCorrect()) {
        ShowContent(true);
        DebugPasswordSetActive(errorText, false);
        SetAlreadyLoggedIn(true);
        return;
    }
    if (inputField) inputField->SetText("");
    DebugPasswordSetActive(errorText, true);
}

void DebugMenuPasswordScreen::BackButtonOnClick() {
    if (_menu) _menu->Hide();
}

void DebugMenuPasswordScreen::ShowContent(bool loggedIn) {
    GetGameObject()->SetActive(!loggedIn);
    if (content) content->SetActive(loggedIn);
    SetBackgroundOpacity(loggedIn ? 1.0f : bgTransparency);
}

void DebugMenuPasswordScreen::SetBackgroundOpacity(float alpha) {
    if (!bg) return;
    engine::Color color = bg->GetColor();
    color.a = alpha;
    bg->SetColor(color);
}
