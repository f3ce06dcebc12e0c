// A house-sized idle scene in steady play: 20 stacks of 30 items, 5 of them in zones where a
// character stands that both give to and take from its carried stack, and beside each a money
// pile that earns every frame and pays the character's wallet every half second. Reports the
// time per frame and the heap allocations per frame, counted by replacing the global allocation
// functions of this program (the goal is zero).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "idle/items/item.h"
#include "idle/items/item_class.h"
#include "idle/items/item_pool.h"
#include "idle/stacks/grid_item_stack.h"
#include "idle/stacks/money_item_stack.h"
#include "idle/transfer/auto_item_transfer.h"
#include "idle/transfer/wallet_item_depositor.h"
#include "shell/context/base_level_player.h"
#include "shell/economy/wallet_component.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

constexpr int kStacks = 20;
constexpr int kItemsPerStack = 30;
constexpr int kCharacters = 5;
// Long enough for every pool, list and contact table to reach its steady size.
constexpr int kWarmUpFrames = 300;

class House {
public:
    House() {
        auto object = GameObject::Create("house");
        object->SetActive(false);
        _player = object->AddComponent<BaseLevelPlayer<>>();
        object->SetActive(true);
        _box = Template("box");
        _bill = Template("bill");
        _coins = engine::Object::Create<ItemSet>();
        _coins->stackable = true;
        (void)_coins->items->AddElement(std::make_shared<ItemSet::Item>());
        // Five columns and four rows 3 m apart: about 15 m by 12 m.
        for (int i = 0; i < kStacks; ++i) {
            const Vector3 at(3.0f * static_cast<float>(i % 5), 0.0f,
                             3.0f * static_cast<float>(i / 5));
            Stack(at, i < kCharacters);
            if (i < kCharacters) {
                _tills.push_back(Till(at));
                Character(at);
            }
        }
    }

    /// One frame: every pile earns a coin, then the world steps.
    void Frame() {
        for (const Ref<MoneyItemStack>& till : _tills) (void)till->AddMoney(1, false);
        _world.Step();
    }

