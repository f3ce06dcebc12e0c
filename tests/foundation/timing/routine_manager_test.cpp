/*
 * Ticks RoutineManager by fixed amounts and compares the recorded step calls with exact sequences.
 * A positive duration gives progress up to 1, zero ends on the next tick, and a negative one runs
 * until stopped and reports elapsed seconds. Routines are visited in key order and freed keys are
 * handed out again, so the key a routine gets decides whether one started during a tick still runs
 * in it. Elapsed time comes from a clock the routines share, so a skipped visit loses no time.
 * RoutineLog's delegates point at the log, which must outlive their use.
 */
#include "foundation/timing/routine_manager.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/time.h"
#include "tests/foundation/timing/step_log.h"

namespace {

// Records every step call as "name progress", "name done" or "name stopped".
struct RoutineLog {
    Events events;

    RoutineManager::RoutineUpdate Update(const std::string& name) {
        return [this, name](float progress, engine::Any) {
            events.push_back(name + " " + Num(progress));
        };
    }
    RoutineManager::RoutineFinish Finish(const std::string& name) {
        return [this, name](bool complete, engine::Any) {
            events.push_back(name + (complete ? " done" : " stopped"));
        };
    }
    Events Take() { return std::exchange(events, {}); }
};

}  // namespace

TEST(RoutineManager, RoutinesGetTheirProgressAndFinishOnce) {
    // At 2 seconds and ticks of 0.5 the fourth tick reports 1 and finishes, and the fifth adds
    // nothing. The endless case ends only through the Stop after the loop.
    const struct {
        float duration;
        float dt;
        int ticks;
        Events expected;  // after the ticks and a Stop
    } cases[] = {
        {2.0f, 0.5f, 5, {"r 0.25", "r 0.5", "r 0.75", "r 1", "r done"}},
        {0.0f, 0.25f, 2, {"r 0.25", "r done"}},  // duration 0: the elapsed seconds, then done
        {-1.0f, 0.5f, 3, {"r 0.5", "r 1", "r 1.5", "r stopped"}},  // endless: not clamped
    };
    for (const auto& c : cases) {
        RoutineLog log;
        RoutineManager manager;
        auto routine = manager.DoRoutine(log.Update("r"), c.duration, log.Finish("r"));
        for (int i = 0; i < c.ticks; ++i) manager.Update(c.dt);
        routine.Stop();
        // The second Stop must add nothing: the endless routine records "r stopped" once, and
        // those already done record no stop at all.
        routine.Stop();
        EXPECT_EQ(log.events, c.expected) << c.duration;
        EXPECT_TRUE(routine.IsFinished()) << c.duration;
    }
}

TEST(RoutineManager, UpdateWithoutArgumentTicksByTheScaledFrameTime) {
    // The frame time is shared by the whole process. Half a second of a 2 second routine gives the
    // expected progress of 0.25.
    engine::Time::Mutable().deltaTime = 0.5f;
    RoutineLog log;
    RoutineManager manager;
    manager.DoRoutine(log.Update("r"), 2.0f);
    manager.Update();
    // Puts the shared time back so that the 0.5 set above does not reach later tests.
    engine::Time::Reset();
    EXPECT_EQ(log.events, (Events{"r 0.25"}));
}

TEST(RoutineManager, ZeroLengthActionsRunOnTheNextTickOrWhenStopped) {
    std::vector<std::pair<bool, int>> calls;
    auto finish = [&](bool complete, engine::Any data) {
        calls.emplace_back(complete, data.Get<int>());
    };
    RoutineManager manager;
    // A zero duration has elapsed at once, so IsFinished is already true while the finish call is
    // still owed. The handle's answer therefore does not tell whether the finish has run.
    auto deferred = manager.DoAction(finish, 0.0f, nullptr, 7);
    auto stopped = manager.DoAction(finish, 0.0f, nullptr, 8);
    EXPECT_TRUE(deferred.IsFinished()) << "elapsed, though no tick has finished it yet";
    EXPECT_TRUE(calls.empty());

    // Stop acts on the pending entry although its duration has elapsed, so the finish gets false
    // and the data 8 without waiting for a tick.
    stopped.Stop();
    EXPECT_EQ(calls, (std::vector<std::pair<bool, int>>{{false, 8}}));
    // A tick of zero seconds is enough to deliver the pending finish; the one after it must not
    // repeat the call.
    manager.Update(0.0f);
    EXPECT_EQ(calls, (std::vector<std::pair<bool, int>>{{false, 8}, {true, 7}}));
    manager.Update(0.0f);
    EXPECT_EQ(calls.size(), 2u);
}

