// Collectables in a shell level: the total and the score they add, the kinds that count, the
// layers that collect, the weighted idle animations, and the wait for a collected animation.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/test_world.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "modules/collect/collectable_behaviour.h"
#include "shell/context/base_level_player.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

/// One animation of fixed length.
class FixedAnimation : public Animation {
public:
    explicit FixedAnimation(float duration) : _duration(duration) {}
    float Duration() const override { return _duration; }

private:
    float _duration;
};

/// A played state that ends when its time is up.
class FixedState : public AnimationState {
public:
    float speed = 1.0f;
    float duration = 0.0f;
    float Speed() const override { return speed; }
    void SetSpeed(float s) override { speed = s; }
    float Duration() const override { return duration; }
    void SetTime(float) override {}
    void SetRealState(engine::Any) override {}
    void SetLoop(bool) override {}
};

/// An animation player whose animations last half a second each and end at once when the test
/// says so; it counts what it played.
class CountingAnimation : public AAnimation {
public:
    // Ids in the order they were started, with repeats, so a test can count how often each was
    // chosen.
    std::vector<int32_t> played;
    // When false, both IsPlaying overloads deny that anything plays while the current state stays
    // set. To the caller each animation then looks finished as soon as it is started.
    bool playing = true;

    engine::Array<std::string> AnimationList() const override { return {}; }
    engine::Color Color() const override { return {}; }
    std::shared_ptr<::Animation> GetAnimation(int32_t) const override {
        return std::make_shared<FixedAnimation>(0.5f);
    }
    void QueueStop(int32_t) override {}
    // There is one current state for all tracks, so stopping any track clears it.
    void StopAnimation(int32_t) override { _current = nullptr; }
    bool IsPlaying(int32_t, int32_t id) const override {
        return playing && _current && _current->AnimationId() == id;
    }
    bool IsPlaying(const std::shared_ptr<AnimationState>& state) const override {
        return playing && state == _current;
    }
    std::shared_ptr<AnimationState> GetCurrent(int32_t) const override { return _current; }
    bool PrepareForEditor() override { return true; }

protected:
    // Notes the id, builds a state of half a second and makes it the current one, replacing the
    // state before it. The loop flag and the last argument have no effect.
    std::shared_ptr<AnimationState> SetAnimation(int32_t track, int32_t id, bool, float) override {
        played.push_back(id);
        auto state = std::make_shared<FixedState>();
        state->duration = 0.5f;
        state->SetTrack(track);
        state->SetAnimationId(id);
        _current = state;
        return state;
    }
    // Nothing is queued: an added animation starts at once and is counted like one that was set.
    std::shared_ptr<AnimationState> AddAnimation(int32_t track, int32_t id, bool loop) override {
        return SetAnimation(track, id, loop, 0.0f);
    }

private:
    std::shared_ptr<AnimationState> _current;
};

class Collectables : public ::testing::Test {
protected:
    // Gives each test a player whose empty level has already started. The start is spread over
    // world steps, so it is awaited for at most five. The checks are EXPECT rather than ASSERT
    // because gtest's fatal assertions return from the function, which a constructor does not
    // allow.
    Collectables() {
        player = GameObject::Create("Level")->AddComponent<BaseLevelPlayer<>>();
        EXPECT_TRUE(player->LoadLevel(engine::Object::Create<BaseLevel>(), nullptr, true, nullptr));
        for (int i = 0; i < 5 && !player->IsLevelStarted(); ++i) world.Step();
        EXPECT_TRUE(player->IsLevelStarted());
    }

    /// A started collectable with a 3D trigger at `position`.
    Ref<CollectableBehaviour> Place(const Vector3& position, int32_t type, float score,
                                    bool animated = false) {
        const auto object = GameObject::Create("Coin");
        // Kept inactive while it is put together, so the collectable first becomes active with its
        // collider, type and score in place.
        object->SetActive(false);
        object->GetTransform()->SetPosition(position);
        const auto sphere = object->AddComponent<engine::SphereCollider>();
        sphere->SetIsTrigger(true);
        const auto coin = object->AddComponent<CollectableBehaviour>();
        coin->collider3D = sphere;
        coin->type = type;
        coin->availableScore = score;
        if (animated) {
            // The idle and collected animations both come from this player; 2 is simply the id
            // played on collecting.
            coin->animation = object->AddComponent<CountingAnimation>();
            coin->collectedAnimation = 2;
        }
        object->SetActive(true);
        // The test starts the collectable itself in place of a level. The dictionary is empty, so
        // links would find no target, and the player is the one that keeps the scores.
        BaseComponent::InitArgs args;
        args.components = std::make_shared<ComponentDictionary>();
        args.player = player;
        coin->Start(args);
        return coin;
    }

    /// A body on `layer` that walks through the collectables at x = 0, 3 and 6.
    void Sweep(int32_t layer = 0, int frames = 60) {
        const auto object = GameObject::Create("Collector");
        object->SetLayer(layer);
        object->GetTransform()->SetPosition({-3, 0, 0});
        const auto body = object->AddComponent<engine::Rigidbody>();
        // A kinematic body goes just where MovePosition sends it, so its path does not depend on
        // gravity or contacts.
        body->SetIsKinematic(true);
        object->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
        // The end is included: 60 frames make 61 steps and lead from x = -3 to -3 + 0.25 * 60 =
        // 12, past all three places; x = 6 is reached at i = 36.
        for (int i = 0; i <= frames; ++i) {
            body->MovePosition({-3.0f + 0.25f * i, 0, 0});
            world.Step();
        }
    }

