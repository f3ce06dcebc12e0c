/*
 * Drives ActionManager with fixed time steps and compares the exact sequence of step calls with an
 * expected list. Log makes delegates that append to one shared list, so the order across entries
 * is checked along with the values, and Take empties it between phases. Within an Update, timed
 * actions run before routines, and a handle counts as finished once its entry has ended, even if
 * the slot is in use again. Several tests stop, start, throw or destroy the manager from inside a
 * step. The delegates point at their Log, which must therefore outlive their use.
 */
#include "foundation/timing/action_manager.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/foundation/timing/step_log.h"

namespace {

// Records every step call as "name progress", "name done data" or "name stopped data".
struct Log {
    Events events;

    ActionManager::ActionUpdate Update(const std::string& name) {
        return [this, name](const ActionManager::UpdateParams& p) {
            events.push_back(name + " " + Num(p.progress));
        };
    }
    ActionManager::ActionComplete Finish(const std::string& name) {
        return [this, name](engine::Any data, bool completed) {
            std::string event = name + (completed ? " done" : " stopped");
            // Without an int in the data only the name and outcome are recorded, as in "b2 done"
            // against "a stopped 3".
            if (const int* value = data.Peek<int>()) event += " " + std::to_string(*value);
            events.push_back(event);
        };
    }
    ActionManager::RoutineStep Routine(const std::string& name) {
        return [this, name](float time) { events.push_back(name + " " + Num(time)); };
    }
    Events Take() { return std::exchange(events, {}); }
};

}  // namespace

TEST(ActionManager, TimedActionsReportProgressThenFinishWithTheirData) {
    // With 1 second and ticks of 0.25, progress reaches 1 on the fourth tick and the finish
    // follows in that same tick. A zero or negative time skips straight to progress 1. The surplus
    // tick in each case shows that nothing is called after the finish.
    const struct {
        float time;
        float dt;
        int ticks;
        Events expected;
    } cases[] = {
        {1.0f, 0.25f, 5, {"a 0.25", "a 0.5", "a 0.75", "a 1", "a done 7"}},
        {0.0f, 0.25f, 2, {"a 1", "a done 7"}},
        {-1.0f, 0.25f, 2, {"a 1", "a done 7"}},
    };
    for (const auto& c : cases) {
        Log log;
        ActionManager manager;
        auto action = manager.DoTimedAction(c.time, log.Update("a"), log.Finish("a"), 7);
        // Even a time of 0 or less leaves the action pending until an Update runs it.
        EXPECT_FALSE(action.IsFinished()) << c.time;
        for (int i = 0; i < c.ticks; ++i) manager.Update(c.dt);
        EXPECT_EQ(log.events, c.expected) << c.time;
        EXPECT_TRUE(action.IsFinished()) << c.time;
        EXPECT_FALSE(action.Stop()) << c.time;
    }
}

TEST(ActionManager, StepsBorrowTheDataAndAFinishFromInsideItsOwnStepStillGetsIt) {
    // The counter is static, so copies made by earlier tests have to be cleared first.
    CountedData::copies = 0;
    Events events;
    ActionManager manager;
    const auto finish = [&events](engine::Any data, bool completed) {
        events.push_back(NameIn(data) + (completed ? " done" : " stopped"));
    };
    manager.DoTimedAction(
        0.75f,
        [&events](const ActionManager::UpdateParams& p) { events.push_back(NameIn(p.data)); },
        finish, CountedData("ticked"));
    // Declared before the start so that the step can capture it by reference; the step first runs
    // in Update, when the handle has been assigned.
    ActionManager::Action self;
    self = manager.DoTimedAction(
        1.0f, [&self](const ActionManager::UpdateParams&) { self.Stop(); }, finish,
        CountedData("self"));
    for (int i = 0; i < 3; ++i) manager.Update(0.25f);
    // In the first tick one action steps and the other stops itself. The remaining two ticks bring
    // the first action to 0.75 and its finish.
    EXPECT_EQ(events, (Events{"ticked", "self stopped", "ticked", "ticked", "ticked done"}));
    EXPECT_EQ(CountedData::copies, 1) << "the one copy is the data handed to a finish from inside "
                                         "its own step";
}

