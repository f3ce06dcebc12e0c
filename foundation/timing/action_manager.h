// ActionManager: many short-lived timed actions and a few endless routines, ticked by an owner.
// A timed action gets its normalised progress each tick and a finish call with its data when its
// time has passed or it is stopped; a routine gets its accumulated time each tick. Entries live in
// two flat slot lists, addressed by small value handles that stay safe after their entry ended,
// after their slot was reused, and after the manager itself is gone. A steady tick allocates
// nothing.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/any.h"
#include "engine/core/delegate.h"
#include "foundation/containers/exposed_list.h"
#include "foundation/timing/step_data.h"

class ActionManager {
public:
    /// What an action's update step reads: progress in (0, 1] and the action's data.
    struct UpdateParams {
        float progress = 0.0f;
        engine::Any data;
    };
    using ActionUpdate = engine::Delegate<void(const UpdateParams& params)>;
    /// Called once when the action ends: completed is true when its time passed, false when it
    /// was stopped.
    using ActionComplete = engine::Delegate<void(engine::Any data, bool completed)>;
    /// A routine's step; it gets the seconds accumulated since the routine started.
    using RoutineStep = engine::Delegate<void(float time)>;

    /// What both handles hold: the slot index, the entry's id (0: none) and the manager.
    class EntryHandle {
    protected:
        EntryHandle() = default;
        EntryHandle(int32_t index, int32_t id, std::weak_ptr<ActionManager> manager)
            : _index(index), _id(id), _manager(std::move(manager)) {}
        /// The manager, or null once it is gone.
        ActionManager* Manager() const { return _manager.lock().get(); }
        void Clear() {
            _id = 0;
            _manager.reset();
        }

        int32_t _index = 0;
        int32_t _id = 0;
        std::weak_ptr<ActionManager> _manager;
    };

    /// Handle of one timed action. A default handle, or one whose manager is gone, reads as
    /// finished.
    class Action : EntryHandle {
    public:
        Action() = default;

        /// True when the action ended, its slot holds another entry, or its manager is gone.
        bool IsFinished() const;
        /// Ends a running action: clears this handle and calls the finish step with
        /// (data, false). True when it stopped the action; false (and nothing changes) otherwise.
        bool Stop();
        /// Replaces the finish step of the running action; does nothing once it is finished.
        void SetOnFinish(ActionComplete onFinish);

    private:
        friend class ActionManager;
        Action(int32_t index, int32_t id, std::weak_ptr<ActionManager> manager)
            : EntryHandle(index, id, std::move(manager)) {}
    };

    /// Handle of one routine. A default handle, or one whose manager is gone, reads as finished.
    class Routine : EntryHandle {
    public:
        Routine() = default;

        /// True when the routine ended, its slot holds another entry, or its manager is gone.
        bool IsFinished() const;
        /// Ends a running routine (no call is made) and clears this handle; true when it did.
        bool Stop();
        /// When this handle is finished, starts `manager.DoRoutine(step)` and names that routine.
        void EnsureRunning(ActionManager& manager, RoutineStep step);

    private:
        friend class ActionManager;
        Routine(int32_t index, int32_t id, std::weak_ptr<ActionManager> manager)
            : EntryHandle(index, id, std::move(manager)) {}
    };

    /// One timed-action slot; id 0 marks a free slot.
    struct InternalAction {
        int32_t id = 0;
        float currentTime = 0.0f;
        float time = 0.0f;
        ActionUpdate updateProgress;
        ActionComplete onFinish;
        engine::Any data;
    };

    /// One routine slot; id 0 marks a free slot.
    struct InternalRoutine {
        int32_t id = 0;
        float currentTime = 0.0f;
        RoutineStep updateProgress;
    };

    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    /// Starts an action of `time` seconds; either step may be none. It is first advanced by the
    /// next tick; a time of 0 or below finishes on that tick.
    Action DoTimedAction(float time, ActionUpdate updateProgress, ActionComplete onFinish,
                         engine::Any data = {});
    /// Starts an endless routine; it is first advanced by the next tick.
    Routine DoRoutine(RoutineStep updateProgress);

    /// One tick: advances every timed action by `deltaTime`, then every routine. Entries started
    /// meanwhile wait for the next tick unless they took a slot that ended earlier in this pass.
    /// An error raised by a step passes out; the entries after it wait for the next tick.
    void Update(float deltaTime);

    /// Stops every timed action (each pending finish step gets (data, false) once, in slot order)
    /// and every routine, and empties both lists.
    void StopAllActions();

    /// Slots of both lists, free slots not yet trimmed by a tick included.
    int32_t TotalCount() const { return _actions.Count() + _routines.Count(); }

protected:
    ExposedList<InternalAction> _actions;
    ExposedList<InternalRoutine> _routines;
    /// Scratch of a tick's pass: the slots that were live when it began.
    ExposedList<int> _exists;
    int32_t _indexToAdd = 0;
    int32_t _routineToAdd = 0;
    int32_t _nextId = 0;
    int32_t _nextRoutine = 0;

private:
    template <class Slot>
    static int32_t TakeSlot(ExposedList<Slot>& list, int32_t& hint);
    template <class Slot>
    void CollectLive(ExposedList<Slot>& list, int32_t& hint);
    template <class Slot>
    static bool Holds(const ExposedList<Slot>& list, int32_t index, int32_t id);
    template <class Slot, class Params, class PutBackData>
    void CallStep(ExposedList<Slot>& list, int32_t index, const Params& params,
                  const std::weak_ptr<ActionManager>& alive, PutBackData&& putBackData);
    /// The data of action `index` for its finish step (see StepData).
    engine::Any TakeData(int32_t index);
    void FreeAction(int32_t index);
    void AdvanceAction(int32_t index, float deltaTime, const std::weak_ptr<ActionManager>& alive);
    void AdvanceRoutine(int32_t index, float deltaTime, const std::weak_ptr<ActionManager>& alive);

    /// Points at this manager without owning it; handles hold it weakly, so they see the manager
    /// go when it is destroyed.
    std::shared_ptr<ActionManager> _self;
    /// The data held by the update steps being called, innermost first.
    StepData* _stepData = nullptr;
};
