// Interactions between two characters: touching interactables that answer each other's class,
// an answer that ends with the other party, the props, effect and sequence of an interaction,
// the placement rules of the interactable, and the custom interactions of a guest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "foundation/pools/reusable_item.h"
#include "game/interactions/guest_interactions.h"
#include "game/player/interactable_character.h"
#include "tests/game/interactions/interaction_fixture.h"

namespace interactions_test {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;
using interactions_test::Hash;
using interactions_test::Mover;
using Entry = InteractableCharacter::AnimationInteraction;

// Builds one answer: on meeting an interactable that presents `cls`, play `state`. With
// stopWithOther the action also ends as soon as the other party stops interacting, even if the
// animation has time left.
Entry Answer(const Ref<InteractionClass>& cls, const char* state, bool stopWithOther = false) {
    Entry entry;
    entry.class_ = cls;
    entry.animatorState = Hash(state);
    entry.stopWithOther = stopWithOther;
    return entry;
}

/// A character and the interactable on its child object, a trigger sphere 1 m up.
struct Party {
    Mover walker;
    Ref<GameObject> child;
    Ref<InteractableCharacter> interactable;

    Ref<Interactable> Self() const { return interactable.As<Interactable>(); }
    // Asks the character for any running action, so it is also true for actions that have nothing
    // to do with an interaction. Whom the party interacts with is asked through
    // IsCurrentlyInteracting or Current.
    bool Busy() const { return walker.character->IsDoingAction(); }
};

// Adds to the walkable floor a way to build parties and bring them into contact, two classes that
// most tests pair up, and a log capture for the errors that misplaced or faulty interactables
// report.
class InteractionTest : public interactions_test::FloorTest {
protected:
    /// A party at `position` presenting `cls` and answering `entries`, its interactable a
    /// T. The child is woken after its fields are set.
    template <class T = InteractableCharacter>
    Party MakeParty(const Vector3& position, const Ref<InteractionClass>& cls,
                    std::vector<Entry> entries, const std::string& tag = "") {
        Party party;
        party.walker = MakeMover(position);
        party.child = interactions_test::Object("interact", {0, 1, 0}, party.walker.object);
        // Keeps the interactable asleep until its character, class and answers are set, because
        // its checks on waking read them.
        party.child->SetActive(false);
        party.child->SetTag(tag);
        auto sphere = party.child->AddComponent<engine::SphereCollider>();
        sphere->SetRadius(0.4f);
        sphere->SetIsTrigger(true);
        // A kinematic body follows its transform and is not pushed by contacts, so Touch can place
        // it exactly.
        party.child->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        auto interactable = party.child->AddComponent<T>();
        interactable->character = party.walker.character;
        interactable->SetClass(cls);
        interactable->animationInteractions = engine::Array<Entry>(entries.begin(), entries.end());
        party.interactable = interactable;
        party.child->SetActive(true);
        return party;
    }

    /// Moves `party`'s interactable so that it touches the one of `other`.
    static void Touch(const Party& party, const Party& other) {
        // The spheres have a radius of 0.4 each and their centres end up 0.3 apart, well below the
        // 0.8 at which they would just meet. Only the child moves; the walking character stays
        // where it is.
        const Vector3 at = other.child->GetTransform()->Position() + Vector3(0.3f, 0, 0);
        party.child->GetTransform()->SetPosition(at);
    }