    engine::TestWorld world;
    Ref<BaseLevelPlayer<>> player;
};

TEST_F(Collectables, TypeZeroCountsTowardsTheTotalAndTheScoreOtherTypesOnlyFire) {
    const auto one = Place({0, 0, 0}, 0, 1.0f);
    const auto two = Place({3, 0, 0}, 0, 2.0f);
    const auto other = Place({6, 0, 0}, 1, 5.0f);
    // The total is already there before anything is collected: 1 + 2 from the two of type 0,
    // without the 5 of type 1.
    EXPECT_FLOAT_EQ(player->TotalScore(), 3.0f);
    int fired = 0;
    auto links = std::make_shared<LogicConnections>();
    // Links output 0 of the collectable to input 0 of the component under key 7.
    links->List().Add({0, 0, 7});
    other->SetConnections(links);
    struct Listener : BaseComponent {
        int* fired = nullptr;
        void Start(const InitArgs&) override {}
        engine::Any HandleInput(ILogicComponent*, int32_t, const engine::Any& input) override {
            Ref<engine::Transform> t;
            // Only an input that carries an existing transform counts, so the test also checks
            // what the output hands over.
            if (input.TryGet(t) && t) ++*fired;
            return {};
        }
    };
    BaseComponent::InitArgs args;
    args.components = std::make_shared<ComponentDictionary>();
    auto listener = std::make_shared<Listener>();
    listener->fired = &fired;
    args.components->Add(7, listener);
    args.player = player;
    // Place has started this collectable with an empty dictionary, so it is started again with one
    // that knows key 7. Being of type 1, it does not add to the total on a second start, which the
    // later check of 3 confirms.
    other->Start(args);

    Sweep();
    EXPECT_FLOAT_EQ(player->Score(), 3.0f);
    EXPECT_FLOAT_EQ(player->TotalScore(), 3.0f) << "a type-1 collectable counts nothing";
    EXPECT_EQ(fired, 1);
    for (const auto& coin : {one, two, other}) {
        EXPECT_TRUE(coin->IsCollected());
        EXPECT_FALSE(coin->GetGameObject()->ActiveSelf()) << "without a collected animation";
    }
}

TEST_F(Collectables, ABodyOutsideTheLayerMaskPassesThrough) {
    const auto coin = Place({0, 0, 0}, 0, 1.0f);
    // The mask admits layer 3 alone, while the collector walks on layer 5: 1 << 5 is 32, and 32 &
    // 8 is 0. It is set after the start, so the mask must be read when a body arrives.
    coin->layerMask = 1 << 3;
    Sweep(5);
    EXPECT_FALSE(coin->IsCollected());
    EXPECT_FLOAT_EQ(player->Score(), 0.0f);
}

TEST_F(Collectables, ACollectedAnimationIsWaitedOnForEveryType) {
    for (const int32_t type : {0, 1}) {
        const auto coin = Place({0, 0, 0}, type, 1.0f, true);
        // Ten frames end at x = -3 + 2.5 = -0.5, where the collector's edge, with its radius of
        // 0.5, reaches the centre of the coin.
        Sweep(0, 10);
        ASSERT_TRUE(coin->IsCollected()) << type;
        // The collider goes off at once although the object stays, so the coin cannot be collected
        // again while its animation plays.
        EXPECT_FALSE(coin->ColliderEnabled()) << type;
        EXPECT_TRUE(coin->GetGameObject()->ActiveSelf()) << "the animation still plays";
        // The animation lasts half a second and began during the sweep, so this much extra time is
        // enough to outlast it.
        world.RunFor(0.5f);
        EXPECT_FALSE(coin->GetGameObject()->ActiveSelf()) << type;
        // Removes the coin before the next type is placed at the same spot; the step after it lets
        // the destruction take effect.
        engine::Object::Destroy(coin->GetGameObject());
        world.Step();
    }
}

TEST_F(Collectables, IdleAnimationsAreChosenByWeight) {
    // A fixed seed gives the same sequence of choices on each run, so the ratio below cannot fail
    // by bad luck.
    engine::Random::InitState(7);
    const auto coin = Place({30, 0, 0}, 0, 1.0f, true);
    auto* animation = dynamic_cast<CountingAnimation*>(coin->animation.Get());
    // Assigned after the start, so the collectable has to read the list when it chooses and not
    // only once at the beginning.
    coin->cycleAnimations = engine::Array<int32_t>({10, 11});
    // Weights 1 and 3 sum to 4, so 10 should come up in a quarter of the choices and 11 in three
    // quarters, roughly 500 and 1500 out of 2000.
    coin->cycleAnimationWeights = engine::Array<float>({1.0f, 3.0f});
    animation->playing = false;  // every animation ends at once: one choice a frame
    world.Step(2000);
    int first = 0, second = 0;
    for (const int32_t id : animation->played) (id == 10 ? first : second) += 1;
    // Guards the division below, where first is the divisor.
    ASSERT_GT(first, 0);
    // Accepts ratios from 2.6 to 3.4, which leaves room for the scatter of a finite number of
    // draws but rules out an even choice, whose ratio would be near 1.
    EXPECT_NEAR(static_cast<float>(second) / static_cast<float>(first), 3.0f, 0.4f);
}

}  // namespace
