// The action queue of a navigation character: activation and finish order, clears and their
// reasons, the pool, callbacks that queue or clear from inside the queue's own calls, and waits.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/core/log.h"
#include "idle/navigation/navigation_actions.h"
#include "tests/idle/navigation/navigation_fixture.h"

namespace idle_test {
namespace {

using Reason = BaseNavigationCharacter::FinishReason;
using Journal = std::vector<std::string>;

// Every reason other than the two named ones reads as "cancelled", so a reason added later would
// appear in the journals under that name.
const char* NameOf(Reason reason) {
    switch (reason) {
        case Reason::Finished:
            return "finished";
        case Reason::Interrupted:
            return "interrupted";
        default:
            return "cancelled";
    }
}

/// Writes each call into a journal; its Update answers true `updates` times, then false. The
/// hooks run after the call is written (a hook may initialise this very object again).
class Probe : public BaseNavigationCharacter::IAction {
public:
    using Hook = std::function<void(BaseNavigationCharacter&)>;
    using FinishHook = std::function<void(BaseNavigationCharacter&, Reason)>;

    Journal* journal = nullptr;
    std::string name;
    int32_t updates = 0;
    Hook onActivated;
    Hook onUpdate;
    FinishHook onFinished;

    // Probes come back from the pool with the state of their last use, so everything is set again
    // here, hooks included. Hooks for the new use must therefore be assigned after this call.
    Probe& Init(Journal& j, std::string label, int32_t keepRunning = 0) {
        journal = &j;
        name = std::move(label);
        updates = keepRunning;
        onActivated = onUpdate = nullptr;
        onFinished = nullptr;
        return *this;
    }

    void Activated(BaseNavigationCharacter& c) override {
        journal->push_back(name + " activated");
        // The hook is copied before it is called. It may clear the queue and initialise this same
        // object again, which resets the member; running the member itself would destroy the
        // function while it executes.
        if (const Hook hook = onActivated) hook(c);
    }
    bool Update(BaseNavigationCharacter& c) override {
        // Decided before the hook runs, since the hook may give this object a new count for its
        // next use. With a count of 1 the first Update answers true and the second false.
        const bool more = updates-- > 0;
        journal->push_back(name + " update");
        if (const Hook hook = onUpdate) hook(c);
        return more;
    }
    void Finished(BaseNavigationCharacter& c, Reason reason) override {
        journal->push_back(name + " " + NameOf(reason));
        // Copied for the same reason as in Activated: an action added from here may end up
        // resetting this probe.
        if (const FinishHook hook = onFinished) hook(c, reason);
    }
};

// Fixture with one character and one journal shared by all its probes, so the order of calls
// across different actions can be compared as a single list.
class ActionQueue : public NavigationTest {
public:  // the cases of the table reach these through the fixture
    ActionQueue() { NewCharacter(); }

    /// A fresh character, with an empty pool.
    void NewCharacter() { character = MakeWalker({0, 0, 0}).character; }
    // The action is queued first and initialised straight afterwards, which is in time because
    // queuing activates nothing. The reference is good for this use only: once the action ends,
    // the same object may serve another.
    Probe& Add(const std::string& name, int32_t keepRunning = 0) {
        return character->AddAction<Probe>()->Init(journal, name, keepRunning);
    }
    /// Runs `frames` frames, each marked with "|" in the journal.
    void Frames(int frames) {
        for (int i = 0; i < frames; ++i) {
            // Written before the step, so the entries that follow a mark belong to that frame.
            journal.push_back("|");
            world.Step();
        }
    }

