// UI::MenuManager: the stack of open menus. The top is the active menu; menus beneath it stay
// open and visible but are neither interactable nor focused. One transition runs at a time: a
// push or pop is refused while the top is not Open, and the end of each accepted transition is
// reported once through the caller's callback. Every accepted transition ends, also when its
// menu goes away meanwhile or a pop-until target is not on the stack.
#pragma once
#include <vector>

#include "engine/core/any.h"
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/list.h"
#include "engine/reflect/reflect.h"
#include "foundation/timing/routine_manager.h"
#include "level/context/menu_manager_interface.h"
#include "shell/menus/base_menu.h"

class LevelPlayer;

namespace UI {

class MenuManager : public engine::Behaviour, public IMenuManager {
public:
    enum class NextMode { None = 0, Replace = 1, PopUntil = 2 };

    /// What the end of the current pop continues with.
    struct NextOp {
        NextMode mode = NextMode::None;
        engine::Ref<BaseMenu> target;
        void Reset() {
            mode = NextMode::None;
            target = nullptr;
        }
    };

    /// A menu made from its object template on first use.
    struct MenuReference {
        /// The menu's object template.
        engine::Ref<BaseMenu> menuRes;

        /// Instantiates the template when there is no instance yet and a template is set.
        void EnsureInit();
        /// The instance; none before EnsureInit.
        const engine::Ref<BaseMenu>& Instance() const { return _instance; }
        /// EnsureInit, then the instance.
        const engine::Ref<BaseMenu>& InstanceSafe() {
            EnsureInit();
            return _instance;
        }
        /// The existing instance as a T, without instantiating: none when there is none,
        /// InvalidCastException when it is not a T.
        template <class T>
        engine::Ref<T> GetTyped() const;

    private:
        engine::Ref<BaseMenu> _instance;
        REFLECT_STRUCT(UI::MenuManager::MenuReference, menuRes)
    };

    /// The one-shot callback of a transition; it receives the manager.
    using TransitionEnd = engine::Action<engine::Ref<MenuManager>>;

    /// Further menus that features reach by index.
    engine::List<MenuReference> extraMenus = nullptr;

    MenuManager();
    ~MenuManager() override;

    /// The level being played; none here (the screen flow answers its current level).
    virtual engine::Ref<LevelPlayer> CurrentLevel() const;
    /// Keeps `context` and reports no test mode.
    void StartGame(const engine::Ref<BaseGameContext<>>& context, bool& testMode) override;

    /// The root game context.
    const engine::Ref<BaseGameContext<>>& Context() const { return _context; }
    void SetContext(const engine::Ref<BaseGameContext<>>& context) { _context = context; }

    /// The top of the stack; none when the stack is empty.
    engine::Ref<BaseMenu> TopMenu() const;
    /// The stacked menus, bottom first.
    const std::vector<engine::Ref<BaseMenu>>& MenuStack() const { return _menuStack; }

    /// Prepares `menu` and opens it on top; the former top loses interactivity and focus but
    /// stays open. False (nothing changes, no callback) when the top is not Open.
    [[nodiscard]] bool PushMenu(const engine::Ref<BaseMenu>& menu, TransitionEnd onTransitionEnd,
                                bool animation);
    /// Closes `topMenu` and pops it; the new top regains interactivity and focus. False unless
    /// `topMenu` is the top and Open (a top that went away may always be popped).
    [[nodiscard]] bool PopMenuControlled(const engine::Ref<BaseMenu>& topMenu,
                                         TransitionEnd onTransitionEnd, bool animation);
    /// Pops menus until `target` is the top (none: until the stack is empty); the first close
    /// follows `animation`, the others are animated. When `target` is not on the stack every
    /// menu is popped. False when the stack is empty or its top is not Open.
    [[nodiscard]] bool PopUntil(const engine::Ref<BaseMenu>& target, TransitionEnd onTransitionEnd,
                                bool animation);
    /// Closes the top with its animation and then pushes `menu` with its animation. False when
    /// the stack is empty or its top is not Open.
    [[nodiscard]] bool ReplaceTopMenu(const engine::Ref<BaseMenu>& menu,
                                      TransitionEnd onTransitionEnd);

    /// Makes `menu` this manager's, to be destroyed with it. InvalidOperationException when the
    /// menu belongs to another manager; it then stays with that one.
    void EnsureRegistration(const engine::Ref<BaseMenu>& menu);
    /// Removes `menu` from the menus destroyed with the manager; false when it is not there.
    bool Unregister(const engine::Ref<BaseMenu>& menu);
    const std::vector<engine::Ref<BaseMenu>>& RegisteredMenus() const { return _registeredMenus; }

    /// Destroys the registered menus with the manager, the instances of extraMenus among them.
    void OnDestroy() override;

    /// Finish callback of a push's toggle: ends the transition (removing a menu that went away).
    void PushEnd(bool completed, engine::Any data);
    /// Finish callback of a pop's close: pops the top and continues as the pop asked.
    void EndPop(bool completed, engine::Any data);
    /// Calls the pending transition-end callback once, clearing it first.
    void FireTransitionEnd();

private:
    /// A finish callback that reaches `method` while this manager exists.
    RoutineManager::RoutineFinish Callback(void (MenuManager::*method)(bool, engine::Any));
    /// Whether the top may be closed: it is Open, or it went away.
    bool TopMayClose() const;
    /// Closes the top, animated or not; the close's end runs EndPop.
    void CloseTop(bool animation);
    /// The entry of `menu` among the registered menus (same object, alive or not).
    std::vector<engine::Ref<BaseMenu>>::iterator FindRegistered(const engine::Ref<BaseMenu>& menu);
    /// Gives `menu` (when it still exists) interactivity back and, with `focus`, the focus.
    static void Restore(const engine::Ref<BaseMenu>& menu, bool focus);

    std::vector<engine::Ref<BaseMenu>> _menuStack;
    TransitionEnd _transitionEnd;
    NextOp _nextMenu;
    std::vector<engine::Ref<BaseMenu>> _registeredMenus;
    engine::Ref<BaseGameContext<>> _context;

    REFLECT_DERIVED(UI::MenuManager, engine::Behaviour, extraMenus)
};

template <class T>
engine::Ref<T> MenuManager::MenuReference::GetTyped() const {
    if (!_instance) return {};
    engine::Ref<T> typed = _instance.template As<T>();
    if (!typed) engine::detail::ThrowInvalidCast();
    return typed;
}

}  // namespace UI
