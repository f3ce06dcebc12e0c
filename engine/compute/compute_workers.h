// ComputeWorkers: the small fixed pool of threads that runs the thread groups of compute
// dispatches on the processor's cores. The dispatching thread works along; a run blocks until
// every task is done. The threads are joined when the count changes and at shutdown.
#pragma once
#include <cstdint>

namespace engine {

class ComputeWorkers {
public:
    /// One task of a run: `task` is 0 to tasks - 1.
    using TaskFn = void (*)(void* context, int32_t task);

    /// Threads that run tasks, the dispatching thread included: the processor's cores at
    /// start.
    static int32_t ThreadCount();
    /// Sets the thread count (1: everything runs on the dispatching thread); below 1 is an
    /// argument-out-of-range error, a change from inside a task an InvalidOperationException.
    /// Waits for a run in progress.
    static void SetThreadCount(int32_t count);
    /// The processor's cores (at least 1).
    static int32_t HardwareThreads();

    /// Runs `fn(context, task)` for every task of 0 to `tasks` - 1, spread over the threads, and
    /// returns when all are done. When tasks raise, the error of the lowest task passes out
    /// after the others finished. A run started from inside a task runs on the calling thread.
    static void Run(int32_t tasks, TaskFn fn, void* context);
};

}  // namespace engine
