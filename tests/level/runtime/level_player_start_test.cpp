// Starting a loaded level: order, start indices, placement, errors, embedded pieces.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/physics2d/rigidbody2d.h"
#include "level/runtime/piece_component.h"
#include "level_fixtures.h"

namespace {

using fixtures::Leaf;
using fixtures::Log;
using fixtures::Node;
using fixtures::Probe;

// A probe that can stand under the parent `parent` (-1: none).
template <class D>
std::shared_ptr<typename D::Data> MakeChild(std::string label, int32_t parent,
                                            engine::Vector3 position) {
    // D is the component and D::Data the object that is stored and started, so one body serves
    // both Node and Leaf.
    auto child = std::make_shared<typename D::Data>();
    child->label = std::move(label);
    // The parent is given by its key in the piece, not by its start index; the two differ as soon
    // as keys have gaps or parents reorder the start.
    child->_parent = parent;
    child->position = position;
    return child;
}

std::shared_ptr<Node::Data> MakeNode(std::string label, int32_t parent = -1,
                                     engine::Vector3 position = {}) {
    return MakeChild<Node>(std::move(label), parent, position);
}

// A leaf can stand under a parent but cannot be one: a component that names it as parent is placed
// at the top level.
std::shared_ptr<Leaf::Data> MakeLeaf(std::string label, int32_t parent = -1,
                                     engine::Vector3 position = {}) {
    return MakeChild<Leaf>(std::move(label), parent, position);
}

class LevelPlayerStart : public fixtures::LevelTest, public ::testing::Test {};

}  // namespace

