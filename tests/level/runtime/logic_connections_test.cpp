/*
 * Exercises the table that links a component's outputs to inputs of other components, both pushed
 * in one go through InvokeSimple and pulled target by target through Invoke, along with adding,
 * counting and listing links. A link is written {input, output, target key}, and the dictionary
 * that resolves the key is passed in with each call. Most tests fire an output against the probes
 * in Targets and then compare the shared Log, where a probe call leaves "label:input". The
 * remaining tests break the table, the dictionary or a target and check which exception is raised,
 * and when.
 */
#include "level/runtime/logic_connections.h"

#include <gtest/gtest.h>

#include "level_fixtures.h"

namespace {

using fixtures::Log;
using fixtures::MakeProbe;

// Three probes under keys 0, 1 and 2 that answer 10, 20 and 30 on input 1.
struct Targets {
    Targets() {
        for (int32_t key = 0; key < 3; ++key) {
            auto probe = MakeProbe("p" + std::to_string(key));
            probe->answer = (key + 1) * 10;
            components.Add(key, probe);
        }
    }
    ComponentDictionary components;
    LogicConnections table;
};

class LogicConnectionsTest : public ::testing::Test {
protected:
    // The log is shared by all probes and outlives a test, so it is emptied before each test body;
    // otherwise entries of an earlier test would show up in the comparisons.
    LogicConnectionsTest() { Log() = {}; }
};

}  // namespace

TEST_F(LogicConnectionsTest, PushCallsEveryLinkOfTheOutputInOrderAndAnswersTheLast) {
    Targets t;
    t.table.AddConnection({1, 1, 0});  // output 1 -> p0 input 1
    t.table.AddConnection({0, 3, 2});  // another output
    t.table.AddConnection({1, 1, 1});  // output 1 -> p1 input 1
    // Two links leave output 1: p0 answers 10, then p1 answers 20, and the later answer is the one
    // returned. The link of output 3 must leave p2 uncalled.
    const engine::Any result = t.table.InvokeSimple(nullptr, 1, {}, t.components);
    EXPECT_EQ(Log().inputs, (std::vector<std::string>{"p0:1", "p1:1"}));
    EXPECT_EQ(result.Get<int32_t>(), 20);

    // Clearing here makes the later emptiness check speak for output 7 alone, which has no links
    // and therefore answers None.
    Log().inputs.clear();
    EXPECT_TRUE(t.table.InvokeSimple(nullptr, 7, {}, t.components).IsNone());
    EXPECT_TRUE(Log().inputs.empty());
}

TEST_F(LogicConnectionsTest, PullCallsOneTargetPerStep) {
    Targets t;
    // Input 1 is the one on which the probes answer their numbers, so the three steps can be told
    // apart as 10, 20 and 30.
    for (int32_t key = 0; key < 3; ++key) t.table.AddConnection({1, 0, key});
    auto pull = t.table.Invoke(nullptr, 0, {}, t.components);
    EXPECT_TRUE(Log().inputs.empty()) << "nothing is called before the first step";
    ASSERT_TRUE(pull.MoveNext());
    EXPECT_EQ(pull.Current().Get<int32_t>(), 10);
    EXPECT_EQ(Log().inputs, (std::vector<std::string>{"p0:1"}));

    std::vector<int32_t> answers;
    // Reset goes back to the first link, so p0 is called a second time and its 10 appears in the
    // answers again.
    pull.Reset();
    while (pull.MoveNext()) answers.push_back(pull.Current().Get<int32_t>());
    EXPECT_EQ(answers, (std::vector<int32_t>{10, 20, 30}));
    // A finished pull stays finished when it is asked once more.
    EXPECT_FALSE(pull.MoveNext());
}

