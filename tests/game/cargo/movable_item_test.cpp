// Movable items and pets: wandering around where they were placed with their own random draws,
// paths that are too short to walk, a bounded number of destination requests per frame for an
// item off the mesh, and the petting of a pet with a character's interactable.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/cargo/movable_item.h"
#include "game/cargo/pet.h"
#include "game/player/interactable_character.h"
#include "level/runtime/level_player.h"
#include "tests/game/interactions/interaction_fixture.h"

namespace movable_test {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;
using interactions_test::Flat;
using interactions_test::Hash;
using interactions_test::MakeClass;
using interactions_test::MakeEffect;
using State = MovableItem::AIState;

/// A movable item that counts the destinations it asks for in the current frame.
class CountingItem : public MovableItem {
public:
    // Requests made so far in the running Update; set back to 0 at the start of each one.
    int32_t requests = 0;
    // Highest count of any single Update, kept over the whole test.
    int32_t mostInAFrame = 0;
    // The counter is cleared before the base class runs and read after it, so it covers exactly
    // the requests of one frame.
    void Update() override {
        requests = 0;
        MovableItem::Update();
        mostInAFrame = std::max(mostInAFrame, requests);
    }

protected:
    // Counts the request and leaves the choice of the point to the base class, so the item behaves
    // as it would without the counting.
    bool NextCandidate(Vector3& candidate) override {
        ++requests;
        return MovableItem::NextCandidate(candidate);
    }
    REFLECT_DERIVED(movable_test::CountingItem, MovableItem)
};

// Supplies the level that items are handed when placed. Until OnPlaced is called, the items made
// here stay where they are.
class MovableTest : public interactions_test::FloorTest {
protected:
    MovableTest() { level = GameObject::Create("level")->AddComponent<LevelPlayer>(); }

    /// An item of type T at `position`, wandering 3 m and waiting 0.2 to 0.4 s; a pet gets
    /// an animator (Idle, Walk, Wave) and its prompt area.
    template <class T>
    Ref<T> MakeItem(const Vector3& position) {
        auto go = interactions_test::Object("item", position);
        // Inactive until everything is wired, so the item does not start up without its agent,
        // times and, for a pet, its animator and prompt area.
        go->SetActive(false);
        auto agent = go->AddComponent<engine::NavMeshAgent>();
        agent->SetSpeed(3);
        auto item = go->AddComponent<T>();
        item->navMeshAgent = agent;
        item->randomModule->moveStepDistance = 3;
        item->waitingStateInfo = {0.2f, 0.4f};
        // Has to be resolved at compile time: a plain MovableItem lacks these members, and an
        // ordinary if would not compile for it.
        if constexpr (std::is_same_v<T, Pet>) {
            auto animator = go->AddComponent<engine::Animator>();
            animator->SetRuntimeAnimatorController(Controller());
            item->animationModule->animator = animator;
            item->animationModule->walk.animations = engine::Array<int32_t>{Hash("Walk")};
            item->animationModule->idle.animations = engine::Array<int32_t>{Hash("Idle")};
            item->animationModule->petLoving.animations = engine::Array<int32_t>{Hash("Wave")};
            auto area = testing_support::Box("pet area", {}, {2, 1, 2}, go);
            // As a trigger the area reports overlaps without pushing characters or the pet away.
            area->SetIsTrigger(true);
            item->characterTriggerCollider = area;
            // The last part of the petting test is timed around this value.
            item->petLoving.petlovingTime = 1.5f;
            item->petLoving.petLovingEffect = MakeEffect("hearts");
            item->interactionClass = MakeClass("Cat");
        }
        go->SetActive(true);
        return item;
    }

