/*
 * Polls pointer presses each frame, matches them against a sequence of screen corners and shows
 * the menu's canvas when the sequence is complete. The access screen supplies the login state and
 * the patterns, and Init must bind it before a gesture can succeed. The canvas's enabled flag is
 * the sole record of whether the menu is open.
 */
#include "debug/menu/debug_menu.h"

#include <optional>

#include "debug/menu/debug_menu_password_screen.h"
#include "debug/menu/debug_settings.h"
#include "engine/assets/asset_database.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "services/version/version_setting.h"

REFLECT_DEFINE(DebugMenu)
REFLECT_DEFINE(DebugMenu::DebugMenuOpenRitualChecker)

namespace {

/// Where the primary pointer went down this frame; none when it did not.
std::optional<engine::Vector2> DebugMenuPrimaryPress() {
    // Touches are tried before the mouse, and the first one that began this frame wins, so a frame
    // yields at most one press.
    for (int32_t i = 0; i < engine::Input::TouchCount(); ++i) {
        const engine::Touch touch = engine::Input::GetTouch(i);
        if (touch.phase == engine::TouchPhase::Began) return touch.position;
    }
    if (engine::Input::GetMouseButtonDown(0)) {
        const engine::Vector3 at = engine::Input::MousePosition();
        return engine::Vector2(at.x, at.y);
    }
    return std::nullopt;
}

/// The corner region holding `at`, a square of side `side` at a top corner; none elsewhere.
std::optional<DebugMenuCorner> DebugMenuCornerOf(const engine::Vector2& at, float side) {
    const auto width = static_cast<float>(engine::Screen::Width());
    const auto height = static_cast<float>(engine::Screen::Height());
    // Both directions use the same side, taken from the width: on a 1000 by 2000 screen a fraction
    // of 0.15 gives 150, so a press at (100, 1900) is top left and one at (100, 1800) is in no
    // corner.
    if (!(at.y > height - side)) return std::nullopt;
    if (at.x < side) return DebugMenuCorner::TopLeft;
    if (at.x > width - side) return DebugMenuCorner::TopRight;
    return std::nullopt;
}

}  // namespace

void DebugMenu::DebugMenuOpenRitualChecker::Init(
    const engine::Ref<DebugMenuPasswordScreen>& screen) {
    _debugMenuPasswordScreen = screen;
}

bool DebugMenu::DebugMenuOpenRitualChecker::Check() {
    const std::optional<engine::Vector2> press = DebugMenuPrimaryPress();
    return press && CheckPress(*press);
}

void DebugMenu::DebugMenuOpenRitualChecker::Restart(bool loggedIn) {
    _patternIndex = 0;
    // The time limit applies just before login, so a logged-in restart leaves the start time
    // alone.
    if (!loggedIn) _patternInputStart = engine::Time::UnscaledTime();
}

bool DebugMenu::DebugMenuOpenRitualChecker::CheckPress(const engine::Vector2& position) {
    if (!_debugMenuPasswordScreen || !_debugMenuPasswordScreen->access) return false;
    const bool loggedIn = _debugMenuPasswordScreen->AlreadyLoggedIn();
    const DebugMenuAccess& access = *_debugMenuPasswordScreen->access;
    const engine::Array<DebugMenuCorner>& pattern =
        loggedIn ? access.shortPattern : access.loginPattern;
    const int32_t length = pattern.LengthOrZero();
    // An empty or null pattern can never be completed.
    if (length == 0) return false;

    const std::optional<DebugMenuCorner> corner = DebugMenuCornerOf(
        position, screenCornerPercent * static_cast<float>(engine::Screen::Width()));
    // The index is tested before the pattern is read, because a finished gesture leaves it at the
    // length and a login can switch patterns midway. A wrong press is not reused as a new first
    // press: for left, right, the presses left, left, right fail.
    if (_patternIndex < 0 || _patternIndex >= length || !corner ||
        *corner != pattern[_patternIndex]) {
        Restart(loggedIn);
        return false;
    }
    // The window runs from the first press of the attempt, so a gesture begun long after
    // the last broken one still has its whole time.
    if (_patternIndex == 0 && !loggedIn) _patternInputStart = engine::Time::UnscaledTime();
    ++_patternIndex;
    if (_patternIndex < length) return false;
    // Checked at the last press, with the limit itself too late: for a limit of 5, a start at 10 s
    // passes at 14.9 s and fails at 15 s.
    if (!loggedIn && engine::Time::UnscaledTime() - _patternInputStart >= patternInputTime) {
        Restart(loggedIn);
        return false;
    }
    return true;
}

void DebugMenu::Awake() {
    if (DebugSettings::Enabled()) return;
    engine::Object::Destroy(GetGameObject());
}

void DebugMenu::Init(const engine::Ref<BaseGameContext<>>& context) {
    if (!DebugSettings::Enabled()) return;
    _context = context ? context.As<GameContext>() : nullptr;
    // The context is stored before this loop because pages copy it from the menu in their own
    // Init. Entries that are not menu pages are skipped.
    for (const auto& component : extensions) {
        if (const auto extension = component.As<IDebugMenuExtension>())
            extension->Init(engine::Ref<DebugMenu>(this));
    }
    if (closeButton) {
        closeButton->onClick.Clear();
        closeButton->onClick += engine::Action<>::Handler::Bind(this, &DebugMenu::Hide);
    }
    if (commit) commit->SetText(GitCommitVersion::CommitVersion());
    if (version) {
        const auto setting = engine::Resources::Load<VersionSetting>("VodreVersionSetting");
        version->SetText(setting ? setting->FullVersionString() : std::string());
    }
    // Disabling the canvas directly, not through Hide, keeps OnMenuClosed from being raised at
    // start-up.
    if (canvas) canvas->SetEnabled(false);
    if (!extensions.IsNull() && extensions.Count() > 0 && extensions[0])
        ritualChecker.Init(extensions[0]->GetGameObject()->GetComponent<DebugMenuPasswordScreen>());
}

void DebugMenu::Update() {
    if (ritualChecker.Check()) Show();
}

void DebugMenu::Show() {
    // The gesture is still watched while the menu is open; this stops it from raising OnMenuOpened
    // again.
    if (IsMenuOpened()) return;
    OnMenuOpened.Invoke();
    if (canvas) canvas->SetEnabled(true);
    PlayOpenAnimation();
}

void DebugMenu::Hide() {
    // Listeners run before the canvas is disabled, so IsMenuOpened still reports an open menu to
    // them.
    OnMenuClosed.Invoke();
    if (canvas) canvas->SetEnabled(false);
}

bool DebugMenu::IsMenuOpened() const { return canvas && canvas->Enabled(); }

void DebugMenu::SetIsMenuOpened(bool opened) {
    if (canvas) canvas->SetEnabled(opened);
    if (opened) PlayOpenAnimation();
}

void DebugMenu::PlayOpenAnimation() {
    if (animator) animator->Play(openAnim);
}