TEST_F(LogicConnectionsTest, AddConnectionRefusesAnEqualLink) {
    LogicConnections table;
    EXPECT_TRUE(table.AddConnection({1, 2, 3}));
    // After the exact repeat, each case changes one field of {1, 2, 3}, which shows that input,
    // output and target all take part in the comparison.
    const struct {
        LogicConnection link;
        bool appended;
    } cases[] = {
        {{1, 2, 3}, false},
        {{0, 2, 3}, true},
        {{1, 0, 3}, true},
        {{1, 2, 4}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.AddConnection(c.link), c.appended)
            << c.link.input << " " << c.link.output << " " << c.link.target.id;
    // The first link plus the three appended ones make 4; the refused repeat left nothing behind.
    EXPECT_EQ(table.List().Count(), 4);
}

TEST_F(LogicConnectionsTest, CountsAndListsTheLinksOfOneOutput) {
    LogicConnections table;
    // The links go straight into the list because output 2 gets {20, 2, 3} twice, and
    // AddConnection would refuse the second one.
    for (int32_t output : {0, 2, 2, 5}) table.List().Add({output * 10, output, output + 1});
    const struct {
        int32_t output;
        int32_t count;
    } cases[] = {{0, 1}, {2, 2}, {5, 1}, {7, 0}};
    for (const auto& c : cases) EXPECT_EQ(table.GetConnectionCount(c.output), c.count) << c.output;

    std::vector<int32_t> inputs;
    for (auto links = table.GetConnections(2); links.MoveNext();) {
        inputs.push_back(links.Current().input);
        // The untyped view of the enumerator has to hold the same link as the typed one.
        EXPECT_EQ(links.CurrentObject().Get<LogicConnection>(), links.Current());
    }
    EXPECT_EQ(inputs, (std::vector<int32_t>{20, 20}));
}

TEST_F(LogicConnectionsTest, AComponentWithoutItsOwnInputsAnswersItself) {
    Targets t;
    // Input 0 of a probe does not answer its number but the component itself.
    t.table.AddConnection({4, 0, 2});
    const engine::Any answer = t.table.InvokeSimple(nullptr, 0, {}, t.components);
    const auto self = answer.Get<std::shared_ptr<fixtures::Probe::Data>>();
    EXPECT_EQ(self, t.components.At(2));
    // The answer was read as the concrete type above and is read here as the interface; both must
    // lead to the same object, hence the comparison of raw pointers after the upcast.
    EXPECT_EQ(answer.Get<std::shared_ptr<ILogicComponent>>().get(),
              static_cast<ILogicComponent*>(self.get()));
}

TEST_F(LogicConnectionsTest, BrokenLinksRaiseAtTheLinkThatIsCalled) {
    Targets t;
    // Key 1 exists but holds null, while key 9 is absent. The two cases raise different
    // exceptions, so they are kept apart.
    t.components[1] = nullptr;
    t.table.AddConnection({1, 0, 0});
    t.table.AddConnection({1, 0, 9});  // no such key
    t.table.AddConnection({1, 0, 2});
    // The links are followed one at a time: p0 has already been called when key 9 fails, and p2 is
    // never reached. A push that raises therefore does not undo earlier calls.
    EXPECT_THROW(t.table.InvokeSimple(nullptr, 0, {}, t.components), engine::KeyNotFoundException);
    EXPECT_EQ(Log().inputs, (std::vector<std::string>{"p0:1"})) << "links after it are not called";

    LogicConnections toEmpty;
    toEmpty.AddConnection({1, 0, 1});
    EXPECT_THROW(toEmpty.InvokeSimple(nullptr, 0, {}, t.components),
                 engine::NullReferenceException);
    // Creating the pull must not raise; the null target is only met when the first step tries to
    // call it.
    auto pull = toEmpty.Invoke(nullptr, 0, {}, t.components);
    EXPECT_THROW(pull.MoveNext(), engine::NullReferenceException);

    // A dictionary of objects that cannot receive inputs.
    struct Mute {};
    LogicConnections::Components<Mute> mutes;
    mutes.Add(0, std::make_shared<Mute>());
    LogicConnections toMute;
    toMute.AddConnection({1, 0, 0});
    // The target is found here, so the failure comes from its type: Mute does not implement the
    // interface that receives inputs.
    EXPECT_THROW(toMute.InvokeSimple(nullptr, 0, {}, mutes), engine::InvalidCastException);
}

TEST_F(LogicConnectionsTest, AStoredTableWithoutItsListRaisesOnUse) {
    LogicConnections table;
    // List() gives access to the stored reference itself, so assigning null leaves the table with
    // no list at all, which is different from an empty one.
    table.List() = nullptr;
    ComponentDictionary none;
    EXPECT_THROW(table.GetConnectionCount(0), engine::NullReferenceException);
    EXPECT_THROW(table.AddConnection({}), engine::NullReferenceException);
    EXPECT_THROW(table.InvokeSimple(nullptr, 0, {}, none), engine::NullReferenceException);
    // The call itself raises, without waiting for a first MoveNext.
    EXPECT_THROW(table.GetConnections(0), engine::NullReferenceException);
}

TEST_F(LogicConnectionsTest, ALinkAddedDuringAPushIsCalledInTheSamePass) {
    // p0 answers its input 0 by appending a link to p2 on the table being fired.
    struct Growing : fixtures::Probe::Data {
        // A plain pointer is enough, as the table belongs to the Targets of the test and is alive
        // for the whole push.
        LogicConnections* table = nullptr;
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override {
            table->AddConnection({1, 0, 2});
            return fixtures::Probe::Data::HandleInput(sender, index, input);
        }
    };
    Targets t;
    auto growing = std::make_shared<Growing>();
    growing->label = "grows";
    growing->table = &t.table;
    t.components[0] = growing;
    t.table.AddConnection({0, 0, 0});
    // The push starts with the single link {0, 0, 0}. While it is being called, {1, 0, 2} joins
    // the list, and the same pass goes on to it, so p2's 30 is the last answer. A loop that fixed
    // the number of links beforehand would stop at the first.
    EXPECT_EQ(t.table.InvokeSimple(nullptr, 0, {}, t.components).Get<int32_t>(), 30);
    EXPECT_EQ(Log().inputs, (std::vector<std::string>{"grows:0", "p2:1"}));
}