TEST(RoutineManager, FreedKeysAreReusedAndStaleHandlesStayInert) {
    RoutineLog log;
    RoutineManager manager;
    auto a = manager.DoRoutine(log.Update("A"), -1.0f, log.Finish("A"));
    manager.DoRoutine(log.Update("B"), -1.0f, log.Finish("B"));
    a.Stop();
    // Key 0 is free as soon as A is stopped, with no tick in between. C takes it and is therefore
    // visited before B, although B was started earlier.
    auto c = manager.DoRoutine(log.Update("C"), -1.0f, log.Finish("C"));
    EXPECT_EQ(log.Take(), (Events{"A stopped"}));

    manager.Update(1.0f);
    EXPECT_EQ(log.Take(), (Events{"C 1", "B 1"})) << "C took A's key 0";
    EXPECT_TRUE(a.IsFinished());
    // This handle names A under a key that now belongs to C, so the call must leave C running.
    a.Stop();
    EXPECT_FALSE(c.IsFinished());
    manager.Update(1.0f);
    EXPECT_EQ(log.Take(), (Events{"C 2", "B 2"}));
}

TEST(RoutineManager, ARoutineStoppedInItsOwnUpdateFinishesOnceWithFalse) {
    // With a duration of 1 the routine elapses in the very tick in which it stops itself. The stop
    // comes first, so it finishes with false and no "r done" may follow; the endless case must end
    // the same way.
    for (float duration : {1.0f, -1.0f}) {
        RoutineLog log;
        RoutineManager manager;
        RoutineManager::Routine self;
        self = manager.DoRoutine(
            [&](float progress, engine::Any) {
                log.events.push_back("r " + Num(progress));
                self.Stop();
            },
            duration, log.Finish("r"));
        manager.Update(1.0f);  // the tick in which a duration of 1 elapses
        manager.Update(1.0f);
        EXPECT_EQ(log.events, (Events{"r 1", "r stopped"})) << duration;
    }
}

TEST(RoutineManager, StepsBorrowTheDataAndAFinishFromInsideItsOwnStepStillGetsIt) {
    // Cleared because the counter is static and keeps copies made by other tests.
    CountedData::copies = 0;
    Events events;
    RoutineManager manager;
    const auto finish = [&events](bool complete, engine::Any data) {
        events.push_back(NameIn(data) + (complete ? " done" : " stopped"));
    };
    manager.DoRoutine([&events](float, const engine::Any& data) { events.push_back(NameIn(data)); },
                      0.75f, finish, CountedData("ticked"));
    // The step reads this variable through a reference when it runs, by which time the started
    // routine's handle has been assigned to it.
    RoutineManager::Routine self;
    self = manager.DoRoutine([&self](float, const engine::Any&) { self.Stop(); }, 1.0f, finish,
                             CountedData("self"));
    for (int i = 0; i < 3; ++i) manager.Update(0.25f);
    EXPECT_EQ(events, (Events{"ticked", "self stopped", "ticked", "ticked", "ticked done"}));
    EXPECT_EQ(CountedData::copies, 1) << "the one copy is the data handed to a finish from inside "
                                         "its own step";
}

