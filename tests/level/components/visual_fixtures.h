// Levels authored as JSON that take their decoration set and assets from the game's content.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_database.h"
#include "engine/assets/content_json.h"
#include "engine/core/json_reader.h"
#include "level/runtime/level_importer.h"
#include "tests/level/components/component_fixtures.h"

namespace fixtures {

class ContentLevelTest : public AuthoredLevelTest {
public:
    ContentLevelTest() { engine::AssetDatabase::SetContentRoot(GAME_CONTENT); }

    /// Plays the level of `components` whose decoration set is `decorationSet` ("" for none);
    /// {"$ref"}s lead to the game's content.
    void PlayWithSet(const std::string& components,
                     const std::string& decorationSet = "decor/sample_set") {
        nlohmann::json json = {{"$type", "Level"},
                               {"components", nlohmann::json::parse(components)}};
        if (!decorationSet.empty()) json["decorationSet"] = decorationSet;
        ContentResolverOfDatabase resolver;
        const engine::Ref<Level> level =
            LevelImporter::Read(engine::JsonReader(json, "test level"), "levels/test",
                                engine::TypeOf<Level>(), resolver)
                .As<Level>();
        player = NewPlayer();
        Play(player, level);
        // The decoration set loads on a later frame; the level starts once it is there.
        for (int32_t frame = 0; frame < 4 && !player->IsLevelStarted(); ++frame) world.Step();
        ASSERT_TRUE(player->IsLevelStarted());
    }

private:
    class ContentResolverOfDatabase : public engine::ContentResolver {
    public:
        engine::Ref<engine::Object> Asset(const std::string& key,
                                          const engine::JsonReader& place) override {
            return engine::AssetDatabase::Load(key);
        }
        engine::Ref<engine::GameObject> LocalObject(const std::string& path,
                                                    const engine::JsonReader& place) override {
            place.Fail("no local objects in a test level");
        }
    };
};

}  // namespace fixtures
