/*
 * Runs a placed room: its lock, its income and its upgrade menu. Initialize prepares the upgrade
 * module, and SetLevel then opens or closes the room and switches its payments. Changes of
 * furniture income, upgrade level or lock state meet in UpdateIncrementals, which derives the
 * cadence and amount for the IncomeUpdater. The menu object is shared through the level player, so
 * a room hooks its handlers up when it opens the menu and CloseMenu takes them off again. Much of
 * this needs the spawner's record and does nothing without it.
 */
#include "game/rooms/room_script.h"

#include <cmath>
#include <limits>

#include "engine/assets/instantiate.h"
#include "engine/core/text_format.h"
#include "engine/core/time.h"
#include "foundation/relays/contact_relays.h"
#include "game/cargo/cargo_level.h"
#include "game/context/cargo_analytics.h"
#include "shell/context/base_level_player.h"
#include "shell/context/game_context.h"
#include "shell/flow/menu_manager.h"

REFLECT_DEFINE(UpgradableValue)
REFLECT_DEFINE(RoomScript)
REFLECT_DEFINE(RoomScript::UpgradeModule)
REFLECT_DEFINE(RoomScript::UpgradeModule::TextRef)

namespace {

void RoomShow(const engine::Ref<engine::Transform>& root, bool shown) {
    if (root) root->GetGameObject()->SetActive(shown);
}

}  // namespace

// ---- upgrade module ---------------------------------------------------------------------------

void RoomScript::UpgradeModule::TextRef::Show(double value) const {
    if (text) text->SetText(engine::Format(format, value));
}

void RoomScript::UpgradeModule::Initialize(RoomScript& room, float costMultiplier) {
    if (!_room) _room = engine::Ref<RoomScript>(&room);
    RoomSpawnerComponent::Data* data = room.RoomData();
    if (!data) return;
    const auto player = data->Player();
    const auto context = player ? player->Context() : nullptr;
    const std::string& key = data->UniqueId();
    if (incomeUpdater && incomeUpdater->stack && context)
        (void)incomeUpdater->stack->TrySetPersistent(context, key + "Upg");
    if (itemSet) {
        // The prices below are scaled in place, so they need a copy. On a shared set the factors
        // would pile up: two rooms with factor 2 would turn a cost of 100 into 200 and then 400.
        _reelItemSet = engine::Instantiate(itemSet);
        _reelItemSet->SetName(itemSet->Name() + key);
        for (auto items = _reelItemSet->items->GetPairEnumerator(); items.MoveNext();) {
            ItemSet::Item& item = *items.Current().second;
            item.cost = CargoLevel::RoundMoney(static_cast<double>(item.cost) * costMultiplier);
            item.costIncreaseForLevel *= costMultiplier;
        }
        // Wraps the copied set in a single rule, giving the group data that OpenUpgradeMenu hands
        // to the menu's Prepare.
        ItemGroupData::RuleSet rules;
        rules.name = _reelItemSet->Name();
        rules.selectMode = ItemGroupData::SelectMode::FirstAvailable;
        ItemGroupData::Rule rule;
        rule.set = _reelItemSet;
        rule.label = -1;
        rule.value = 0;
        rules.rules = {rule};
        _groupData = ItemGroupData::Create({rules});
    }
    if (menuRes && player) {
        const engine::Any menuKey{std::string(c_menuKey)};
        // The first room to get here creates the menu and stores it on the player; later rooms
        // find it under the same key. An entry that holds no menu is replaced.
        if (!player->TryGetExtra(menuKey, _menu) || !_menu) {
            _menu = engine::Instantiate(menuRes, player->GetTransform(), false);
            player->SetExtra(menuKey, engine::Any(_menu));
        }
        _menuExtension = _menu->GetComponent<UIItem>();
    }
    if (player) ServeTrigger(player);
    UpdateIncrementals();
}

void RoomScript::UpgradeModule::ServeTrigger(const engine::Ref<LevelPlayer>& player) {
    if (!popupDelayer) return;
    // The action reaches the room only while it exists.
    popupDelayer->Activate(player, [room = _room] {
        if (room && room->upgradeModule) room->upgradeModule->OpenUpgradeMenu();
    });
    // A character already inside when the room starts is served only once it comes again.
    popupDelayer->SetIgnoreUntil(engine::Time::TimeSeconds() +
                                 2.0f * engine::Time::FixedDeltaTime());
    // Routed last, so contacts reach a delayer that is already activated and has its ignore time
    // set. With a fixed step of 0.02 s that time ends 0.04 s from now.
    TriggerCallbacks::Route(upgradeMenuTrigger, popupDelayer);
}

