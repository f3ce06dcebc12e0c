/*
 * Drives a menu through Closed, Opening, Open and Closing, keeping the object's activity and its
 * raycaster in step with the state. An immediate toggle jumps straight to Open or Closed and
 * announces itself at the end of the frame. An animated one passes through Opening or Closing, and
 * a timed routine, advanced by Update, finishes it. Listeners may destroy the menu during a
 * change, so the code after a state change checks _going before it goes on.
 */
#include "shell/menus/base_menu.h"

#include <utility>

#include "engine/anim/animator.h"
#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/raycaster.h"
#include "shell/menus/menu_manager.h"

REFLECT_DEFINE(BaseMenu::ExtensionReference)
REFLECT_DEFINE(BaseMenu)

engine::Ref<BaseMenu::IExtension> BaseMenu::ExtensionReference::Extension() const {
    // An empty reference gives none, which Prepare skips, but an object of the wrong type throws.
    if (!_object) return {};
    engine::Ref<IExtension> extension = _object.As<IExtension>();
    if (!extension) engine::detail::ThrowInvalidCast();
    return extension;
}

BaseMenu::BaseMenu() = default;
BaseMenu::~BaseMenu() = default;

void BaseMenu::SetCurrentState(State state) {
    if (state == _state) return;
    _state = state;
    // Awake reads this flag, because activating the object inside ApplyState can wake the menu for
    // the first time. The former value is put back rather than false, so a nested state change
    // does not clear the flag for the outer one.
    const bool applying = std::exchange(_applyingState, true);
    ApplyState(state);
    _applyingState = applying;
    onStateChange.Invoke(engine::RefTo(this), state);
}

void BaseMenu::ApplyState(State state) {
    switch (state) {
        case State::Closed:
            SetActive(false);
            SetInternalInteractable(false);
            break;
        case State::Opening:
            SetActive(true);
            SetInternalInteractable(false);
            break;
        case State::Open:
            SetActive(true);
            SetInternalInteractable(true);
            break;
        case State::Closing:
            // An animated close is announced here, as it begins and before the state's own
            // settings are applied, so DisableAnimEnd does not announce it again.
            OnClose();
            // A listener may have destroyed the menu at once: nothing is left to apply.
            if (_going) return;
            SetActive(true);
            SetInternalInteractable(false);
            break;
    }
}

bool BaseMenu::Active() const {
    engine::GameObject* owner = Owner();
    return owner && owner->ActiveSelf();
}

void BaseMenu::SetActive(bool active) {
    engine::GameObject* owner = Owner();
    if (!owner) engine::ThrowNullReference();
    if (owner->ActiveSelf() != active) owner->SetActive(active);
}

void BaseMenu::SetInteractable(bool interactable) {
    if (interactable == _interactable) return;
    _interactable = interactable;
    // Passes the stored internal value back in, so the raycaster is recomputed without changing
    // what the state asked for.
    SetInternalInteractable(_internalInteractable);
}

void BaseMenu::SetInternalInteractable(bool interactable) {
    _internalInteractable = interactable;
    // Input needs both flags: a menu made non-interactable from outside stays so when it reaches
    // Open, and an interactable one takes no input while it is animating.
    if (raycaster) raycaster->SetEnabled(_interactable && _internalInteractable);
}

int32_t BaseMenu::ExtensionCount() const { return _extensions.IsNull() ? 0 : _extensions.Length(); }

void BaseMenu::Prepare() {
    const engine::Ref<BaseMenu> self = engine::RefTo(this);
    for (int32_t i = 0; i < ExtensionCount(); ++i) {
        if (engine::Ref<IExtension> extension = _extensions[i].Extension())
            extension->Prepare(self);
    }
}

void BaseMenu::OnOpen() {
    onOpen.Invoke(engine::RefTo(this));
    OnFocusChange(true);
}

void BaseMenu::OnClose() {
    onClose.Invoke(engine::RefTo(this));
    OnFocusChange(false);
}

void BaseMenu::OnFocusChange(bool isFocused) { onFocusChange.Invoke(isFocused); }

void BaseMenu::SetEnabled(bool enabled) {
    // Going straight to Closed skips Closing, and with it the OnClose call there, which is why the
    // announcement is scheduled below.
    SetCurrentState(enabled ? State::Open : State::Closed);
    if (_going) return;  // destroyed at once by a listener of the change
    // Starts the enter animation at normalized time 1, its end, so the menu shows its opened pose
    // at once.
    if (enabled && enterAnim != 0) animator->Play(enterAnim, 0, 1.0f);
    // The coroutine runs on the menu manager because this menu's own object may just have been
    // deactivated.
    _menuManager->StartCoroutine(
        AnnounceAtEndOfFrame(engine::RefTo(this), ++_immediateToggles, enabled));
}

