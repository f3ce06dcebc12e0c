// Units placed by a started unit spawner under the economy tests' level player, with rank costs
// in a currency set of one coin, and characters that carry a wallet of those coins.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "idle/units/animation_based_unit.h"
#include "idle/units/unit_spawner_component.h"
#include "shell/economy/wallet_component.h"
#include "tests/idle/economy/economy_fixture.h"

namespace idle_economy_test {

class UnitTest : public EconomyTest {
protected:
    using Dress = std::function<void(const Ref<AnimationBasedUnit>& unit)>;

    UnitTest() {
        coins = engine::Object::Create<ItemSet>();
        coins->stackable = true;
        (void)coins->items->AddElement(std::make_shared<ItemSet::Item>());
    }

    /// `count` coins.
    std::shared_ptr<ItemCluster> Coins(int32_t count) const {
        auto cluster = std::make_shared<ItemCluster>(coins);
        cluster->Add(0, count);
        return cluster;
    }
    /// A started spawner of a unit with `count` ranks of `style`, at `defaultRank`; rank i costs
    /// `costs[i]` coins where given. `dress` adds to the unit's template before it is placed.
    std::shared_ptr<UnitSpawnerComponent::Data> Spawner(int32_t count, IUnit::UpgradeStyle style,
                                                        int32_t defaultRank,
                                                        const std::vector<int32_t>& costs = {},
                                                        const Dress& dress = {}, int32_t id = 0) {
        auto go = GameObject::Create("unit");
        go->SetActive(false);
        auto unit = go->AddComponent<AnimationBasedUnit>();
        unit->ranks = engine::Array<AnimationBasedUnit::RankInfo>(count);
        for (int32_t i = 0; i < count && i < static_cast<int32_t>(costs.size()); ++i)
            unit->ranks[i].cost = Coins(costs[static_cast<size_t>(i)]);
        unit->upgradeStyle = style;
        if (dress) dress(unit);
        auto data = std::make_shared<UnitSpawnerComponent::Data>();
        data->res = unit;
        data->defaultRank = defaultRank;
        data->ranks = engine::Array<UnitSpawnerComponent::RankData>(count);
        BaseComponent::InitArgs args;
        args.components = std::make_shared<ComponentDictionary>();
        args.parentTr = player->GetTransform();
        args.player = player;
        args.id = args.componentId = id;
        data->Start(args);
        return data;
    }
    /// An active character at `at` whose wallet holds `money` coins.
    Ref<WalletComponent> Payer(const std::string& name, const Vector3& at, int32_t money) {
        auto go = Character(name, at, WalletComponent::c_tag);
        auto wallet = WalletComponent::Create(player, go, coins, false);
        go->SetActive(true);
        wallet->EnsureInitialization();
        bool mismatch = false;
        wallet->Add(*Coins(money), mismatch);
        return wallet;
    }
    /// Ends the unit and removes what it placed.
    static void EndUnit(const std::shared_ptr<UnitSpawnerComponent::Data>& unit) {
        unit->End();
        engine::Object::DestroyImmediate(unit->Instance()->GetGameObject());
    }

    Ref<ItemSet> coins;
};

}  // namespace idle_economy_test
