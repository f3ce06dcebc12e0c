// The shell sample's prize level, read from the game's content folder and played headless in the
// sample scene: a falling ball collects a coin prize shown at start, a timer shows a score prize
// and collects it; both grants are saved and read back after a restart.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/assets/scene_loader.h"
#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "engine/files/temporary_folder.h"
#include "level/runtime/level.h"
#include "shell/context/base_level_player.h"
#include "shell/context/game_context.h"
#include "shell/economy/prize_spawner_component.h"

namespace {

using engine::Ref;
using Player = BaseLevelPlayer<>;

class PrizeSample : public ::testing::Test {
protected:
    PrizeSample() { Restart(); }

    /// A fresh engine on the same data folder, with the sample scene booted until its screen
    /// flow is there.
    void Restart() {
        context = nullptr;
        _world.reset();
        _world.emplace(0.02f, 0.02f);
        engine::AssetDatabase::SetContentRoot(GAME_CONTENT_DIR);
        engine::SceneLoader::LoadScene("scenes/Shell");
        const auto contexts = engine::Object::FindObjectsOfType<AGameContext>();
        ASSERT_EQ(contexts.size(), 1u);
        context = contexts.front();
        for (int frame = 0; frame < 20 && !context->MenuManager(); ++frame) _world->Step();
        ASSERT_TRUE(context->MenuManager());
    }
    /// Plays the prize level outside the catalogue until its components started.
    Ref<Player> Play() {
        const auto played =
            engine::AssetDatabase::Load<Level>("levels/shell/prize")->PlayLevel().As<Player>();
        EXPECT_TRUE(played);
        if (!played) return {};
        played->SetContext(context);
        for (int frame = 0; frame < 10 && !played->IsLevelStarted(); ++frame) _world->Step();
        EXPECT_TRUE(played->IsLevelStarted());
        return played;
    }
    int32_t SavedCoins() const {
        const auto coins = engine::AssetDatabase::Load<ItemSet>("items/coins");
        return context->GameProgressValue()->GetQuantityItemSet(*coins)->Item(0);
    }

    engine::TemporaryPersistentFolder _folder{"/tmp", "prize_sample"};
    std::optional<engine::TestWorld> _world;
    Ref<AGameContext> context;
};

TEST_F(PrizeSample, ABallCollectsTheCoinAndATimerTheScorePrizeAndBothAreSaved) {
    const engine::LogCapture log;
    const int32_t coinsBefore = SavedCoins();
    const float totalBefore = context->GameProgressValue()->TotalScore();
    const Ref<Player> player = Play();
    ASSERT_TRUE(player);
    const auto coin =
        std::dynamic_pointer_cast<PrizeSpawnerComponent::Data>(player->RootComponents->At(0));
    const auto score =
        std::dynamic_pointer_cast<PrizeSpawnerComponent::Data>(player->RootComponents->At(3));
    ASSERT_TRUE(coin && score);
    EXPECT_EQ(player->TotalScore(), 5.0f) << "the score prize counts in what the level gives";

    ASSERT_TRUE(coin->Visual()) << "shown at start";
    const Ref<engine::Transform> shown = coin->Visual()->GetTransform();
    EXPECT_EQ(shown->GetGameObject()->Name(), "Prize(Clone)");
    EXPECT_TRUE(shown->LocalScale() == engine::Vector3(1, 1, 2));
    ASSERT_TRUE(coin->Visual()->Sprite());
    EXPECT_EQ(coin->Visual()->Sprite(),
              engine::AssetDatabase::Load<engine::Sprite>("items/prize_icon"))
        << "the coin has no icon of its own";
    EXPECT_FALSE(score->Visual()) << "waits for the timer";

    _world->RunFor(0.75f);
    ASSERT_TRUE(score->Visual()) << "the timer showed it";
    EXPECT_EQ(score->Visual()->GetGameObject()->Name(), "reward");
    _world->RunFor(1.25f);

    EXPECT_EQ(log.Count(engine::LogType::Error) + log.Count(engine::LogType::Exception), 0u);
    EXPECT_TRUE(coin->IsCollected()) << "the ball fell through it";
    EXPECT_FALSE(shown->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(score->IsCollected());
    EXPECT_EQ(SavedCoins(), coinsBefore + 25);
    EXPECT_EQ(context->GameProgressValue()->TotalScore(), totalBefore + 5.0f);

    Restart();
    EXPECT_EQ(SavedCoins(), coinsBefore + 25) << "saved";
    EXPECT_EQ(context->GameProgressValue()->TotalScore(), totalBefore + 5.0f);
}

}  // namespace