// Only the last immediate toggle of a frame announces, and only what the menu ended as.
engine::Coroutine BaseMenu::AnnounceAtEndOfFrame(engine::Ref<BaseMenu> menu, uint32_t toggle,
                                                 bool enabled) {
    co_yield engine::WaitForEndOfFrame();
    BaseMenu* m = menu.Get();
    // Opening and then closing in one frame starts toggles 1 and 2. The first finds the counter at
    // 2 and stops, so just the close is announced.
    if (!m || m->_going || m->_immediateToggles != toggle) co_return;
    if (enabled && m->_state == State::Open) m->OnOpen();
    if (!enabled && m->_state == State::Closed) m->OnClose();
}

bool BaseMenu::SetEnabledWithAnimation(bool enabled, RoutineManager::RoutineFinish onFinish) {
    // A toggle starts from the opposite resting state alone: a menu that is Opening or Closing, or
    // already where it should be, answers false and stays as it is.
    if (_state != (enabled ? State::Closed : State::Open)) {
        Answer(onFinish, false);
        return false;
    }
    const int32_t anim = enabled ? enterAnim : exitAnim;
    if (anim == 0) {
        SetEnabled(enabled);
        Answer(onFinish, true);
        return true;
    }
    _onFinish = std::move(onFinish);
    SetCurrentState(enabled ? State::Opening : State::Closing);
    if (_going) {
        // A listener of the change destroyed the menu at once: the toggle ends here, not
        // complete, as it would when the destruction came at the end of the frame.
        Answer(std::exchange(_onFinish, nullptr), false);
        return true;
    }
    PlayAnimation(anim, RoutineManager::RoutineFinish::Bind(
                            this, enabled ? &BaseMenu::EnableAnimEnd : &BaseMenu::DisableAnimEnd));
    return true;
}

void BaseMenu::PlayAnimation(int32_t animId, RoutineManager::RoutineFinish onFinish) {
    animator->Play(animId);
    // A zero-length step makes the animator enter the state just played, so that the length read
    // next belongs to it and not to the previous animation.
    animator->Update(0.0f);
    const float length = animator->GetCurrentAnimatorStateInfo(0).Length();
    _lastAnim.Stop();
    _lastAnim = _actionManager.DoAction(std::move(onFinish), length);
    // Names the base class because this class's SetEnabled toggles the menu. The component itself
    // must be enabled for Update to run and advance the routine.
    Behaviour::SetEnabled(true);
}

void BaseMenu::EnableAnimEnd(bool completed, engine::Any) {
    if (completed) SetCurrentState(State::Open);
    // The callback is taken out of the field before it is called, so one that starts another
    // toggle can store its own without losing it.
    Answer(std::exchange(_onFinish, nullptr), completed);
    if (!_going) OnOpen();
}

void BaseMenu::DisableAnimEnd(bool completed, engine::Any) {
    if (completed) SetCurrentState(State::Closed);
    Answer(std::exchange(_onFinish, nullptr), completed);
}

void BaseMenu::Answer(const RoutineManager::RoutineFinish& onFinish, bool success) const {
    // The first argument tells the receiver whether the menu still exists, the second whether the
    // toggle succeeded.
    if (onFinish) onFinish(!_going && !IsDestroyed(), engine::Any(success));
}

// A menu made from an inactive template first wakes when it is opened: the state being entered
// then stands.
void BaseMenu::Awake() {
    if (!_applyingState) {
        // Sets Open first because SetCurrentState ignores an unchanged state, and the closed
        // settings have to be applied on waking.
        _state = State::Open;
        SetCurrentState(State::Closed);
    }
    if (canvas) canvas->SetWorldCamera(engine::Camera::Main());
}

// Unscaled time lets transitions finish while the game's time scale is 0.
void BaseMenu::Update() { _actionManager.Update(engine::Time::UnscaledDeltaTime()); }

// A transition still running when the menu goes is answered now, as not complete, so that
// whoever waits for it is not left waiting.
void BaseMenu::OnDestroy() {
    // Set before the routine is stopped, so the answer reports the menu as gone and EnableAnimEnd
    // does not call OnOpen.
    _going = true;
    _lastAnim.Stop();
}
