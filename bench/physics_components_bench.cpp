// One physics step of a level of 200 physics components (60 bodies placed by spawners, 60 hinge
// joints hanging them as pendulums, 60 trigger zones they swing through, 20 breakable-joint
// groups watching the hinges), and of the same bodies, hinges and trigger colliders made in the
// engine's physics layer without components. Both run the full player loop, one physics step a
// frame. The engine's 2D world is one per process, so BM_ComponentOverhead builds the two scenes
// in turn, round after round, and reports the ratio of their step times.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/joint2d.h"
#include "engine/physics2d/physics2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "level/components/collider_components.h"
#include "level/components/joint_components.h"
#include "level/runtime/component_definitions.h"
#include "level/runtime/level.h"
#include "level/runtime/level_player.h"
#include "level/runtime/prefab_spawner_component.h"

namespace {

constexpr int kPendulums = 60;
constexpr int kGroups = 20;
constexpr float kStep = 0.02f;
constexpr int kSettleSteps = 20;
constexpr int kSteps = 1500;
constexpr float kArm = 1.5f;
constexpr float kRadius = 0.2f;

using engine::Vector2;
using engine::Vector3;

/// Pendulum `i`: where it hangs from, where its ball starts (level with the pivot), and the
/// zone at the bottom of its swing.
Vector2 Pivot(int i) { return {4.0f * static_cast<float>(i), 2.0f}; }
Vector2 BallStart(int i) { return Pivot(i) + Vector2(kArm, 0.0f); }
Vector2 Bottom(int i) { return Pivot(i) - Vector2(0.0f, kArm); }

void AddBallParts(const engine::Ref<engine::GameObject>& object) {
    object->AddComponent<engine::CircleCollider2D>()->SetRadius(kRadius);
    object->AddComponent<engine::Rigidbody2D>();
}

template <class D>
void Put(Piece::LevelComponentMap& map, int32_t key, const std::shared_ptr<typename D::Data>& c) {
    map.SetElementAt(key, LevelComponentData::Write(ComponentDefinitions::Get<D>(), c->Boxed()));
}

/// The level: spawners at 0.., hinges at 60.., zones at 120.., groups at 180...
engine::Ref<Level> MakeLevel(const engine::Ref<engine::Component>& ball) {
    auto map = std::make_shared<Piece::LevelComponentMap>();
    for (int i = 0; i < kPendulums; ++i) {
        auto spawner = std::make_shared<PrefabSpawnerComponent::Data>();
        spawner->res = ball;
        spawner->position = Vector3(BallStart(i));
        Put<PrefabSpawnerComponent>(*map, i, spawner);

        auto hinge = std::make_shared<HingeJointComponent::Data>();
        hinge->position = Vector3(Pivot(i));
        (void)hinge->Connections()->AddConnection({4, 0, i});  // body A: the spawner's body
        Put<HingeJointComponent>(*map, kPendulums + i, hinge);

        auto zone = std::make_shared<ColliderComponent::Data>();
        zone->position = Vector3(Bottom(i));
        zone->shape = {Collider2DShape::Shape::Rectangle, {{0, 0}, {0.6f, 0.6f}}};
        Put<ColliderComponent>(*map, 2 * kPendulums + i, zone);
    }
    for (int g = 0; g < kGroups; ++g) {
        auto group = std::make_shared<PhysicalComplex::Data>();
        for (int j = 0; j < kPendulums / kGroups; ++j)
            group->jointDatas.Add(kPendulums + g * (kPendulums / kGroups) + j, {1e6f, nullptr});
        Put<PhysicalComplex>(*map, 3 * kPendulums + g, group);
    }
    engine::Ref<Level> level = engine::Object::Create<Level>();
    level->SetName("physics components");
    level->SetComponents(map);
    return level;
}

/// A scene on a fresh engine, settled past its first steps.
class Scene {
public:
    virtual ~Scene() = default;
    void Step() { _world.Step(); }

protected:
    Scene() { engine::Physics2D::ResetSettings(); }
    void Settle() {
        for (int i = 0; i < kSettleSteps; ++i) Step();
    }

    engine::TestWorld _world{kStep, kStep};
};

/// The level of components.
class ComponentScene : public Scene {
public:
    ComponentScene() {
        const auto ball = engine::GameObject::CreateOutsideScenes("ball");
        AddBallParts(ball);
        _player = engine::GameObject::Create("player")->AddComponent<LevelPlayer>();
        if (!_player->LoadLevel(MakeLevel(ball->GetComponent<engine::Rigidbody2D>()), nullptr, true,
                                nullptr))
            throw std::runtime_error("the level was refused");
        Step();
        if (_player->AllComponents().Count() != 3 * kPendulums + kGroups)
            throw std::runtime_error("the level did not start");
        Settle();
        for (int i = 0; i < kPendulums; ++i) {
            const auto hinge = std::dynamic_pointer_cast<JointComponentData>(
                _player->RootComponents->At(kPendulums + i));
            if (!hinge->Joint() || !hinge->Joint()->Enabled())
                throw std::runtime_error("a pendulum is not hung");
        }
    }

private:
    engine::Ref<LevelPlayer> _player;
};

/// The same bodies, hinges and trigger colliders, made directly in the level's order and placed
/// as the level places them.
class DirectScene : public Scene {
public:
    DirectScene() {
        Step();  // the frame in which the level would start
        // As in a level, the objects sit under one node at the origin.
        const auto root = engine::GameObject::Create("player")->GetTransform();
        std::vector<engine::Ref<engine::Rigidbody2D>> balls;
        for (int i = 0; i < kPendulums; ++i) {
            const auto ball = engine::GameObject::Create("ball");
            ball->GetTransform()->SetParent(root, false);
            ball->GetTransform()->SetPosition(Vector3(BallStart(i)));
            AddBallParts(ball);
            balls.push_back(ball->GetComponent<engine::Rigidbody2D>());
        }
        for (int i = 0; i < kPendulums; ++i) {
            const auto zone = engine::GameObject::Create("trigger");
            zone->GetTransform()->SetParent(root, false);
            zone->GetTransform()->SetPosition(Vector3(Bottom(i)));
            const auto box = zone->AddComponent<engine::BoxCollider2D>();
            box->SetSize({0.6f, 0.6f});
            box->SetIsTrigger(true);
        }
        for (int i = 0; i < kPendulums; ++i) {
            const auto hinge = balls[i]->GetGameObject()->AddComponent<engine::HingeJoint2D>();
            hinge->SetAnchor(balls[i]->GetPoint(Pivot(i)));
        }
        Settle();
    }
};

template <class S>
void BM_Step(benchmark::State& state) {
    S scene;
    for (auto _ : state) scene.Step();
}
BENCHMARK_TEMPLATE(BM_Step, ComponentScene)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK_TEMPLATE(BM_Step, DirectScene)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

/// Microseconds per step over kSteps steps of a new S.
template <class S>
double TimeSteps() {
    S scene;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i) scene.Step();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count() / kSteps;
}

void BM_ComponentOverhead(benchmark::State& state) {
    double components = 0.0, direct = 0.0;
    int64_t rounds = 0;
    for (auto _ : state) {
        components += TimeSteps<ComponentScene>();
        direct += TimeSteps<DirectScene>();
        ++rounds;
    }
    const double n = static_cast<double>(rounds);
    state.counters["components_us"] = components / n;
    state.counters["direct_us"] = direct / n;
    state.counters["ratio"] = components / direct;
}
BENCHMARK(BM_ComponentOverhead)->Unit(benchmark::kMillisecond)->MinTime(6.0);

}  // namespace

BENCHMARK_MAIN();
