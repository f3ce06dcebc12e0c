#include "level/runtime/level_importer.h"

#include <gtest/gtest.h>

#include <map>

#include "level/runtime/piece_component.h"
#include "level_fixtures.h"

namespace {

class Chain {
public:
    std::shared_ptr<Chain> next;
    REFLECT(Chain, next)
};

// A component with a field of every kind that levels author.
class Sample : public ComponentDefinition<Sample> {
public:
    class Data : public BaseComponent {
    public:
        int32_t count = 0;
        uint8_t small = 0;
        int64_t big = 0;
        float speed = 0;
        double exact = 0;
        bool on = false;
        std::string title;
        engine::Vector3 offset;
        engine::Quaternion turn;
        Piece::SlotType kind = Piece::SlotType::Void;
        ElementReference target;
        engine::List<int32_t> steps;
        engine::Array<std::string> tags;
        engine::Dictionary<std::string, float> weights;
        engine::Dictionary<int32_t, std::string> names;
        GameSetup::Camera camera;
        engine::Ref<Piece> piece;
        std::shared_ptr<Side2DCameraData> side;
        std::shared_ptr<Chain> chain;

        void Start(const InitArgs&) override {}
        std::shared_ptr<LogicConnections> Connections() const override { return _connections; }

        LEVEL_COMPONENT(Sample, BaseComponent, count, small, big, speed, exact, on, title, offset,
                        turn, kind, target, steps, tags, weights, names, camera, piece, side, chain,
                        SERIALIZED(_connections))

    private:
        std::shared_ptr<LogicConnections> _connections;
    };
};

class LevelImporterTest : public fixtures::LevelTest, public ::testing::Test {
protected:
    LevelImporterTest() {
        assets["pieces/room"] = engine::Object::Create<Piece>();
        assets["setups/house"] = GameSetup::NewSetup(false);
    }

    JsonValueReader::Resolver Resolver() {
        return [this](const std::string& key, const engine::Type&) {
            auto found = assets.find(key);
            return found == assets.end() ? engine::Ref<engine::Object>() : found->second;
        };
    }
    engine::Ref<Level> Read(const std::string& text) {
        return LevelImporter::ReadLevel(nlohmann::json::parse(text), "house", Resolver());
    }
    std::shared_ptr<Sample::Data> ReadSample(const std::string& fields) {
        const auto level = Read(R"({"_components": {"0": {"definition": "Sample")" +
                                std::string(fields.empty() ? "" : ", ") + fields + "}}}");
        return (*level->Components())[0]->GetObject<Sample::Data>();
    }
    std::string ErrorOf(const std::string& text) {
        try {
            Read(text);
        } catch (const engine::FormatException& error) {
            return error.what();
        }
        return "no error";
    }

    std::map<std::string, engine::Ref<engine::Object>> assets;
};

}  // namespace

TEST_F(LevelImporterTest, WritesEachRecordAsTheStoredFormOfItsDataObject) {
    const auto level = Read(R"({
        "_gameSetup": {"$ref": "setups/house"},
        "tag": 7,
        "_components": {
            "3": {"definition": "Probe", "label": "three", "answer": 30,
                  "_connections": [{"output": 1, "input": 1, "target": 0}]},
            "0": {"definition": "Probe", "label": "zero", "position": [1, 2, 3]}
        },
        "_connections": [{"input": 0, "output": 4, "target": 3}]
    })");
    EXPECT_EQ(level->Name(), "house");
    EXPECT_EQ(level->tag, 7);
    EXPECT_EQ(level->GameSetup(), assets["setups/house"]);
    ASSERT_EQ(level->Connections()->List().Count(), 1);
    EXPECT_EQ(level->Connections()->List()[0], (LogicConnection{0, 4, 3}));

    const Piece::LevelComponentMap& map = *level->Components();
    EXPECT_EQ(map.Count(), 2);
    EXPECT_EQ(map.Capacity(), 4);
    EXPECT_FALSE(map.ContainsKey(1));
    Piece::LevelComponentMap copy = map;
    EXPECT_EQ(copy.AddElement(nullptr), 1) << "the next key is the lowest free one";

    auto expected = fixtures::MakeProbe("three");
    expected->answer = 30;
    expected->Connections()->AddConnection({1, 1, 0});
    const BinaryObjectData stored(engine::TypeOf<fixtures::Probe::Data>(), expected->Boxed());
    EXPECT_EQ(map[3]->data.data, stored.data) << "the bytes a stored level holds";
    EXPECT_EQ(map[3]->definition, ComponentDefinitions::Get<fixtures::Probe>());
    EXPECT_TRUE(map[0]->GetObject<fixtures::Probe::Data>()->position.Equals({1, 2, 3}));
}

