#include "foundation/timing/action_manager.h"

#include <limits>
#include <utility>

namespace {

// Entry ids stay positive: 0 marks a free slot and the slot search treats ids of 0 or below as
// free, so after the largest id the count starts again at 1.
int32_t NextId(int32_t last) { return last == std::numeric_limits<int32_t>::max() ? 1 : last + 1; }

}  // namespace

ActionManager::ActionManager() : _self(this, [](ActionManager*) {}) {}

// Handles (and this manager's own ticks) watch _self: dropping it first makes every handle read
// as finished before any entry's data is released.
ActionManager::~ActionManager() { _self.reset(); }

ActionManager::Action ActionManager::DoTimedAction(float time, ActionUpdate updateProgress,
                                                   ActionComplete onFinish, engine::Any data) {
    _nextId = NextId(_nextId);
    const int32_t index = TakeSlot(_actions, _indexToAdd);
    InternalAction& slot = _actions.array[index];
    slot.id = _nextId;
    slot.currentTime = 0.0f;
    slot.time = time;
    slot.updateProgress = std::move(updateProgress);
    slot.onFinish = std::move(onFinish);
    slot.data = std::move(data);
    return Action(index, _nextId, _self);
}

ActionManager::Routine ActionManager::DoRoutine(RoutineStep updateProgress) {
    _nextRoutine = NextId(_nextRoutine);
    const int32_t index = TakeSlot(_routines, _routineToAdd);
    InternalRoutine& slot = _routines.array[index];
    slot.id = _nextRoutine;
    slot.currentTime = 0.0f;
    slot.updateProgress = std::move(updateProgress);
    return Routine(index, _nextRoutine, _self);
}

// The hint is a free slot or the slot count. Taking it moves the hint on to the next free slot.
template <class Slot>
int32_t ActionManager::TakeSlot(ExposedList<Slot>& list, int32_t& hint) {
    if (hint >= list.Count()) {
        const int32_t index = list.AddFast();
        hint = list.Count();
        return index;
    }
    const int32_t index = hint;
    do {
        ++hint;
    } while (hint < list.Count() && list.array[hint].id > 0);
    return index;
}

// Lists the live slots in _exists, lowers the hint to the first free slot and trims the free
// slots off the end.
template <class Slot>
void ActionManager::CollectLive(ExposedList<Slot>& list, int32_t& hint) {
    _exists.ClearFast();
    const Slot* slots = list.array.Data();
    int32_t last = -1;
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (slots[i].id != 0) {
            _exists.Add(i);
            last = i;
        } else if (i < hint) {
            hint = i;
        }
    }
    list.SetCountFast(last + 1);
}

// Steps may start entries (the lists may grow and move their slots), stop entries (their own
// included), or destroy this manager. So slots are addressed by index only, no reference to one is
// held across a step call, and the step being called and its data are moved out of their slot for
// the call and put back afterwards when the slot still holds the same entry.
void ActionManager::Update(float deltaTime) {
    const std::weak_ptr<ActionManager> alive = _self;
    if (_actions.Count() > 0) {
        CollectLive(_actions, _indexToAdd);
        for (int32_t n = 0; n < _exists.Count(); ++n) {
            const int32_t index = _exists.array[n];
            if (index >= _actions.Count() || _actions.array[index].id == 0) continue;
            AdvanceAction(index, deltaTime, alive);
            if (alive.expired()) return;
        }
    }
    if (_routines.Count() > 0) {
        CollectLive(_routines, _routineToAdd);
        for (int32_t n = 0; n < _exists.Count(); ++n) {
            const int32_t index = _exists.array[n];
            if (index >= _routines.Count() || _routines.array[index].id == 0) continue;
            AdvanceRoutine(index, deltaTime, alive);
            if (alive.expired()) return;
        }
    }
}

void ActionManager::AdvanceAction(int32_t index, float deltaTime,
                                  const std::weak_ptr<ActionManager>& alive) {
    InternalAction& slot = _actions.array[index];
    slot.currentTime += deltaTime;
    if (slot.currentTime < slot.time) {
        if (!slot.updateProgress) return;
        UpdateParams params{slot.currentTime / slot.time, std::move(slot.data)};
        const StepData held(_stepData, alive, index, slot.id, params.data);
        CallStep(_actions, index, params, alive,
                 [&params](InternalAction& still) { still.data = std::move(params.data); });
        return;
    }

    ActionUpdate update = std::exchange(slot.updateProgress, nullptr);
    ActionComplete finish = std::exchange(slot.onFinish, nullptr);
    UpdateParams params{1.0f, TakeData(index)};
    FreeAction(index);
    if (update) update(params);
    if (finish) finish(std::move(params.data), true);
}

