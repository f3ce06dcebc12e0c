/*
 * Runs each stack change as a chain of callbacks: a push or pop stores the caller's end callback,
 * toggles one menu, and goes on when that toggle ends. A close continues in EndPop, which removes
 * the top and reads _nextMenu to choose between a plain pop, a replacement push and another pop.
 * Toggles can end inside the call that starts them, so _transitionEnd and _nextMenu must be set
 * before the toggle begins.
 */
#include "shell/menus/menu_manager.h"

#include <algorithm>
#include <utility>

#include "engine/assets/instantiate.h"
#include "engine/base/errors.h"
#include "engine/core/game_object.h"

REFLECT_DEFINE(UI::MenuManager::MenuReference)
REFLECT_DEFINE(UI::MenuManager)

namespace UI {

void MenuManager::MenuReference::EnsureInit() {
    // An existing instance is kept, so repeated calls instantiate once.
    if (!_instance && menuRes) _instance = engine::Instantiate(menuRes);
}

MenuManager::MenuManager() = default;
MenuManager::~MenuManager() = default;

engine::Ref<LevelPlayer> MenuManager::CurrentLevel() const { return {}; }

void MenuManager::StartGame(const engine::Ref<BaseGameContext<>>& context, bool& testMode) {
    _context = context;
    testMode = false;
}

// None can mean an empty stack or a top that was destroyed; callers that must tell these apart
// test _menuStack as well.
engine::Ref<BaseMenu> MenuManager::TopMenu() const {
    return _menuStack.empty() ? engine::Ref<BaseMenu>() : _menuStack.back();
}

bool MenuManager::PushMenu(const engine::Ref<BaseMenu>& menu, TransitionEnd onTransitionEnd,
                           bool animation) {
    if (!menu) engine::ThrowNullReference();
    const engine::Ref<BaseMenu> top = TopMenu();
    // An empty stack accepts the first push. A destroyed top still occupies its entry and blocks
    // pushes until it is popped.
    if (!_menuStack.empty() && (!top || top->CurrentState() != BaseMenu::State::Open)) return false;

    // The manager is set before Prepare so extensions can reach it, and an immediate SetEnabled
    // needs it to run its announcement.
    menu->SetMenuManager(engine::RefTo(this));
    menu->Prepare();
    if (top) {
        top->SetInteractable(false);
        top->OnFocusChange(false);
    }
    _menuStack.push_back(menu);
    // Stored before the toggle because PushEnd may run inside SetEnabledWithAnimation and fires
    // this callback.
    _transitionEnd = std::move(onTransitionEnd);
    if (animation) {
        // A refusal answers PushEnd at once.
        (void)menu->SetEnabledWithAnimation(true, Callback(&MenuManager::PushEnd));
    } else {
        menu->SetEnabled(true);
        FireTransitionEnd();
    }
    return true;
}

bool MenuManager::PopMenuControlled(const engine::Ref<BaseMenu>& topMenu,
                                    TransitionEnd onTransitionEnd, bool animation) {
    // RawObject compares identity even for destroyed objects, so a caller's reference to a top
    // that went away still matches its entry.
    if (_menuStack.empty() || topMenu.RawObject() != _menuStack.back().RawObject() ||
        !TopMayClose())
        return false;
    _transitionEnd = std::move(onTransitionEnd);
    // Mode None makes EndPop stop after this one pop.
    _nextMenu.Reset();
    CloseTop(animation);
    return true;
}

bool MenuManager::PopUntil(const engine::Ref<BaseMenu>& target, TransitionEnd onTransitionEnd,
                           bool animation) {
    if (_menuStack.empty() || !TopMayClose()) return false;
    _transitionEnd = std::move(onTransitionEnd);
    _nextMenu.mode = NextMode::PopUntil;
    _nextMenu.target = target;
    CloseTop(animation);
    return true;
}

bool MenuManager::ReplaceTopMenu(const engine::Ref<BaseMenu>& menu, TransitionEnd onTransitionEnd) {
    if (!menu) engine::ThrowNullReference();
    if (_menuStack.empty() || !TopMayClose()) return false;
    _transitionEnd = std::move(onTransitionEnd);
    _nextMenu.mode = NextMode::Replace;
    _nextMenu.target = menu;
    CloseTop(true);
    return true;
}

bool MenuManager::TopMayClose() const {
    // The stack must not be empty here; callers test that first.
    const engine::Ref<BaseMenu>& top = _menuStack.back();
    return !top || top->CurrentState() == BaseMenu::State::Open;
}

void MenuManager::CloseTop(bool animation) {
    // A copy, because EndPop may remove the stack entry while this method still uses the menu.
    const engine::Ref<BaseMenu> top = _menuStack.back();
    if (!top) {
        // A destroyed top has nothing to toggle, so the pop continues at once.
        EndPop(false, {});
    } else if (animation) {
        // A refusal answers EndPop at once.
        (void)top->SetEnabledWithAnimation(false, Callback(&MenuManager::EndPop));
    } else {
        top->SetEnabled(false);
        EndPop(true, {});
    }
}

void MenuManager::PushEnd(bool completed, engine::Any) {
    if (!completed && !_menuStack.empty()) {
        // The pushed menu went away while opening: it leaves the stack, the menu beneath is
        // the top again.
        _menuStack.pop_back();
        Restore(TopMenu(), true);
    }
    FireTransitionEnd();
}

// `completed` is false when the closing menu went away meanwhile; it leaves the stack all the
// same, so the pop goes on and its transition ends.
void MenuManager::EndPop(bool, engine::Any) {
    // The entry goes first, so that below, top is the menu beneath the closed one.
    if (!_menuStack.empty()) _menuStack.pop_back();
    const engine::Ref<BaseMenu> top = TopMenu();
    switch (_nextMenu.mode) {
        case NextMode::Replace: {
            // Copied because Reset clears the target. The reset comes before the push so that no
            // later pop inherits Replace.
            const engine::Ref<BaseMenu> next = _nextMenu.target;
            _nextMenu.Reset();
            // The callback is passed as a copy. If PushMenu refuses, _transitionEnd still holds
            // it, and FireTransitionEnd below can report the end.
            if (!PushMenu(next, _transitionEnd, true)) {
                Restore(top, true);
                FireTransitionEnd();
            }
            break;
        }
        case NextMode::PopUntil: {
            // No focus yet, since this menu may be closed next. With A, B, C stacked and target A,
            // closing C leads here with B on top, PopUntil closes B, and the next EndPop finds A
            // and finishes.
            Restore(top, false);
            const bool reached = _nextMenu.target ? top == _nextMenu.target : _menuStack.empty();
            // The nested call takes over the callback and may already have finished the whole
            // chain when it returns, so nothing may follow it but the break.
            if (!reached && PopUntil(_nextMenu.target, _transitionEnd, true)) break;
            // Reached, or nothing more can be popped (the target is not on the stack).
            _nextMenu.Reset();
            FireTransitionEnd();
            // Focus comes after the end callback here, whereas a plain pop restores it before.
            if (top) top->OnFocusChange(true);
            break;
        }
        case NextMode::None:
            Restore(top, true);
            FireTransitionEnd();
            break;
    }
}

void MenuManager::Restore(const engine::Ref<BaseMenu>& menu, bool focus) {
    // Covers both an emptied stack and a menu that was destroyed.
    if (!menu) return;
    menu->SetInteractable(true);
    if (focus) menu->OnFocusChange(true);
}

void MenuManager::FireTransitionEnd() {
    if (_transitionEnd.IsEmpty()) return;
    // The field is emptied before the call, so a callback that starts another transition can store
    // its own without it being erased afterwards.
    const TransitionEnd end = std::exchange(_transitionEnd, {});
    end.Invoke(engine::RefTo(this));
}

void MenuManager::EnsureRegistration(const engine::Ref<BaseMenu>& menu) {
    if (!menu) engine::ThrowNullReference();
    const engine::Ref<MenuManager>& owner = menu->MenuManager();
    if (owner && owner.Get() != this)
        throw engine::InvalidOperationException(
            "One instance of Vodre.UI.BaseMenu cannot be registered two different instances "
            "ofVodre.UI.MenuManager.");
    menu->SetMenuManager(engine::RefTo(this));
    // Registering the same menu again keeps a single entry.
    if (FindRegistered(menu) == _registeredMenus.end()) _registeredMenus.push_back(menu);
}

bool MenuManager::Unregister(const engine::Ref<BaseMenu>& menu) {
    const auto it = FindRegistered(menu);
    if (it == _registeredMenus.end()) return false;
    // The menu keeps its reference to this manager, so EnsureRegistration of another manager still
    // refuses it while this one exists.
    _registeredMenus.erase(it);
    return true;
}

void MenuManager::OnDestroy() {
    for (int32_t i = 0; !extraMenus.IsNull() && i < extraMenus.Count(); ++i) {
        // EnsureInit does not register what it makes, so instances are added here; entries never
        // instantiated are skipped.
        if (const engine::Ref<BaseMenu>& instance = extraMenus[i].Instance())
            EnsureRegistration(instance);
    }
    // The list is taken out first, so an Unregister call during destruction cannot disturb the
    // loop.
    for (const engine::Ref<BaseMenu>& menu : std::exchange(_registeredMenus, {})) {
        if (menu) engine::Object::Destroy(menu->GetGameObject());
    }
}

std::vector<engine::Ref<BaseMenu>>::iterator MenuManager::FindRegistered(
    const engine::Ref<BaseMenu>& menu) {
    return std::find_if(
        _registeredMenus.begin(), _registeredMenus.end(),
        [&](const engine::Ref<BaseMenu>& m) { return m.RawObject() == menu.RawObject(); });
}

RoutineManager::RoutineFinish MenuManager::Callback(void (MenuManager::*method)(bool,
                                                                                engine::Any)) {
    // Captures a reference instead of a bare pointer: once the manager is destroyed, Get gives
    // null and a late callback does nothing.
    return [self = engine::RefTo(this), method](bool completed, engine::Any data) {
        if (MenuManager* manager = self.Get()) (manager->*method)(completed, std::move(data));
    };
}

}  // namespace UI
