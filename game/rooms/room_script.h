// RoomScript: the behaviour of a placed room, the unit of its spawner. While locked (rank 0)
// its blockers close it; once unlocked (rank 1) its upgrade panel shows and its income updater
// pays. What it pays per payment and how often comes from the room's furniture income and two
// upgrade levels (items 0 and 1 of the room's own copy of its upgrade item set), bought in the
// level's upgrade menu or obtained for a rewarded advert.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/text.h"
#include "foundation/pools/reusable_item.h"
#include "game/dropzones/item_drop_zone.h"
#include "game/player/character_trigger_action_delayer.h"
#include "game/rooms/income_updater.h"
#include "game/rooms/room_spawner_component.h"
#include "idle/units/unit_spawner_component.h"
#include "shell/economy/item_group_data.h"
#include "shell/economy/item_set.h"
#include "shell/market/incremental_menu.h"
#include "shell/menus/ui_item.h"

/// A value that grows by a step per level.
struct UpgradableValue {
    float baseValue = 0.0f;
    float valuePerLevel = 0.0f;
    int32_t CurrentLevel = 0;

    float CurrentValue() const {
        return baseValue + valuePerLevel * static_cast<float>(CurrentLevel);
    }

    REFLECT_STRUCT(UpgradableValue, baseValue, valuePerLevel, NONSERIALIZED(CurrentLevel))
};

class RoomScript : public engine::Behaviour, public IUnit, public IncrementalMenu::IAddHandler {
public:
    static constexpr const char* c_tag = "Room";

    /// The room's upgrade levels, their texts and its payments.
    class UpgradeModule {
    public:
        static constexpr const char* c_menuKey = "room_upgrade_man";

        /// A text shown through a composite format of one argument.
        struct TextRef {
            engine::Ref<engine::Text> text;
            std::string format = "{0}";

            void Show(double value) const;
            REFLECT_STRUCT(RoomScript::UpgradeModule::TextRef, text, format)
        };

        /// Where the player opens the upgrade menu.
        engine::Ref<engine::Collider> upgradeMenuTrigger;
        /// Item 0: the income-amount upgrade; item 1: the income-speed upgrade.
        engine::Ref<ItemSet> itemSet;
        engine::Ref<IncrementalMenu> menuRes;
        /// Opens the menu for the player standing still in the trigger.
        std::shared_ptr<CharacterTriggerActionDelayer> popupDelayer =
            std::make_shared<CharacterTriggerActionDelayer>();
        TextRef incomeAmountText;
        TextRef incomeCooldownText;
        /// Payments per second.
        UpgradableValue incomeSpeed;
        /// Factor on the room's furniture income.
        UpgradableValue incomeMultiplayer;
        engine::Ref<IncomeUpdater> incomeUpdater;

        /// Sets the module up for `room` with prices scaled by `costMultiplier`: the stack keeps
        /// its money under the unit key + "Upg", the room gets its own copy of the item set, and
        /// standing still in the trigger opens the level's one upgrade menu.
        void Initialize(RoomScript& room, float costMultiplier);
        /// Reads the saved levels and recomputes the cadence, the amount and their texts.
        void UpdateIncrementals();
        /// The same, then the menu's texts.
        void UpdateIncrementals(int32_t index);
        /// Opens the level's upgrade menu for this room; nothing while it shows or when the menu
        /// stack refuses it.
        void OpenUpgradeMenu();
        /// Lets go of `menu` and pops it; its close button calls this.
        void CloseMenu(engine::Ref<IncrementalMenu> menu);

        const engine::Ref<ItemSet>& ReelItemSet() const { return _reelItemSet; }
        const engine::Ref<ItemGroupData>& GroupData() const { return _groupData; }
        const engine::Ref<IncrementalMenu>& Menu() const { return _menu; }
        float BaseIncome = 0.0f;

        REFLECT(RoomScript::UpgradeModule, upgradeMenuTrigger, itemSet, menuRes, popupDelayer,
                incomeAmountText, incomeCooldownText, incomeSpeed, incomeMultiplayer, incomeUpdater)

