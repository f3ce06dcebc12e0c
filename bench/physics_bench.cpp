// One physics step of 300 awake boxes piled on a floor, through the engine layer and through
// Bullet directly with the same world settings, shapes and materials. The layer's overhead is
// the difference between the two step times; BM_LayerOverhead steps both worlds in turn in one
// loop, so that both see the same machine load, and reports it.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/world.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace {

constexpr int kBodies = 300;
constexpr float kStep = 0.02f;
// At 0.02 s a step, 150 steps let the pile fall and settle for 3 simulated seconds before anything
// is timed.
constexpr int kSettleSteps = 150;
constexpr float kFriction = 0.6f;

/// Where box `i` starts: a 10 x 10 grid, three layers high, a little apart.
btVector3 StartOf(int i) {
    // The units digit of `i` picks x, the tens digit z and the hundreds the layer. Box 237 starts
    // at x = 7 * 1.1 - 5 = 2.7, y = 0.6 + 2 * 1.1 = 2.8 and z = 3 * 1.1 - 5 = -1.7. Cubes of 1 m
    // are thus 0.1 m apart.
    return {static_cast<float>(i % 10) * 1.1f - 5.0f, 0.6f + static_cast<float>(i / 100) * 1.1f,
            static_cast<float>((i / 10) % 10) * 1.1f - 5.0f};
}

/// The pile made of engine objects; the engine's physics world holds it.
struct EngineScene {
    engine::TestWorld world{kStep, kStep};
    std::vector<engine::Ref<engine::Rigidbody>> bodies;

    EngineScene();
    void Step() { engine::Physics::Simulate(kStep); }
    int Awake() const {
        int awake = 0;
        for (const auto& b : bodies) awake += b->IsSleeping() ? 0 : 1;
        return awake;
    }
    // Static because it reads the physics world through the global accessor, not through a scene
    // object.
    static int Manifolds() {
        return engine::detail::PhysicsWorld::Get().Bullet()->getDispatcher()->getNumManifolds();
    }
};

EngineScene::EngineScene() {
    engine::Physics::ResetSettings();
    auto floor = engine::GameObject::Create("floor");
    floor->GetTransform()->SetPosition({0, -0.5f, 0});
    // The floor's top is at y = 0. These full sizes correspond to the half extents (20, 0.5, 20)
    // of DirectWorld's floor.
    floor->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});
    for (int i = 0; i < kBodies; ++i) {
        auto go = engine::GameObject::Create("box");
        const btVector3 p = StartOf(i);
        go->GetTransform()->SetPosition({p.x(), p.y(), p.z()});
        // The collider keeps its default size, which DirectWorld's `boxShape` has to match.
        go->AddComponent<engine::BoxCollider>();
        auto body = go->AddComponent<engine::Rigidbody>();
        body->SetSleepThreshold(0);  // stays awake
        // Drag is zero and the spin limit is raised out of reach, because the direct bodies have
        // Bullet's default damping of zero and are given no limit.
        body->SetAngularDrag(0);
        body->SetMaxAngularVelocity(1e9f);
        bodies.push_back(body);
    }
    for (int i = 0; i < kSettleSteps; ++i) Step();
}

void BM_StepEngineLayer(benchmark::State& state) {
    EngineScene scene;
    for (auto _ : state) scene.Step();
    // Read after the timed loop. A count below 300 would mean that sleeping bodies made the step
    // cheaper.
    state.counters["awake"] = scene.Awake();
    state.counters["manifolds"] = EngineScene::Manifolds();
}
BENCHMARK(BM_StepEngineLayer)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The same pile in a Bullet world of its own, so it can exist beside an EngineScene. `world` is
// declared after the parts it points to, so they are built before it and destroyed after it.
struct DirectWorld {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape floorShape{btVector3(20, 0.5f, 20)};
    btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
    btCollisionObject floor;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btTransform> poses;  // what a game reads back after each step

    int Awake() const {
        int awake = 0;
        for (const auto& b : bodies) awake += b->isActive() ? 1 : 0;
        return awake;
    }
    int Manifolds() { return dispatcher.getNumManifolds(); }

    DirectWorld() {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Only active objects get their bounding boxes updated in each step, so the static floor
        // is skipped.
        world.setForceUpdateAllAabbs(false);
        // The engine layer combines friction by average; the default product of sqrt(0.6)
        // twice gives the same 0.6.
        const btScalar friction = std::sqrt(kFriction);
        floor.setCollisionShape(&floorShape);
        floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        floor.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        floor.setFriction(friction);
        world.addCollisionObject(&floor);
        btVector3 inertia;
        // All boxes share one shape and a mass of 1, so one inertia serves them all.
        boxShape.calculateLocalInertia(1, inertia);
        for (int i = 0; i < kBodies; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &boxShape, inertia);
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), StartOf(i));
            info.m_friction = friction;
            auto body = std::make_unique<btRigidBody>(info);
            // A body counts as resting only when its speed is below the threshold, which can't
            // happen at zero, so it stays active.
            body->setSleepingThresholds(0, 0);
            world.addRigidBody(body.get());
            bodies.push_back(std::move(body));
        }
        // Must come before the settling steps, since Step() writes one pose per body.
        poses.resize(bodies.size());
        for (int i = 0; i < kSettleSteps; ++i) Step();
    }
    // The bodies, the floor and the shapes are declared after `world` and so are destroyed before
    // it. They have to be taken out first, or the world's destructor would reach objects that are
    // gone.
    ~DirectWorld() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeCollisionObject(&floor);
    }
    void Step() {
        // With zero substeps allowed, Bullet makes one step of exactly the given length, without
        // accumulating or interpolating time.
        world.stepSimulation(kStep, 0, kStep);
        for (size_t i = 0; i < bodies.size(); ++i) poses[i] = bodies[i]->getWorldTransform();
    }
};

void BM_StepBulletDirect(benchmark::State& state) {
    auto direct = std::make_unique<DirectWorld>();
    for (auto _ : state) direct->Step();
    state.counters["awake"] = direct->Awake();
    state.counters["manifolds"] = direct->Manifolds();
}
BENCHMARK(BM_StepBulletDirect)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_LayerOverhead(benchmark::State& state) {
    EngineScene scene;
    auto direct = std::make_unique<DirectWorld>();
    using Clock = std::chrono::steady_clock;
    Clock::duration engineTime{}, directTime{};
    int64_t steps = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        scene.Step();
        const auto t1 = Clock::now();
        direct->Step();
        const auto t2 = Clock::now();
        engineTime += t1 - t0;
        directTime += t2 - t1;
        ++steps;
    }
    const double engineUs =
        std::chrono::duration<double, std::micro>(engineTime).count() / static_cast<double>(steps);
    const double directUs =
        std::chrono::duration<double, std::micro>(directTime).count() / static_cast<double>(steps);
    state.counters["engine_us"] = engineUs;
    state.counters["bullet_us"] = directUs;
    // The extra time relative to Bullet alone: 220 us against 200 us gives 10%.
    state.counters["overhead_pct"] = 100.0 * (engineUs / directUs - 1.0);
    // Similar contact counts show that the two piles gave the solver comparable work.
    state.counters["engine_manifolds"] = EngineScene::Manifolds();
    state.counters["bullet_manifolds"] = direct->Manifolds();
}
BENCHMARK(BM_LayerOverhead)->Unit(benchmark::kMicrosecond)->MinTime(4.0);

}  // namespace

BENCHMARK_MAIN();