TEST_F(LevelImporterTest, ReadsEveryKindOfFieldInItsAuthoredForms) {
    const auto sample = ReadSample(R"(
        "count": -5, "small": 255, "big": 9007199254740993, "speed": 1.5, "exact": 0.25,
        "on": true, "title": "caf\u00e9", "offset": {"x": 1, "z": 3}, "turn": [0, 0, 0, 1],
        "kind": "RigidBody3D", "target": 4, "steps": [3, 1, 2], "tags": ["a", "b"],
        "weights": {"w": 0.5}, "names": {"10": "ten", "-2": "minus two"},
        "camera": {"layer": 3}, "piece": {"$ref": "pieces/room"}, "side": {},
        "_connections": [{"output": 2, "input": 1, "target": 4}])");
    EXPECT_EQ(sample->count, -5);
    EXPECT_EQ(sample->small, 255);
    EXPECT_EQ(sample->big, 9007199254740993);
    EXPECT_EQ(sample->speed, 1.5f);
    EXPECT_EQ(sample->exact, 0.25);
    EXPECT_TRUE(sample->on);
    EXPECT_EQ(sample->title, "caf\xc3\xa9");
    EXPECT_TRUE(sample->offset.Equals({1, 0, 3}));
    EXPECT_EQ(sample->turn.w, 1.0f);
    EXPECT_EQ(sample->kind, Piece::SlotType::RigidBody3D);
    EXPECT_EQ(sample->target.id, 4);
    EXPECT_EQ(sample->steps, (engine::List<int32_t>{3, 1, 2}));
    EXPECT_EQ(sample->tags, (engine::Array<std::string>{"a", "b"}));
    EXPECT_EQ(sample->weights.At("w"), 0.5f);
    EXPECT_EQ(sample->names.At(10), "ten");
    EXPECT_EQ(sample->names.At(-2), "minus two");
    EXPECT_EQ(sample->camera.layer, 3);
    EXPECT_EQ(sample->camera.fov, 60.0f) << "fields left out keep their defaults";
    EXPECT_EQ(sample->piece, assets["pieces/room"]);
    EXPECT_NE(sample->side, nullptr);
    EXPECT_EQ(sample->Connections()->GetConnectionCount(2), 1);

    const auto defaults = ReadSample(R"("kind": 9, "piece": null, "steps": null)");
    EXPECT_EQ(defaults->kind, Piece::SlotType::RigidBody3D);
    EXPECT_FALSE(defaults->piece);
    EXPECT_TRUE(defaults->steps.IsNull());
    EXPECT_EQ(defaults->side, nullptr);
}

TEST_F(LevelImporterTest, BadInputFailsWithThePlaceAndTheProblem) {
    const struct {
        const char* components;
        const char* message;
    } cases[] = {
        {R"({"0": {"definition": "Sample", "cuont": 1}})",
         "Level \"house\"._components.0.cuont: Sample::Data stores no field of this name"},
        {R"({"0": {"definition": "Sample", "count": 1.5}})",
         "Level \"house\"._components.0.count: expected an integer"},
        {R"({"0": {"definition": "Sample", "small": 256}})",
         "Level \"house\"._components.0.small: the integer is out of range"},
        {R"({"0": {"definition": "Sample", "count": 3000000000}})",
         "Level \"house\"._components.0.count: the integer is out of range"},
        {R"({"0": {"definition": "Sample", "kind": "Sideways"}})",
         "Level \"house\"._components.0.kind: \"Sideways\" is not a value of SlotType"},
        {R"({"0": {"definition": "Sample", "offset": [1, 2]}})",
         "Level \"house\"._components.0.offset: expected 3 values"},
        {R"({"0": {"definition": "Sample", "piece": {"$ref": "pieces/none"}}})",
         "Level \"house\"._components.0.piece: nothing is named \"pieces/none\""},
        {R"({"0": {"definition": "Sample", "piece": {"$ref": "setups/house"}}})",
         "Level \"house\"._components.0.piece: \"setups/house\" is not a Piece"},
        {R"({"0": {"definition": "Sample", "piece": "pieces/room"}})",
         "Level \"house\"._components.0.piece: expected {\"$ref\": \"key\"} or null"},
        {R"({"0": {"definition": "Sample", "names": {"ten": "x"}}})",
         "Level \"house\"._components.0.names.ten: \"ten\" is not an integer key"},
        {R"({"0": {"definition": "Sample", "camera": null}})",
         "Level \"house\"._components.0.camera: expected a value of GameSetup::Camera"},
        {R"({"0": {"definition": "Crate"}})",
         "Level \"house\"._components.0.definition: No component definition is registered as "
         "'Crate'."},
        {R"({"0": {"label": "x"}})", "Level \"house\"._components.0: missing \"definition\""},
        {R"({"-1": {"definition": "Probe"}})",
         "Level \"house\"._components.-1: a component key is a whole number from 0 to 1048575"},
        {R"({"1048576": {"definition": "Probe"}})",
         "Level \"house\"._components.1048576: a component key is a whole number from 0 to "
         "1048575"},
        {R"({"x": {"definition": "Probe"}})",
         "Level \"house\"._components.x: a component key is a whole number from 0 to 1048575"},
        {R"({"1": {"definition": "Probe"}, "01": {"definition": "Probe"}})",
         "Level \"house\"._components.1: the key appears twice"},
        {R"([])", "Level \"house\"._components: expected an object"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(std::string(R"({"_components": )") + c.components + "}"), c.message)
            << c.components;
    EXPECT_EQ(ErrorOf(R"({"tga": 1})"), "Level \"house\".tga: Level stores no field of this name");
    EXPECT_EQ(ErrorOf(R"([1])"), "Level \"house\": expected an object");

    std::string deep;
    for (int i = 0; i < 200; ++i) deep += R"({"next": )";
    deep += "null" + std::string(200, '}');
    const std::string error =
        ErrorOf(R"({"_components": {"0": {"definition": "Sample", "chain": )" + deep + "}}}");
    EXPECT_NE(error.find(": values nest more than 128 levels deep"), std::string::npos) << error;
}

TEST_F(LevelImporterTest, MembersLeftToTheAssetLayerAreSkipped) {
    const auto level = LevelImporter::ReadLevel(
        nlohmann::json::parse(R"({"type": "Level", "tag": 2})"), "street", Resolver(), {"type"});
    EXPECT_EQ(level->tag, 2);
    EXPECT_EQ(level->Components()->Count(), 0);
}
