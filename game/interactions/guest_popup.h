// GuestPopup: the menu in which the player chooses how to interact with a guest. It lists the
// options of the guest's current level, each shown by one of its variants (successive visits
// cycle through them); a premium option is unlocked by a rewarded advert. Closing reports the
// choice, or -1 when nothing was chosen, to the handle that opened it.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/array.h"
#include "engine/reflect/reflect.h"
#include "engine/render/sprite.h"
#include "engine/ui/selectable.h"
#include "game/interactions/guest_interactions.h"
#include "shell/menus/base_menu.h"
#include "shell/menus/menu_manager.h"
#include "shell/menus/ui_collection.h"
#include "shell/menus/ui_item.h"

class AGameContext;

class GuestPopup : public BaseMenu {
public:
    /// Who opened the popup and hears the choice.
    class IHandle {
    public:
        virtual ~IHandle() = default;
        /// The chosen option and the variant shown for it; -1 and an empty interaction when
        /// the popup closed without a choice.
        virtual void OnClose(int32_t index,
                             const GuestInteractions::CustomInteraction& interaction) = 0;
    };

    /// Template 0 is the standard option cell, template 1 the premium one.
    UICollection<UIItem> options;
    engine::Ref<engine::Button> closeButton;
    /// Option backgrounds: entry 0 for standard options, entry level + 1 (capped at the last)
    /// for premium ones.
    engine::Array<engine::Ref<engine::Sprite>> bgSprites = nullptr;

    /// Shows `levelOptions` for the `openCount`-th visit of a guest at `level` and pushes the
    /// popup on `manager`'s stack, animated; `handle` hears the close. ArgumentException for an
    /// option without variants; NullReferenceException without a manager.
    void Open(const engine::Ref<UI::MenuManager>& manager,
              const engine::Array<GuestInteractions::InteractionOption>& levelOptions,
              int32_t openCount, int32_t level, const engine::Ref<IHandle>& handle);
    /// A click on an option cell: a standard option is chosen at once; a premium one after its
    /// rewarded advert was claimed, the popup staying non-interactive meanwhile.
    void OnClick(engine::Ref<UIItem> cell, int32_t button);
    /// Pops the popup and, once it is closed, reports the choice to the handle (once).
    void CloseAction();

    /// The chosen option; -1 for none.
    int32_t SelectedIndex() const { return _selectedIndex; }
    /// The variant shown for each option, in option order.
    const std::vector<GuestInteractions::CustomInteraction>& ShownVariants() const {
        return _selectedInteractions;
    }

private:
    void Select(int32_t index);
    void ClosedEnd(engine::Ref<UI::MenuManager> manager);

    std::vector<GuestInteractions::CustomInteraction> _selectedInteractions;
    engine::Ref<UI::MenuManager> _manager;
    engine::Ref<AGameContext> _context;
    engine::Array<GuestInteractions::InteractionOption> _interactionLevel = nullptr;
    engine::Ref<IHandle> _handle;
    int32_t _selectedIndex = -1;

    REFLECT_DERIVED(GuestPopup, BaseMenu, options, closeButton, bgSprites)
};
