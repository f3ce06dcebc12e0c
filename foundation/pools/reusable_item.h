// Effect items: behaviours on object templates (a sound, a particle burst, a trail, an animation,
// a group of these) that can be played, stopped gently, stopped at once and asked whether they
// still run, any number of times. Each Play returns a new run number, so that whoever started a
// run can tell later whether someone else has replayed the item since.
#pragma once
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/reflect/reflect.h"

class AReusableItem : public engine::Behaviour {
public:
    /// Raises the run number, starts the effect and returns the new run number.
    int32_t Play();
    /// The number of the current run (0 before the first Play).
    int32_t RunId() const { return _runId; }

    /// Ends the effect gently (an ending sound or animation may still run).
    virtual void Stop() = 0;
    /// Ends the effect at once.
    virtual void StopImmediately() = 0;
    /// Whether the effect still runs.
    virtual bool IsActive() const = 0;

protected:
    /// Starts the effect.
    virtual void OnPlay() = 0;

private:
    int32_t _runId = 0;

    REFLECT_DERIVED(AReusableItem, engine::Behaviour)
};

/// Shows an object while playing: hidden when created, shown by Play, hidden by either stop.
class BasicReusableItem : public AReusableItem {
public:
    engine::Ref<engine::GameObject> mainGameObject;

    void Awake() override;
    void Stop() override;
    void StopImmediately() override;
    /// The object's own active flag.
    bool IsActive() const override;

protected:
    void OnPlay() override;

    REFLECT_DERIVED(BasicReusableItem, AReusableItem, mainGameObject)
};

/// Plays its items together (each raises its own run number); active while any item is. At
/// most one per object.
class ReusableGroup : public AReusableItem {
public:
    engine::Array<engine::Ref<AReusableItem>> items;

    void Stop() override;
    void StopImmediately() override;
    bool IsActive() const override;

protected:
    void OnPlay() override;

    REFLECT_DERIVED(ReusableGroup, AReusableItem, items)
};