    Ref<BaseNavigationCharacter> character;
    Journal journal;
};

// An action at the head when a frame begins is activated and updated in that frame. One activated
// because its predecessor finished gets its first Update in the next frame.
TEST_F(ActionQueue, ActionsRunOneAfterAnotherWithTheNextActivatedWhenTheLastFinishes) {
    Add("A", 1);
    Add("B");
    bool called = false;
    character->AddAction<BaseNavigationCharacter::CallAction>()->Init(
        [&](BaseNavigationCharacter&) {
            journal.push_back("call");
            called = true;
        });
    Add("C");
    EXPECT_TRUE(character->IsDoingAction());
    EXPECT_TRUE(journal.empty()) << "queuing activates nothing";
    Frames(5);
    // A runs twice, as its count is 1. The call action runs its callback when activated, in the
    // frame where B finishes, but it stays at the head until the next frame. That is why C is
    // activated one frame after the call and updated one frame later still.
    EXPECT_EQ(journal, (Journal{"|", "A activated", "A update",                //
                                "|", "A update", "A finished", "B activated",  //
                                "|", "B update", "B finished", "call",         //
                                "|", "C activated",                            //
                                "|", "C update", "C finished"}));
    EXPECT_TRUE(called);
    EXPECT_FALSE(character->IsDoingAction());
}

// Only an action that was activated is interrupted; those still waiting are cancelled. Each one is
// told exactly once and then returned to the pool.
TEST_F(ActionQueue, ClearingInterruptsTheRunningHeadAndCancelsTheRestInQueueOrder) {
    Add("A", 10);
    Add("B");
    Add("C");
    Frames(1);
    character->ClearActions();
    EXPECT_EQ(journal, (Journal{"|", "A activated", "A update", "A interrupted", "B cancelled",
                                "C cancelled"}));
    EXPECT_FALSE(character->IsDoingAction());
    EXPECT_EQ(character->Pool().IdleCount<Probe>(), 3);

    journal.clear();
    Add("D");
    character->ClearActions();  // before its first frame step
    // The two frames show that a cleared action leaves nothing behind that could still be
    // activated.
    Frames(2);
    EXPECT_EQ(journal, (Journal{"D cancelled", "|", "|"}));
}

TEST_F(ActionQueue, ThePoolHandsBackTheLastRecycledObjectOfTheSameTypeFirst) {
    using Move = BaseNavigationCharacter::MoveAction;
    // Both are queued before the clear, so they are two different objects and their order in the
    // pool can be told apart.
    const auto first = character->AddAction<Move>();
    const auto second = character->AddAction<Move>();
    character->ClearActions();  // first, then second, go back
    EXPECT_EQ(character->AddAction<Move>(), second);
    EXPECT_EQ(character->AddAction<Move>(), first);
    EXPECT_NE(character->AddAction<Move>(), first) << "a new one once the pool is empty";
    EXPECT_EQ(character->Pool().IdleCount<Probe>(), 0) << "each type has its own list";
}

// Callbacks that queue or clear from inside the queue's own calls: each action finishes once,
// with the right reason, goes back to the pool once, and the queue goes on with the right head.
TEST_F(ActionQueue, CallbacksThatQueueOrClearFinishEveryActionOnceAndKeepTheQueueSound) {
    // One scenario with the journal it must produce. Its setUp may also run frames and clear the
    // queue itself; the given number of frames then follows.
    struct Case {
        const char* name;
        std::function<void(ActionQueue&)> setUp;
        int frames;
        Journal journal;
        int32_t idle;  // probes in the pool afterwards
    };
    const Case cases[] = {
        {"the head clears from its Update",
         [](ActionQueue& t) {
             // The Update of A still returns false after the clear. The queue must not take that
             // as a normal end, or A would be finished a second time.
             t.Add("A").onUpdate = [](BaseNavigationCharacter& c) { c.ClearActions(); };
             t.Add("B");
         },
         2,
         {"|", "A activated", "A update", "A interrupted", "B cancelled", "|"},
         2},
        {"the head clears and queues its own recycled object again from its Update",
         [](ActionQueue& t) {
             t.Add("A").onUpdate = [&t](BaseNavigationCharacter& c) {
                 // The clear recycles A, and the add below gets the same object back as the new
                 // head. The false that the Update of A then returns belongs to the old use;
                 // applied to A2 it would end it before it was activated. One idle probe at the
                 // end shows that a single object served both.
                 c.ClearActions();
                 t.Add("A2", 1);  // the object just recycled
             };
         },
         3,
         {"|", "A activated", "A update", "A interrupted",  //
          "|", "A2 activated", "A2 update",                 //
          "|", "A2 update", "A2 finished"},
         1},
        {"the head queues enough from its Update to grow the ring",
         [](ActionQueue& t) {
             t.Add("A").onUpdate = [&t](BaseNavigationCharacter&) {
                 // Four additions behind A make five entries while the Update of A is still on the
                 // call stack. The queue's storage moves under it, and afterwards A must still be
                 // found as the head and B as its successor.
                 for (const char* n : {"B", "C", "D", "E"}) t.Add(n);
             };
         },
         5,
         {"|", "A activated", "A update",   "A finished",  "B activated",  //
          "|", "B update",    "B finished", "C activated",                 //
          "|", "C update",    "C finished", "D activated",                 //
          "|", "D update",    "D finished", "E activated",                 //
          "|", "E update",    "E finished"},
         5},
        {"the head clears from its Finished",
         [](ActionQueue& t) {
             // A is already being finished when the clear begins, so it must not be reported as
             // interrupted as well. Only B and C are cancelled.
             t.Add("A").onFinished = [](BaseNavigationCharacter& c, Reason) { c.ClearActions(); };
             t.Add("B");
             t.Add("C");
         },
         2,
         {"|", "A activated", "A update", "A finished", "B cancelled", "C cancelled", "|"},
         3},
        {"the head clears from its Activated",
         [](ActionQueue& t) {
             // The clear comes before the first Update, and that Update must then not take place.
             // A counts as interrupted, because its activation had begun.
             t.Add("A").onActivated = [](BaseNavigationCharacter& c) { c.ClearActions(); };
             t.Add("B");
         },
         2,
         {"|", "A activated", "A interrupted", "B cancelled", "|"},
         2},
        {"an action queues a follow-up from its Finished during a clear",
         [](ActionQueue& t) {
             // The follow-up joins the queue behind B, and the clear goes on until it is gone too.
             // It needs a third object, since A is not back in the pool while its Finished runs.
             t.Add("A", 10).onFinished = [&t](BaseNavigationCharacter&, Reason reason) {
                 if (reason == Reason::Interrupted) t.Add("after A");
             };
             // A clear inside a clear: neither B nor the follow-up may be finished twice because
             // of it.
             t.Add("B").onFinished = [](BaseNavigationCharacter& c, Reason) { c.ClearActions(); };
             t.Frames(1);
             t.character->ClearActions();
         },
         1,
         {"|", "A activated", "A update", "A interrupted", "B cancelled", "after A cancelled", "|"},
         3},
        {"an action queues itself again from every Finished during a clear",
         [](ActionQueue& t) {
             t.Add("A", 10).onFinished = [&t](BaseNavigationCharacter&, Reason) {
                 // The hook is set on the returned probe, because the initialisation inside Add
                 // has just emptied it.
                 Probe& again = t.Add("A again");
                 again.onFinished = [&t](BaseNavigationCharacter&, Reason) {
                     // A clear that followed every new action could go on without end. This one is
                     // dropped with no Finished call, so it leaves no journal entry and its hook
                     // never queues the next. The clear logs one warning instead.
                     t.Add("A once more").onFinished = [&t](BaseNavigationCharacter&, Reason) {
                         t.Add("never");
                     };
                 };
             };
             t.Frames(1);
             // Starts right before the clear, so the warning counted comes from that call.
             const engine::LogCapture quiet;
             t.character->ClearActions();
             EXPECT_EQ(quiet.Count(engine::LogType::Warning), 1);
         },
         // "A once more" reuses A's object, back in the pool by then.
         1,
         {"|", "A activated", "A update", "A interrupted", "A again cancelled", "|"},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new character brings an empty pool; the idle counts would otherwise include probes of
        // the cases before.
        NewCharacter();
        journal.clear();
        c.setUp(*this);
        Frames(c.frames);
        EXPECT_EQ(journal, c.journal);
        EXPECT_FALSE(character->IsDoingAction());
        // Counts objects, not uses. Too low means an action was never given back, too high that
        // one was given back twice or a new one made where a reuse was due.
        EXPECT_EQ(character->Pool().IdleCount<Probe>(), c.idle);
    }
}

// The journal is held by reference and must outlive the routine. The body does not start at the
// call but at the first frame step, and each yield ends the work of a frame: two steps take two
// frames, and "done" or the exception comes in the third.
StepRoutine Count(Journal& journal, int steps, bool fail) {
    for (int i = 0; i < steps; ++i) {
        journal.push_back("step " + std::to_string(i));
        co_yield {};
    }
    if (fail) throw engine::InvalidOperationException("the routine failed");
    journal.push_back("done");
}

TEST_F(ActionQueue, ARoutineActionTakesOneStepAFrameAndAFailingRoutineEndsItsAction) {
    using Routine = BaseNavigationCharacter::CoroutineAction;
    character->AddAction<Routine>()->Init(Count(journal, 2, false));
    Add("after");
    Frames(4);
    // In the frame where the routine completes, its action finishes too and the next one is
    // activated.
    EXPECT_EQ(journal, (Journal{"|", "step 0", "|", "step 1", "|", "done", "after activated",  //
                                "|", "after update", "after finished"}));

    journal.clear();
    character->AddAction<Routine>()->Init(Count(journal, 1, true));
    Add("after");
    const engine::LogCapture log;
    Frames(3);
    EXPECT_TRUE(log.Contains("the routine failed"));
    // The second frame is empty because the routine throws there before writing "done". Unlike a
    // normal end, the next action waits for one more frame.
    EXPECT_EQ(journal, (Journal{"|", "step 0", "|", "|", "after activated"}))
        << "the error is logged and the routine's action ends at the next frame";
}

// Wait objects are reused, so a handle must know which use it was made for. Otherwise a handle
// kept from an earlier wait could end an unrelated later one.
TEST_F(ActionQueue, AWaitHandleStopsOnlyTheRunningUseItWasIssuedFor) {
    using Wait = BaseNavigationCharacter::WaitAction;
    const auto wait = character->AddAction<Wait>();
    Wait::Handle handle = wait->InitWithHandle();
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_FALSE(handle.Stop()) << "not yet activated";
    // The first of these steps activates the wait. That it still runs after three shows that the
    // early Stop left no request behind.
    world.Step(3);
    EXPECT_TRUE(handle.IsRunning()) << "a wait runs until stopped";
    EXPECT_TRUE(handle.Stop());
    EXPECT_TRUE(character->IsDoingAction()) << "it finishes at the next frame step";
    world.Step();
    EXPECT_FALSE(character->IsDoingAction());

    const auto reused = character->AddAction<Wait>();
    // What follows proves something only if the pool gave back the same object, so the test ends
    // here if it did not.
    ASSERT_EQ(reused, wait);
    const Wait::Handle current = reused->InitWithHandle();
    world.Step();
    EXPECT_TRUE(current.IsRunning());
    EXPECT_FALSE(handle.IsRunning()) << "the earlier use's handle";
    EXPECT_FALSE(handle.Stop());
    // Checked again after the old handle's Stop, which must leave the current wait alone as well
    // as answer false.
    EXPECT_TRUE(current.IsRunning());
}

}  // namespace
}  // namespace idle_test
