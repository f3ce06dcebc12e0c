// Items, the item pool and the stacks: owners, pooled instances, grid and column layouts, keys
// and capacity, class lists, the slide of new members, the cleaner and the spawner.
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "idle/items/item_spawner.h"
#include "idle/stacks/item_stack_animator.h"
#include "idle/stacks/stack_cleaner.h"
#include "tests/idle/economy/economy_fixture.h"

namespace idle_economy_test {
namespace {

using Stacks = EconomyTest;

TEST_F(Stacks, AnItemHasOneOwnerAndTheWrongOwnerCannotReleaseIt) {
    auto item = Spawn(boxA);
    auto first = Node("first");
    auto second = Node("second");
    // The owner is stored together with a key, here 3, and a release resets that key to -1.
    Item::SetOwner(*item, first.AsObject(), 3);
    EXPECT_EQ(item->IdInContainer(), 3);
    // An owned item must be released by its present owner before another can take it, so two
    // stacks cannot both hold it.
    EXPECT_THROW(Item::SetOwner(*item, second.AsObject(), 0), engine::InvalidOperationException);
    EXPECT_THROW(Item::ReleaseOwner(*item, second.AsObject()), engine::InvalidOperationException);
    EXPECT_EQ(item->Container(), first.AsObject()) << "a refused change changes nothing";
    Item::ReleaseOwner(*item, first.AsObject());
    EXPECT_FALSE(item->Container());
    EXPECT_EQ(item->IdInContainer(), -1);
}

TEST_F(Stacks, ThePoolIsOnePerLevelAndReusesRecycledInstances) {
    const Ref<ItemPool> pool = ItemPool::Get(player);
    EXPECT_EQ(ItemPool::Get(player), pool);
    EXPECT_EQ(pool->GetTransform()->Parent(), player->GetTransform());
    // Spawned at one parent and place and later reused at others, so a position or parent left
    // over from the first use would show.
    auto item = pool->SpawnItem(boxA, player->GetTransform(), {1, 2, 3});
    EXPECT_EQ(item->PrefabReference(), boxA);
    pool->Recycle(item);
    EXPECT_FALSE(item->GetGameObject()->ActiveSelf());
    auto parent = Node("parent");
    auto again = pool->SpawnItem(boxA, parent->GetTransform(), {4, 5, 6});
    // The recycled instance itself comes back instead of a new copy, active again and without an
    // owner.
    EXPECT_EQ(again, item);
    EXPECT_TRUE(again->GetGameObject()->ActiveSelf());
    EXPECT_EQ(again->GetTransform()->Parent(), parent->GetTransform());
    EXPECT_EQ(again->GetTransform()->LocalPosition(), Vector3(4, 5, 6));
    EXPECT_FALSE(again->Container());
}

// The column is key % columns, the row is key / columns % rows, and the layer is key / (columns *
// rows). Rows and columns are centred on the stack. In a 3 x 2 grid, key 6 is column 0, row 0,
// layer 1: x = (0 - 1) * 1 = -1, y = 1, z = (0 - 0.5) * 1 = -0.5.
TEST_F(Stacks, GridKeysTakeTheirCellsLayerOverLayer) {
    const struct {
        int32_t columns, rows;
        Vector3 cell;
        int32_t key;
        Vector3 position;
    } cases[] = {
        {2, 2, {1, 0.5f, 1}, 0, {-0.5f, 0, -0.5f}},    {2, 2, {1, 0.5f, 1}, 1, {0.5f, 0, -0.5f}},
        {2, 2, {1, 0.5f, 1}, 2, {-0.5f, 0, 0.5f}},     {2, 2, {1, 0.5f, 1}, 3, {0.5f, 0, 0.5f}},
        {2, 2, {1, 0.5f, 1}, 4, {-0.5f, 0.5f, -0.5f}}, {3, 2, {1, 1, 1}, 5, {1, 0, 0.5f}},
        {3, 2, {1, 1, 1}, 6, {-1, 1, -0.5f}},
    };
    for (const auto& c : cases) {
        auto stack = Grid(c.columns, c.rows, c.cell);
        Ref<Item> last;
        // Keys are handed out from 0 upwards, so the loop adds key + 1 items and the last one
        // lands on the key under test.
        for (int32_t i = 0; i <= c.key; ++i) {
            last = Spawn(boxA);
            ASSERT_TRUE(stack->AddItem(last));
        }
        EXPECT_EQ(last->IdInContainer(), c.key);
        EXPECT_EQ(last->GetTransform()->LocalPosition(), c.position)
            << c.columns << "x" << c.rows << " key " << c.key;
        EXPECT_EQ(last->GetTransform()->Parent(), stack->GetTransform());
        EXPECT_FALSE(last->GetGameObject()->ActiveSelf()) << "members are deactivated";
    }
}

TEST_F(Stacks, AFullStackRefusesAndAFreedKeyIsTakenNext) {
    auto stack = Grid(2, 2, Vector3::One, 3);
    std::vector<Ref<Item>> items;
    for (int i = 0; i < 3; ++i) {
        items.push_back(Spawn(boxA));
        ASSERT_TRUE(stack->AddItem(items.back()));
    }
    // Starts at a value that is neither a result nor the failure mark, which proves that the
    // refused call writes -1.
    int32_t id = 7;
    EXPECT_FALSE(stack->AddItem(Spawn(boxA), id));
    EXPECT_EQ(id, -1);
    // The maximum drops below the three members. Removing one leaves two, which fills the new
    // maximum, so the freed key alone does not make room.
    stack->maxCount = 2;
    ASSERT_TRUE(stack->RemoveItem(items[1]));
    EXPECT_FALSE(stack->AddItem(Spawn(boxA))) << "a stack over its maximum accepts nothing";
    stack->maxCount = 3;
    auto next = Spawn(boxA);
    ASSERT_TRUE(stack->AddItem(next, id));
    // Keys 0 and 2 are in use, so the gap at 1 is filled before the stack moves on to key 3.
    EXPECT_EQ(id, 1);
    EXPECT_TRUE(items[1]->GetGameObject()->ActiveSelf()) << "a removed member is active again";
    // The removed item returns to the parent it was spawned under and does not stay attached to
    // the stack.
    EXPECT_EQ(items[1]->GetTransform()->Parent(), player->GetTransform());
    EXPECT_FALSE(stack->RemoveItem(items[1])) << "no longer a member";
    EXPECT_FALSE(stack->AddItem(items[0])) << "an owned item";
}

TEST_F(Stacks, AStackWithoutItemParentTakesNothingAndSaysWhy) {
    auto stack = Grid(1, 1, Vector3::One);
    // `Grid` sets a parent, so it is taken away afterwards to reach the refusal.
    stack->itemParent = nullptr;
    engine::LogCapture log;
    auto item = Spawn(boxA);
    EXPECT_FALSE(stack->AddItem(item));
    EXPECT_TRUE(log.Contains(": item parent must be set."));
    EXPECT_EQ(stack->ItemCount(), 0);
    EXPECT_FALSE(item->Container());
}

TEST_F(Stacks, ClassListsRefuseOtherClassesAndCountWhatTheSourceCanGive) {
    auto receiver = Grid(4, 4, Vector3::One);
    EXPECT_TRUE(receiver->AddAcceptableClass(classA));
    // A class enters the list once; a repeat reports false.
    EXPECT_FALSE(receiver->AddAcceptableClass(classA));
    EXPECT_FALSE(receiver->AddItem(Spawn(boxB)));
    ASSERT_TRUE(receiver->AddItem(Spawn(boxA)));
    EXPECT_EQ(receiver->acceptableItems[0].count, 1);

    // A class that the source holds and lists but the receiver never accepts.
    auto classC = engine::Object::Create<ItemClass>();
    auto boxC = Template("box C", classC);
    auto source = Grid(4, 4, Vector3::One);
    (void)source->AddAcceptableClass(classA);
    (void)source->AddAcceptableClass(classC);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(source->AddItem(Spawn(boxA)));
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(source->AddItem(Spawn(boxC)));
    (void)receiver->AddAcceptableClass(classB);
    // Holds an item of class A but lists no class, so a receiver with a list of its own counts
    // nothing from it.
    auto unlisted = Grid(4, 4, Vector3::One);
    ASSERT_TRUE(unlisted->AddItem(Spawn(boxA)));
    // Has no list and therefore takes whatever the source can give, 3 + 2 = 5. The listed receiver
    // shares class A with the source and counts 3: C is missing from its own list and B from the
    // source's.
    auto open = Grid(4, 4, Vector3::One);
    EXPECT_EQ(receiver->CalculateAcceptableItemCount(*source), 3);
    EXPECT_EQ(receiver->CalculateAcceptableItemCount(*unlisted), 0);
    EXPECT_EQ(open->CalculateAcceptableItemCount(*source), 5);
}

TEST_F(Stacks, AColumnClosesItsGapsInKeyOrder) {
    auto go = Node("column");
    auto stack = go->AddComponent<VerticalItemStack>();
    stack->itemParent = go->GetTransform();
    // One unit per place, so the heights checked below read directly as positions in the column.
    stack->heightOffset = 1;
    go->SetActive(true);
    std::vector<Ref<Item>> items;
    for (int i = 0; i < 3; ++i) {
        items.push_back(Spawn(boxA));
        ASSERT_TRUE(stack->AddItem(items.back()));
    }
    auto height = [](const Ref<Item>& item) { return item->GetTransform()->LocalPosition().y; };
    ASSERT_TRUE(stack->RemoveItem(items[1]));
    // The members keep keys 0 and 2, but the height follows the place among the remaining keys, so
    // key 2 moves down from 2 to 1.
    EXPECT_EQ(height(items[2]), 1);
    auto next = Spawn(boxA);
    ASSERT_TRUE(stack->AddItem(next));
    // The new item takes the free key 1 yet is laid on top at height 2. The next removal sorts the
    // column by key: keys 1 and 2 remain, so the new item drops to 0, beneath the older one at 1.
    EXPECT_EQ(next->IdInContainer(), 1);
    EXPECT_EQ(height(next), 2) << "on top until the next removal";
    ASSERT_TRUE(stack->RemoveItem(items[0]));
    EXPECT_EQ(height(next), 0);
    EXPECT_EQ(height(items[2]), 1);
}

TEST_F(Stacks, NewMembersSlideToTheirCellAndALeavingOneStopsWhereItIs) {
    // Two columns of width 2 put the cells at x -1 and x 1, away from the origin where the items
    // spawn, so there is a distance to slide.
    auto stack = Grid(2, 1, {2, 1, 1});
    auto animator = stack->GetGameObject()->AddComponent<ItemStackAnimator>();
    animator->animationTime = 0.1f;
    stack->animator = animator;
    // Members are otherwise deactivated on entry; here they stay active during the slide.
    stack->deactivateItems = false;
    auto sliding = Spawn(boxA);
    auto leaving = Spawn(boxA);
    // A starting rotation that must be gone while the item is still moving.
    sliding->GetTransform()->SetLocalEulerAngles({0, 90, 0});
    ASSERT_TRUE(stack->AddItem(sliding));
    ASSERT_TRUE(stack->AddItem(leaving));
    // Two frames are 0.04 s of a slide of 0.1 s, so both items are still under way.
    world.Step(2);
    const Vector3 midway = sliding->GetTransform()->LocalPosition();
    EXPECT_GT(Vector3::Distance(midway, {-1, 0, 0}), 0.01f);
    EXPECT_LT(Vector3::Distance(sliding->GetTransform()->LocalEulerAngles(), Vector3::Zero), 1e-3f)
        << "no rotation during the slide";
    ASSERT_TRUE(stack->RemoveItem(leaving));
    // Taken in world space right after the removal. If the animator kept hold of the item, the ten
    // frames that follow would carry it on.
    const Vector3 left = leaving->GetTransform()->Position();
    world.Step(10);
    EXPECT_EQ(sliding->GetTransform()->LocalPosition(), Vector3(-1, 0, 0));
    EXPECT_EQ(leaving->GetTransform()->Position(), left);
    EXPECT_EQ(animator->RunningCount(), 0);
}

TEST_F(Stacks, TheCleanerEmptiesOnItsTimerIntoThePool) {
    auto stack = Grid(3, 3, Vector3::One);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(stack->AddItem(Spawn(boxA)));
    auto cleaner = stack->GetGameObject()->AddComponent<StackCleaner>();
    cleaner->stack = stack;
    cleaner->cooldown = 0.1f;
    BaseComponent::InitArgs args;
    args.player = player;
    cleaner->Start(args);
    // Eight frames are 0.16 s, past the first cooldown of 0.1 s but short of a second.
    world.Step(8);
    EXPECT_EQ(stack->ItemCount(), 0);
    EXPECT_EQ(ItemPool::Get(player)->SpareCount(boxA), 4) << "members go back to the pool";
    ASSERT_TRUE(stack->AddItem(Spawn(boxA)));
    // `Spawn` draws on the four spares, which leaves 3 and shows that the cleaner recycled the
    // items instead of destroying them.
    EXPECT_EQ(ItemPool::Get(player)->SpareCount(boxA), 3) << "and are reused";
    world.Step(8);
    EXPECT_EQ(stack->ItemCount(), 0) << "the timer runs again";
}

TEST_F(Stacks, TheSpawnerFillsAtStartThenOnePerCooldownUntilFull) {
    auto stack = Grid(3, 3, Vector3::One, 6);
    auto spawner = Node("spawner")->AddComponent<ItemSpawner>();
    spawner->stack = stack;
    spawner->itemReferences = {boxA, boxB};
    spawner->spawnCooldown = 0.2f;
    spawner->startItemCount = 3;
    BaseComponent::InitArgs args;
    args.player = player;
    spawner->Start(args);
    // The opening items arrive within `Start` itself, before a frame has run.
    EXPECT_EQ(stack->ItemCount(), 3);
    // Twelve frames are 0.24 s, which holds one cooldown of 0.2 s and not two.
    world.Step(12);
    EXPECT_EQ(stack->ItemCount(), 4) << "one more after 0.2 s of physics steps";
    // A further 2 s leave time for about ten more items, but the stack's maximum of 6 stops the
    // count.
    world.Step(100);
    EXPECT_EQ(stack->ItemCount(), 6);

    // Has a stack but no item references, so there is nothing it could spawn.
    auto empty = Node("empty spawner")->AddComponent<ItemSpawner>();
    empty->stack = Grid(1, 1, Vector3::One);
    engine::LogCapture log;
    empty->Start(args);
    // Thirty frames give a message repeated at every attempt the chance to show up in the count.
    world.Step(30);
    EXPECT_EQ(empty->stack->ItemCount(), 0);
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u) << "logged once, no crash";
}

}  // namespace
}  // namespace idle_economy_test
