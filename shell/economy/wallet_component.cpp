/*
 * Holds currency counts in memory and keeps the saved record and the listeners in step with them.
 * Add, TryRemove and Change edit the counts and then go through ChangeStep, which saves a
 * persistent wallet before raising onChange. The counts exist only after EnsureInitialization, and
 * Values throws until then. Start calls it, but other code may call it earlier, since a repeated
 * call keeps the player and the counts already found.
 */
#include "shell/economy/wallet_component.h"

#include <limits>
#include <vector>

#include "engine/base/errors.h"
#include "shell/context/game_context.h"

REFLECT_DEFINE(WalletComponent)

bool WalletComponent::TryGet(const engine::Ref<engine::Collider>& collider,
                             engine::Ref<WalletComponent>& wallet) {
    wallet = nullptr;
    // The tag is checked before the component is looked up, so an object that has a wallet but not
    // the tag is refused.
    if (!collider || !collider->CompareTag(c_tag)) return false;
    wallet = collider->GetComponent<WalletComponent>();
    return static_cast<bool>(wallet);
}

engine::Ref<WalletComponent> WalletComponent::Create(const engine::Ref<BaseLevelPlayer<>>& player,
                                                     const engine::Ref<engine::GameObject>& object,
                                                     const engine::Ref<ItemSet>& moneyUnits,
                                                     bool persistent) {
    if (!object) engine::ThrowNullReference();
    engine::Ref<WalletComponent> wallet = object->AddComponent<WalletComponent>();
    // Setting the player here spares EnsureInitialization its search through the parents. All
    // three fields must be in place before that method runs, because it builds the counts from
    // them; Awake reads none of them.
    wallet->_player = player;
    wallet->moneyUnits = moneyUnits;
    wallet->persistent = persistent;
    return wallet;
}

void WalletComponent::Awake() { GetGameObject()->SetTag(c_tag); }

void WalletComponent::Start() { EnsureInitialization(); }

ListIndexer<ItemCluster::ItemContent> WalletComponent::Items() { return Values().Items(); }

WalletComponent& WalletComponent::EnsureInitialization() {
    if (!_player) {
        _player = GetComponentInParent<BaseLevelPlayer<>>();
        if (!_player)
            throw engine::Exception(
                "Instances of Vodre.IdleGame.WalletComponent must be instantiated under a "
                "Vodre.VarivAdovovOzozu.BaseLevelPlayer.");
    }
    if (!_values) {
        auto values = std::make_shared<ItemCluster>(moneyUnits);
        if (persistent) {
            const engine::Ref<AGameContext> context = Context();
            if (!context) engine::ThrowNullReference();
            values->UpdateFromItemSet(*context);
        }
        // Stored only once filled, so if the context is missing the wallet stays uninitialized and
        // a later call tries again.
        _values = std::move(values);
    }
    return *this;
}

bool WalletComponent::HasCollider(const engine::Ref<engine::Collider>& collider) const {
    // Compares the owning objects, so a collider on a child object does not match.
    return collider && collider->Owner() == Owner();
}

bool WalletComponent::HasEnough(const ItemCluster& moneyAmount, bool& typeMismatch) const {
    return Values().Contains(moneyAmount, typeMismatch);
}

bool WalletComponent::HasEnough(const ItemCluster::ItemContent& item) const {
    return Values().Contains(item);
}

int32_t WalletComponent::GetAmount(int32_t currencyId) const {
    return Values().GetCount(currencyId);
}

void WalletComponent::Add(const ItemCluster& money, bool& typeMismatch) {
    Values().Add(money, typeMismatch);
    ChangeStep();
}

bool WalletComponent::TryRemove(const ItemCluster& money, bool& typeMismatch) {
    // A refused removal leaves before ChangeStep, so nothing is saved and no listener is called.
    if (!Values().TryRemove(money, typeMismatch)) return false;
    ChangeStep();
    return true;
}

bool WalletComponent::TryRemove(const ItemCluster::ItemContent& item) {
    if (!Values().TryRemove(item)) return false;
    ChangeStep();
    return true;
}

bool WalletComponent::Change(const ItemCluster::ItemContent& item, const std::string& source) {
    // Answered before Values is reached, so a zero change succeeds even on a wallet that is not
    // initialized.
    if (item.count == 0) return true;
    ItemCluster& values = Values();
    if (item.count > 0) {
        values.Add(item.id, item.count);
    } else {
        // The negation of the smallest int would overflow; no wallet can hold that much anyway.
        if (item.count == std::numeric_limits<int32_t>::min()) return false;
        // A count of -30 asks to remove 30; with only 20 held this fails and the 20 stay.
        if (!values.TryRemove(item.id, -item.count)) return false;
    }
    ChangeStep();
    if (persistent && !source.empty()) {
        const engine::Ref<AGameContext> context = Context();
        const auto progress = context ? context->GameProgressValue() : nullptr;
        if (!progress) engine::ThrowNullReference();
        // Reported after the save and onChange, with the sign kept: a removal of 30 is reported as
        // -30.
        progress->FireMoneyEvent(context.Get(), static_cast<float>(item.count), source);
    }
    return true;
}

ItemCluster& WalletComponent::Values() const {
    if (!_values) engine::ThrowNullReference();
    return *_values;
}

engine::Ref<AGameContext> WalletComponent::Context() const {
    return _player ? _player->Context() : engine::Ref<AGameContext>();
}

void WalletComponent::ChangeStep() {
    if (persistent) {
        const engine::Ref<AGameContext> context = Context();
        const auto progress = context ? context->GameProgressValue() : nullptr;
        // Checked before the record is cleared, so a missing progress or set leaves the saved
        // amounts intact.
        if (!progress || !moneyUnits) engine::ThrowNullReference();
        const auto record = progress->GetQuantityItemSet(*moneyUnits);
        // Saved amounts of currencies the set no longer holds are kept as they are.
        std::vector<AGameProgress::Pair> vanished;
        for (int32_t i = 0; i < record->Pairs().Count(); ++i) {
            const AGameProgress::Pair& pair = record->Pairs()[i];
            // Pairs are copied because Clear below empties the record. With 50 of currency 1 and 7
            // of currency 9 saved, a set that holds only currency 1 and a wallet now at 80, the
            // record ends with 80 and 7.
            if (!moneyUnits->Find(pair.key)) vanished.push_back(pair);
        }
        // Clearing before the refill drops the old saved count of a currency that is no longer in
        // the wallet.
        record->Clear();
        const ItemCluster& values = *_values;
        for (int32_t i = 0; i < values.items.Count(); ++i)
            (void)record->AddItem(values.items[i].id, values.items[i].count);
        for (const AGameProgress::Pair& pair : vanished) record->SetItem(pair.key, pair.quantity);
        context->SaveProgress();
    }
    // Raised after the save, so a listener that reads the progress finds the new amounts. A wallet
    // that is not persistent comes straight here.
    onChange.Invoke(engine::RefTo(this));
}