TEST_F(LevelPlayerStart, StartsParentsFirstThenInKeyOrder) {
    // Each case: the parent key of the components under keys 0, 3 and 5 (-1: none), and the
    // expected start order, start indices and keys.
    const struct {
        // Entry i belongs to the i-th of the keys 0, 3, 5. With {3, 5, -1}, key 0 needs 3 started
        // first and 3 needs 5, so the order is 5, 3, 0.
        int32_t parents[3];
        std::vector<std::string> order;
        // Start indices count the starts, so they run 0, 1, 2 in each case whatever the keys are.
        std::vector<int32_t> ids;
        std::vector<int32_t> keys;
    } cases[] = {
        {{-1, -1, 0}, {"k0", "k3", "k5"}, {0, 1, 2}, {0, 3, 5}},
        {{5, -1, -1}, {"k5", "k0", "k3"}, {0, 1, 2}, {5, 0, 3}},
        {{3, 5, -1}, {"k5", "k3", "k0"}, {0, 1, 2}, {5, 3, 0}},
        // A cycle ends: the component that closes it finds its parent unstarted and goes top.
        {{3, 0, -1}, {"k3", "k0", "k5"}, {0, 1, 2}, {3, 0, 5}},
        {{9, -1, -1}, {"k0", "k3", "k5"}, {0, 1, 2}, {0, 3, 5}},  // an absent parent
    };
    for (const auto& c : cases) {
        // The log is shared by the players of all cases and would otherwise still hold the starts
        // of the case before.
        Log() = {};
        const int32_t keys[] = {0, 3, 5};
        fixtures::PieceBuilder piece;
        for (int i = 0; i < 3; ++i)
            piece.Add<Node>(keys[i], MakeNode("k" + std::to_string(keys[i]), c.parents[i]));
        Play(NewPlayer(), piece.Build());
        EXPECT_EQ(StartedLabels(), c.order) << c.order[0];
        std::vector<int32_t> ids, starts;
        // `id` is the start index and `componentId` the key of the record.
        for (const auto& start : Log().starts) {
            ids.push_back(start.id);
            starts.push_back(start.componentId);
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(starts, c.keys);
    }
}

TEST_F(LevelPlayerStart, PlacesTopLevelComponentsAtThePlayerAndChildrenUnderTheirParent) {
    fixtures::PieceBuilder piece;
    // The authored positions use a different axis each, and the player stands off on x, so each
    // result shows which offsets went into it.
    piece.Add<Node>(0, MakeNode("parent", -1, {1, 0, 0}));
    piece.Add<Leaf>(1, MakeLeaf("child", 0, {0, 2, 0}));
    piece.Add<Leaf>(2, MakeLeaf("under a leaf", 1, {0, 0, 3}));
    const engine::Ref<LevelPlayer> player = NewPlayer({10, 0, 0});
    Play(player, piece.Build());

    // The player was made at x = 10, but its transform is at zero once the level runs: the offset
    // has moved into the top-level components.
    EXPECT_TRUE(player->GetTransform()->Position().Equals(engine::Vector3::Zero));
    const auto& starts = Log().starts;
    ASSERT_EQ(starts.size(), 3u);
    // Authored x of 1 plus the player's 10.
    EXPECT_TRUE(starts[0].position.Equals({11, 0, 0}));
    EXPECT_EQ(starts[0].parentTr, player->GetTransform());
    // The position stays relative to the parent; adding the player's offset here as well would
    // count it twice, since the parent already carries it.
    EXPECT_TRUE(starts[1].position.Equals({0, 2, 0})) << "a child keeps its authored position";
    const auto parent = std::dynamic_pointer_cast<Node::Data>(player->RootComponents->At(0));
    EXPECT_EQ(starts[1].parentTr, parent->Transform());
    EXPECT_EQ(parent->Transform()->Parent(), player->GetTransform());
    // Its parent key 1 names a leaf, so it is treated as top level and gets the player's offset:
    // (0, 0, 3) becomes (10, 0, 3).
    EXPECT_TRUE(starts[2].position.Equals({10, 0, 3})) << "a leaf is no parent";
    EXPECT_EQ(starts[2].parentTr, player->GetTransform());
    // The final position is written back into the component's data, replacing the authored (1, 0,
    // 0).
    EXPECT_TRUE(player->AllComponents()[0]->position.Equals({11, 0, 0}));
}

TEST_F(LevelPlayerStart, OwnComponentAndStartIndexFollowTheKey) {
    fixtures::PieceBuilder piece;
    // Keys with gaps keep key and start index apart: key 9 is the third to start and so has index
    // 2.
    for (int32_t key : {0, 5, 9})
        piece.Add<Probe>(key, fixtures::MakeProbe("k" + std::to_string(key)));
    // The lookups are made inside Start, where the init arguments are at hand; the results are
    // stored and compared after the start.
    struct Checker : Probe::Data {
        void Start(const InitArgs& initData) override {
            own = initData.GetOwnComponent<Probe::Data>();
            // Key 0 exists but holds a Probe, so asking for a Node gives null. Key 4 below is not
            // in the piece at all, and that raises.
            asNode = initData.GetComponent<Node::Data>(0);
            id = initData.id;
            // Caught on the spot, because an exception leaving Start would stop the whole level
            // start and reach the StartGame call.
            try {
                initData.GetComponent<Probe::Data>(4);
            } catch (const engine::KeyNotFoundException&) {
                absentRaised = true;
            }
        }
        std::shared_ptr<Probe::Data> own;
        std::shared_ptr<Node::Data> asNode;
        int32_t id = -1;
        bool absentRaised = false;
    };
    const engine::Ref<LevelPlayer> player = NewPlayer();
    player->level = piece.Build();
    // Loading the components by hand instead of through LoadLevel leaves a moment to put the
    // checker in before anything starts.
    player->RootComponents = player->LoadComponents(nullptr, player->level);
    auto checker = std::make_shared<Checker>();
    // Takes the place of the probe loaded under key 9; the key stays, so order and start index are
    // those of the original.
    player->RootComponents->At(9) = checker;
    player->StartGame();
    EXPECT_EQ(checker->own, checker);
    // The checker holds a shared pointer to itself after GetOwnComponent; without this reset it
    // would never be freed.
    checker->own = nullptr;
    EXPECT_EQ(checker->id, 2);
    EXPECT_EQ(checker->asNode, nullptr) << "a component of another type";
    EXPECT_TRUE(checker->absentRaised);
}

TEST_F(LevelPlayerStart, AStartErrorIsLoggedAndRaisedAndStopsTheStart) {
    fixtures::PieceBuilder piece;
    piece.Add<Probe>(0, fixtures::MakeProbe("first"));
    // The position is there for the log text, which prints it with two decimals.
    auto failing = fixtures::MakeProbe("failing", {1, 2, 3});
    failing->failOnStart = true;
    piece.Add<Probe>(4, failing);
    piece.Add<Probe>(7, fixtures::MakeProbe("never"));
    const engine::Ref<LevelPlayer> player = NewPlayer();
    bool gameStarted = false;
    player->OnGameStart += [&](engine::Ref<LevelPlayer>) { gameStarted = true; };

    engine::LogCapture log;
    // Loaded without a start, so that the test makes the StartGame call itself and receives the
    // exception directly.
    ASSERT_TRUE(player->LoadLevel(piece.Build(), nullptr, false, nullptr));
    world.Step();
    EXPECT_THROW(player->StartGame(), engine::InvalidOperationException);
    // "failing" is in the list because the probe records its start before it raises; "never" is
    // missing because nothing starts after an error.
    EXPECT_EQ(StartedLabels(), (std::vector<std::string>{"first", "failing"}));
    EXPECT_FALSE(gameStarted);
    // Two messages: first where it happened, then the text of the exception. The id printed is the
    // key, 4, not the start index, which would be 1.
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{
                  "Exception on component start (Probe::Data id: 4 pos:(1.00, 2.00, 3.00))",
                  "probe failed: failing"}));
    EXPECT_EQ(log.Count(engine::LogType::Error), 2u);

    // Started by its load, the error reaches the frame tick, which logs it and goes on.
    Log() = {};
    // Both the start log and the captured messages are emptied, so the counts below belong to the
    // second run alone.
    log.Clear();
    Play(NewPlayer(), piece.Build());
    EXPECT_EQ(StartedLabels(), (std::vector<std::string>{"first", "failing"}));
    EXPECT_TRUE(log.Contains("Exception on component start (Probe::Data id: 4"));
    // Here the frame tick adds an entry of type Exception; in the direct call above, the exception
    // went to the caller and only the two errors were logged.
    EXPECT_EQ(log.Count(engine::LogType::Exception), 1u);
    // One more frame after the failure must run without raising anything.
    world.Step();
}

