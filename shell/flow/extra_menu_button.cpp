/*
 * Swaps the button's screen for an extra menu by handing the flow a pop and an open to run in
 * turn, once the screen, the flow's state and the index have been checked.
 */
#include "shell/flow/extra_menu_button.h"

#include "shell/flow/menu_manager.h"
#include "shell/market/base_market_menu.h"

REFLECT_DEFINE(ExtraMenuButton)

void ExtraMenuButton::Awake() {
    if (button) button->onClick += engine::Action<>::Handler::Bind(this, &ExtraMenuButton::Open);
}

void ExtraMenuButton::Open() {
    using Flow = VarivAdovovOzozu::UI::MenuManager;
    const engine::Ref<BaseMenu> screen = GetComponent<BaseMenu>();
    const engine::Ref<Flow> flow = screen ? screen->MenuManager().As<Flow>() : nullptr;
    if (!flow || !flow->IsTopAndReady(screen) || flow->extraMenus.IsNull() || menuIndex < 0 ||
        menuIndex >= flow->extraMenus.Count())
        return;
    const engine::Ref<BaseMenu> menu = flow->extraMenus[menuIndex].InstanceSafe();
    if (!menu) return;
    if (const auto shop = menu.As<BaseMarketMenu>()) {
        // Assigned, not added, so repeated clicks leave a single back action.
        shop->backButtonAction = [flow](engine::Ref<BaseMarketMenu> m) {
            if (flow) flow->MarketToMain(m);
        };
    }
    // Both operations are queued before the flow consumes any, so the pop goes ahead of the open.
    flow->Enqueue({Flow::Operation::popUntil, Flow::ActionType::Null});
    flow->Enqueue({Flow::Operation::open, Flow::ActionType::CustomMenu, false, engine::Any(menu)});
    flow->ConsumeQueue();
}
