/*
 * Runs a particle system frame by frame in a world with a fixed time step and counts the particles
 * alive after known numbers of frames. Rate, lifetime and duration are whole numbers of frames, so
 * each expected count can be worked out by hand. The fixture hands over a stopped, empty system,
 * and each test starts it with Play. The tests then follow the play state through stopping,
 * pausing, simulating ahead and deactivation, as emission and the particles already born can end
 * at different times.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"
#include "engine/render/particle_system_renderer.h"

using engine::GameObject;
using engine::ParticleSystem;
using engine::ParticleSystemStopBehavior;
using engine::Ref;

namespace {

// Frames of 1/16 s; at 16 particles a second one is born each frame.
constexpr float kFrame = 0.0625f;

struct Fixture {
    explicit Fixture(bool loop = true) {
        system = GameObject::Create("sparks")->AddComponent<ParticleSystem>();
        // A new system starts playing by itself, so it is stopped and emptied before its settings
        // change. Otherwise the frame counts in the tests would not begin at zero.
        system->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
        system->Main().loop = loop;
        // In frames of 1/16 s the cycle lasts 8 frames and a particle lives for 4.
        system->Main().duration = 0.5f;
        system->Main().startLifetime = 0.25f;
        system->Emission().rateOverTime = 16.0f;
    }
    engine::TestWorld world{kFrame};
    Ref<ParticleSystem> system;
};

}  // namespace

TEST(ParticleSystem, EmitsAtItsRateAndParticlesLiveTheirLifetime) {
    Fixture f;
    EXPECT_TRUE(f.system->IsStopped());
    f.system->Play();
    EXPECT_TRUE(f.system->IsPlaying());
    f.world.Step();
    EXPECT_EQ(f.system->ParticleCount(), 1);
    // Ten frames have passed, or 0.625 s, which is 0.125 s into the second cycle of 0.5 s. The
    // count stays at 16 x 0.25 = 4.
    f.world.Step(9);
    EXPECT_EQ(f.system->ParticleCount(), 4) << "a steady state of rate x lifetime";
    EXPECT_FLOAT_EQ(f.system->Time(), 0.125f) << "a looping cycle starts over";

    f.system->Main().simulationSpeed = 2.0f;
    f.system->Emission().rateOverTime = 8.0f;
    // One frame now simulates 0.125 s. At 8 particles a second that still gives one birth, while
    // the old particles age by two former frames and two of the four expire.
    f.world.Step();
    EXPECT_EQ(f.system->ParticleCount(), 3)
        << "at twice the speed an eighth of a second passed: two survive, one is born";
    f.system->Emission().enabled = false;
    // Two double-speed frames cover 0.25 s, a whole lifetime, so even the newest particle is gone.
    f.world.Step(2);
    EXPECT_EQ(f.system->ParticleCount(), 0);
    EXPECT_TRUE(f.system->IsEmitting())
        << "a switched-off emission module still leaves the system emitting";
}

TEST(ParticleSystem, StopLetsParticlesRunOutOrClearsThem) {
    Fixture f;
    f.system->Play();
    f.world.Step(3);
    f.system->Stop();
    EXPECT_TRUE(f.system->IsStopped());
    EXPECT_FALSE(f.system->IsEmitting());
    EXPECT_EQ(f.system->ParticleCount(), 3);
    EXPECT_TRUE(f.system->IsAlive());
    // The first particle was born four frames ago by now and expires; the third reaches that age
    // two frames later.
    f.world.Step(2);
    EXPECT_EQ(f.system->ParticleCount(), 2) << "no new ones, the old ones age";
    f.world.Step(2);
    EXPECT_FALSE(f.system->IsAlive());

    f.system->Play();
    f.world.Step(3);
    f.system->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(f.system->ParticleCount(), 0);
    f.system->Play();
    f.world.Step(2);
    f.system->Clear();
    EXPECT_EQ(f.system->ParticleCount(), 0);
    EXPECT_TRUE(f.system->IsPlaying()) << "Clear leaves the play state";
}

TEST(ParticleSystem, ASystemThatDoesNotLoopStopsAfterItsDurationAndLastParticle) {
    Fixture f(false);
    f.system->Main().startDelay = 0.125f;
    f.system->Play();
    f.world.Step(2);
    EXPECT_EQ(f.system->ParticleCount(), 0) << "the start delay";
    // Eight frames make up the whole 0.5 s cycle, so eight particles were born and the last four
    // are still alive when emission ends.
    f.world.Step(8);
    EXPECT_FALSE(f.system->IsEmitting());
    EXPECT_TRUE(f.system->IsPlaying()) << "playing while particles live";
    EXPECT_EQ(f.system->ParticleCount(), 4);
    // The youngest particle is now three frames old and keeps the system playing; the next frame
    // ends its life and stops the system.
    f.world.Step(3);
    EXPECT_TRUE(f.system->IsPlaying());
    f.world.Step();
    EXPECT_TRUE(f.system->IsStopped());
}

TEST(ParticleSystem, PauseHoldsEverythingAndSimulateRunsAheadThenPauses) {
    Fixture f;
    f.system->Play();
    f.world.Step(2);
    f.system->Pause();
    // Five frames are longer than a lifetime, so both particles would be gone if their ages still
    // advanced.
    f.world.Step(5);
    EXPECT_TRUE(f.system->IsPaused());
    EXPECT_EQ(f.system->ParticleCount(), 2);
    f.system->Play();
    f.world.Step();
    EXPECT_EQ(f.system->ParticleCount(), 3) << "resumed where it was";

    f.system->Main().startLifetime = 1.0f;
    f.system->Emission().rateOverTime = 10.0f;
    // Ten births a second with a lifetime of one second leave ten alive. If all births in the long
    // step had the same age, they would live or die together.
    f.system->Simulate(3.0f);
    EXPECT_TRUE(f.system->IsPaused());
    EXPECT_EQ(f.system->ParticleCount(), 10) << "ages are spread within one long step";
    f.system->Emit(5000);
    EXPECT_EQ(f.system->ParticleCount(), 1000) << "the maximum";
}

TEST(ParticleSystem, ChildrenFollowAndInactiveObjectsHoldNoParticles) {
    Fixture f;
    auto child = GameObject::Create("smoke");
    child->GetTransform()->SetParent(f.system->GetTransform());
    auto smoke = child->AddComponent<ParticleSystem>();
    // The child also started by itself when added, so it is stopped to show that the parent's Play
    // reaches it.
    smoke->Stop();
    f.system->Play();
    EXPECT_TRUE(smoke->IsPlaying());
    f.system->Stop(false);
    EXPECT_TRUE(smoke->IsPlaying()) << "without children";
    f.system->Play();
    f.world.Step();
    EXPECT_TRUE(f.system->IsAlive(false));

    // Deactivation stops the system and discards its particles, so activating it again begins from
    // nothing and only if playOnAwake is set.
    f.system->GetGameObject()->SetActive(false);
    EXPECT_TRUE(f.system->IsStopped());
    EXPECT_EQ(f.system->ParticleCount(), 0);
    f.system->GetGameObject()->SetActive(true);
    EXPECT_TRUE(f.system->IsPlaying()) << "plays on awake again";
    f.system->Main().playOnAwake = false;
    f.system->GetGameObject()->SetActive(false);
    f.system->GetGameObject()->SetActive(true);
    EXPECT_TRUE(f.system->IsStopped());

    auto renderer = f.system->GetGameObject()->AddComponent<engine::ParticleSystemRenderer>();
    // The system is stopped at this point, yet the renderer counts as visible until it is switched
    // off.
    EXPECT_TRUE(renderer->IsVisible());
    renderer->SetEnabled(false);
    EXPECT_FALSE(renderer->IsVisible());
}