TEST_F(LevelPlayerStart, OnGameStartFiresAfterEveryComponentStarted) {
    fixtures::PieceBuilder piece;
    piece.Add<Probe>(2, fixtures::MakeProbe("only"));
    const engine::Ref<LevelPlayer> player = NewPlayer();
    // Stays 0 if the event never fires or fires too early, so the single value 1 checks both.
    size_t startsSeen = 0;
    player->OnGameStart += [&](engine::Ref<LevelPlayer> started) {
        EXPECT_EQ(started, player);
        startsSeen = Log().starts.size();
    };
    Play(player, piece.Build());
    EXPECT_EQ(startsSeen, 1u);
    EXPECT_TRUE(player->IsLevelStarted());
    EXPECT_TRUE(player->PhysicsRoot());
    EXPECT_EQ(player->PhysicsRoot()->Parent(), player->GetTransform());
    // A static body is not moved by the simulation, so the root stays where the player is.
    EXPECT_EQ(player->PhysicsRoot()->GetComponent<engine::Rigidbody2D>()->BodyType(),
              engine::RigidbodyType2D::Static);
    EXPECT_EQ(player->DecorationRoot()->Name(), "decoration");
}

TEST_F(LevelPlayerStart, DestroyLevelEndsStartedComponentsInStartOrder) {
    fixtures::PieceBuilder piece;
    // The component under key 0 waits for its parent under key 1 and starts second. Start order
    // and key order therefore differ, and the end order can be told to follow the first.
    piece.Add<Node>(0, MakeNode("b", 1));
    piece.Add<Node>(1, MakeNode("a"));
    const engine::Ref<LevelPlayer> started = NewPlayer();
    Play(started, piece.Build());
    started->DestroyLevel();
    EXPECT_EQ(Log().ends, (std::vector<std::string>{"a", "b"}));
    // The level counts as stopped at once, but the player object itself goes only with the next
    // frame, after which the reference reads as empty.
    EXPECT_FALSE(started->IsLevelStarted());
    world.Step();
    EXPECT_FALSE(started);

    Log() = {};
    const engine::Ref<LevelPlayer> loadedOnly = NewPlayer();
    // Loaded but never started: destroying the level must not end components whose Start did not
    // run.
    ASSERT_TRUE(loadedOnly->LoadLevel(piece.Build(), nullptr, false, nullptr));
    world.Step();
    // Shows that there were components to end, so the empty end log below means something.
    ASSERT_EQ(loadedOnly->RootComponents->Count(), 2);
    loadedOnly->DestroyLevel();
    world.Step();
    EXPECT_TRUE(Log().ends.empty());
    EXPECT_FALSE(loadedOnly);
}

