/*
 * Checks the parts that level loading rests on without playing a level: the name registry of
 * component definitions, the stored record and its typed reads, the team table of a game setup,
 * the geometry and slot text of pieces, and the extension group. The tests that create engine
 * objects declare a TestWorld before anything else, because those objects need an engine to live
 * in. Records travel from a data object through Write into bytes and come back through GetObject.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "level/runtime/component_extension_group.h"
#include "level/runtime/game_setup.h"
#include "level/runtime/piece_component.h"
#include "level_fixtures.h"

namespace {

using fixtures::Probe;

using fixtures::Settings;
using fixtures::SettingsDefinition;

}  // namespace

TEST(ComponentDefinition, RegistersTheDefinitionAndItsDataClassByName) {
    engine::TestWorld world;
    const engine::Type* probe = engine::Type::Find("Probe");
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe, &engine::TypeOf<Probe>());
    EXPECT_TRUE(probe->IsSubclassOf(engine::TypeOf<ComponentDefinition<>>()));
    EXPECT_EQ(engine::Type::Find("Probe::Data"), &engine::TypeOf<Probe::Data>());
    EXPECT_EQ(engine::Type::Find("PieceComponent::Data"), &engine::TypeOf<PieceComponent::Data>());
    EXPECT_EQ(engine::TypeOf<Probe::Data>().BaseType(), &engine::TypeOf<BaseComponent>());

    const engine::Ref<ComponentDefinition<>> definition = ComponentDefinitions::Find("Probe");
    EXPECT_EQ(&definition->DataType(), &engine::TypeOf<Probe::Data>());
    EXPECT_EQ(ComponentDefinitions::Get<Probe>(), definition) << "one definition per type";
    EXPECT_EQ(&ComponentDefinitions::Find("ProbeAlias")->DataType(),
              &engine::TypeOf<Probe::Data>());
    // Two definitions may share one data class, so a data type alone does not tell which
    // definition a record names.
    EXPECT_NE(ComponentDefinitions::Find("ProbeAlias"), definition);
    EXPECT_EQ(&ComponentDefinitions::Find("Node")->DataType(),
              &engine::TypeOf<fixtures::Node::Data>());

    // A name that nothing registers, a reflected data class and the definition base are refused
    // alike, with an exception instead of a null result.
    EXPECT_THROW(ComponentDefinitions::Find("NoSuchComponent"), engine::ArgumentException);
    EXPECT_THROW(ComponentDefinitions::Find("Probe::Data"), engine::ArgumentException);
    EXPECT_THROW(ComponentDefinitions::Find("ComponentDefinition"), engine::ArgumentException);
}

TEST(LevelComponentData, ReadsAFreshObjectOfTheDefinitionsDataType) {
    engine::TestWorld world;
    auto probe = fixtures::MakeProbe("stored", {1, 2, 3});
    probe->answer = 7;
    const auto record =
        LevelComponentData::Write(ComponentDefinitions::Get<Probe>(), probe->Boxed());

    const auto read = record->GetObject<Probe::Data>();
    ASSERT_NE(read, nullptr);
    // The read decodes the stored bytes into a new object, so changing the result leaves the
    // original probe as it was.
    EXPECT_NE(read, probe);
    EXPECT_EQ(read->label, "stored");
    EXPECT_EQ(read->answer, 7);
    EXPECT_TRUE(read->position.Equals({1, 2, 3}));
    EXPECT_EQ(record->GetObject<BaseComponent>()->GetType().Name(), "Probe::Data");
    EXPECT_TRUE(record->GetObject().Is<std::shared_ptr<Probe::Data>>());

    // Node::Data derives from Probe::Data, so this asks for more than the record holds; a wrong
    // type raises instead of giving null.
    EXPECT_THROW(record->GetObject<fixtures::Node::Data>(), engine::InvalidCastException);

    // With a definition but no object in the bytes, the read gives null, so callers must check for
    // it.
    LevelComponentData absent;
    absent.definition = ComponentDefinitions::Get<Probe>();
    absent.data.data = {0};  // tag 0: no object
    EXPECT_EQ(absent.GetObject<BaseComponent>(), nullptr);

    // Settings is no BaseComponent: the typed read fails on the cast, while the untyped read still
    // hands the object out.
    LevelComponentData foreign;
    foreign.definition = engine::Object::Create<SettingsDefinition>();
    foreign.data = BinaryObjectData::Of(std::make_shared<Settings>());
    EXPECT_THROW(foreign.GetObject<BaseComponent>(), engine::InvalidCastException);
    EXPECT_TRUE(foreign.GetObject().Is<std::shared_ptr<Settings>>());

    EXPECT_THROW(LevelComponentData().GetObject<BaseComponent>(), engine::NullReferenceException);
}

TEST(GameSetup, TheDefaultSetupMakesEveryTeamHostileAndIsShared) {
    engine::TestWorld world;
    auto first = engine::Object::Create<Level>();
    auto second = engine::Object::Create<Level>();
    const engine::Ref<GameSetup> setup = first->GameSetup();
    // Both levels hold the same setup object, so a change made through one is seen by the other.
    EXPECT_EQ(second->GameSetup(), setup);
    EXPECT_EQ(GameSetup::DefaultSetup(), setup);
    for (int32_t t = 0; t < GameSetup::MAX_NUMBER_OF_TEAMS; ++t)
        EXPECT_TRUE(setup->Teams()->IsEnemy(t, t)) << t;
    EXPECT_TRUE(setup->Teams()->IsEnemy(3, 5));

    // The shared setup can be destroyed under its holders; the next request must then make a new
    // one instead of handing out the dead object.
    engine::Object::DestroyImmediate(setup);
    const engine::Ref<GameSetup> again = GameSetup::DefaultSetup();
    ASSERT_TRUE(again);
    EXPECT_NE(again, setup);
}

TEST(GameSetup, TeamRelationsLiveInTheWordOfTheLowerTeam) {
    engine::TestWorld world;
    const engine::Ref<GameSetup> setup = GameSetup::NewSetup(false);
    GameSetup::TeamSetup& teams = *setup->Teams();
    for (int32_t t = 0; t < GameSetup::MAX_NUMBER_OF_TEAMS; ++t)
        EXPECT_FALSE(teams.IsEnemy(t, t)) << t;
    EXPECT_TRUE(teams.IsEnemy(3, 5));
    // The teams are given in the other order on purpose: a pair has a single bit, so one call
    // changes both directions.
    teams.SetRelation(5, 3, false);
    EXPECT_FALSE(teams.IsEnemy(3, 5));
    EXPECT_FALSE(teams.IsEnemy(5, 3));
    // A set bit means ally. Word 3 has bit 3 from the fresh setup, where each team is its own
    // ally, and gains bit 5: 8 + 32 = 40.
    EXPECT_EQ(teams.allyData[3], (1u << 3) | (1u << 5));

    const struct {
        int32_t t1, t2, index;
        uint32_t mask;
    } masks[] = {
        {3, 5, 3, 1u << 5},  {5, 3, 3, 1u << 5},     {0, 31, 0, 1u << 31},
        {1, 33, 1, 1u << 1}, {-1, -1, -1, 1u << 31},
    };
    // The lower team picks the word and the higher one the bit, modulo 32: for 1 and 33 that is
    // word 1, bit 33 - 32 = 1. GetMask checks no range, so -1 comes back as the index.
    for (const auto& m : masks) {
        int32_t index;
        uint32_t mask;
        GameSetup::TeamSetup::GetMask(m.t1, m.t2, index, mask);
        EXPECT_EQ(index, m.index) << m.t1 << "," << m.t2;
        EXPECT_EQ(mask, m.mask) << m.t1 << "," << m.t2;
    }
    // The lower team of each pair, 32 and -1, lies outside the words 0 to 31, so the table access
    // raises.
    EXPECT_THROW(teams.IsEnemy(32, 40), engine::IndexOutOfRangeException);
    EXPECT_THROW(teams.IsEnemy(-1, 2), engine::IndexOutOfRangeException);

    // A table of 32 words stays as stored, whatever the flag; any other length is rebuilt.
    setup->EnsureSetup(true);
    EXPECT_FALSE(teams.IsEnemy(3, 5));
    teams.allyData = engine::Array<uint32_t>(4);
    // Four words are the wrong length, so the table is made anew with the flag set, and team 0
    // loses the ally bit it had with itself.
    teams.EnsureSetup(true);
    EXPECT_EQ(teams.allyData.Length(), 32);
    EXPECT_TRUE(teams.IsEnemy(0, 0));
}

TEST(Piece, RectanglesAndSlotsReadAsStored) {
    // A negative width puts the far edge left of x: 4 - 3 = 1 becomes xMin and 4 becomes xMax,
    // while x() stays as stored. The centre is 4 - 1.5 = 2.5.
    const Piece::RectInt rect{4, 2, -3, 5};
    EXPECT_EQ(rect.x(), 4);
    EXPECT_EQ(rect.xMin(), 1);
    EXPECT_EQ(rect.xMax(), 4);
    EXPECT_EQ(rect.yMin(), 2);
    EXPECT_EQ(rect.yMax(), 7);
    EXPECT_FLOAT_EQ(rect.center().x, 2.5f);
    EXPECT_FLOAT_EQ(rect.center().y, 4.5f);

    Piece::SlotInfo slot;
    slot.name = "target";
    slot.type = Piece::SlotType::RigidBody3D;
    EXPECT_EQ(slot.ToString(), "target\tRigidBody3D | Void");
    EXPECT_EQ(static_cast<int32_t>(Piece::SlotType::RigidBody3D), 9);
    // The table is indexed by position, not by value: the entry at 3 has the value 9.
    EXPECT_EQ(engine::TypeOf<Piece::SlotType>().EnumValues()[3].name, "RigidBody3D");
}

TEST(ComponentExtensionGroup, StartsItsExtensionsInOrderAndFailsAtOneThatIsNot) {
    engine::TestWorld world;
    struct Extension : engine::Behaviour, IComponentExtension {
        std::vector<int32_t>* started = nullptr;
        void Start(const BaseComponent::InitArgs& initData) override {
            started->push_back(initData.id);
        }
        using engine::Behaviour::Start;
    };
    std::vector<int32_t> started;
    auto object = engine::GameObject::Create("template");
    auto group = object->AddComponent<ComponentExtensionGroup>();
    auto first = object->AddComponent<Extension>();
    auto second = object->AddComponent<Extension>();
    first->started = second->started = &started;
    group->componentExtensions = {first, second, object->GetTransform(), first};

    BaseComponent::InitArgs args;
    args.id = 4;
    EXPECT_THROW(group->Start(args), engine::InvalidCastException);
    // The transform in third place raises the error; the two extensions before it stay started,
    // and the repeated first one is not reached.
    EXPECT_EQ(started, (std::vector<int32_t>{4, 4}));
}
