/*
 * Runs behaviours' coroutines by polling. StartCoroutine moves the frame into a shared state,
 * appends it to one scheduler list and resumes it at once, up to its first yield. RunCoroutines
 * then walks that list in each pass, Ready tests the recorded wait, and Resume advances the frame
 * and records the next wait. Finishing and stopping only set flags; the sweep at the end of a pass
 * drops the flagged states.
 */
#include "engine/core/coroutine.h"

#include <algorithm>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/detail/lifecycle.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/time.h"

namespace engine {

namespace detail {

// Owns the coroutine frame: Release empties the Coroutine it came from, so only this destructor
// destroys the frame. `owner` tells whether the behaviour still exists, while `ownerRaw` is only
// compared, never dereferenced.
struct CoroutineState {
    std::coroutine_handle<Coroutine::promise_type> handle;
    Ref<Behaviour> owner;
    const Behaviour* ownerRaw = nullptr;
    YieldInstruction waiting;
    double resumeAt = 0;
    int64_t setFrame = 0;
    int64_t setPassSerial = 0;
    bool running = false;  // inside resume()
    bool done = false;
    bool stopped = false;

    ~CoroutineState() {
        if (handle) handle.destroy();
    }
};

}  // namespace detail

namespace {

using State = detail::CoroutineState;

struct Scheduler {
    std::vector<std::shared_ptr<State>> states;
    int64_t passSerial = 0;
};

Scheduler& Sched() {
    static Scheduler scheduler;
    return scheduler;
}

// Nested coroutines travel from yield_value to the scheduler in this slot.
thread_local std::shared_ptr<Coroutine> g_pendingNested;

// Clearing the wait also releases the nested state and whatever the condition had captured, even
// if a handle keeps this state alive.
void Finish(State& s) {
    s.done = true;
    s.waiting = {};
}

void Resume(const std::shared_ptr<State>& s) {
    if (s->done || s->stopped) return;
    s->running = true;
    s->handle.resume();
    s->running = false;
    // The promise is still readable here because final_suspend suspends, so a finished frame stays
    // allocated until its state destroys it.
    auto& promise = s->handle.promise();
    if (promise.error) {
        auto error = promise.error;
        promise.error = nullptr;
        // A failed coroutine counts as done, so a parent waiting on it goes on; the error is
        // logged and does not reach the parent.
        Finish(*s);
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            Debug::LogException(e);
        } catch (...) {
            Debug::LogError("Unknown error in a coroutine.");
        }
        return;
    }
    // A coroutine that stopped itself while running is suspended at a yield, not done; its new
    // wait is discarded.
    if (s->handle.done() || s->stopped) {
        Finish(*s);
        return;
    }
    s->waiting = std::move(promise.waiting);
    promise.waiting = {};
    s->setFrame = PlayerLoop::FrameIndex();
    s->setPassSerial = Sched().passSerial;
    using K = YieldInstruction::Kind;
    switch (s->waiting.kind) {
        case K::Seconds:
            s->resumeAt = Time::TimeSecondsAsDouble() + s->waiting.seconds;
            break;
        case K::RealtimeSeconds:
            s->resumeAt = Time::RealtimeSinceStartupAsDouble() + s->waiting.seconds;
            break;
        case K::Nested:
            // Taking the slot empties it before the child starts, so the child can yield a nested
            // coroutine of its own. The child inherits the owner and runs to its first wait inside
            // this call.
            if (auto pending = std::move(g_pendingNested)) {
                auto child = std::make_shared<State>();
                child->handle = pending->Release();
                child->owner = s->owner;
                child->ownerRaw = s->ownerRaw;
                s->waiting.nested = child;
                Lifecycle::StartCoroutine(child);
            }
            break;
        default:
            break;
    }
}

bool Ready(State& s, int pass) {
    using K = YieldInstruction::Kind;
    // Keeps a coroutine started during Update from resuming in the same frame's pass 0; even a
    // wait of zero seconds lasts until the next frame.
    const bool laterFrame = PlayerLoop::FrameIndex() > s.setFrame;
    switch (s.waiting.kind) {
        case K::NextFrame:
            return pass == 0 && laterFrame;
        case K::Seconds:
            return pass == 0 && laterFrame && Time::TimeSecondsAsDouble() >= s.resumeAt;
        case K::RealtimeSeconds:
            return pass == 0 && laterFrame && Time::RealtimeSinceStartupAsDouble() >= s.resumeAt;
        case K::EndOfFrame:
            return pass == 2;
        case K::FixedUpdate:
            // The serial grows at the start of each pass 1. A wait set during pass 5 holds serial
            // 5 and is refused until pass 6, while one set between the two is accepted in pass 6.
            return pass == 1 && s.setPassSerial != Sched().passSerial;
        case K::Until:
            return pass == 0 && laterFrame && s.waiting.until && s.waiting.until();
        case K::Nested:
            // Accepted in any pass. The child sits behind its parent in the list, so a parent
            // usually notices the end one pass later.
            return !s.waiting.nested || s.waiting.nested->done || s.waiting.nested->stopped;
    }
    return false;
}

}  // namespace

