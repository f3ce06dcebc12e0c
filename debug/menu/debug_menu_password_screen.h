// DebugMenuPasswordScreen: the access screen of the debug menu and its first page. The tester
// types the access code on digit buttons; a code whose hash matches the access setting logs in,
// which the saved progress remembers, so later openings go straight to the pages.
#pragma once
#include <string>

#include "debug/menu/debug_menu.h"
#include "debug/menu/debug_menu_access.h"
#include "engine/core/behaviour.h"
#include "engine/core/list.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

class DebugMenuPasswordScreen : public engine::Behaviour, public IDebugMenuExtension {
public:
    /// The access code's hash and the opening gestures.
    engine::Ref<DebugMenuAccess> access;
    engine::Ref<engine::Image> bg;
    /// The background's opacity while the access screen shows.
    float bgTransparency = 0.5f;
    /// The pages; hidden until the tester has logged in.
    engine::Ref<engine::GameObject> content;
    engine::Ref<engine::Button> backButton;
    engine::Ref<engine::Button> loginButton;
    /// Digit buttons, each with a child text holding its digit.
    engine::List<engine::Ref<engine::Button>> numberButtons = nullptr;
    engine::Ref<engine::InputField> inputField;
    engine::Ref<engine::Text> errorText;

    /// The saved login ("debug_menu_logged"); false without a saved progress. Setting it
    /// stores the value and asks for a save.
    bool AlreadyLoggedIn() const;
    void SetAlreadyLoggedIn(bool loggedIn);
    /// Whether the typed code is the access code.
    bool PasswordIsCorrect() const;

    /// Keeps the menu and wires the buttons.
    void Init(const engine::Ref<DebugMenu>& menu) override;
    /// Appends the digit of button `index`.
    void ButtonOnClick(int32_t index);
    /// Logs in with a correct code; otherwise clears it and shows the error.
    void LoginOnClick();
    /// Closes the menu.
    void BackButtonOnClick();
    /// Clears the code and shows the pages when logged in, else the access screen.
    void OnMenuOpened();

private:
    void ShowContent(bool loggedIn);
    void SetBackgroundOpacity(float alpha);

    engine::Ref<DebugMenu> _menu;
    std::string _loginkey = "debug_menu_logged";

    REFLECT_DERIVED(DebugMenuPasswordScreen, engine::Behaviour, access, bg, bgTransparency, content,
                    backButton, loginButton, numberButtons, inputField, errorText, PRIVATE(_menu))
};
