// WalletComponent: a character's money, a bag of currency units over a stackable item set. A
// persistent wallet mirrors its whole content into the saved progress (the set's quantity
// record) after every change and reports signed money transactions to the game context's
// money hook. The wallet lives under the level's level player and initializes when it starts;
// its object carries the tag "WalletComponent", by which trigger zones recognise it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"
#include "level/runtime/level_set.h"
#include "shell/context/base_level_player.h"
#include "shell/economy/item_cluster.h"
#include "shell/economy/item_set.h"

class WalletComponent : public engine::Behaviour {
public:
    using ChangeEvent = engine::Action<engine::Ref<WalletComponent>>;

    /// The tag of the objects that carry a wallet.
    static constexpr const char* c_tag = "WalletComponent";

    /// The wallet is kept in the saved progress.
    bool persistent = false;
    /// The currencies; a stackable set.
    engine::Ref<ItemSet> moneyUnits;
    /// Raised with the wallet after every change.
    ChangeEvent onChange;

    /// The wallet on `collider`'s object when that object carries the wallet tag; else none
    /// and false.
    [[nodiscard]] static bool TryGet(const engine::Ref<engine::Collider>& collider,
                                     engine::Ref<WalletComponent>& wallet);
    /// Adds a wallet of `moneyUnits` to `object`, owned by `player`; it initializes when it
    /// starts.
    static engine::Ref<WalletComponent> Create(const engine::Ref<BaseLevelPlayer<>>& player,
                                               const engine::Ref<engine::GameObject>& object,
                                               const engine::Ref<ItemSet>& moneyUnits,
                                               bool persistent);

    bool Initialized() const { return _values != nullptr; }
    const engine::Ref<ItemSet>& CurrencySet() const { return moneyUnits; }
    /// A writable view of the amounts (no adding or removing).
    ListIndexer<ItemCluster::ItemContent> Items();
    /// Finds the owning level player (the nearest above the object) and makes the amounts,
    /// from the saved progress when persistent. An error when no level player is above.
    WalletComponent& EnsureInitialization();
    /// Whether `collider` belongs to the wallet's object.
    bool HasCollider(const engine::Ref<engine::Collider>& collider) const;

    // The operations below need an initialized wallet (NullReferenceException otherwise).

    /// Whether the wallet holds `moneyAmount`; false with `typeMismatch` for another set.
    bool HasEnough(const ItemCluster& moneyAmount, bool& typeMismatch) const;
    bool HasEnough(const ItemCluster::ItemContent& item) const;
    /// The amount of `currencyId`; 0 when absent.
    int32_t GetAmount(int32_t currencyId) const;
    /// Adds `money` (nothing, with `typeMismatch`, for another set), then saves and tells.
    void Add(const ItemCluster& money, bool& typeMismatch);
    /// Removes `money` when the wallet holds all of it, then saves and tells; false otherwise.
    [[nodiscard]] bool TryRemove(const ItemCluster& money, bool& typeMismatch);
    [[nodiscard]] bool TryRemove(const ItemCluster::ItemContent& item);
    /// Adds a positive count, or removes a negative one when the wallet holds that much, then
    /// saves, tells and (persistent, with a source) reports the transaction ("money", count,
    /// source). False, changing nothing, when the wallet holds less than a removal asks; a
    /// count of 0 does nothing and answers true.
    [[nodiscard]] bool Change(const ItemCluster::ItemContent& item, const std::string& source);

    /// Tags the object.
    void Awake() override;
    /// Initializes the wallet.
    void Start() override;

private:
    ItemCluster& Values() const;
    engine::Ref<AGameContext> Context() const;
    /// Saves the amounts of a persistent wallet, then raises onChange.
    void ChangeStep();

    std::shared_ptr<ItemCluster> _values;
    engine::Ref<BaseLevelPlayer<>> _player;

    REFLECT_DERIVED(WalletComponent, engine::Behaviour, persistent, moneyUnits, PRIVATE(_values),
                    PRIVATE(_player))
};