TEST(ActionManager, RoutinesGetTheAccumulatedTimeUntilStopped) {
    Log log;
    ActionManager manager;
    auto routine = manager.DoRoutine(log.Routine("r"));
    for (int i = 0; i < 3; ++i) manager.Update(0.5f);
    EXPECT_EQ(log.Take(), (Events{"r 0.5", "r 1", "r 1.5"}));

    // Both handles name the same entry, so stopping through one must show in the other.
    auto copy = routine;
    routine.EnsureRunning(manager, log.Routine("other"));
    EXPECT_EQ(manager.TotalCount(), 1) << "a running routine is kept";
    EXPECT_TRUE(routine.Stop());
    EXPECT_FALSE(routine.Stop());
    EXPECT_TRUE(copy.IsFinished());
    manager.Update(0.5f);
    EXPECT_TRUE(log.Take().empty());

    // The old routine has ended, so this starts a new one whose time begins at zero: the next tick
    // reports 0.5, not 2.
    routine.EnsureRunning(manager, log.Routine("again"));
    EXPECT_FALSE(routine.IsFinished());
    manager.Update(0.5f);
    EXPECT_EQ(log.Take(), (Events{"again 0.5"}));
}

TEST(ActionManager, StopFinishesOnceAndStaleHandlesLeaveTheReusedSlotAlone) {
    Log log;
    ActionManager manager;
    auto a = manager.DoTimedAction(1.0f, log.Update("a"), log.Finish("a"), 3);
    // Holds slot 1 for the whole test, so a total of 2 later on proves that the new action went
    // into slot 0 instead of extending the list. It also shows that both delegates may be null.
    manager.DoTimedAction(10.0f, nullptr, nullptr);
    auto copy = a;
    EXPECT_TRUE(a.Stop());
    EXPECT_FALSE(a.Stop());
    EXPECT_FALSE(copy.Stop());
    EXPECT_EQ(log.Take(), (Events{"a stopped 3"}));

    manager.Update(0.25f);  // finds the free slot 0
    auto b = manager.DoTimedAction(0.0f, nullptr, log.Finish("b"));
    EXPECT_EQ(manager.TotalCount(), 2) << "b reuses slot 0";
    EXPECT_TRUE(copy.IsFinished());
    EXPECT_FALSE(copy.Stop());
    // The stale handle points at the slot b now uses. If only the slot were compared, this would
    // replace b's finish and the tick would record "stale done".
    copy.SetOnFinish(log.Finish("stale"));
    b.SetOnFinish(log.Finish("b2"));
    manager.Update(0.25f);
    EXPECT_EQ(log.Take(), (Events{"b2 done"}));
    // b finished in the tick above, so a finish set now has nothing to attach to and is dropped.
    b.SetOnFinish(log.Finish("late"));
    manager.Update(0.25f);
    EXPECT_TRUE(log.events.empty());
}

TEST(ActionManager, EntriesStartedDuringATickWaitUnlessTheyTookASlotThatEndedInThatPass) {
    Log log;
    ActionManager manager;
    bool first = true;
    // Filled in further down, before the first Update, so the step of A can stop an action that is
    // created after it.
    ActionManager::Action c;
    manager.DoTimedAction(
        1.0f,
        [&](const ActionManager::UpdateParams& p) {
            log.events.push_back("A " + Num(p.progress));
            // The exchange returns true only on the first call, which limits the stop and the two
            // starts to the first tick.
            if (!std::exchange(first, false)) return;
            c.Stop();
            manager.DoTimedAction(1.0f, log.Update("D"), nullptr);  // takes free slot 1: waits
            manager.DoTimedAction(1.0f, log.Update("F"), nullptr);  // takes C's slot 2: advanced
        },
        nullptr);
    auto b = manager.DoTimedAction(1.0f, log.Update("B"), log.Finish("B"));
    c = manager.DoTimedAction(1.0f, log.Update("C"), log.Finish("C"));
    manager.DoTimedAction(1.0f, log.Update("E"), nullptr);
    // B ends before the pass begins and leaves slot 1 free, while C ends during the pass. That
    // difference decides when D and F get their first step.
    b.Stop();
    log.Take();

    manager.Update(0.25f);
    // The slots are A 0, B 1, C 2 and E 3. F runs in C's place ahead of E, and D is missing
    // because slot 1 was already free when the pass began.
    EXPECT_EQ(log.Take(), (Events{"A 0.25", "C stopped", "F 0.25", "E 0.25"}));
    manager.Update(0.25f);
    // D is now one step behind F, at 0.25 against 0.5, although both were started in the same
    // call.
    EXPECT_EQ(log.Take(), (Events{"A 0.5", "D 0.25", "F 0.5", "E 0.5"}));

    // Routines: one stopped by an earlier routine's step is not advanced; one started is not
    // advanced in the pass that started it.
    ActionManager routines;
    ActionManager::Routine victim;
    routines.DoRoutine([&](float time) {
        log.events.push_back("R " + Num(time));
        // Stop returns true only while the victim is live, so N is started once, in the first
        // pass. Its first step in the second pass gets 0.5, counted from its own start.
        if (victim.Stop()) routines.DoRoutine(log.Routine("N"));
    });
    victim = routines.DoRoutine(log.Routine("V"));
    routines.Update(0.5f);
    routines.Update(0.5f);
    EXPECT_EQ(log.Take(), (Events{"R 0.5", "R 1", "N 0.5"}));
}

