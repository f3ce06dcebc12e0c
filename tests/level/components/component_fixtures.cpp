/*
 * Turns a JSON component map into a level and starts it on a new player. ReadLevel wraps the map
 * as a Level and reads it through LevelImporter, with the test's `assets` answering references;
 * PlayComponents then plays the result.
 */
#include "tests/level/components/component_fixtures.h"

#include <nlohmann/json.hpp>

#include "engine/assets/content_json.h"
#include "engine/core/json_reader.h"
#include "level/runtime/level_importer.h"

LEVEL_COMPONENT_DEFINE(fixtures::Recorder)

namespace fixtures {
namespace {

class MapResolver : public engine::ContentResolver {
public:
    explicit MapResolver(const std::map<std::string, engine::Ref<engine::Object>>& assets)
        : _assets(assets) {}
    engine::Ref<engine::Object> Asset(const std::string& key,
                                      const engine::JsonReader& place) override {
        auto it = _assets.find(key);
        // Fail has to leave the function by throwing, since the next line would otherwise read
        // past the end of the map.
        if (it == _assets.end()) place.Fail("no test asset \"" + key + "\"");
        return it->second;
    }
    engine::Ref<engine::GameObject> LocalObject(const std::string& path,
                                                const engine::JsonReader& place) override {
        place.Fail("no local objects in a test level");
    }

private:
    // Held by reference, so the map must outlive the resolver; ReadLevel uses it only for one
    // read.
    const std::map<std::string, engine::Ref<engine::Object>>& _assets;
};

}  // namespace

engine::Ref<Level> AuthoredLevelTest::ReadLevel(const std::string& components) {
    const nlohmann::json json = {{"$type", "Level"},
                                 {"components", nlohmann::json::parse(components)}};
    MapResolver resolver(assets);
    return LevelImporter::Read(engine::JsonReader(json, "test level"), "levels/test",
                               engine::TypeOf<Level>(), resolver)
        .As<Level>();
}

void AuthoredLevelTest::PlayComponents(const std::string& components) {
    const engine::Ref<Level> level = ReadLevel(components);
    player = NewPlayer();
    Play(player, level);
    // A gtest ASSERT returns from this function alone, so the calling test carries on after it.
    ASSERT_TRUE(player->IsLevelStarted());
}

}  // namespace fixtures
