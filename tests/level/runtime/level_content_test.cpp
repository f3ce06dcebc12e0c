// A level authored in content: spawners placing templates under each other, an embedded piece,
// links across the piece boundary, read through the stored form and played headless.
#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "level/runtime/piece_component.h"
#include "level/runtime/prefab_spawner_component.h"
#include "level_fixtures.h"

namespace {

using Spawner = PrefabSpawnerComponent::Data;

class LevelContent : public fixtures::LevelTest, public ::testing::Test {};

}  // namespace

TEST_F(LevelContent, AnAuthoredLevelPlaysThroughItsStoredRecords) {
    const engine::Ref<Level> level = engine::AssetDatabase::Load<Level>("levels/house");
    EXPECT_FLOAT_EQ(level->GameSetup()->PoiseRecoverRate, 0.5f);
    EXPECT_EQ(level->GameSetup()->camera.layer, 8);
    // The crate spawner's record holds its template in the engine-object table.
    const auto& crateRecord = (*level->Components())[0];
    ASSERT_EQ(crateRecord->data.targets.Length(), 1);
    EXPECT_EQ(crateRecord->data.targets[0],
              engine::AssetDatabase::Load<engine::Transform>("templates/crate"));

    const engine::Ref<LevelPlayer> player = NewPlayer({0, 0, 1});
    ASSERT_TRUE(player->LoadLevel(level, nullptr, true, nullptr));
    world.Step();
    ASSERT_TRUE(player->IsLevelStarted());

    // Start order: the crate, the lamp under it, the piece and its inner components, the switch.
    std::vector<std::string> order;
    for (const auto& component : player->AllComponents())
        order.push_back(component->GetType().Name());
    EXPECT_EQ(order, (std::vector<std::string>{
                         "PrefabSpawnerComponent::Data", "PrefabSpawnerComponent::Data",
                         "PieceComponent::Data", "PrefabSpawnerComponent::Data", "Probe::Data",
                         "Probe::Data"}));

    const auto crate = std::dynamic_pointer_cast<Spawner>(player->RootComponents->At(0));
    const auto lamp = std::dynamic_pointer_cast<Spawner>(player->RootComponents->At(1));
    const auto piece =
        std::dynamic_pointer_cast<PieceComponent::Data>(player->RootComponents->At(2));
    const auto innerLamp = std::dynamic_pointer_cast<Spawner>(piece->InnerComponents()->At(0));
    const auto inner =
        std::dynamic_pointer_cast<fixtures::Probe::Data>(piece->InnerComponents()->At(1));
    const auto outside =
        std::dynamic_pointer_cast<fixtures::Probe::Data>(player->RootComponents->At(3));

    // Placement: the player's place is the offset; the lamp sits at its authored offset under
    // the crate, whatever the crate's scale; the piece turns and moves its inner lamp.
    EXPECT_TRUE(crate->Instance()->Position() == engine::Vector3(2, 0, 1));
    EXPECT_TRUE(crate->Instance()->LossyScale() == engine::Vector3(2, 2, 2));
    EXPECT_EQ(lamp->Instance()->Parent(), crate->Instance());
    EXPECT_TRUE(lamp->Instance()->Position() == engine::Vector3(2, 1, 1));
    EXPECT_TRUE(lamp->Instance()->LossyScale() == engine::Vector3::One);
    EXPECT_TRUE(innerLamp->Instance()->Position() == engine::Vector3(0, 0, 10))
        << innerLamp->Instance()->Position().ToString();
    EXPECT_TRUE(engine::Quaternion::Angle(innerLamp->Instance()->Rotation(),
                                          engine::Quaternion::Euler(0, 90, 0)) < 0.01f);

    // The templates' extensions received their spawners' start arguments.
    const auto crateExtension = crate->Instance()->GetComponent<fixtures::ExtensionProbe>();
    EXPECT_EQ(crateExtension->note, "crate");
    EXPECT_EQ(crateExtension->received.id, 0);
    EXPECT_EQ(crateExtension->received.GetOwnComponent<Spawner>(), crate);
    const auto innerExtension = innerLamp->Instance()->GetComponent<fixtures::ExtensionProbe>();
    EXPECT_EQ(innerExtension->received.id, 3);
    EXPECT_EQ(innerExtension->received.componentId, 0);
    EXPECT_EQ(innerExtension->received.components, piece->InnerComponents());

    // Links: the switch reaches the inner probe through the piece's table, and the inner probe
    // switches the outer lamp off through the embedding component's output.
    EXPECT_EQ(outside->Fire(0).Get<int32_t>(), 7);
    EXPECT_EQ(fixtures::Log().inputs, (std::vector<std::string>{"inner:1"}));
    ASSERT_TRUE(lamp->Instance()->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(inner->Fire(0).IsNone());
    EXPECT_FALSE(lamp->Instance()->GetGameObject()->ActiveSelf());
}
