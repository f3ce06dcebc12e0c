/*
 * Carries out purchases and equipping for shop menus and passes back presses to the action that
 * was set. The game context is reached through the menu manager, and the progress record through
 * that context. BuyItem and EquipItem change the record first, then save it, then raise their
 * events, so listeners run after the save call. A broken setup throws, while an ordinary refusal
 * returns false.
 */
#include "shell/market/base_market_menu.h"

#include <string>

#include "engine/base/errors.h"
#include "engine/math/mathf.h"
#include "shell/economy/ui_money_extension.h"
#include "shell/flow/menu_manager.h"

REFLECT_DEFINE(BaseMarketMenu)

namespace {

/// The full type name of the catalogue class, as errors name it.
constexpr const char* kMarketItemSetTypeName = "Vodre.VarivAdovovOzozu.ItemSet";

}  // namespace

void BaseMarketMenu::Awake() {
    BaseMenu::Awake();
    if (backButton)
        backButton->onClick += engine::Action<>::Handler::Bind(this, &BaseMarketMenu::ExecuteBack);
}

void BaseMarketMenu::ExecuteBack() {
    if (backButtonAction.Count() > 0) backButtonAction.Invoke(engine::RefTo(this));
}

engine::Ref<AGameContext> BaseMarketMenu::GameContext() const {
    const auto flow = MenuManager().As<VarivAdovovOzozu::UI::MenuManager>();
    return flow ? flow->Context() : engine::Ref<AGameContext>();
}

// Callers change the returned record and then pass the same pointer to SaveValues, which hands it
// to the save file.
std::shared_ptr<AGameContext::Progress> BaseMarketMenu::GetSaveData() const {
    const engine::Ref<AGameContext> context = GameContext();
    const auto progress = context ? context->GameProgressValue() : nullptr;
    if (!progress) engine::ThrowNullReference();
    return progress;
}

void BaseMarketMenu::SaveValues(const std::shared_ptr<AGameContext::Progress>& progress) const {
    const engine::Ref<AGameContext> context = GameContext();
    if (!context || !context->GameProgress()) engine::ThrowNullReference();
    context->GameProgress()->SaveValue(progress);
}

bool BaseMarketMenu::BuyItem(const engine::Ref<ItemSet>& set, int32_t id, int32_t quantity,
                             bool equip, float costOverride, int32_t rank) {
    if (quantity < 1) throw engine::ArgumentException("Invalid quantity given.");
    if (!set || !set->items) engine::ThrowNullReference();
    const engine::Ref<AGameContext> context = GameContext();
    if (!context) engine::ThrowNullReference();
    const auto flow = MenuManager().As<VarivAdovovOzozu::UI::MenuManager>();
    engine::Ref<WalletComponent> wallet;
    // Outside a level the wallet stays empty and is passed on that way; the payment module's
    // answer then decides.
    if (const engine::Ref<LevelPlayer> level = flow ? flow->CurrentLevel() : nullptr)
        (void)UIMoneyExtension::TryGetMainWallet(level, wallet);
    const auto progress = GetSaveData();
    const std::shared_ptr<ItemSet::Item>& item = (*set->items)[id];
    if (!item) engine::ThrowNullReference();

    // An override is the total price, not a unit price: for quantity 3, an override of 20 costs
    // 20, while an override of -1 with an item cost of 50 gives 150.
    const float cost =
        costOverride >= 0.0f
            ? costOverride
            : static_cast<float>(engine::Mathf::MultiplySaturated(quantity, item->GetCost(rank)));
    if (cost > 0.0f && cost > static_cast<float>(paymentModule.GetCurrent(*context))) return false;
    if (buyEffect) (void)buyEffect->Play();

    // A payment is a negative change in whole units, with the fraction cut off towards zero: a
    // cost of 19.9 becomes -19.
    const int32_t payment = -engine::Mathf::TruncToInt(cost);
    const std::string source = item->name + "_Purchase";
    bool equipped = false;
    if (set->stackable) {
        // Payment comes before the record changes, so a refusal here leaves the record as it was.
        if (!paymentModule.Change(*context, wallet, source, payment)) return false;
        (void)progress->GetQuantityItemSet(*set)->AddItem(id, quantity);
    } else {
        const auto owned = progress->GetItemSet(*set);
        // Ownership is tested before paying, so trying to buy an owned item again is not charged.
        if (owned->HasItem(id)) return false;
        if (!paymentModule.Change(*context, wallet, source, payment)) return false;
        (void)owned->AddItem(id);
        if (equip) {
            owned->SetEquippedItem(id);
            equipped = true;
        }
    }
    SaveValues(progress);
    onItemBought.Invoke(set, id);
    if (equipped) onItemEquipped.Invoke(set, id);
    return true;
}

bool BaseMarketMenu::EquipItem(const engine::Ref<ItemSet>& set, int32_t id) {
    if (!set) engine::ThrowNullReference();
    if (set->stackable)
        throw engine::InvalidOperationException(
            std::string("Cannot equip an item from a stackable ") + kMarketItemSetTypeName + ".");
    const auto progress = GetSaveData();
    const auto owned = progress->GetItemSet(*set);
    // Equipping the item that is already equipped neither saves nor raises the event.
    if (owned->EquippedItem() == id) return false;
    owned->SetEquippedItem(id);
    SaveValues(progress);
    onItemEquipped.Invoke(set, id);
    return true;
}