TEST(RoutineManager, StartsAndStopsDuringATickFollowKeyOrder) {
    {  // Started under a higher key: visited in the same tick, with elapsed 0.
        RoutineLog log;
        RoutineManager manager;
        bool started = false;
        manager.DoRoutine(
            [&](float progress, engine::Any) {
                log.events.push_back("E " + Num(progress));
                if (std::exchange(started, true)) return;
                // E holds key 0, so this action gets key 1 and the routine below key 2, both still
                // ahead of the pass. The action has no duration and finishes at once, while S
                // reports 0 now and 0.5 after the next tick.
                manager.DoAction(log.Finish("Z"));
                manager.DoRoutine(log.Update("S"), 1.0f);
            },
            -1.0f);
        manager.Update(0.5f);
        EXPECT_EQ(log.Take(), (Events{"E 0.5", "Z done", "S 0"}));
        manager.Update(0.5f);
        EXPECT_EQ(log.Take(), (Events{"E 1", "S 0.5"}));
    }
    {  // Started from a finish step under the key that just went free: waits for the next tick.
        RoutineLog log;
        RoutineManager manager;
        manager.DoAction([&](bool, engine::Any) {
            log.events.push_back("X done");
            // X's key 0 is already free while its finish runs, so W takes it. The pass has moved
            // beyond key 0, and W waits even though its duration is zero.
            manager.DoAction(log.Finish("W"));
        });
        manager.DoRoutine(log.Update("B"), -1.0f);
        manager.Update(0.5f);
        EXPECT_EQ(log.Take(), (Events{"X done", "B 0.5"}));
        manager.Update(0.5f);
        EXPECT_EQ(log.Take(), (Events{"W done", "B 1"}));
    }
    {  // Stopped before its turn: not visited, finished once with false.
        RoutineLog log;
        RoutineManager manager;
        RoutineManager::Routine later;
        manager.DoRoutine(
            [&](float progress, engine::Any) {
                log.events.push_back("K " + Num(progress));
                // Called on both ticks, but only the first finds R running. R's 0.5 seconds are up
                // in that same tick, yet it was stopped before its turn and so finishes with
                // false.
                later.Stop();
            },
            -1.0f);
        later = manager.DoRoutine(log.Update("R"), 0.5f, log.Finish("R"));
        manager.Update(0.5f);
        manager.Update(0.5f);
        EXPECT_EQ(log.events, (Events{"K 0.5", "R stopped", "K 1"}));
    }
}

TEST(RoutineManager, StepsMayGrowTheMapWhileTheyRun) {
    RoutineLog log;
    RoutineManager manager;
    int calls = 0;
    // A capture small enough to live inside the delegate: it must survive the map moving.
    manager.DoRoutine(
        [&calls, &manager](float, engine::Any) {
            if (calls++ > 0) return;
            for (int i = 0; i < 100; ++i) manager.DoAction(nullptr, 5.0f);
            // Uses a capture after 100 insertions made from the running delegate. The counter goes
            // from 0 to 2 in the first tick and to 3 in the second, so a step lost while the map
            // moved would show as well.
            ++calls;
        },
        -1.0f);
    manager.Update(1.0f);
    EXPECT_EQ(calls, 2);
    manager.Update(1.0f);
    EXPECT_EQ(calls, 3) << "the update step was kept";
}

TEST(RoutineManager, ErrorsFromAStepPassOutAndLaterTicksWork) {
    RoutineLog log;
    RoutineManager manager;
    bool thrown = false;
    manager.DoRoutine(log.Update("a"), -1.0f);
    manager.DoRoutine(
        [&](float progress, engine::Any) {
            log.events.push_back("b " + Num(progress));
            if (!std::exchange(thrown, true)) throw std::runtime_error("update");
        },
        -1.0f);
    manager.DoRoutine(log.Update("c"), -1.0f);
    EXPECT_THROW(manager.Update(1.0f), std::runtime_error);
    EXPECT_EQ(log.Take(), (Events{"a 1", "b 1"})) << "c is not visited in that tick";
    manager.Update(1.0f);
    // c missed the first tick but reports 2, not 1, because progress is measured from its start on
    // the shared clock.
    EXPECT_EQ(log.Take(), (Events{"a 2", "b 2", "c 2"})) << "b stays running";

    auto failing = manager.DoAction([](bool, engine::Any) { throw std::runtime_error("finish"); });
    EXPECT_THROW(manager.Update(1.0f), std::runtime_error);
    // The failing action is gone although its finish threw, so the next tick does not run into the
    // same error.
    EXPECT_TRUE(failing.IsFinished());
    log.Take();
    manager.Update(1.0f);
    // The discarded third tick had reported 3; the exception did not hold back the clock.
    EXPECT_EQ(log.Take(), (Events{"a 4", "b 4", "c 4"}));
}