TEST(ActionManager, StepsMayGrowTheListsWhileTheyRun) {
    ActionManager manager;
    int calls = 0;
    // Captures small enough to live inside the delegates: they must survive the lists moving.
    manager.DoTimedAction(
        10.0f,
        [&calls, &manager](const ActionManager::UpdateParams&) {
            if (calls++ > 0) return;
            for (int i = 0; i < 100; ++i) manager.DoTimedAction(5.0f, nullptr, nullptr);
            // Touches a capture after the list has grown under the running delegate. The first
            // call takes the counter from 0 to 2 and the second makes it 3; a delegate run from
            // its old place in the list would read freed memory here.
            ++calls;
        },
        nullptr);
    int routineCalls = 0;
    manager.DoRoutine([&routineCalls, &manager](float) {
        if (routineCalls++ > 0) return;
        for (int i = 0; i < 100; ++i) manager.DoRoutine(nullptr);
        ++routineCalls;
    });
    manager.Update(1.0f);
    manager.Update(1.0f);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(routineCalls, 3);
    // One action plus 100 and one routine plus 100 make 202; entries without delegates count too.
    EXPECT_EQ(manager.TotalCount(), 202);
}

TEST(ActionManager, StopAllActionsCallsEachPendingFinishOnceAndEmptiesBothLists) {
    Log log;
    ActionManager manager;
    ActionManager::Action second;
    auto first = manager.DoTimedAction(1.0f, log.Update("a"), [&](engine::Any, bool completed) {
        log.events.push_back(completed ? "a done" : "a stopped");
        // Stopping b from a's finish runs b's finish right away, so StopAllActions must then pass
        // over b or "b stopped 2" would appear twice.
        second.Stop();
    });
    second = manager.DoTimedAction(1.0f, log.Update("b"), log.Finish("b"), 2);
    auto silent = manager.DoTimedAction(1.0f, log.Update("s"), nullptr);
    auto third = manager.DoTimedAction(1.0f, log.Update("c"), log.Finish("c"), 3);
    auto routine = manager.DoRoutine(log.Routine("r"));

    manager.StopAllActions();
    EXPECT_EQ(log.Take(), (Events{"a stopped", "b stopped 2", "c stopped 3"}));
    EXPECT_EQ(manager.TotalCount(), 0);
    for (const auto* action : {&first, &second, &silent, &third}) EXPECT_TRUE(action->IsFinished());
    EXPECT_TRUE(routine.IsFinished());
    manager.Update(1.0f);
    EXPECT_TRUE(log.events.empty());

    // The emptied list hands out slot 0 again, which is where the stale handle of the first action
    // points.
    auto next = manager.DoTimedAction(0.0f, nullptr, log.Finish("next"));
    EXPECT_TRUE(first.IsFinished()) << "slot 0 now holds another action";
    EXPECT_FALSE(first.Stop());
    manager.Update(1.0f);
    EXPECT_EQ(log.Take(), (Events{"next done"}));
}

TEST(ActionManager, StopFreesOnlyTheActionItNamed) {
    // The finish step empties the list and starts a new action, which lands in the same slot.
    Log log;
    ActionManager manager;
    ActionManager::Action fresh;
    // StopAllActions runs here while the old action is still inside its own finish, so that finish
    // must not be called again. Once it returns, Stop may free the slot only if it still holds the
    // old action; freeing by slot alone would discard the fresh one.
    auto old = manager.DoTimedAction(1.0f, nullptr, [&](engine::Any, bool) {
        manager.StopAllActions();
        fresh = manager.DoTimedAction(0.5f, nullptr, log.Finish("fresh"));
    });
    EXPECT_TRUE(old.Stop());
    EXPECT_FALSE(fresh.IsFinished());
    manager.Update(0.5f);
    EXPECT_EQ(log.Take(), (Events{"fresh done"}));
}