void RoomScript::UpgradeModule::UpdateIncrementals() {
    RoomSpawnerComponent::Data* data = _room ? _room->RoomData() : nullptr;
    if (!data) return;
    const auto player = data->Player();
    const auto context = player ? player->Context() : nullptr;
    // Without a context or an item set, the levels keep the values they had.
    if (context && _reelItemSet) {
        incomeMultiplayer.CurrentLevel =
            IncrementalMenu::GetIncrementalLevel(*context, ItemSet::ItemPath(_reelItemSet, 0));
        incomeSpeed.CurrentLevel =
            IncrementalMenu::GetIncrementalLevel(*context, ItemSet::ItemPath(_reelItemSet, 1));
    }
    // A room without speed pays nothing, rather than dividing by 0.
    const float speed = incomeSpeed.CurrentValue();
    // A speed of 0.25 payments per second gives a cooldown of 4 s. The infinite value goes through
    // to the IncomeUpdater, whose finite checks then hold back payment.
    const float cooldown = speed > 0.0f ? 1.0f / speed : std::numeric_limits<float>::infinity();
    if (incomeUpdater) {
        incomeUpdater->SetIncomeCooldown(cooldown);
        // A factor of 1.5 on a base income of 200 gives 300 per payment. The text below reads this
        // stored amount, so it shows the rounded figure that is really paid.
        incomeUpdater->IncomeAmount = CargoLevel::RoundMoney(
            static_cast<double>(incomeMultiplayer.CurrentValue() * BaseIncome));
    }
    incomeAmountText.Show(incomeUpdater ? incomeUpdater->IncomeAmount : 0);
    // Rounded to two decimals for display only: a speed of 3 shows 0.33 while the updater keeps
    // the full value.
    incomeCooldownText.Show(std::isfinite(cooldown) ? std::round(cooldown * 100.0) / 100.0
                                                    : static_cast<double>(cooldown));
}

void RoomScript::UpgradeModule::UpdateIncrementals(int32_t) {
    // The index isn't needed because both levels are read again. The menu texts come second, as
    // they copy strings that this call has just written.
    UpdateIncrementals();
    RefreshMenuTexts();
}

void RoomScript::UpgradeModule::RefreshMenuTexts() {
    if (!_menuExtension || !_room) return;
    engine::Ref<engine::Text> text;
    if (_menuExtension->TryGetText(0, text)) text->SetText(_room->Title());
    // Reuses the room's own income texts, so menu and panel show the same figures. A missing text
    // counts as empty.
    if (_menuExtension->TryGetText(1, text))
        text->SetText((incomeAmountText.text ? incomeAmountText.text->GetText() : "") + " " +
                      (incomeCooldownText.text ? incomeCooldownText.text->GetText() : ""));
}

void RoomScript::UpgradeModule::OpenUpgradeMenu() {
    RoomSpawnerComponent::Data* data = _room ? _room->RoomData() : nullptr;
    // The menu may be showing for another room, and setting it up again here would switch it under
    // the player.
    if (!_menu || !data || _menu->GetGameObject()->ActiveSelf()) return;
    const auto player = data->Player();
    const auto context = player ? player->Context() : nullptr;
    const auto& flow = context ? context->MenuManager() : nullptr;
    if (!flow) return;
    // Set on every opening, because the shared menu may still hold the values of the room that
    // used it last.
    _menu->SetMenuManager(flow);
    _menu->SetLevelPlayer(player);
    _menu->SetAddHandler(_room);
    RefreshMenuTexts();
    _menu->Prepare(_groupData);
    // Handlers are attached only once the push is accepted, so a refused menu gets none from this
    // room.
    if (!flow->PushMenu(_menu, nullptr, true)) return;
    const auto updated = engine::Action<int32_t>::Handler::Bind(
        this, static_cast<void (UpgradeModule::*)(int32_t)>(&UpgradeModule::UpdateIncrementals));
    _menu->onIncrementalUpdate -= updated;
    _menu->onIncrementalUpdate += updated;
    // Clearing drops whatever close handler another room left, so that closing runs only this
    // module's CloseMenu.
    _menu->handleClose.Clear();
    _menu->handleClose += engine::Action<engine::Ref<IncrementalMenu>>::Handler::Bind(
        this, &UpgradeModule::CloseMenu);
}

void RoomScript::UpgradeModule::CloseMenu(engine::Ref<IncrementalMenu> menu) {
    if (!menu) return;
    menu->handleClose.Clear();
    // Without this, a later purchase made for another room in the shared menu would still call
    // this module. Detaching happens even when there is no manager to pop the menu.
    menu->onIncrementalUpdate -= engine::Action<int32_t>::Handler::Bind(
        this, static_cast<void (UpgradeModule::*)(int32_t)>(&UpgradeModule::UpdateIncrementals));
    if (const auto& manager = menu->MenuManager())
        (void)manager->PopMenuControlled(menu, nullptr, true);
}

