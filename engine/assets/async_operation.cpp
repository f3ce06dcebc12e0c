/*
 * Runs deferred steps at the end of the frame and reports completion. An asset operation is
 * wrapped in a step that does its work, records success or failure, and then calls its handlers.
 * The step queue is shared by all callers, and the first one scheduled hooks it into the player
 * loop. Scene operations keep their own handler list and are completed from outside.
 */
#include "engine/assets/async_operation.h"

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"

namespace engine {

namespace {

struct Queue {
    std::vector<std::function<bool()>> steps;
    bool systemAdded = false;
    bool running = false;
};

Queue& Q() {
    static Queue queue;
    return queue;
}

void LogHandlerError(const std::exception& error) {
    Debug::LogError(std::string("An error escaped a completion handler: ") + error.what());
}

// Runs the steps queued before this pass; steps queued meanwhile wait for the next frame.
void Process() {
    auto& q = Q();
    // A nested call returns here, so a step cannot start a second pass.
    if (q.running || q.steps.empty()) return;
    q.running = true;
    std::vector<std::function<bool()>> steps;
    steps.swap(q.steps);
    std::vector<std::function<bool()>> again;
    for (auto& step : steps) {
        // Stays true when the step throws, so a failing step is logged and dropped, not retried.
        bool done = true;
        try {
            done = step();
        } catch (const std::exception& error) {
            Debug::LogException(error);
        }
        if (!done) again.push_back(std::move(step));
    }
    // Unfinished steps go ahead of new ones: if A answers false and B queues C, the next pass runs
    // A, then C.
    again.insert(again.end(), std::make_move_iterator(q.steps.begin()),
                 std::make_move_iterator(q.steps.end()));
    q.steps.swap(again);
    q.running = false;
}

void ForgetSteps() {
    Q().steps.clear();
    Q().running = false;
}

}  // namespace

namespace detail {

void Schedule(std::function<bool()> step) {
    auto& q = Q();
    if (!q.systemAdded) {
        q.systemAdded = true;
        PlayerLoop::AddSystem(LoopPhase::EndOfFrame, Process);
        PlayerLoop::AddResetHook(ForgetSteps);
    }
    q.steps.push_back(std::move(step));
}

void ScheduleOperation(const std::shared_ptr<AssetOperation>& op) {
    Schedule([op] {
        // Released before its turn: nothing is loaded and no handler is called.
        if (op->released) return true;
        try {
            op->work(*op);
            op->status = AsyncOperationStatus::Succeeded;
        } catch (const std::exception& error) {
            op->error = std::current_exception();
            op->status = AsyncOperationStatus::Failed;
            op->result = nullptr;
            Debug::LogError(error.what());
        }
        op->work = nullptr;
        // Set before the handlers run, so one added from inside a handler is called at once.
        op->done = true;
        RunCompleted(op);
        return true;
    });
}

void RunCompleted(const std::shared_ptr<AssetOperation>& op) {
    std::vector<CompletedHandler> handlers;
    // Swapped out first, so handlers may change the operation's list, or release it, without
    // disturbing this loop.
    handlers.swap(op->completed);
    for (const auto& h : handlers) {
        try {
            h.invoke(h.handler.get(), op);
        } catch (const std::exception& error) {
            LogHandlerError(error);
        }
    }
}

void ReleaseOperation(AssetOperation& op) {
    if (op.released) return;
    op.released = true;
    op.completed.clear();
    // False if the asset was never acquired; only a hold really taken is given back.
    if (op.holds) {
        op.holds = false;
        ReleaseAsset(op.key);
    }
}

}  // namespace detail

void AsyncOperation::AddCompleted(Handler handler) {
    if (!handler) return;
    if (_done) {
        handler(*this);
        return;
    }
    _completed.push_back(std::move(handler));
}

void AsyncOperation::RemoveCompleted(const Handler& handler) {
    // Counts down without the unsigned index wrapping: size 3 visits 2, 1, 0.
    for (size_t i = _completed.size(); i-- > 0;) {
        if (_completed[i] == handler) {
            _completed.erase(_completed.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void AsyncOperation::Complete() {
    _progress = 1.0f;
    _done = true;
    std::vector<Handler> handlers;
    handlers.swap(_completed);
    for (const auto& handler : handlers) {
        try {
            handler(*this);
        } catch (const std::exception& error) {
            LogHandlerError(error);
        }
    }
}

}  // namespace engine
