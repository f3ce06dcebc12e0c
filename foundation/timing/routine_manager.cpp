#include "foundation/timing/routine_manager.h"

#include <algorithm>
#include <utility>

#include "engine/core/time.h"

float RoutineManager::InternalRoutine::CurrentTime() const {
    return static_cast<float>(routineManager->_currentTime - startTime);
}

bool RoutineManager::InternalRoutine::IsFinished() const {
    return duration >= 0.0f && CurrentTime() >= duration;
}

float RoutineManager::InternalRoutine::Progress() const {
    const float elapsed = CurrentTime();
    if (duration > 0.0f) return std::clamp(elapsed / duration, 0.0f, 1.0f);
    return elapsed;
}

RoutineManager::RoutineManager() : _self(this, [](RoutineManager*) {}) {}

// Handles (and this manager's own ticks) watch _self: dropping it first makes every handle read
// as finished before any routine's data is released.
RoutineManager::~RoutineManager() { _self.reset(); }

RoutineManager::Routine RoutineManager::DoRoutine(RoutineUpdate updateProgress, float duration,
                                                  RoutineFinish onFinish, engine::Any data) {
    const int32_t uniqueId = _uniqueIdCounter;
    // Ids wrap around instead of overflowing; they are only ever compared for equality.
    _uniqueIdCounter = static_cast<int32_t>(static_cast<uint32_t>(_uniqueIdCounter) + 1u);

    InternalRoutine routine;
    routine.uniqueId = uniqueId;
    routine.startTime = _currentTime;
    routine.duration = duration;
    routine.updateProgress = std::move(updateProgress);
    routine.onFinish = std::move(onFinish);
    routine.data = std::move(data);
    routine.routineManager = this;
    const int32_t key = _routines.AddElement(std::move(routine));
    _routines.GetMutable(key).id = key;
    return Routine(uniqueId, key, _self);
}

RoutineManager::Routine RoutineManager::DoAction(RoutineFinish onFinish, float time,
                                                 RoutineUpdate updateProgress, engine::Any data) {
    return DoRoutine(std::move(updateProgress), time, std::move(onFinish), std::move(data));
}

void RoutineManager::Update() { Update(engine::Time::DeltaTime()); }

void RoutineManager::Update(float deltaTime) {
    _currentTime += deltaTime;
    const std::weak_ptr<RoutineManager> alive = _self;
    auto keys = _routines.GetKeyEnumerator();
    while (keys.MoveNext()) {
        if (!Visit(keys.Current(), alive)) return;
    }
}

RoutineManager::InternalRoutine* RoutineManager::Find(int32_t key, int32_t uniqueId) {
    if (!_routines.ContainsKey(key)) return nullptr;
    InternalRoutine& routine = _routines.GetMutable(key);
    return routine.uniqueId == uniqueId ? &routine : nullptr;
}

// A step may start routines (the map may grow and move its elements), stop routines (its own
// included) or destroy this manager. So no reference into the map is held across a step call, and
// the update step being called and its data are moved out of their routine for the call and put
// back afterwards when that routine is still running.
bool RoutineManager::Visit(int32_t key, const std::weak_ptr<RoutineManager>& alive) {
    InternalRoutine* routine = &_routines.GetMutable(key);
    const int32_t uniqueId = routine->uniqueId;

    if (routine->updateProgress) {
        const float progress = routine->Progress();
        engine::Any data = std::move(routine->data);
        RoutineUpdate step = std::exchange(routine->updateProgress, nullptr);
        const StepData held(_stepData, alive, key, uniqueId, data);
        auto putBack = [&] {
            if (alive.expired()) return;
            if (InternalRoutine* still = Find(key, uniqueId)) {
                still->updateProgress = std::move(step);
                still->data = std::move(data);
            }
        };
        try {
            step(progress, data);
        } catch (...) {
            putBack();
            throw;
        }
        if (alive.expired()) return false;
        putBack();
        routine = Find(key, uniqueId);
        if (!routine) return true;
    }

    if (!routine->IsFinished()) return true;
    RoutineFinish finish = std::move(routine->onFinish);
    engine::Any data = TakeData(key, *routine);
    _routines.RemoveElement(key);
    if (finish) finish(true, std::move(data));
    return !alive.expired();
}

engine::Any RoutineManager::TakeData(int32_t key, InternalRoutine& routine) {
    return StepData::Take(_stepData, key, routine.uniqueId, routine.data);
}

bool RoutineManager::Routine::IsFinished() const {
    RoutineManager* manager = _manager.lock().get();
    if (!manager) return true;
    const InternalRoutine* routine = manager->Find(_index, _uniqueId);
    return !routine || routine->IsFinished();
}

void RoutineManager::Routine::Stop() {
    RoutineManager* manager = _manager.lock().get();
    if (!manager) return;
    InternalRoutine* routine = manager->Find(_index, _uniqueId);
    if (!routine) return;
    RoutineFinish finish = std::move(routine->onFinish);
    engine::Any data = manager->TakeData(_index, *routine);
    manager->_routines.RemoveElement(_index);
    if (finish) finish(false, std::move(data));
}
