// Stored data names its engine objects by asset key: the table of a written value becomes keys,
// and keys in content become the table again.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_database.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/test_world.h"
#include "engine/files/temporary_folder.h"
#include "foundation/serialization/data_assets.h"

namespace {

struct Delivery {
    engine::Ref<engine::AudioClip> sound;
    int32_t count = 0;
    REFLECT_STRUCT(Delivery, sound, count)
};

// The temporary stream closes at the end of the statement, so the file is complete before anything
// loads it.
void Write(const std::filesystem::path& file, const nlohmann::json& json) {
    std::ofstream(file) << json.dump();
}

}  // namespace

TEST(StoredTargets, EngineObjectsOfStoredDataTravelAsAssetKeys) {
    engine::TemporaryPersistentFolder folder;
    Write(folder.Path() / "bell.json", {{"$type", "AudioClip"}, {"length", 2.0}});
    nlohmann::json bytes;
    std::vector<std::string> keys;
    {
        // This world ends with the block. Only the plain bytes and the key strings reach the
        // second world below, so the sound has to be found again by its key.
        engine::TestWorld world;
        engine::AssetDatabase::SetContentRoot(folder.Path());
        Delivery delivery;
        delivery.sound = engine::AssetDatabase::Load<engine::AudioClip>("bell");
        delivery.count = 3;
        const BinaryObjectData stored = BinaryObjectData::Of(delivery);
        keys = engine::AssetDatabase::KeysOf(stored.targets);
        for (int32_t i = 0; i < stored.data.Length(); ++i) bytes.push_back(stored.data[i]);
    }
    ASSERT_EQ(keys, (std::vector<std::string>{"bell"}));

    engine::TestWorld world;
    engine::AssetDatabase::SetContentRoot(folder.Path());
    engine::TypeOf<SettingDataHolder>();
    BinaryObjectData again;
    again.data = engine::Array<uint8_t>(static_cast<int32_t>(bytes.size()));
    // JSON keeps the bytes as numbers, so they are converted back one by one into an array sized
    // beforehand.
    for (size_t i = 0; i < bytes.size(); ++i)
        again.data[static_cast<int32_t>(i)] = bytes[i].get<uint8_t>();
    // Resolving needs the content root set for this second world, and the table has to be filled
    // before GetObject reads the reference.
    again.targets = engine::AssetDatabase::ResolveKeys(keys);
    const Delivery read = again.GetObject<Delivery>();
    EXPECT_EQ(read.count, 3);
    // A restored reference equals what a load by the same key returns, so it names the database's
    // asset and not a private duplicate.
    EXPECT_TRUE(read.sound == engine::AssetDatabase::Load("bell"));

    // The same data as a content file: bytes and the table of references by key.
    Write(folder.Path() / "delivery.json",
          {{"$type", "SettingDataHolder"},
           {"data", {{"data", bytes}, {"targets", {{{"$ref", "bell"}}}}}}});
    // Here the database turns the "$ref" entry into the table itself. A length of 2.0, the value
    // in bell.json, shows that the reference led to the loaded clip.
    const Delivery fromContent =
        engine::AssetDatabase::Load<SettingDataHolder>("delivery")->GetObject<Delivery>();
    EXPECT_EQ(fromContent.count, 3);
    EXPECT_FLOAT_EQ(fromContent.sound->Length(), 2.0f);
}

REFLECT_DEFINE(Delivery)
