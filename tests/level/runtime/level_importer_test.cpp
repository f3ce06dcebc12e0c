/*
 * Checks how JSON in the level form becomes a Level with stored component records. Tests on inline
 * text go through Read, which gives LevelImporter a resolver backed by a map in memory; the last
 * test goes through the asset database and content files instead. Wiring, declared here, supplies
 * the field kinds that the probe lacks, and ReadWiring decodes its record again, so those checks
 * cover both the import and the stored bytes. The error tests compare message text and places, so
 * rewording the importer's messages breaks them.
 */
#include "level/runtime/level_importer.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/assets/asset_database.h"
#include "engine/core/json_reader.h"
#include "level/runtime/piece_component.h"
#include "level_fixtures.h"

namespace {

using fixtures::Probe;

// A component with the level forms: element references, a list of links, a nested record.
class Wiring : public ComponentDefinition<Wiring> {
public:
    // Nested in an array field, so that references and plain values are also read one level below
    // the component.
    struct Hop {
        ElementReference to;
        float delay = 0;
        REFLECT_STRUCT(Wiring::Hop, to, delay)
    };
    class Data : public BaseComponent {
    public:
        ElementReference target;
        engine::List<ElementReference> targets;
        engine::Array<Hop> hops;
        engine::Ref<Piece> piece;
        GameSetup::Camera camera;

        void Start(const InitArgs&) override {}
        std::shared_ptr<LogicConnections> Connections() const override { return _connections; }

        // JSON gives the field _connections under the key "connections", without the underscore.
        LEVEL_COMPONENT(Wiring, BaseComponent, target, targets, hops, piece, camera,
                        SERIALIZED(_connections))

    private:
        // Starts as null, unlike the probe's table, so a fresh component has no links until some
        // are read in.
        std::shared_ptr<LogicConnections> _connections;
    };
};

// Assets by key, for JSON read outside the content folder.
class Assets : public engine::ContentResolver {
public:
    // Fail raises an error that carries the place in the JSON and does not return, so the end
    // iterator is not dereferenced.
    engine::Ref<engine::Object> Asset(const std::string& key,
                                      const engine::JsonReader& place) override {
        auto found = assets.find(key);
        if (found == assets.end()) place.Fail("there is no asset \"" + key + "\"");
        return found->second;
    }
    engine::Ref<engine::GameObject> LocalObject(const std::string&,
                                                const engine::JsonReader& place) override {
        place.Fail("no local objects here");
    }
    std::map<std::string, engine::Ref<engine::Object>> assets;
};

class LevelImporterTest : public fixtures::LevelTest, public ::testing::Test {
protected:
    // The LevelTest base is constructed first, so its world already exists when these objects are
    // made. The keys are the ones the JSON below names with "$ref".
    LevelImporterTest() {
        resolver.assets["pieces/room"] = engine::Object::Create<Piece>();
        resolver.assets["setups/house"] = GameSetup::NewSetup(false);
    }

    engine::Ref<Level> Read(const std::string& text) {
        const nlohmann::json json = nlohmann::json::parse(text);
        // "Level" is the root of the places in error messages, and the last part of the key
        // "levels/house" becomes the level's name.
        return LevelImporter::Read(engine::JsonReader(json, "Level"), "levels/house",
                                   engine::TypeOf<Level>(), resolver)
            .As<Level>();
    }
    // `fields` follows a comma in the record, so it must hold at least one member and end without
    // a comma. The three closing braces end the record, the component map and the level.
    std::shared_ptr<Wiring::Data> ReadWiring(const std::string& fields) {
        const auto level =
            Read(R"({"components": {"0": {"definition": "Wiring", )" + fields + "}}}");
        return (*level->Components())[0]->GetObject<Wiring::Data>();
    }
    // Catches format errors only; any other exception, such as one for text that is not valid
    // JSON, escapes and fails the test.
    std::string ErrorOf(const std::string& text) {
        try {
            Read(text);
        } catch (const engine::FormatException& error) {
            return error.what();
        }
        return "no error";
    }