    private:
        void RefreshMenuTexts();
        /// Serves the trigger's entries and exits with the delayer, which opens the menu.
        void ServeTrigger(const engine::Ref<LevelPlayer>& player);

        engine::Ref<ItemSet> _reelItemSet;
        engine::Ref<ItemGroupData> _groupData;
        engine::Ref<RoomScript> _room;
        engine::Ref<IncrementalMenu> _menu;
        engine::Ref<UIItem> _menuExtension;
    };

    engine::Ref<engine::Transform> roomUnlockRoot;
    engine::Ref<engine::Transform> roomUpgradeRoot;
    /// Turned by the spawner's reverseTexts.
    engine::Array<engine::Ref<engine::Transform>> panelRoots = nullptr;
    engine::Ref<AReusableItem> roomOpeningParticle01;
    engine::Ref<AReusableItem> roomOpeningParticle02;
    engine::Ref<AReusableItem> newRoomParticle1;
    engine::Array<engine::Ref<engine::Text>> titles = nullptr;
    /// Draws the room outline.
    std::shared_ptr<ItemDropZone::VisualModule> sizeModule =
        std::make_shared<ItemDropZone::VisualModule>();
    /// Close the locked room.
    engine::Array<engine::Ref<engine::GameObject>> blockerObjects = nullptr;
    std::shared_ptr<UpgradeModule> upgradeModule = std::make_shared<UpgradeModule>();
    /// Raised with the room each time it becomes unlocked (also when restored unlocked).
    engine::Action<engine::Ref<RoomScript>> onUnlock;

    const std::string& Title() const { return _title; }
    /// The room's record; none before its spawner started it.
    RoomSpawnerComponent::Data* RoomData() const;

    /// The room of `collider` when its object is tagged "Room" and carries one.
    [[nodiscard]] static bool TryGet(const engine::Ref<engine::Collider>& collider,
                                     engine::Ref<RoomScript>& room);

    /// Sets the upgrade module up, then shows `title` in every title text.
    void Initialize(const std::string& title, float upgradeCostMultiplier);
    /// The furniture income changed: it becomes the base of the room's income.
    void UpdateIncome(int32_t income);
    /// The money on the room's stack and its income per second.
    void GetCashState(int32_t& totalCash, float& cashPerSecond) const;
    void RoomFinished();
    void NewRoomEffects();

    // IUnit: rank 0 locked, rank 1 unlocked; prices come from the ranks' cost overrides.
    UnitSpawnerComponent::Data* Spawner() const override { return _spawner; }
    void SetSpawner(UnitSpawnerComponent::Data* spawner) override { _spawner = spawner; }
    void SetLevel(int32_t level, bool initial) override;
    int32_t RankCount() const override { return 2; }
    std::shared_ptr<ItemCluster> GetDefaultCost(int32_t) override { return nullptr; }
    IUnitRank* GetRank(int32_t) override { return nullptr; }
    UpgradeStyle UpgradeStyleWhenMaxed() const override { return UpgradeStyle::Stop; }

    // Upgrade levels for a rewarded advert: always offered.
    bool ShouldOfferAdd(const engine::Ref<IncrementalMenu>& menu, const ItemSet::ItemPath& item,
                        int32_t level) override {
        return true;
    }
    void ShowAdd(const engine::Ref<IncrementalMenu>& menu, const ItemSet::ItemPath& item,
                 int32_t level, IncrementalMenu::AddResult result) override;

    /// Tags the object "Room".
    void Awake() override;

private:
    void SetVisibility(bool locked);

    UnitSpawnerComponent::Data* _spawner = nullptr;
    std::string _title;

    REFLECT_DERIVED(RoomScript, engine::Behaviour, roomUnlockRoot, roomUpgradeRoot, panelRoots,
                    roomOpeningParticle01, roomOpeningParticle02, newRoomParticle1, titles,
                    sizeModule, blockerObjects, upgradeModule)
};
