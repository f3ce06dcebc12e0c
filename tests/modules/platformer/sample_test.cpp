// The game's sample platformer level, read from the game's content folder and played headless:
// a knight with a sword and a bow and a bomber with a sword and bombs, each driven by its
// area AI, fight until one of them dies, with the same outcome on every run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/test_world.h"
#include "engine/core/time.h"
#include "level/runtime/level.h"
#include "level/runtime/level_player.h"
#include "modules/platformer/character2d.h"
#include "modules/platformer/projectiles.h"

namespace {

// What is left when a fight ends. `end` stays 0 while nobody has died, so it also serves as the
// loop's stop flag in PlayFight. The comparison leaves out `errors`, which the test checks
// separately on the first run.
struct Outcome {
    std::vector<std::string> names;
    std::vector<float> health;
    float end = 0.0f;
    int arrows = 0, bombs = 0;
    size_t errors = 0;

    bool operator==(const Outcome& o) const {
        return names == o.names && health == o.health && end == o.end && arrows == o.arrows &&
               bombs == o.bombs;
    }
};

Outcome PlayFight() {
    engine::TestWorld world;
    const engine::LogCapture log;
    // The same seed for each run, so that random choices in the fight repeat and the two outcomes
    // can be compared exactly.
    engine::Random::InitState(1);
    engine::AssetDatabase::SetContentRoot(GAME_CONTENT);
    const auto player = engine::GameObject::Create("Level")->AddComponent<LevelPlayer>();
    EXPECT_TRUE(player->LoadLevel(engine::AssetDatabase::Load<Level>("levels/platformer"), nullptr,
                                  true, nullptr));
    Outcome outcome;
    // At most 3000 frames: if nobody dies by then, `end` is still 0 and the test fails instead of
    // hanging.
    for (int frame = 0; frame < 3000 && outcome.end == 0.0f; ++frame) {
        world.Step();
        const auto fighters = engine::Object::FindObjectsOfType<Character2D>();
        // Frames 0 to 10 are not judged; a fighter that is dead by then and stays so is noticed at
        // frame 11.
        for (const auto& fighter : fighters)
            if (frame > 10 && !fighter->Alive()) outcome.end = engine::Time::TimeSeconds();
    }
    for (const auto& fighter : engine::Object::FindObjectsOfType<Character2D>()) {
        outcome.names.push_back(fighter->Name());
        outcome.health.push_back(fighter->Health());
    }
    // A search for Projectile finds the bombs too, so they are subtracted to leave the arrows.
    // Only projectiles that still exist at the end of the fight are counted.
    outcome.arrows = static_cast<int>(engine::Object::FindObjectsOfType<Projectile>().size() -
                                      engine::Object::FindObjectsOfType<BombProjectile>().size());
    outcome.bombs = static_cast<int>(engine::Object::FindObjectsOfType<BombProjectile>().size());
    outcome.errors = log.Count(engine::LogType::Error) + log.Count(engine::LogType::Exception);
    return outcome;
}

TEST(PlatformerSample, TwoAIFightersUseSwordsArrowsAndBombsUntilOneDiesTheSameWayEachRun) {
    const Outcome first = PlayFight();
    // Fatal on failure, because the health of both fighters is indexed below.
    ASSERT_EQ(first.names.size(), 2u);
    EXPECT_GT(first.end, 0.0f) << "one of them died";
    EXPECT_TRUE(first.health[0] == 0.0f || first.health[1] == 0.0f);
    EXPECT_GT(first.arrows, 0) << "the knight shot";
    EXPECT_GT(first.bombs, 0) << "the bomber threw";
    EXPECT_EQ(first.errors, 0u);
    const Outcome second = PlayFight();
    // Floats are compared bit for bit in effect, with no tolerance: the smallest drift between the
    // runs fails the test.
    EXPECT_TRUE(first == second);
}

}  // namespace
