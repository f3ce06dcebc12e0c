// RoutineManager: timed routines on a clock that its owner advances. Each tick every routine gets
// its progress; a routine whose duration has elapsed is finished and told so. A negative duration
// makes an endless routine that lasts until it is stopped. Callers keep a small value handle that
// stays safe after its routine ended, after its key went to another routine, and after the
// manager itself is gone.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/any.h"
#include "engine/core/delegate.h"
#include "foundation/containers/auto_indexed_map.h"
#include "foundation/timing/step_data.h"

class RoutineManager {
public:
    /// Called each tick: progress in [0, 1] for a timed routine, the elapsed seconds for an
    /// endless one (or one of duration 0). `data` is the routine's own, lent for the call.
    using RoutineUpdate = engine::Delegate<void(float progress, const engine::Any& data)>;
    /// Called once when the routine ends: complete is true when its duration elapsed, false when
    /// it was stopped.
    using RoutineFinish = engine::Delegate<void(bool complete, engine::Any data)>;

    /// Handle of one routine. A default handle, or one whose manager is gone, reads as finished.
    class Routine {
    public:
        Routine() = default;

        /// True when the routine ended, its key holds another routine, its manager is gone, or
        /// its duration is not negative and has elapsed (even before a tick finished it).
        bool IsFinished() const;
        /// Ends the routine at once and calls its finish step with (false, data); does nothing
        /// when the handle no longer names a live routine.
        void Stop();

    private:
        friend class RoutineManager;
        Routine(int32_t uniqueId, int32_t index, std::weak_ptr<RoutineManager> manager)
            : _uniqueId(uniqueId), _index(index), _manager(std::move(manager)) {}

        int32_t _uniqueId = 0;
        int32_t _index = 0;
        std::weak_ptr<RoutineManager> _manager;
    };

    /// One stored routine.
    struct InternalRoutine {
        int32_t id = 0;
        int32_t uniqueId = 0;
        double startTime = 0.0;
        float duration = 0.0f;
        RoutineUpdate updateProgress;
        RoutineFinish onFinish;
        engine::Any data;
        RoutineManager* routineManager = nullptr;

        /// Seconds elapsed since the routine started.
        float CurrentTime() const;
        /// True when the duration is not negative and has elapsed.
        bool IsFinished() const;
        /// Elapsed / duration clamped to [0, 1] when the duration is positive, else the elapsed
        /// seconds.
        float Progress() const;
    };

    RoutineManager();
    ~RoutineManager();
    RoutineManager(const RoutineManager&) = delete;
    RoutineManager& operator=(const RoutineManager&) = delete;

    /// Starts a routine of `duration` seconds (negative: endless); either step may be none.
    Routine DoRoutine(RoutineUpdate updateProgress, float duration,
                      RoutineFinish onFinish = nullptr, engine::Any data = {});
    /// DoRoutine with its arguments in this order; time 0 and no update step runs `onFinish` on
    /// the next tick.
    Routine DoAction(RoutineFinish onFinish, float time = 0.0f,
                     RoutineUpdate updateProgress = nullptr, engine::Any data = {});

    /// One tick with the engine's scaled frame time.
    void Update();
    /// Advances the clock by `deltaTime`, then visits the routines in ascending key order, reading
    /// the map afresh at each step: a routine started meanwhile under a higher key is visited in
    /// this tick, one under a lower key waits for the next. An error raised by a step passes out;
    /// the routines after it wait for the next tick.
    void Update(float deltaTime);

protected:
    AutoIndexedMap<InternalRoutine> _routines;
    int32_t _uniqueIdCounter = 0;
    /// Seconds since construction, in double precision so that it keeps advancing over days.
    double _currentTime = 0.0;

private:
    InternalRoutine* Find(int32_t key, int32_t uniqueId);
    /// Visits one routine; false when a step destroyed this manager.
    bool Visit(int32_t key, const std::weak_ptr<RoutineManager>& alive);
    /// The data of `routine`, under `key`, for its finish step (see StepData).
    engine::Any TakeData(int32_t key, InternalRoutine& routine);

    /// Points at this manager without owning it; handles hold it weakly, so they see the manager
    /// go when it is destroyed.
    std::shared_ptr<RoutineManager> _self;
    /// The data held by the update steps being called, innermost first.
    StepData* _stepData = nullptr;
};