void ActionManager::AdvanceRoutine(int32_t index, float deltaTime,
                                   const std::weak_ptr<ActionManager>& alive) {
    InternalRoutine& slot = _routines.array[index];
    slot.currentTime += deltaTime;
    if (!slot.updateProgress) return;
    const float time = slot.currentTime;
    CallStep(_routines, index, time, alive, [](InternalRoutine&) {});
}

// Calls the update step of slot `index` moved out of its slot, and puts it back afterwards,
// with what `putBackData` returns to the slot, when the slot still holds the same entry (also
// when the step raised an error).
template <class Slot, class Params, class PutBackData>
void ActionManager::CallStep(ExposedList<Slot>& list, int32_t index, const Params& params,
                             const std::weak_ptr<ActionManager>& alive, PutBackData&& putBackData) {
    const int32_t id = list.array[index].id;
    auto step = std::exchange(list.array[index].updateProgress, nullptr);
    auto putBack = [&] {
        if (alive.expired() || !Holds(list, index, id)) return;
        list.array[index].updateProgress = std::move(step);
        putBackData(list.array[index]);
    };
    try {
        step(params);
    } catch (...) {
        putBack();
        throw;
    }
    putBack();
}

void ActionManager::StopAllActions() {
    const std::weak_ptr<ActionManager> alive = _self;
    // The count is read afresh: actions that finish steps start meanwhile are stopped too.
    for (int32_t i = 0; i < _actions.Count(); ++i) {
        InternalAction& slot = _actions.array[i];
        if (slot.onFinish) {
            ActionComplete finish = std::exchange(slot.onFinish, nullptr);
            engine::Any data = TakeData(i);
            finish(std::move(data), false);
            if (alive.expired()) return;
            if (i >= _actions.Count()) break;
        }
        InternalAction& after = _actions.array[i];
        after.updateProgress = nullptr;
        after.id = 0;
    }
    _actions.Clear();
    _indexToAdd = 0;
    _routines.Clear();
    _routineToAdd = 0;
}

template <class Slot>
bool ActionManager::Holds(const ExposedList<Slot>& list, int32_t index, int32_t id) {
    return id != 0 && index >= 0 && index < list.Count() && list.array[index].id == id;
}

engine::Any ActionManager::TakeData(int32_t index) {
    InternalAction& slot = _actions.array[index];
    return StepData::Take(_stepData, index, slot.id, slot.data);
}

void ActionManager::FreeAction(int32_t index) {
    InternalAction& slot = _actions.array[index];
    slot.id = 0;
    slot.updateProgress = nullptr;
    slot.onFinish = nullptr;
    slot.data.Reset();
}

bool ActionManager::Action::IsFinished() const {
    const ActionManager* manager = Manager();
    return !manager || !Holds(manager->_actions, _index, _id);
}

bool ActionManager::Action::Stop() {
    ActionManager* manager = Manager();
    if (!manager || !Holds(manager->_actions, _index, _id)) return false;
    // This handle may itself be gone once the finish step returns: only locals are used after it.
    const int32_t index = _index;
    const int32_t id = _id;
    const std::weak_ptr<ActionManager> alive = _manager;
    Clear();

    InternalAction& slot = manager->_actions.array[index];
    ActionComplete finish = std::exchange(slot.onFinish, nullptr);
    if (finish) {
        engine::Any data = manager->TakeData(index);
        finish(std::move(data), false);
        if (alive.expired()) return true;
    }
    // The finish step may have stopped this action itself, or emptied the list and started
    // another action in this slot; only the entry this handle named is freed.
    if (Holds(manager->_actions, index, id)) manager->FreeAction(index);
    return true;
}

void ActionManager::Action::SetOnFinish(ActionComplete onFinish) {
    ActionManager* manager = Manager();
    if (!manager || !Holds(manager->_actions, _index, _id)) return;
    manager->_actions.array[_index].onFinish = std::move(onFinish);
}

bool ActionManager::Routine::IsFinished() const {
    const ActionManager* manager = Manager();
    return !manager || !Holds(manager->_routines, _index, _id);
}

bool ActionManager::Routine::Stop() {
    ActionManager* manager = Manager();
    if (!manager || !Holds(manager->_routines, _index, _id)) return false;
    InternalRoutine& slot = manager->_routines.array[_index];
    slot.updateProgress = nullptr;
    slot.id = 0;
    Clear();
    return true;
}

void ActionManager::Routine::EnsureRunning(ActionManager& manager, RoutineStep step) {
    if (IsFinished()) *this = manager.DoRoutine(std::move(step));
}