    Ref<LevelPlayer> level;
};

// Runs 400 frames and checks three things: the distance from the start, the changes of state and
// that the shared random generator is untouched.
TEST_F(MovableTest, APlacedItemWandersAroundItsStartWithoutTouchingTheSharedGenerator) {
    auto item = MakeItem<MovableItem>({2, 0, 1});
    world.Step(5);
    EXPECT_FALSE(item->navMeshAgent->IsActiveAndEnabled()) << "off until placed";
    EXPECT_EQ(Flat(item->GetTransform()->Position(), {2, 0, 1}), 0.0f);

    // Puts the shared generator in a known state and keeps a copy. A single draw from it by the
    // item would make the comparison after the loop fail.
    engine::Random::InitState(42);
    const auto shared = engine::Random::GetState();
    item->OnPlaced(level);
    std::vector<State> states;
    float farthest = 0;
    for (int frame = 0; frame < 400; ++frame) {
        world.Step();
        // Only changes are recorded, so four entries mean at least three switches between states.
        // The empty check keeps back() from being called on an empty list.
        if (states.empty() || states.back() != item->CurrentState)
            states.push_back(item->CurrentState);
        farthest = std::max(farthest, Flat(item->GetTransform()->Position(), {2, 0, 1}));
    }
    EXPECT_EQ(engine::Random::GetState(), shared) << "the item draws from its own generator";
    EXPECT_GT(farthest, 0.3f);
    // The distance is measured from the starting point, not from the last stop, so this also shows
    // that many short walks do not add up to a drift. The 0.2 above the step distance of 3 is
    // slack.
    EXPECT_LE(farthest, 3.2f) << "within the step distance of the start";
    EXPECT_GE(states.size(), 4u) << "moving and waiting in turn";
}

TEST_F(MovableTest, AFollowPathItemWithoutATwoPointPathNeverMoves) {
    // Two cases: no path at all, where SetPath is never called, and a path of one point.
    const std::vector<engine::List<Vector3>> paths = {nullptr, {{4, 0, 4}}};
    for (const auto& points : paths) {
        auto item = MakeItem<MovableItem>({-3, 0, -3});
        item->MovementMode = MovableItem::MoveMode::FollowPath;
        item->OnPlaced(level);
        if (!points.IsNull()) item->SetPath(points);
        world.RunFor(2);
        EXPECT_LT(Flat(item->GetTransform()->Position(), {-3, 0, -3}), 0.01f)
            << (points.IsNull() ? 0 : points.Count());
        // The next item is made at the same spot, so this one is taken out of its way.
        item->GetGameObject()->SetActive(false);
    }
    auto walker = MakeItem<MovableItem>({-3, 0, -3});
    walker->MovementMode = MovableItem::MoveMode::FollowPath;
    walker->OnPlaced(level);
    // Points relative to the item at (-3, 0, -3): the first becomes (0, 0, -3) and the second is
    // the item's own starting place. SetLocalPath writes the results into the caller's list, so a
    // list must not be passed twice.
    engine::List<Vector3> local{{3, 0, 0}, {0, 0, 0}};
    walker->SetLocalPath(local);
    EXPECT_EQ(local[0], Vector3(0, 0, -3)) << "turned into world points in place";
    // Starts above the real distance of 3, so the first frame already replaces it.
    float nearest = 10;
    for (int frame = 0; frame < 200; ++frame) {
        world.Step();
        nearest = std::min(nearest, Flat(walker->GetTransform()->Position(), {0, 0, -3}));
    }
    EXPECT_LT(nearest, 0.3f) << "a two-point path is walked";
}

// At (40, 40) no candidate can be reached, so each try fails and the item asks again. The exact
// match with the limit shows that the search ends there for the frame; without a limit it would
// not end at all.
TEST_F(MovableTest, AnItemOffTheMeshAsksForABoundedNumberOfDestinationsEachFrameAndStays) {
    auto item = MakeItem<CountingItem>({40, 0, 40});
    item->OnPlaced(level);
    world.Step(20);
    EXPECT_EQ(item->mostInAFrame, MovableItem::kMaxDestinationAttempts);
    EXPECT_FALSE(item->HasTarget());
    EXPECT_EQ(Flat(item->GetTransform()->Position(), {40, 0, 40}), 0.0f);
}

// Follows one petting from start to finish: the prompt area is on only while the pet is placed and
// free, both sides turn to each other, and wandering stops for the length of the petting.
TEST_F(MovableTest, APettedPetStandsStillFacingTheCharacterThenWandersOnWithItsWalk) {
    auto pet = MakeItem<Pet>({0, 0, 0});
    EXPECT_EQ(pet->GetGameObject()->Tag(), "Interactable");
    EXPECT_FALSE(pet->characterTriggerCollider->GetGameObject()->ActiveSelf());
    pet->OnPlaced(level);
    EXPECT_TRUE(pet->characterTriggerCollider->GetGameObject()->ActiveSelf());
    world.RunFor(1);

    // The player's side: a character at 2 m whose interactable answers the cat with a bow.
    interactions_test::Mover player = MakeMover({2, 0, 2});
    auto child = interactions_test::Object("interact", {0, 1, 0}, player.object);
    // Inactive while the character and the answers are set, for the same reason as in MakeItem.
    child->SetActive(false);
    auto interactable = child->AddComponent<InteractableCharacter>();
    interactable->character = player.character;
    InteractableCharacter::AnimationInteraction answer;
    // The answer is found by the class of the other side, so it has to be the very class object
    // given to the pet.
    answer.class_ = pet->interactionClass;
    answer.animatorState = Hash("Bow");
    interactable->animationInteractions =
        engine::Array<InteractableCharacter::AnimationInteraction>{answer};
    child->SetActive(true);
    world.Step();
    const auto party = interactable.As<Interactable>();
    // The two directions differ: the pet refuses the character, while the character accepts the
    // pet. The interaction can therefore begin only from the character's side.
    EXPECT_FALSE(pet->CanInteract(party)) << "a pet never starts an interaction";
    ASSERT_TRUE(party->CanInteract(pet.As<Interactable>()));

    pet->StartInteraction(party);
    EXPECT_TRUE(pet->IsCurrentlyInteracting(party));
    EXPECT_FALSE(pet->characterTriggerCollider->GetGameObject()->ActiveSelf());
    EXPECT_EQ(pet->petLoving.petLovingEffect->RunId(), 1);
    // Taken after the petting has begun; both the standing still and the later walking are
    // measured from here.
    const Vector3 at = pet->GetTransform()->Position();
    const Vector3 toPlayer = (player.Position() - at).Normalized();
    // A dot product above 0.99 means within about 8 degrees. The player looks the opposite way
    // along the same line, hence the negative bound below.
    EXPECT_GT(Vector3::Dot(pet->GetTransform()->Forward(), toPlayer), 0.99f);
    EXPECT_LT(Vector3::Dot(player.Transform().Forward(), toPlayer), -0.99f);
    world.Step(2);
    EXPECT_EQ(player.Heading(), Hash("Bow")) << "the character's answer to the cat";
    // During a blend the new state is the next one, and after it the current one. A next hash of 0
    // means no blend is running, so the check holds in either case.
    EXPECT_EQ(pet->animationModule->animator->GetNextAnimatorStateInfo(0).ShortNameHash() != 0
                  ? pet->animationModule->animator->GetNextAnimatorStateInfo(0).ShortNameHash()
                  : pet->animationModule->animator->GetCurrentAnimatorStateInfo(0).ShortNameHash(),
              Hash("Wave"));
    // Two frames and 1.3 s stay below the petting time of 1.5 s, so the pet must still be held.
    world.RunFor(1.3f);
    EXPECT_LT(Flat(pet->GetTransform()->Position(), at), 0.05f) << "no wandering while petted";
    EXPECT_EQ(pet->CurrentState, State::None);

    // Now more than 1.6 s have passed since the start, which is beyond the 1.5 s, so the petting
    // has ended.
    world.RunFor(0.3f);
    EXPECT_TRUE(pet->CanMove());
    EXPECT_NE(pet->CurrentState, State::None) << "moving again (or already at its goal)";
    EXPECT_FALSE(pet->Current());
    EXPECT_TRUE(pet->characterTriggerCollider->GetGameObject()->ActiveSelf());
    bool walked = false;
    for (int frame = 0; frame < 300 && !walked; ++frame) {
        world.Step();
        // Needs both the moving state and real distance covered, so neither a state change on the
        // spot nor a small nudge counts as wandering.
        walked =
            pet->lastState == State::Moving && Flat(pet->GetTransform()->Position(), at) > 0.2f;
    }
    EXPECT_TRUE(walked) << "it wanders on";
    EXPECT_EQ(pet->animationModule->walk.selectedIndex, 0) << "with its walk";
}

}  // namespace
}  // namespace movable_test

// Completes the REFLECT_DERIVED line in the class. It stands outside the namespaces and therefore
// uses the full name.
REFLECT_DEFINE(movable_test::CountingItem)