TEST(RoutineManager, HandlesOutliveTheirManager) {
    RoutineLog log;
    auto manager = std::make_unique<RoutineManager>();
    RoutineManager::Routine running = manager->DoRoutine(log.Update("r"), -1.0f, log.Finish("r"));

    // Data whose release stops its own routine while the manager is being destroyed.
    struct StopOnRelease {
        // Not owned, and the destructor uses it without a null check, so it has to be set before
        // the probe can be released.
        RoutineManager::Routine* handle = nullptr;
        ~StopOnRelease() { handle->Stop(); }
    };
    RoutineManager::Routine selfStopping;
    auto probe = std::make_shared<StopOnRelease>();
    probe->handle = &selfStopping;
    // Moving the probe leaves the routine's data as its only owner, so the destructor runs while
    // the manager is being torn down.
    selfStopping = manager->DoRoutine(nullptr, -1.0f, log.Finish("s"), std::move(probe));
    EXPECT_FALSE(running.IsFinished());

    // Releasing the data calls Stop on a routine of the dying manager. That call must find the
    // manager gone, or it would record "s stopped" and work on a map in mid-destruction.
    manager.reset();
    EXPECT_TRUE(running.IsFinished());
    running.Stop();
    EXPECT_TRUE(RoutineManager::Routine().IsFinished());
    EXPECT_TRUE(log.events.empty()) << "routines of a discarded manager are never finished";
}

TEST(RoutineManager, AStepMayDestroyItsManager) {
    RoutineLog log;
    auto manager = std::make_unique<RoutineManager>();
    manager->DoRoutine([&](float, engine::Any) { manager.reset(); }, -1.0f, log.Finish("a"));
    manager->DoRoutine(log.Update("b"), -1.0f);
    // The first step destroys the manager during this call, so Update must stop there without
    // visiting b or running the finish of a.
    manager->Update(1.0f);
    EXPECT_EQ(manager, nullptr);
    EXPECT_TRUE(log.events.empty());
}

TEST(RoutineManager, TheClockKeepsItsPrecisionOverDaysOfPlay) {
    constexpr float kDay = 86400.0f;
    // A float near 864000 seconds (10 days) moves in steps of 1/16, so adding 1/64 would not
    // change it; near 34560000 (400 days) the steps are 4 seconds and 0.5 is lost too. A clock
    // kept as a float would stand still here.
    const struct {
        float clock;
        float dt;
        float duration;
    } cases[] = {
        {10 * kDay, 1.0f / 64, 1.0f / 16},
        {400 * kDay, 0.5f, 2.0f},
    };
    for (const auto& c : cases) {
        RoutineLog log;
        RoutineManager manager;
        // One large tick ages the clock before the routine starts, so its progress is the small
        // difference of two large times.
        manager.Update(c.clock);
        manager.DoRoutine(log.Update("r"), c.duration, log.Finish("r"));
        for (int i = 0; i < 4; ++i) manager.Update(c.dt);
        EXPECT_EQ(log.events, (Events{"r 0.25", "r 0.5", "r 0.75", "r 1", "r done"})) << c.clock;
    }
}

namespace {
struct RoutinesNearTheIdLimit : RoutineManager {
    // Sets the counter to the int32_t maximum, so the two starts in the test have to pass it
    // without signed overflow, which is undefined.
    RoutinesNearTheIdLimit() { _uniqueIdCounter = std::numeric_limits<int32_t>::max(); }
};
}  // namespace

TEST(RoutineManager, UniqueIdsWrapAroundWithoutOverflow) {
    RoutineLog log;
    RoutinesNearTheIdLimit manager;
    auto last = manager.DoRoutine(log.Update("last"), -1.0f, log.Finish("last"));
    auto wrapped = manager.DoRoutine(log.Update("wrapped"), -1.0f, log.Finish("wrapped"));
    manager.Update(1.0f);
    wrapped.Stop();
    // Stopping the routine started after the wrap must not touch the one started before it.
    EXPECT_FALSE(last.IsFinished());
    EXPECT_EQ(log.events, (Events{"last 1", "wrapped 1", "wrapped stopped"}));
}
