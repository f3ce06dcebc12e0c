// SubMenuManager<T>: a menu shown beside a parent menu, outside the menu stack. It is open while
// its owner wants it and the parent (when there is one) is Open, and follows every change of
// the parent's state; toggles are animated, one at a time, and a change wanted meanwhile is
// applied when the running toggle ends. It never changes the stack's top or focus.
#pragma once
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/assets/instantiate.h"
#include "engine/base/errors.h"
#include "shell/menus/base_menu.h"
#include "shell/menus/menu_manager.h"

template <class T>
class SubMenuManager {
    static_assert(std::is_base_of_v<BaseMenu, T>, "a sub-menu is a BaseMenu");

public:
    /// Makes an instance of `menuRes`, registered with `manager` (destroyed with it).
    SubMenuManager(const engine::Ref<T>& menuRes, const engine::Ref<UI::MenuManager>& manager)
        : _self(std::make_shared<SubMenuManager*>(this)) {
        if (!manager) engine::ThrowNullReference();
        Make(menuRes, manager);
    }
    /// Makes an instance of `menuRes` that follows `parentMenu`, registered with the parent's
    /// manager, which the parent must have.
    SubMenuManager(const engine::Ref<T>& menuRes, const engine::Ref<BaseMenu>& parentMenu)
        : _self(std::make_shared<SubMenuManager*>(this)) {
        if (!parentMenu || !parentMenu->MenuManager()) engine::ThrowNullReference();
        Make(menuRes, parentMenu->MenuManager());
        _parentMenu = parentMenu;
        _hasParent = true;
        _parentListener = [self = std::weak_ptr<SubMenuManager*>(_self)](engine::Ref<BaseMenu>,
                                                                         BaseMenu::State) {
            if (auto alive = self.lock()) (*alive)->UpdateCurrentStateDirect();
        };
        _parentMenu->onStateChange += _parentListener;
    }
    ~SubMenuManager() {
        if (BaseMenu* parent = _parentMenu.Get()) parent->onStateChange -= _parentListener;
    }
    SubMenuManager(const SubMenuManager&) = delete;
    SubMenuManager& operator=(const SubMenuManager&) = delete;

    /// The instance shown.
    const engine::Ref<T>& Menu() const { return _menu; }

    /// Whether the owner wants the sub-menu open; it opens only while the parent is Open.
    void SetEnabled(bool enabled) {
        if (enabled == _isMenuOpen) return;
        _isMenuOpen = enabled;
        UpdateCurrentStateDirect();
    }

    /// The running toggle ended: applies what is wanted now.
    void MenuAnimFinished(bool complete, engine::Any data) {
        _animPlaying = false;
        UpdateCurrentStateDirect();
    }

private:
    void Make(const engine::Ref<T>& menuRes, const engine::Ref<UI::MenuManager>& manager) {
        _menu = engine::Instantiate(menuRes);
        if (!_menu) engine::ThrowNullReference();
        manager->EnsureRegistration(_menu);
    }

    void UpdateCurrentStateDirect() {
        if (_animPlaying || !_menu) return;
        const bool parentOpen =
            !_hasParent || (_parentMenu && _parentMenu->CurrentState() == BaseMenu::State::Open);
        const bool wanted = _isMenuOpen && parentOpen;
        if (wanted == _isCurrentlyOpen) return;
        _animPlaying = true;
        _isCurrentlyOpen = wanted;
        if (wanted) _menu->Prepare();
        // A refusal answers at once, with success false.
        (void)_menu->SetEnabledWithAnimation(wanted, [self = std::weak_ptr<SubMenuManager*>(_self)](
                                                         bool complete, engine::Any data) {
            if (auto alive = self.lock()) (*alive)->MenuAnimFinished(complete, std::move(data));
        });
    }

    engine::Ref<T> _menu;
    bool _isMenuOpen = false;
    bool _animPlaying = false;
    engine::Ref<BaseMenu> _parentMenu;
    bool _isCurrentlyOpen = false;
    bool _hasParent = false;
    BaseMenu::OnStateChangeDelegate::Handler _parentListener;
    // Callbacks held by the menus point here weakly, so they do nothing once this is gone.
    std::shared_ptr<SubMenuManager*> _self;
};