std::suspend_always Coroutine::promise_type::yield_value(Coroutine&& nested) {
    waiting = {};
    waiting.kind = YieldInstruction::Kind::Nested;
    g_pendingNested = std::make_shared<Coroutine>(std::move(nested));
    return {};
}

YieldInstruction WaitForSeconds(float seconds) {
    YieldInstruction y;
    y.kind = YieldInstruction::Kind::Seconds;
    y.seconds = seconds;
    return y;
}

YieldInstruction WaitForSecondsRealtime(float seconds) {
    YieldInstruction y;
    y.kind = YieldInstruction::Kind::RealtimeSeconds;
    y.seconds = seconds;
    return y;
}

YieldInstruction WaitForEndOfFrame() {
    YieldInstruction y;
    y.kind = YieldInstruction::Kind::EndOfFrame;
    return y;
}

YieldInstruction WaitForFixedUpdate() {
    YieldInstruction y;
    y.kind = YieldInstruction::Kind::FixedUpdate;
    return y;
}

YieldInstruction WaitUntil(std::function<bool()> condition) {
    YieldInstruction y;
    y.kind = YieldInstruction::Kind::Until;
    y.until = std::move(condition);
    return y;
}

YieldInstruction WaitWhile(std::function<bool()> condition) {
    return WaitUntil([c = std::move(condition)] { return !c(); });
}

bool CoroutineHandle::IsRunning() const { return _state && !_state->done && !_state->stopped; }

CoroutineHandle Behaviour::StartCoroutine(Coroutine routine) {
    if (!routine) return {};
    // The enabled flag is not consulted. On refusal `routine` is destroyed with its frame, and
    // none of its body has run.
    if (IsDestroyed() || !Owner() || !Owner()->ActiveInHierarchy()) {
        Debug::LogError("Coroutine couldn't be started because the the game object '" + Name() +
                        "' is inactive!");
        return {};
    }
    auto state = std::make_shared<State>();
    state->handle = routine.Release();
    state->owner = Ref<Behaviour>(this);
    state->ownerRaw = this;
    Lifecycle::StartCoroutine(state);
    return CoroutineHandle(state);
}

void Behaviour::StopCoroutine(const CoroutineHandle& routine) {
    auto& state = routine.State();
    if (!state || state->ownerRaw != this) return;
    // Follows the chain of nested waits: if A waits on B and B on C, stopping A stops all three.
    for (auto s = state; s;
         s = s->waiting.kind == YieldInstruction::Kind::Nested ? s->waiting.nested : nullptr) {
        s->stopped = true;
    }
}

void Behaviour::StopAllCoroutines() { Lifecycle::StopCoroutines(this); }

void Lifecycle::StartCoroutine(const std::shared_ptr<detail::CoroutineState>& state) {
    // Listed before it runs, so the body can be found by StopAllCoroutines and nested children
    // land behind their parent.
    Sched().states.push_back(state);
    Resume(state);
}

void Lifecycle::StopCoroutines(const Behaviour* owner) {
    for (auto& s : Sched().states)
        if (s->ownerRaw == owner) s->stopped = true;
}

void Lifecycle::RunCoroutines(int pass) {
    auto& sched = Sched();
    if (pass == 1) ++sched.passSerial;
    // Resumed coroutines may append to the list, so the loop uses an index, rereads the size and
    // holds its own pointer copy. States added during the pass are visited too.
    for (size_t i = 0; i < sched.states.size(); ++i) {
        std::shared_ptr<State> s = sched.states[i];
        if (s->done || s->stopped) continue;
        if (!s->owner) {
            s->stopped = true;
            continue;
        }
        if (Ready(*s, pass)) Resume(s);
    }
    // Drop what ended; frames of coroutines that are not running are destroyed here.
    auto& states = sched.states;
    states.erase(std::remove_if(states.begin(), states.end(),
                                [](const std::shared_ptr<State>& s) {
                                    return (s->done || s->stopped) && !s->running;
                                }),
                 states.end());
}

void Lifecycle::ResetCoroutines() {
    // The list is moved out first, so destructors run by dying frames find an empty scheduler.
    auto states = std::move(Sched().states);
    Sched().states.clear();
    states.clear();
    g_pendingNested.reset();
}

}  // namespace engine
