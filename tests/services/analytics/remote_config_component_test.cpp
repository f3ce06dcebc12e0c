// The remote-number level component: what it reads and when it sends.
#include "services/analytics/remote_config_component.h"

#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "shell/context/base_level_player.h"
#include "shell/context/level_components.h"
#include "tests/services/services_fixture.h"

namespace {

// Plays a real level asset, so the component is read and sent by the level's own start sequence
// rather than by direct calls.
class RemoteNumberLevel : public services_test::ServicesTest {
protected:
    /// Plays levels/first, whose remote number goes to its score component after start.
    engine::Ref<BaseLevelPlayer<>> Play() {
        const auto player =
            engine::AssetDatabase::Load<Level>("levels/first")->PlayLevel().As<BaseLevelPlayer<>>();
        EXPECT_TRUE(player);
        // The context has to be set before the first frame, since the level reads its remote
        // number through it.
        player->SetContext(context);
        // The start takes a few frames; the limit of ten turns a level that never starts into a
        // failed check instead of an endless loop.
        for (int frame = 0; frame < 10 && !player->IsLevelStarted(); ++frame) _world->Step();
        EXPECT_TRUE(player->IsLevelStarted());
        return player;
    }
};

}  // namespace

TEST_F(RemoteNumberLevel, TheRemoteNumberIsSentOnePhysicsStepAfterTheStart) {
    // Text that is no number and a missing key both give 0.
    const struct {
        const char* remote;
        float expected;
    } cases[] = {{"2.5", 2.5f}, {"abc", 0.0f}, {nullptr, 0.0f}};
    for (const auto& c : cases) {
        Boot(c.remote ? engine::sdk::RemoteValues{{"doorBonus", c.remote}}
                      : engine::sdk::RemoteValues{});
        const auto player = Play();
        // The component is found by its place, third among the root components; the cast gives
        // null if the asset's order changes.
        const auto remote =
            std::dynamic_pointer_cast<RemoteConfigComponent::Data>(player->RootComponents->At(2));
        ASSERT_TRUE(remote);
        EXPECT_EQ(remote->Value(), c.expected) << (c.remote ? c.remote : "(none)");
        _world->Step();
        EXPECT_EQ(player->Score(), c.expected) << "sent once by itself";

        EXPECT_TRUE(remote->HandleInput(nullptr, 1, {}).IsNone());
        // Sending adds to the score, so 2.5 sent twice makes 5.
        EXPECT_EQ(player->Score(), 2 * c.expected) << "input 1 sends it again";
        EXPECT_EQ(remote->HandleInput(nullptr, 0, {}).Get<float>(), c.expected);
        EXPECT_EQ(player->Score(), 2 * c.expected) << "another input only answers it";
        Restart();
    }
}
