// Item pools: what their rules admit, how a selector hands the items out, and the order and
// hash of item paths.
#include "shell/economy/item_group_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "economy_fixture.h"
#include "engine/base/errors.h"

namespace economy_test {
namespace {

using Rule = ItemGroupData::Rule;
using RuleSet = ItemGroupData::RuleSet;

// The order of the rules matters, since a selector offers items in rule order and stops at a rule
// without a set.
RuleSet Rules(ItemGroupData::SelectMode mode, std::initializer_list<Rule> rules) {
    RuleSet set;
    set.selectMode = mode;
    set.rules = engine::Array<Rule>(rules);
    return set;
}

// Looks each path up in its set, so the paths must name items that exist there.
std::vector<std::string> Names(const engine::List<ItemSet::ItemPath>& paths) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < paths.Count(); ++i) names.push_back(paths[i].Item()->name);
    return names;
}

// The base constructor has already started a level when this one runs, so progress, context and
// the coins are ready for the tests.
class ItemPools : public EconomyTest {
protected:
    ItemPools() {
        // Ids follow the rows: Red 0, Blue 1, Green 2, Plain 3. The differing lengths of the value
        // arrays, and Plain having none, let a rule ask for a value that an item lacks.
        skins = MakeSet("skins", false,
                        {{"Red", 0, 0, 0, {2.0f}},
                         {"Blue", 0, 0, 0, {1.0f}},
                         {"Green", 0, 0, 0, {2.0f, 5.0f}},
                         {"Plain"}});
        hats = MakeSet("hats", false, {{"Cap"}, {"Crown"}});
    }

    Ref<ItemSet> skins;
    Ref<ItemSet> hats;
};

TEST_F(ItemPools, RulesAdmitMatchingItemsAndOnlyUnownedOnesOfAnOwnedSet) {
    (void)progress()->GetItemSet(*skins)->AddItem(0);  // Red is owned
    const auto first = ItemGroupData::SelectMode::FirstAvailable;
    // A rule reads as set, value index, wanted value; index -1 asks for no value and admits the
    // whole set.
    const auto group = ItemGroupData::Create({
        Rules(first, {{skins, 0, 2.0f}}),                // value 0 is 2: Red (owned), Green
        Rules(first, {{skins, 1, 0.0f}}),                // no value 1 reads as 0
        Rules(first, {{coins, -1, 0}, {coins, -1, 0}}),  // counts do not matter; listed once
        Rules(first, {{hats, -1, 0}, {nullptr, -1, 0}, {skins, -1, 0}}),  // stops at the hole
    });
    auto selector = group->NewRandomSelector(*context, 0);
    // By rule set: Green; Blue and Plain, as Green's value 1 is 5 and Red is owned; Coin and Gem;
    // Cap and Crown.
    EXPECT_EQ(selector.AvailableCount(), 1 + 2 + 2 + 2);
    std::vector<std::string> drawn;
    while (selector.AvailableCount() > 0) drawn.push_back(selector.Select(-1).Item()->name);
    // The first round takes Green, Blue, Coin and Cap. The first rule set is then empty and is
    // passed over, so the second round gives Plain, Gem and Crown.
    EXPECT_EQ(drawn,
              (std::vector<std::string>{"Green", "Blue", "Coin", "Cap", "Plain", "Gem", "Crown"}));
    // Caught by hand instead of with EXPECT_THROW, because the message is checked as well.
    try {
        (void)selector.Select(-1);
        ADD_FAILURE() << "an empty selector handed out an item";
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(), "Not enough element left.");
    }

    engine::List<ItemSet::ItemPath> all;
    group->Groups()[2].GetAllItems(all);
    EXPECT_EQ(Names(all), (std::vector<std::string>{"Coin", "Gem", "Coin", "Gem"}))
        << "ownership ignored, duplicates kept";
    // Emptied between the calls, so that names from the previous rule set cannot mix into the next
    // result.
    all.Clear();
    group->Groups()[3].GetAllItems(all);
    // The skins rule stands after the one without a set and is not reached.
    EXPECT_EQ(Names(all), (std::vector<std::string>{"Cap", "Crown"}));
    engine::Ref<ItemSet> found;
    EXPECT_TRUE(group->TryGetItemSet("hats", found));
    EXPECT_EQ(found, hats);
}

