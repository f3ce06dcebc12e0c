// The game's sample battle, read from the game's content folder and played headless: two teams
// of melee units find each other, walk up and fight until one team stands alone, with the same
// outcome on every run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/test_world.h"
#include "engine/core/time.h"
#include "modules/war/war_character.h"
#include "shell/context/base_level_player.h"

namespace {

// Plays the same level twice, each time in a fresh world, and compares what is left. PlayBattle
// steps the level until team 0 or team 1 has no living unit or 3000 frames have passed, then
// gathers survivors, health values and the end time. Equality is exact, floats and list order
// included, so any drift between the runs shows.
struct Outcome {
    int standing[2] = {0, 0};
    std::vector<float> health;
    float end = 0.0f;

    bool operator==(const Outcome& o) const {
        return standing[0] == o.standing[0] && standing[1] == o.standing[1] && health == o.health &&
               end == o.end;
    }
};

Outcome PlayBattle() {
    engine::TestWorld world;
    // Seeded before the level loads, so that numbers drawn while loading repeat as well.
    engine::Random::InitState(1);
    engine::AssetDatabase::SetContentRoot(GAME_CONTENT);
    const auto player = engine::GameObject::Create("Level")->AddComponent<BaseLevelPlayer<>>();
    EXPECT_TRUE(player->LoadLevel(engine::AssetDatabase::Load<Level>("levels/war"), nullptr, true,
                                  nullptr));
    Outcome outcome;
    for (int frame = 0; frame < 3000; ++frame) {
        world.Step();
        int alive[2] = {0, 0};
        const auto units = engine::Object::FindObjectsOfType<War::Character>();
        for (const auto& unit : units)
            if (unit->IsAlive() && unit->Team() >= 0 && unit->Team() < 2) ++alive[unit->Team()];
        // Frames 0 to 10 are let pass, since a team whose units are not there yet would count as
        // beaten. If neither team falls, end keeps its 0 and the test's first check fails.
        if (frame > 10 && (alive[0] == 0 || alive[1] == 0)) {
            outcome.end = engine::Time::TimeSeconds();
            break;
        }
    }
    for (const auto& unit : engine::Object::FindObjectsOfType<War::Character>()) {
        if (unit->IsAlive()) ++outcome.standing[unit->Team()];
        // Fallen units that are still found add their health too, so the list can be longer than
        // the number of survivors.
        outcome.health.push_back(unit->health.Current());
    }
    return outcome;
}

TEST(WarSample, TwoTeamsFightToTheSameResultOnEveryRun) {
    const engine::LogCapture quiet;
    const Outcome first = PlayBattle();
    EXPECT_GT(first.end, 0.0f) << "the battle ends";
    EXPECT_EQ(first.standing[1], 0);
    EXPECT_GT(first.standing[0], 0) << "three beat two";
    const Outcome second = PlayBattle();
    EXPECT_TRUE(first == second);
}

}  // namespace