    int32_t Paid() const {
        int32_t paid = 0;
        for (const Ref<WalletComponent>& wallet : _wallets) paid += wallet->GetAmount(0);
        return paid;
    }
    /// Items moved by the zones so far, both ways.
    int64_t Moved() const {
        int64_t moved = 0;
        for (const Ref<AutoItemTransfer>& zone : _zones) {
            auto records = zone->Depositers().GetPairEnumerator();
            while (records.MoveNext()) moved += records.Current().second.sentCount;
        }
        return moved;
    }

private:
    Ref<Item> Template(const std::string& name) {
        auto go = GameObject::Create(name);
        go->SetActive(false);
        auto item = go->AddComponent<Item>();
        item->SetClass(engine::Object::Create<ItemClass>());
        return item;
    }
    Ref<GameObject> Node(const std::string& name, const Vector3& at,
                         const Ref<engine::Transform>& parent) {
        auto go = GameObject::Create(name);
        go->GetTransform()->SetParent(parent, false);
        go->GetTransform()->SetLocalPosition(at);
        go->SetActive(false);
        return go;
    }
    void Fill(const Ref<GridItemStack>& stack, int count) {
        const Ref<ItemPool> pool = ItemPool::Get(_player);
        for (int i = 0; i < count; ++i)
            (void)stack->AddItem(pool->SpawnItem(_box, _player->GetTransform(), Vector3::Zero));
    }
    Ref<GridItemStack> GridOn(const Ref<GameObject>& go) {
        auto stack = go->AddComponent<GridItemStack>();
        stack->bottomItemCount = {3, 3};
        stack->gridDimension = {0.4f, 0.3f, 0.4f};
        stack->itemParent = go->GetTransform();
        return stack;
    }
    /// A stack of 30 items; with a zone, the zone gives to and takes from stacks that enter.
    void Stack(const Vector3& at, bool zone) {
        auto go = Node("stack", at, _player->GetTransform());
        auto stack = GridOn(go);
        auto box = go->AddComponent<engine::BoxCollider>();
        box->SetSize({2, 2, 2});
        box->SetIsTrigger(true);
        if (zone) {
            auto give = go->AddComponent<AutoItemDepositer>();
            give->stack = stack;
            give->trigger = box;
            auto take = go->AddComponent<AutoItemCollector>();
            take->stack = stack;
            take->trigger = box;
            _zones.push_back(give);
            _zones.push_back(take);
        }
        go->SetActive(true);
        stack->EnsureInit(_player);
        Fill(stack, kItemsPerStack);
    }
    /// A money pile of bills of 1, 5 and 10 paying the wallets that enter its zone.
    Ref<MoneyItemStack> Till(const Vector3& at) {
        auto go = Node("till", at, _player->GetTransform());
        auto till = go->AddComponent<MoneyItemStack>();
        till->itemParent = go->GetTransform();
        till->bottomItemCount = {2, 2};
        till->deactivateItems = false;
        till->moneyItems = engine::Array<MoneyItemStack::MoneyItem>(3);
        const int32_t values[] = {1, 5, 10};
        for (int32_t i = 0; i < 3; ++i) {
            till->moneyItems[i].minValue = std::make_shared<ItemCluster>(_coins);
            till->moneyItems[i].minValue->Add(0, values[i]);
            till->moneyItems[i].item = _bill;
        }
        auto box = go->AddComponent<engine::BoxCollider>();
        box->SetSize({2, 2, 2});
        box->SetIsTrigger(true);
        auto pay = go->AddComponent<WalletItemDepositor>();
        pay->stack = till;
        pay->trigger = box;
        pay->maxDepositMoney = 1000;
        go->SetActive(true);
        (void)till->AddMoney(5, false);
        return till;
    }
    /// A character standing at `at` with a kinematic body, a carried stack of 30 items and a
    /// wallet, each with its own trigger sphere.
    void Character(const Vector3& at) {
        auto go = Node("character", at, _player->GetTransform());
        go->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        auto load = Node("load", {0, 0.5f, 0}, go->GetTransform());
        load->SetTag(BaseItemStack::c_tag);
        auto carried = GridOn(load);
        load->AddComponent<engine::SphereCollider>()->SetIsTrigger(true);
        auto purse = Node("purse", {0, 0.5f, 0}, go->GetTransform());
        purse->AddComponent<engine::SphereCollider>()->SetIsTrigger(true);
        _wallets.push_back(WalletComponent::Create(_player, purse, _coins, false));
        load->SetActive(true);
        purse->SetActive(true);
        carried->EnsureInit(_player);
        Fill(carried, kItemsPerStack);
        go->SetActive(true);
    }

    engine::TestWorld _world{0.02f, 0.02f};
    Ref<BaseLevelPlayer<>> _player;
    Ref<Item> _box, _bill;
    Ref<ItemSet> _coins;
    std::vector<Ref<MoneyItemStack>> _tills;
    std::vector<Ref<WalletComponent>> _wallets;
    std::vector<Ref<AutoItemTransfer>> _zones;
};

void BM_IdleHouseSteadyFrame(benchmark::State& state) {
    House house;
    for (int i = 0; i < kWarmUpFrames; ++i) house.Frame();
    const int32_t paidBefore = house.Paid();
    const int64_t movedBefore = house.Moved();
    const std::size_t before = alloc_counter::AllocationCount();
    for (auto _ : state) house.Frame();
    const std::size_t made = alloc_counter::AllocationCount() - before;
    const auto frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(made) / frames);
    state.counters["paid_per_frame"] =
        benchmark::Counter(static_cast<double>(house.Paid() - paidBefore) / frames);
    state.counters["moved_per_frame"] =
        benchmark::Counter(static_cast<double>(house.Moved() - movedBefore) / frames);
}
BENCHMARK(BM_IdleHouseSteadyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
