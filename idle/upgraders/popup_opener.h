// Popups that open while a character stands in a unit's zone. PopupOpener<T> shows the menu of
// its PopupReference when a tagged trigger enters (and the menu, when it is an IPopup, agrees)
// and hides it when any tagged trigger leaves. PopupReference<T> makes the menu from its
// template on first use, as a sub-menu of the game's menu manager.
#pragma once
#include <memory>
#include <string>

#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"
#include "idle/units/trigger_unit_extension.h"
#include "shell/context/base_level_player.h"
#include "shell/context/game_context.h"
#include "shell/flow/menu_manager.h"
#include "shell/menus/base_menu.h"
#include "shell/menus/sub_menu_manager.h"

/// A menu that a PopupOpener opens.
class IPopup {
public:
    virtual ~IPopup() = default;
    /// The tag of the triggers that open it.
    virtual const std::string& TriggerTag() const = 0;
    virtual bool ShouldOpen(TriggerUnitExtension& opener,
                            const engine::Ref<engine::Collider>& trigger) = 0;
    virtual void OnOpen(TriggerUnitExtension& opener) = 0;
    virtual void OnClose(TriggerUnitExtension& opener) = 0;
};

template <class T>
class PopupReference {
public:
    /// The menu template; none for no menu.
    engine::Ref<T> menuRes;

    /// The menu made from the template; none without a template or a manager.
    engine::Ref<T> GetInstance(const engine::Ref<UI::MenuManager>& menuManager) {
        EnsureLoad(menuManager);
        return _menu ? _menu->Menu() : engine::Ref<T>();
    }
    /// Makes the menu once, registered with `menuManager`, when a template is set.
    void EnsureLoad(const engine::Ref<UI::MenuManager>& menuManager) {
        if (!_menu && menuRes && menuManager)
            _menu = std::make_shared<SubMenuManager<T>>(menuRes, menuManager);
    }
    void SetVisibility(const engine::Ref<UI::MenuManager>& menuManager, bool visible) {
        EnsureLoad(menuManager);
        if (_menu) _menu->SetEnabled(visible);
    }

    REFLECT_STRUCT(PopupReference, menuRes)

private:
    std::shared_ptr<SubMenuManager<T>> _menu;
};

REFLECT_DEFINE_TEMPLATE((class T), PopupReference<T>)

template <class T = BaseMenu>
class PopupOpener : public TriggerUnitExtension {
public:
    static constexpr const char* c_tag = "PopupTrigger";

    PopupReference<T> reference;

    bool IsOpen() const { return _open; }
    IPopup* Popup() const { return _popupObject ? _popup : nullptr; }

protected:
    const std::string& TriggerTag() const override {
        static const std::string tag = c_tag;
        return Popup() ? Popup()->TriggerTag() : tag;
    }

    void Initialize(IUnit* unit) override {
        const engine::Ref<BaseLevelPlayer<>> player =
            unit && unit->Spawner() ? unit->Spawner()->Player() : engine::Ref<BaseLevelPlayer<>>();
        _context = player ? player->Context() : engine::Ref<AGameContext>();
        const engine::Ref<T> menu = reference.GetInstance(Manager());
        const engine::Ref<IPopup> popup = menu.template As<IPopup>();
        _popup = popup.Get();
        _popupObject = popup.AsObject();
    }

    void TriggerEntered(const engine::Ref<engine::Collider>& c, int32_t) override {
        if (_open || (Popup() && !Popup()->ShouldOpen(*this, c))) return;
        reference.SetVisibility(Manager(), true);
        if (Popup()) Popup()->OnOpen(*this);
        _open = true;
    }

    // Any tagged trigger that leaves closes the popup, even while others stay inside.
    void TriggerExited(const engine::Ref<engine::Collider>&, int32_t) override {
        if (!_open) return;
        reference.SetVisibility(Manager(), false);
        if (Popup()) Popup()->OnClose(*this);
        _open = false;
    }

private:
    engine::Ref<UI::MenuManager> Manager() const {
        return _context ? engine::Ref<UI::MenuManager>(_context->MenuManager())
                        : engine::Ref<UI::MenuManager>();
    }

    IPopup* _popup = nullptr;
    engine::Ref<engine::Object> _popupObject;
    engine::Ref<AGameContext> _context;
    bool _open = false;

    REFLECT_DERIVED(PopupOpener, TriggerUnitExtension, reference)
};

REFLECT_DEFINE_TEMPLATE((class T), PopupOpener<T>)
