// The data of timer entries whose update step is running. A step gets its entry's data moved out
// of the slot for the call, so that the call copies nothing, and the data goes back afterwards.
// An entry that ends meanwhile (stopped from inside its own step, or finished by a tick run
// from inside it) hands its finish step a copy of the data the call holds.
#pragma once
#include <cstdint>
#include <memory>
#include <utility>

#include "engine/core/any.h"

class StepData {
public:
    /// Marks `data`, moved out of entry (`slot`, `id`), as held by the step being called; `top`
    /// is the owner's innermost mark, restored when this one goes while the owner lives.
    StepData(StepData*& top, std::weak_ptr<const void> alive, int32_t slot, int32_t id,
             engine::Any& data)
        : _top(top), _outer(top), _alive(std::move(alive)), _slot(slot), _id(id), _data(data) {
        top = this;
    }
    ~StepData() {
        if (!_alive.expired()) _top = _outer;
    }
    StepData(const StepData&) = delete;
    StepData& operator=(const StepData&) = delete;

    /// The data entry (`slot`, `id`) hands its finish step: a copy of what a running step of the
    /// entry holds, else `stored`, moved.
    static engine::Any Take(const StepData* top, int32_t slot, int32_t id, engine::Any& stored) {
        for (const StepData* mark = top; mark; mark = mark->_outer)
            if (mark->_slot == slot && mark->_id == id) return mark->_data;
        return std::move(stored);
    }

private:
    StepData*& _top;
    StepData* _outer;
    std::weak_ptr<const void> _alive;
    int32_t _slot;
    int32_t _id;
    engine::Any& _data;
};