    engine::LogCapture log;
    Ref<InteractionClass> guestA = MakeClass("GuestA");
    Ref<InteractionClass> guestB = MakeClass("GuestB");
};

TEST_F(InteractionTest, ClassesAreEqualByAssetName) {
    // Two separate assets with the same name count as one class, so their hash codes must agree
    // too. A missing class equals only another missing class.
    EXPECT_TRUE(InteractionClass::Same(guestA, MakeClass("GuestA")));
    EXPECT_EQ(guestA->HashCode(), MakeClass("GuestA")->HashCode());
    EXPECT_FALSE(InteractionClass::Same(guestA, guestB));
    EXPECT_FALSE(InteractionClass::Same(guestA, nullptr));
    EXPECT_TRUE(InteractionClass::Same(nullptr, nullptr));
}

TEST_F(InteractionTest, TouchingPartiesBothPlayAndTheWatchingSideEndsWithTheOther) {
    // A waves (1 s) and watches B; B bows (0.5 s).
    Party a = MakeParty({0, 0, 0}, guestA, {Answer(guestB, "Wave", true)});
    Party b = MakeParty({5, 0, 0}, guestB, {Answer(guestA, "Bow")});
    world.Step(2);  // both started and tagged
    EXPECT_EQ(a.child->Tag(), "Interactable");
    EXPECT_FALSE(a.Busy());

    Touch(b, a);
    world.Step();
    // One contact must start both sides within the same frame; neither may be left playing alone.
    ASSERT_TRUE(a.Busy());
    ASSERT_TRUE(b.Busy());
    EXPECT_TRUE(a.interactable->IsCurrentlyInteracting(b.Self()));
    EXPECT_TRUE(b.interactable->IsCurrentlyInteracting(a.Self()));
    world.Step();
    EXPECT_EQ(a.walker.Heading(), Hash("Wave"));
    EXPECT_EQ(b.walker.Heading(), Hash("Bow"));

    // Taken two frames after the contact, which the tolerance of the duration check below has to
    // cover.
    const float start = a.walker.character->Time();
    float bDone = -1, aDone = -1;
    // A hundred frames of 0.02 s allow 2 s, twice the length of the wave. If A never ends, aDone
    // stays at -1 and the check below fails instead of the loop running for ever.
    for (int frame = 0; frame < 100 && aDone < 0; ++frame) {
        world.Step();
        if (bDone < 0 && !b.interactable->IsCurrentlyInteracting(a.Self()))
            bDone = a.walker.character->Time();
        if (!a.Busy()) aDone = a.walker.character->Time();
    }
    ASSERT_GT(bDone, 0);
    EXPECT_NEAR(bDone - start, 0.5f, 0.1f);
    // The range of 0.01 to 0.07 s allows one to three frames between the two ends, far less than
    // the half second the wave would still have had.
    EXPECT_NEAR(aDone - bDone, 0.04f, 0.03f) << "A ends right after B, not after its 1 s";
    EXPECT_FALSE(a.interactable->Current());
    // The action takes the animator over while it runs and has to hand it back, or the character
    // would no longer play Idle and Walk by itself.
    EXPECT_TRUE(a.walker.character->animationModule->AutoAnimationEnabled());
}

TEST_F(InteractionTest, AWatchedPartyThatIsNotInteractingYetIsNotJudgedInTheFirstFrame) {
    Party a = MakeParty({0, 0, 0}, guestA, {});
    Party b = MakeParty({5, 0, 0}, guestB, {});
    world.Step();
    // Starts A's side alone. B has no answers and takes no part, so the party that A watches is
    // not interacting from the very beginning.
    a.interactable->StartCustomInteraction(b.Self(), Answer(guestB, "Wave", true), nullptr);
    world.Step();
    EXPECT_EQ(a.walker.Heading(), Hash("Wave")) << "still playing in its first frame";
    // Four more frames are 0.08 s, so the wave of 1 s was cut short by the watch and did not run
    // out.
    world.Step(4);
    EXPECT_FALSE(a.Busy()) << "then ended: B never interacted with A";
}

TEST_F(InteractionTest, NoInteractionStartsWhileEitherSideIsBusyOrRefusesTheOther) {
    Party a = MakeParty({0, 0, 0}, guestA, {Answer(guestB, "Wave")});
    Party b = MakeParty({5, 0, 0}, guestB, {Answer(guestA, "Bow")});
    world.Step(2);

    // A plain wait makes A busy without any interaction, which must be enough to keep B from
    // starting one.
    a.walker.character->AddAction<BaseNavigationCharacter::WaitAction>();
    Touch(b, a);
    world.Step(2);
    EXPECT_FALSE(b.Busy()) << "A is carrying out an action";
    EXPECT_FALSE(b.interactable->Current());

    a.walker.character->ClearActions();
    // Puts B's interactable back above its own character, away from A, and lets two frames pass,
    // so that the next Touch is a new contact and not the old one continued.
    b.child->GetTransform()->SetLocalPosition({0, 1, 0});
    world.Step(2);
    // Only B gets the filter, yet neither side may start: a refusal by one party holds for both.
    b.interactable->interactionFilter = [](const Ref<Interactable>&) { return false; };
    Touch(b, a);
    world.Step(2);
    EXPECT_FALSE(a.Busy()) << "B's filter refuses A";
    EXPECT_FALSE(b.Busy());
    // A answers only GuestB, so a party that presents another class is turned down without any
    // contact being needed.
    EXPECT_FALSE(a.interactable->CanInteract(MakeParty({-5, 0, 0}, MakeClass("Pet"), {}).Self()))
        << "no answer to that class";
}

TEST_F(InteractionTest, PropsEffectAndSequenceShowInTurnAndTheFinishRunsLast) {
    Party a = MakeParty({0, 0, 0}, guestA, {});
    Party b = MakeParty({5, 0, 0}, guestB, {});
    auto prop = interactions_test::Object("cup", {}, a.walker.object);
    auto blockProp = interactions_test::Object("flower", {}, a.walker.object);
    // Both props start hidden, so whenever they are seen active below, the interaction has shown
    // them.
    prop->SetActive(false);
    blockProp->SetActive(false);
    auto effect = MakeEffect("hearts");
    world.Step();

    Entry entry = Answer(guestB, "Wave");  // 1 s
    entry.extras.items = engine::Array<Ref<GameObject>>{prop};
    entry.extras.effect = effect;
    entry.extras.effectDelay = 0.3f;
    // The block plays Bow for 0.6 s and shows its own prop. It follows the wave of 1 s, which puts
    // the expected finish at 1.6 s.
    entry.extras.sequence =
        engine::Array<InteractableCharacter::AnimationBlock>{{Hash("Bow"), 0.6f, blockProp}};
    float finishedAt = -1;
    a.interactable->StartCustomInteraction(b.Self(), entry,
                                           [&] { finishedAt = a.walker.character->Time(); });
    const float start = a.walker.character->Time();
    // No frame has been stepped since the start, so the props of the entry must appear within the
    // call itself.
    EXPECT_TRUE(prop->ActiveSelf());
    EXPECT_TRUE(a.interactable->IsCurrentlyInteracting(b.Self()));

    world.RunFor(0.2f);
    EXPECT_EQ(effect->RunId(), 0) << "the effect waits for its delay";
    world.RunFor(0.2f);
    EXPECT_EQ(effect->RunId(), 1);
    // 0.2 + 0.2 + 0.8 makes 1.2 s, about 0.2 s into the block. The prop of the entry stays visible
    // through the sequence, while the block's prop belongs to its block alone.
    world.RunFor(0.8f);  // into the sequence
    EXPECT_EQ(a.walker.Heading(), Hash("Bow"));
    EXPECT_TRUE(blockProp->ActiveSelf());
    EXPECT_TRUE(prop->ActiveSelf());
    // At 1.8 s the whole interaction is over, and both props must be hidden again.
    world.RunFor(0.6f);
    EXPECT_NEAR(finishedAt - start, 1.6f, 0.1f);
    EXPECT_FALSE(blockProp->ActiveSelf());
    EXPECT_FALSE(prop->ActiveSelf());
    EXPECT_FALSE(a.interactable->Current());
}

TEST_F(InteractionTest, AnInteractableMisplacedOrAnsweringAClassTwiceReportsItsError) {
    // An empty tag, "Untagged" and "Interactable" itself are accepted; another tag is reported
    // because the interactable sets its own. The last row concerns the place of the component and
    // not its tag.
    const struct {
        const char* tag;
        bool onCharacter;
        const char* error;  // empty: accepted, then tagged "Interactable"
    } cases[] = {
        {"", false, ""},
        {"Untagged", false, ""},
        {"Interactable", false, ""},
        {"Player", false,
         "InteractableCharacter behaviour must be attached to an object without a tag"},
        {"", true, "InteractableCharacter behaviour must be attached to a child of its character."},
    };
    for (const auto& c : cases) {
        log.Clear();
        Party party = MakeParty({0, 0, 0}, guestA, {}, c.tag);
        if (c.onCharacter) {
            // The child made by MakeParty is correct, so the error expected for this row can only
            // come from this second interactable, which sits on the character's own object.
            auto own = party.walker.object->AddComponent<InteractableCharacter>();
            own->character = party.walker.character;
        }
        world.Step();
        if (std::string(c.error).empty()) {
            EXPECT_EQ(party.child->Tag(), "Interactable") << c.tag;
            EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << c.tag;
        } else {
            EXPECT_TRUE(log.Contains(c.error)) << c.error;
        }
    }
    // The two answers name different assets that are both called GuestB, and classes are equal by
    // name, so this is a duplicate. No frame is stepped before the log is read: the check runs
    // when the child wakes.
    log.Clear();
    (void)MakeParty({0, 0, 0}, guestA,
                    {Answer(guestB, "Wave"), Answer(MakeClass("GuestB"), "Bow")});
    EXPECT_TRUE(log.Contains("answers the interaction class 'GuestB' twice"));
}

TEST_F(InteractionTest, AGuestsCustomInteractionIsSeenAsItsVariantsClassAndRefusedWhenUnanswered) {
    const Ref<InteractionClass> dance = MakeClass("Dance");
    Party guest = MakeParty<GuestInteractions>({0, 0, 0}, guestA, {});
    Party player = MakeParty({5, 0, 0}, MakeClass("Player"), {Answer(dance, "Wave")});
    auto guestData = guest.interactable.As<GuestInteractions>();
    world.Step();

    GuestInteractions::CustomInteraction sing;
    sing.class_ = MakeClass("Sing");
    sing.animation = Hash("Bow");
    // The player answers only Dance, so Sing is refused. The refusal must leave both characters
    // free and the guest presenting its own class, as the next checks confirm.
    EXPECT_FALSE(guestData->TryDoCustomInteraction(sing, player.Self(), nullptr));
    EXPECT_FALSE(guest.Busy());
    EXPECT_FALSE(player.Busy());
    EXPECT_TRUE(InteractionClass::Same(guestData->Class(), guestA));

    // A copy that differs from the refused interaction in its class alone, which shows that the
    // class decides and not the animation.
    GuestInteractions::CustomInteraction danceType = sing;
    danceType.class_ = dance;
    bool finished = false;
    EXPECT_TRUE(
        guestData->TryDoCustomInteraction(danceType, player.Self(), [&] { finished = true; }));
    // The variant's class is presented only while the call lets the player choose its answer.
    // Afterwards the guest must show its own class again, though the interaction has just begun.
    EXPECT_TRUE(InteractionClass::Same(guestData->Class(), guestA)) << "its own class again";
    EXPECT_TRUE(player.interactable->IsCurrentlyInteracting(guest.Self()));
    EXPECT_TRUE(guestData->IsCurrentlyInteracting(player.Self()));
    world.Step(2);
    EXPECT_EQ(player.walker.Heading(), Hash("Wave"));
    EXPECT_EQ(guest.walker.Heading(), Hash("Bow"));
    // Covers the longer of the two animations, the player's wave of 1 s; the guest's bow takes 0.5
    // s.
    world.RunFor(1.2f);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(guestData->Current());
}

TEST_F(InteractionTest, AGuestOptionWithoutVariantsIsRefused) {
    GuestInteractions::InteractionOption empty;
    GuestInteractions::InteractionLevel level;
    level.options = engine::Array<GuestInteractions::InteractionOption>{empty};
    auto object = interactions_test::Object("guest data", {});
    // The data is filled in while the object sleeps, so the check on waking sees the empty option.
    object->SetActive(false);
    auto guest = object->AddComponent<GuestInteractions>();
    guest->displayName = "Mia";
    guest->interactionLevels = engine::Array<GuestInteractions::InteractionLevel>{level};
    object->SetActive(true);
    // Here the fault goes to the log and is not thrown at the test. The message gives the guest's
    // display name, its object and both indices, which is enough to find the option.
    EXPECT_TRUE(
        log.Contains("Guest 'Mia' (guest data): option 0 of interaction level 0 has no variants."));
}

}  // namespace
}  // namespace interactions_test