    Assets resolver;
};

}  // namespace

TEST_F(LevelImporterTest, WritesEachRecordAsTheStoredFormOfItsDataObject) {
    const auto level = Read(R"({
        "gameSetup": {"$ref": "setups/house"},
        "tag": 7,
        "_components": {
            "3": {"definition": "Probe", "label": "three", "answer": 30,
                  "connections": [{"output": 1, "input": 1, "target": 0}]},
            "0": {"definition": "Probe", "label": "zero", "position": [1, 2, 3]}
        },
        "connections": [{"input": 0, "output": 4, "target": 3}]
    })");
    EXPECT_EQ(level->Name(), "house");
    EXPECT_EQ(level->tag, 7);
    EXPECT_EQ(level->GameSetup(), resolver.assets["setups/house"]);
    ASSERT_EQ(level->Connections()->List().Count(), 1);
    // The initializer order is input, output, target, whatever order the JSON members have.
    EXPECT_EQ(level->Connections()->List()[0], (LogicConnection{0, 4, 3}));

    const Piece::LevelComponentMap& map = *level->Components();
    // Keys 0 and 3 leave gaps at 1 and 2: two records in four slots.
    EXPECT_EQ(map.Count(), 2);
    EXPECT_EQ(map.Capacity(), 4);
    EXPECT_FALSE(map.ContainsKey(1));
    // Adding to a copy keeps the level's own map intact for the checks that follow.
    Piece::LevelComponentMap copy = map;
    EXPECT_EQ(copy.AddElement(nullptr), 1) << "the next key is the lowest free one";

    auto expected = fixtures::MakeProbe("three");
    expected->answer = 30;
    expected->Connections()->AddConnection({1, 1, 0});
    // Comparing bytes covers the whole object, including fields the JSON leaves out: the position
    // of "three" must be stored with its default.
    const BinaryObjectData stored(engine::TypeOf<Probe::Data>(), expected->Boxed());
    EXPECT_EQ(map[3]->data.data, stored.data) << "the bytes a stored level holds";
    EXPECT_EQ(map[3]->definition, ComponentDefinitions::Get<Probe>());
    EXPECT_TRUE(map[0]->GetObject<Probe::Data>()->position.Equals({1, 2, 3}));
}

TEST_F(LevelImporterTest, ElementReferencesAndLinkTablesTakeTheirShortForms) {
    const auto wiring = ReadWiring(R"(
        "target": 4, "targets": [1, {"id": 2}], "hops": [{"to": 5, "delay": 0.5}],
        "piece": {"$ref": "pieces/room"}, "camera": {"layer": 3},
        "connections": [{"output": 2, "input": 1, "target": 4}])");
    EXPECT_EQ(wiring->target.id, 4);
    // The list mixes both spellings, a bare number and an object with an id, and they read as
    // equal references.
    EXPECT_EQ(wiring->targets, (engine::List<ElementReference>{1, 2}));
    ASSERT_EQ(wiring->hops.Length(), 1);
    EXPECT_EQ(wiring->hops[0].to.id, 5);
    EXPECT_EQ(wiring->hops[0].delay, 0.5f);
    EXPECT_EQ(wiring->piece, resolver.assets["pieces/room"]);
    EXPECT_EQ(wiring->camera.layer, 3);
    EXPECT_EQ(wiring->camera.fov, 60.0f) << "fields left out keep their defaults";
    EXPECT_EQ(wiring->Connections()->List()[0], (LogicConnection{1, 2, 4}));

    // The long form with an empty list gives a table without links, not a null one.
    const auto longForm = ReadWiring(R"("target": {"id": 6}, "connections": {"connections": []})");
    EXPECT_EQ(longForm->target.id, 6);
    EXPECT_EQ(longForm->Connections()->List().Count(), 0);
}