TEST_F(ItemPools, SelectionsTakeOneItemFromEachNonEmptyRuleSetInTurn) {
    const auto first = ItemGroupData::SelectMode::FirstAvailable;
    const auto group = ItemGroupData::Create({
        Rules(first, {{skins, -1, 0}}),
        Rules(first, {{skins, 0, 9.0f}}),  // nothing
        Rules(first, {{hats, -1, 0}}),
    });
    // Nothing is owned in this test, so Red is on offer. Turns alternate between rule sets 0 and
    // 2: Red, Cap, Blue, Crown; once the hats run out, Green and Plain follow from set 0.
    auto selector = group->NewRandomSelector(*context, 0);
    std::vector<std::string> drawn;
    while (selector.AvailableCount() > 0) drawn.push_back(selector.Select(-1).Item()->name);
    EXPECT_EQ(drawn, (std::vector<std::string>{"Red", "Cap", "Blue", "Crown", "Green", "Plain"}));

    auto fromTheLast = group->NewRandomSelector(*context, 3);
    EXPECT_EQ(fromTheLast.Select(-1).Item()->name, "Red") << "start index 3 wraps to rule set 0";
    // With three rule sets a start equal to their count still wraps, but one beyond it is refused.
    EXPECT_THROW((void)group->NewRandomSelector(*context, 4), engine::ArgumentOutOfRangeException);

    // A random rule set hands out every item once, whatever it draws.
    const auto random =
        ItemGroupData::Create({Rules(ItemGroupData::SelectMode::Random, {{skins, -1, 0}})});
    auto shuffled = random->NewRandomSelector(*context, -1);
    std::vector<std::string> names;
    while (shuffled.AvailableCount() > 0) names.push_back(shuffled.Select(-1).Item()->name);
    // The draw order is random, so the names are sorted; equality then shows that none was lost or
    // repeated.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Blue", "Green", "Plain", "Red"}));

    // A group without rule sets still yields a selector, and its emptiness shows only in the count
    // and in Select throwing.
    auto none = ItemGroupData::Create(engine::Array<RuleSet>(0))->NewRandomSelector(*context, -1);
    EXPECT_EQ(none.AvailableCount(), 0);
    EXPECT_THROW((void)none.Select(-1), engine::Exception);
}

TEST_F(ItemPools, PathsHashTheSameEverywhereAndSortInATotalOrder) {
    // The literal pins the hash itself, not just its agreement between equal paths. The product
    // wraps at 32 bits: 1302564906 - 7 is not a multiple of 23.
    EXPECT_EQ(ItemSet::ItemPath(coins, 7).GetHashCode(), 1302564906)
        << "7 + 23 x the CRC-32 of \"coins\"";
    const int32_t kMax = std::numeric_limits<int32_t>::max();
    const int32_t kMin = std::numeric_limits<int32_t>::min();
    std::vector<ItemSet::ItemPath> paths;
    // The extreme ids would expose a comparison by subtraction, as kMin - 1 overflows. None of
    // these ids has to exist in its set, because only names and ids are compared.
    for (const auto& set : {coins, skins, hats})
        for (int32_t id : {kMin, -1, 0, 1, kMax}) paths.emplace_back(set, id);
    const auto& order = ItemSet::PathComparer;
    for (const auto& x : paths) {
        EXPECT_EQ(order.Compare(x, x), 0);
        for (const auto& y : paths) {
            // Swapping the arguments must flip the sign, or sorting could give different orders
            // for the same paths.
            EXPECT_EQ(order.Compare(x, y) < 0, order.Compare(y, x) > 0)
                << x.id << " and " << y.id << " of " << x.set->Name() << ", " << y.set->Name();
            // Tries all 15 x 15 x 15 triples for transitivity, which also covers chains that cross
            // from one set to another.
            for (const auto& z : paths)
                if (order(x, y) && order(y, z)) {
                    EXPECT_TRUE(order(x, z));
                }
        }
    }
    // Equal by name and id: a copy of a set under the same name is the same path to the
    // equality comparer, not to ==.
    auto twin = MakeSet("coins", true, {});
    EXPECT_TRUE(ItemSet::PathEqualityComparer.Equals({coins, 1}, {twin, 1}));
    EXPECT_FALSE(ItemSet::ItemPath(coins, 1) == ItemSet::ItemPath(twin, 1));
    // The order agrees with the equality comparer: two paths it calls equal compare as 0, even
    // though == tells the sets apart.
    EXPECT_EQ(order.Compare({coins, 1}, {twin, 1}), 0);
}

}  // namespace
}  // namespace economy_test