// ---- room -------------------------------------------------------------------------------------

RoomSpawnerComponent::Data* RoomScript::RoomData() const {
    // Null when no spawner is set or it is of another kind; callers treat both as a room without a
    // record.
    return dynamic_cast<RoomSpawnerComponent::Data*>(_spawner);
}

bool RoomScript::TryGet(const engine::Ref<engine::Collider>& collider,
                        engine::Ref<RoomScript>& room) {
    // Emptied first, so a failed lookup can't leave the caller with an earlier room.
    room = {};
    if (!collider || !collider->GetGameObject()->CompareTag(c_tag)) return false;
    room = collider->GetComponent<RoomScript>();
    return static_cast<bool>(room);
}

void RoomScript::Initialize(const std::string& title, float upgradeCostMultiplier) {
    if (upgradeModule) upgradeModule->Initialize(*this, upgradeCostMultiplier);
    _title = title;
    for (int32_t i = 0; i < titles.LengthOrZero(); ++i)
        if (titles[i]) titles[i]->SetText(title);
}

void RoomScript::UpdateIncome(int32_t income) {
    if (!upgradeModule) return;
    // The new base takes effect at once, even for a payment already pending, because the updater
    // reads its amount when it pays.
    upgradeModule->BaseIncome = static_cast<float>(income);
    upgradeModule->UpdateIncrementals();
}

void RoomScript::GetCashState(int32_t& totalCash, float& cashPerSecond) const {
    totalCash = 0;
    cashPerSecond = 0.0f;
    if (upgradeModule && upgradeModule->incomeUpdater)
        upgradeModule->incomeUpdater->GetCashValues(totalCash, cashPerSecond);
}

void RoomScript::RoomFinished() {
    if (roomOpeningParticle01) (void)roomOpeningParticle01->Play();
    if (roomOpeningParticle02) (void)roomOpeningParticle02->Play();
}

void RoomScript::NewRoomEffects() {
    if (newRoomParticle1) (void)newRoomParticle1->Play();
}

void RoomScript::SetLevel(int32_t level, bool initial) {
    // `initial` holds back only the effects; the lock state is applied either way, so a restored
    // room also opens and raises `onUnlock`.
    if (!initial) NewRoomEffects();
    SetVisibility(level == 0);
}

void RoomScript::SetVisibility(bool locked) {
    for (int32_t i = 0; i < blockerObjects.LengthOrZero(); ++i)
        if (blockerObjects[i]) blockerObjects[i]->SetActive(locked);
    RoomShow(roomUpgradeRoot, !locked);
    RoomSpawnerComponent::Data* data = RoomData();
    const auto player = data ? data->Player() : nullptr;
    // Enabling schedules the first payment with the stored cooldown, and UpdateIncrementals below
    // can then bring it forward. With 5 s stored and 4 s computed, it comes after 4 s.
    if (upgradeModule && upgradeModule->incomeUpdater)
        upgradeModule->incomeUpdater->SetEnabled(player ? player->Context() : nullptr, !locked);
    if (locked) return;
    if (upgradeModule) upgradeModule->UpdateIncrementals();
    // Raised last, so listeners find the panel shown and the income up to date.
    onUnlock.Invoke(engine::Ref<RoomScript>(this));
}

void RoomScript::ShowAdd(const engine::Ref<IncrementalMenu>& menu, const ItemSet::ItemPath& item,
                         int32_t level, IncrementalMenu::AddResult result) {
    RoomSpawnerComponent::Data* data = RoomData();
    const auto player = data ? data->Player() : nullptr;
    const auto context = player ? player->Context() : nullptr;
    if (!context) {
        // The caller gets its answer on this path too, instead of waiting for an advert that was
        // never requested.
        result(false);
        return;
    }
    const engine::Ref<CargoAnalytics> analytics = CargoAnalytics::Get(*context);
    // The callback captures copies of `analytics` and `result` but not the room, so it doesn't
    // depend on the room still existing when the answer comes.
    analytics->incrementalEvent.ShowRewardedAdd(
        [analytics, result](AGameContext::ClaimResult answer) {
            const bool claimed = answer == AGameContext::ClaimResult::Claimed;
            result(claimed);
            if (claimed) analytics->incrementalClaimedEvent.FireEvent({}, -1);
        });
}

// TryGet rejects objects without this tag, so the room can't be found through its collider before
// this has run.
void RoomScript::Awake() { GetGameObject()->SetTag(c_tag); }