TEST_F(LevelImporterTest, BadInputFailsWithThePlaceAndTheProblem) {
    // Faults of the level form, with their whole messages.
    const struct {
        // Inserted as the whole value of "components", so a case can also pass something that is
        // not an object.
        const char* components;
        const char* message;
    } level[] = {
        {R"({"0": {"definition": "Crate"}})",
         "Level.components.0.definition: No component definition is registered as 'Crate'."},
        {R"({"0": {"definition": "Probe::Data"}})",
         "Level.components.0.definition: 'Probe::Data' is not a component definition."},
        {R"({"0": {"label": "x"}})", "Level.components.0: missing \"definition\""},
        {R"({"-1": {"definition": "Probe"}})",
         "Level.components.-1: a component key is a whole number from 0 to 1048575"},
        {R"({"1048576": {"definition": "Probe"}})",
         "Level.components.1048576: a component key is a whole number from 0 to 1048575"},
        {R"({"x": {"definition": "Probe"}})",
         "Level.components.x: a component key is a whole number from 0 to 1048575"},
        {R"({"1": {"definition": "Probe"}, "01": {"definition": "Probe"}})",
         "Level.components.1: the key appears twice"},
        {R"([])", "Level.components: expected an object"},
    };
    // The largest key is 2^20 - 1 = 1048575, so 1048576 is the first one refused. "1" and "01" are
    // different JSON members but the same number, hence the duplicate.
    for (const auto& c : level)
        EXPECT_EQ(ErrorOf(std::string(R"({"components": )") + c.components + "}"), c.message)
            << c.components;
    // Both spellings of the member are accepted, but not together, even when both are empty.
    EXPECT_EQ(ErrorOf(R"({"components": {}, "_components": {}})"),
              "Level.components: the components are given twice");

    // Faults of the values, found by the content reader at the record's place.
    const struct {
        const char* fields;
        // Only the start of the message; the rest is worded by the content reader and may lead to
        // a deeper place.
        const char* place;
    } values[] = {
        {R"("tagret": 1)", "Level.components.0.tagret: "},
        {R"("target": 1.5)", "Level.components.0.target"},
        {R"("piece": {"$ref": "pieces/none"})", "Level.components.0.piece"},
        {R"("piece": {"$ref": "setups/house"})", "Level.components.0.piece"},
        {R"("connections": [{"output": "two"}])", "Level.components.0.connections"},
    };
    // The rows cover a misspelt field, a fraction as an id, a key without an asset, an asset of
    // the wrong type and text in place of a number.
    for (const auto& c : values) {
        const std::string error = ErrorOf(
            std::string(R"({"components": {"0": {"definition": "Wiring", )") + c.fields + "}}}");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(error.rfind(c.place, 0), 0u) << error;
    }
    EXPECT_EQ(ErrorOf(R"({"tga": 1})").rfind("Level.tga: ", 0), 0u);
}

TEST_F(LevelImporterTest, TheAssetDatabaseReadsLevelFilesInTheLevelForm) {
    const auto level = engine::AssetDatabase::Load<Level>("levels/two_probes");
    EXPECT_EQ(level->Name(), "two_probes");
    EXPECT_EQ(level->Components()->Count(), 2);
    EXPECT_EQ((*level->Components())[1]->GetObject<Probe::Data>()->label, "second");
    // Asking for the base type gives the very same object, not a second reading of the file.
    EXPECT_EQ(engine::AssetDatabase::Load<Piece>("levels/two_probes"), level);

    // Caught by hand because the whole message matters: the asset database puts the file name
    // before the importer's place.
    try {
        engine::AssetDatabase::Load("bad/unknown_definition");
        FAIL() << "a level naming an unknown definition was read";
    } catch (const engine::FormatException& error) {
        EXPECT_STREQ(error.what(),
                     "bad/unknown_definition.json: Level.components.2.definition: No component "
                     "definition is registered as 'Probe2'.");
    }
}

// The name registered here is the one the JSON gives as "definition".
REFLECT_DEFINE(Wiring::Hop)
LEVEL_COMPONENT_DEFINE(Wiring)