TEST_F(LevelPlayerStart, GameStateAndOwnersAreFoundByStartIndex) {
    fixtures::PieceBuilder piece;
    piece.Add<Probe>(0, fixtures::MakeProbe("plain"));
    piece.Add<Leaf>(1, MakeLeaf("saved"));
    const engine::Ref<LevelPlayer> player = NewPlayer();
    Play(player, piece.Build());

    auto state =
        player->GameState().Get<std::shared_ptr<engine::Dictionary<int32_t, engine::Any>>>();
    // Only the leaf contributes state; the plain probe leaves no entry. The key, 1, is the leaf's
    // start index.
    ASSERT_EQ(state->Count(), 1);
    EXPECT_EQ(state->At(1).Get<std::shared_ptr<Leaf::Data>>(), player->AllComponents()[1]);

    auto named = [](const std::string& name) { return engine::GameObject::Create(name); };
    // The number before the dot is the start index of the owner, here 1, the leaf.
    EXPECT_EQ(player->GetOwner<Leaf::Data>(named("1.0")), player->AllComponents()[1]);
    EXPECT_EQ(player->GetOwner<Leaf::Data>(named("0.3")), nullptr) << "another type";
    EXPECT_EQ(player->GetOwner<Probe::Data>(named("crate")), nullptr);
    // A well-formed name whose index is past the two started components raises, while an
    // unreadable name or an owner of another type gives null.
    EXPECT_THROW(player->GetOwner<Probe::Data>(named("2.0")), engine::ArgumentOutOfRangeException);

    std::vector<std::string> probes;
    for (auto all = player->AllComponentsOfType<Leaf::Data>(); all.MoveNext();)
        probes.push_back(all.Current()->label);
    EXPECT_EQ(probes, (std::vector<std::string>{"saved"}));
}

TEST(LevelStateManager, ReadsOwnerAndIdFromTheObjectName) {
    // Both numbers are read or neither: "12." gives -1 for both. A sign is refused too, so -1 can
    // only mean that there is no key. 99999999999 is refused because it exceeds the int32 range.
    const struct {
        const char* name;
        int32_t owner, id;
    } cases[] = {
        {"12.34", 12, 34},         {"0.0", 0, 0},     {"12.", -1, -1},   {".3", -1, -1},
        {"1a.2", -1, -1},          {"", -1, -1},      {"3.7.1", -1, -1}, {"-1.2", -1, -1},
        {"99999999999.1", -1, -1}, {"crate", -1, -1},
    };
    for (const auto& c : cases) {
        const LevelStateManager::Key key = LevelStateManager::ParseKey(c.name);
        EXPECT_EQ(key.owner, c.owner) << c.name;
        EXPECT_EQ(key.id, c.id) << c.name;
    }
    // An empty argument gives the same -1 as an unreadable name.
    EXPECT_EQ(LevelStateManager::GetKey({}).owner, -1);
    EXPECT_EQ((LevelStateManager::Key{3, 7}).ToString(), "Key(3,7)");
}

