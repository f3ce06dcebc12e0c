// Levels authored as JSON inside the action-module tests: a clean engine, the level read as a
// level file is (its {"$ref"}s answered by test objects), played on a new level player.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/content_json.h"
#include "engine/core/game_object.h"
#include "engine/core/json_reader.h"
#include "engine/core/test_world.h"
#include "level/runtime/base_component.h"
#include "level/runtime/level.h"
#include "level/runtime/level_importer.h"
#include "level/runtime/level_player.h"

namespace module_test {

/// Answers {"$ref": key} from a map of test objects.
class TestAssets : public engine::ContentResolver {
public:
    explicit TestAssets(const std::map<std::string, engine::Ref<engine::Object>>& assets)
        : _assets(assets) {}
    engine::Ref<engine::Object> Asset(const std::string& key,
                                      const engine::JsonReader& place) override {
        const auto it = _assets.find(key);
        if (it == _assets.end()) place.Fail("no test asset \"" + key + "\"");
        return it->second;
    }
    engine::Ref<engine::GameObject> LocalObject(const std::string& path,
                                                const engine::JsonReader& place) override {
        place.Fail("no local objects in a test level");
    }

private:
    const std::map<std::string, engine::Ref<engine::Object>>& _assets;
};

class LevelTest : public ::testing::Test {
protected:
    engine::TestWorld world;
    std::map<std::string, engine::Ref<engine::Object>> assets;
    engine::Ref<LevelPlayer> player;

    /// The level whose "components" object is `components`.
    engine::Ref<Level> ReadLevel(const std::string& components) {
        const nlohmann::json json = {{"$type", "Level"},
                                     {"components", nlohmann::json::parse(components)}};
        TestAssets resolver(assets);
        return LevelImporter::Read(engine::JsonReader(json, "test level"), "levels/test",
                                   engine::TypeOf<Level>(), resolver)
            .As<Level>();
    }
    /// Plays `level` on a new player; runs the frame in which it starts.
    void Play(const engine::Ref<Level>& level) {
        player = engine::GameObject::Create("level player")->AddComponent<LevelPlayer>();
        ASSERT_TRUE(player->LoadLevel(level, nullptr, true, nullptr));
        world.Step();
    }
    void PlayComponents(const std::string& components) { Play(ReadLevel(components)); }
    /// The started component under `key` as a T.
    template <class T>
    std::shared_ptr<T> Get(int32_t key) const {
        auto component = std::dynamic_pointer_cast<T>(player->RootComponents->At(key));
        EXPECT_TRUE(component) << "component " << key;
        return component;
    }
    engine::Any Send(int32_t key, int32_t index, const engine::Any& value = {}) const {
        return Get<BaseComponent>(key)->HandleInput(nullptr, index, value);
    }
};

}  // namespace module_test