TEST(ActionManager, ErrorsFromAStepPassOutAndLaterTicksWork) {
    Log log;
    ActionManager manager;
    bool thrown = false;
    manager.DoTimedAction(1.0f, log.Update("a"), nullptr);
    manager.DoTimedAction(
        1.0f,
        [&](const ActionManager::UpdateParams& p) {
            log.events.push_back("b " + Num(p.progress));
            if (!std::exchange(thrown, true)) throw std::runtime_error("update");
        },
        nullptr);
    manager.DoTimedAction(1.0f, log.Update("c"), nullptr);
    manager.DoRoutine(log.Routine("r"));
    EXPECT_THROW(manager.Update(0.25f), std::runtime_error);
    // The exception leaves Update at b, so entries behind it lose this tick's time: c and the
    // routine stand at 0.25 after the next tick, while a and b stand at 0.5. The throwing step
    // still used up its own 0.25.
    EXPECT_EQ(log.Take(), (Events{"a 0.25", "b 0.25"})) << "c and the routine wait";
    manager.Update(0.25f);
    EXPECT_EQ(log.Take(), (Events{"a 0.5", "b 0.5", "c 0.25", "r 0.25"})) << "b keeps running";

    auto failing = manager.DoTimedAction(
        0.0f, nullptr, [](engine::Any, bool) { throw std::runtime_error("finish"); });
    EXPECT_THROW(manager.Update(0.25f), std::runtime_error);
    // The action counts as ended although its finish threw, so a later tick does not call that
    // finish again.
    EXPECT_TRUE(failing.IsFinished());
    log.Take();
    manager.Update(0.25f);
    // The third tick advanced a, b and c before the finish threw, but never reached the routine.
    // That is why c is at 0.75 and r only at 0.5 after the fourth.
    EXPECT_EQ(log.Take(), (Events{"a 1", "b 1", "c 0.75", "r 0.5"}));
}

TEST(ActionManager, HandlesOutliveTheirManager) {
    Log log;
    auto manager = std::make_unique<ActionManager>();
    auto action = manager->DoTimedAction(1.0f, log.Update("a"), log.Finish("a"));
    auto routine = manager->DoRoutine(log.Routine("r"));
    // The handles stay behind with no manager to ask, so they must notice that it is gone without
    // reading its memory.
    manager.reset();

    EXPECT_TRUE(action.IsFinished());
    EXPECT_FALSE(action.Stop());
    action.SetOnFinish(log.Finish("b"));
    EXPECT_TRUE(routine.IsFinished());
    EXPECT_FALSE(routine.Stop());
    EXPECT_TRUE(ActionManager::Action().IsFinished());
    EXPECT_TRUE(log.events.empty()) << "entries of a discarded manager get no finish call";

    ActionManager other;
    // A handle whose manager is gone counts as not running, so it can be started again on a
    // different manager.
    routine.EnsureRunning(other, log.Routine("moved"));
    other.Update(0.5f);
    EXPECT_EQ(log.events, (Events{"moved 0.5"}));
}

TEST(ActionManager, AStepMayDestroyItsManager) {
    Log log;
    auto manager = std::make_unique<ActionManager>();
    manager->DoTimedAction(
        1.0f, [&](const ActionManager::UpdateParams&) { manager.reset(); }, log.Finish("a"));
    manager->DoTimedAction(1.0f, log.Update("b"), nullptr);
    manager->DoRoutine(log.Routine("r"));
    // The first step destroys the manager in the middle of this call. Update has to return without
    // touching its members, so b, the routine and the finish of a are not called.
    manager->Update(0.5f);
    EXPECT_EQ(manager, nullptr);

    manager = std::make_unique<ActionManager>();
    auto stopped =
        manager->DoTimedAction(1.0f, nullptr, [&](engine::Any, bool) { manager.reset(); });
    // Stop still reports true after the finish has destroyed the manager, so its result cannot be
    // read from the manager afterwards.
    EXPECT_TRUE(stopped.Stop());
    EXPECT_EQ(manager, nullptr);
    EXPECT_TRUE(log.events.empty());
}

namespace {
struct NearTheIdLimit : ActionManager {
    // Starts both counters just below the int32_t maximum so that a few starts carry them past it.
    // Plain signed addition there would be undefined behaviour.
    NearTheIdLimit() { _nextId = _nextRoutine = std::numeric_limits<int32_t>::max() - 1; }
};
}  // namespace

TEST(ActionManager, IdsWrapAroundAndStayLive) {
    Log log;
    NearTheIdLimit manager;
    auto last = manager.DoTimedAction(1.0f, log.Update("last"), nullptr);
    auto wrapped = manager.DoTimedAction(1.0f, log.Update("wrapped"), log.Finish("wrapped"));
    manager.DoRoutine(log.Routine("r1"));
    auto r2 = manager.DoRoutine(log.Routine("r2"));
    manager.DoTimedAction(1.0f, log.Update("third"), nullptr);
    manager.Update(0.5f);
    EXPECT_EQ(log.Take(), (Events{"last 0.5", "wrapped 0.5", "third 0.5", "r1 0.5", "r2 0.5"}));
    // Handles from both sides of the limit have to stay valid: an id that became small or negative
    // must not be taken for an ended entry.
    EXPECT_FALSE(last.IsFinished());
    EXPECT_TRUE(wrapped.Stop());
    EXPECT_TRUE(r2.Stop());
    EXPECT_EQ(log.Take(), (Events{"wrapped stopped"}));
}