TEST_F(LevelPlayerStart, TheExtrasRegistryKeepsOneValuePerKey) {
    const engine::Ref<LevelPlayer> player = NewPlayer();
    // Starts at -1 so that the 0 below shows the lookup resetting its output even when it finds
    // nothing.
    int32_t number = -1;
    EXPECT_FALSE(player->TryGetExtra("a", number)) << "nothing was ever stored";
    EXPECT_EQ(number, 0);

    auto probe = fixtures::MakeProbe("shared");
    // The address of the type object is the key, so text keys and type keys live side by side in
    // one registry.
    const engine::Type* typeKey = &engine::TypeOf<Probe::Data>();
    player->SetExtra("a", 1);
    player->SetExtra(typeKey, probe);
    player->SetExtra(std::string("a"), 2);  // replaces: keys compare by text

    EXPECT_TRUE(player->TryGetExtra("a", number));
    EXPECT_EQ(number, 2);
    // The result says only whether the key is present. Asked for a string where a number is
    // stored, the lookup returns true and hands out an empty string, so callers cannot take true
    // as proof of the type.
    std::string text = "stale";
    EXPECT_TRUE(player->TryGetExtra("a", text)) << "present, of another type";
    EXPECT_EQ(text, "");
    // Stored as a pointer to Probe::Data and read back as a pointer to its base class.
    std::shared_ptr<BaseComponent> component;
    EXPECT_TRUE(player->TryGetExtra(typeKey, component));
    EXPECT_EQ(component, probe);
    EXPECT_FALSE(player->TryGetExtra(&engine::TypeOf<Node::Data>(), component));

    std::shared_ptr<Probe::Data> byType;
    // No key is passed: the type of the output variable leads to the value stored under typeKey.
    EXPECT_TRUE(player->TryGetExtraByType(byType));
    EXPECT_EQ(byType, probe);
    std::shared_ptr<Node::Data> noNode;
    EXPECT_FALSE(player->TryGetExtraByType(noNode));

    // The entry is removed even though its type does not match, and its value, 2, is lost to the
    // caller.
    EXPECT_EQ(player->RemoveExtra<std::string>("a"), "") << "removed, not a string";
    EXPECT_FALSE(player->TryGetExtra("a", number));
    EXPECT_EQ(player->RemoveExtra<std::shared_ptr<Probe::Data>>(typeKey), probe);
    EXPECT_EQ(player->RemoveExtra<int32_t>("missing"), 0);
}

TEST_F(LevelPlayerStart, AnEmbeddedPieceStartsAtTheEmbeddingPlaceAndRoutesItsLinks) {
    // Inner piece: key 0 is a probe at (1, 0, 0) whose output 3 goes to input 2 of the
    // listener key (the embedding component's output 2); the piece's own table sends its
    // input 1 to key 0's input 1.
    fixtures::PieceBuilder inner;
    auto innerProbe = std::make_shared<Node::Data>();
    innerProbe->label = "inner";
    innerProbe->position = {1, 0, 0};
    // The triple reads: target input, own output, target key.
    innerProbe->Connections()->AddConnection({2, 3, PieceComponent::kListenerKey});
    inner.Add<Node>(0, innerProbe).Link(1, 1, 0);
    const engine::Ref<Piece> room = inner.Build<Piece>("room");

    auto embedding = std::make_shared<PieceComponent::Data>();
    embedding->piece = room;
    embedding->position = {0, 0, 5};
    embedding->rotation = engine::Quaternion::Euler(0, 90, 0);
    embedding->SetConnections(std::make_shared<LogicConnections>());
    embedding->Connections()->AddConnection({1, 2, 1});  // output 2 -> key 1 input 1
    auto outer = fixtures::MakeProbe("outer");
    // The outer probe returns this number from its input, so it can be followed back through the
    // whole chain of links.
    outer->answer = 42;
    fixtures::PieceBuilder level;
    level.Add<PieceComponent>(0, embedding).Add<Probe>(1, outer);

    const engine::Ref<LevelPlayer> player = NewPlayer({0, 1, 0});
    Play(player, level.Build());
    // The inner probe starts before the outer one because the embedding component, under key 0,
    // starts its piece within its own start.
    EXPECT_EQ(StartedLabels(), (std::vector<std::string>{"inner", "outer"}));
    // Turning (1, 0, 0) by 90 degrees about y gives (0, 0, -1). The embedding position (0, 0, 5)
    // and the player's (0, 1, 0) are then added, which makes (0, 1, 4).
    EXPECT_TRUE(Log().starts[0].position == engine::Vector3(0, 1, 4))
        << Log().starts[0].position.ToString();
    auto started = std::dynamic_pointer_cast<Node::Data>(
        std::dynamic_pointer_cast<PieceComponent::Data>(player->RootComponents->At(0))
            ->InnerComponents()
            ->At(0));
    // Compared by angle with a tolerance, since rotations that were multiplied together need not
    // match bit for bit.
    EXPECT_TRUE(engine::Quaternion::Angle(started->rotation, engine::Quaternion::Euler(0, 90, 0)) <
                0.01f);
    // One counter runs through all pieces: the embedding component takes 0, the inner probe 1, the
    // outer probe 2.
    EXPECT_EQ(Log().starts[0].id, 1) << "the embedding component started first";
    EXPECT_EQ(Log().starts[1].id, 2);

    // Inner output 2 reaches the outer piece through the embedding component's output 2.
    EXPECT_EQ(started->Fire(3).Get<int32_t>(), 42);
    EXPECT_EQ(Log().inputs, (std::vector<std::string>{"outer:1"}));
    // Input 1 of the embedding component fires the piece's output 1 into the inner piece.
    Log().inputs.clear();
    auto piece = player->RootComponents->At(0);
    // The call travels inward and its answer comes back the same way: 0, because the inner probe
    // was given no answer of its own.
    EXPECT_EQ(piece->HandleInput(nullptr, 1, {}).Get<int32_t>(), 0);
    EXPECT_EQ(Log().inputs, (std::vector<std::string>{"inner:1"}));

    // Components keep the dictionaries they started with; the level lets go of them all.
    const std::weak_ptr<BaseComponent> innerAlive = started, embeddingAlive = piece;
    started.reset();
    piece.reset();
    player->DestroyLevel();
    world.Step();
    // `innerProbe` and `embedding` are still held at this point, so the running components must be
    // objects of their own for these pointers to expire.
    EXPECT_TRUE(innerAlive.expired());
    EXPECT_TRUE(embeddingAlive.expired());
}

TEST_F(LevelPlayerStart, ThePhysicsRootIsMadeOnce) {
    const engine::Ref<LevelPlayer> player = NewPlayer();
    Play(player, fixtures::PieceBuilder().Build());
    ASSERT_TRUE(player->IsLevelStarted());
    // A try block instead of EXPECT_THROW, because the message is checked as well. The first start
    // made the root although the level has no component.
    try {
        player->StartGame();
        FAIL() << "a second start makes a second physics root";
    } catch (const engine::InvalidOperationException& error) {
        EXPECT_STREQ(error.what(), "Physics root cannot be created multiple times.");
    }
}
