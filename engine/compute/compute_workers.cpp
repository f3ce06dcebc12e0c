#include "engine/compute/compute_workers.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/errors.h"

namespace engine {

namespace {

thread_local bool t_inTask = false;

/// The error of the lowest failing task of one run.
class RunErrors {
public:
    void Add(int32_t task) {
        std::lock_guard lock(_mutex);
        if (!_error || task < _task) {
            _error = std::current_exception();
            _task = task;
        }
    }
    void RethrowAny() {
        if (_error) std::rethrow_exception(std::exchange(_error, nullptr));
    }

private:
    std::mutex _mutex;
    std::exception_ptr _error;
    int32_t _task = 0;
};

/// One run's tasks: claimed one by one, counted when done.
struct Tasks {
    ComputeWorkers::TaskFn fn = nullptr;
    void* context = nullptr;
    int32_t count = 0;
    std::atomic<int32_t> next{0};
    std::atomic<int32_t> finished{0};
    RunErrors errors;

    /// Runs tasks until none is left unclaimed.
    void Work() {
        const bool outer = t_inTask;
        t_inTask = true;
        for (int32_t task; (task = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
            try {
                fn(context, task);
            } catch (...) {
                errors.Add(task);
            }
            if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == count)
                finished.notify_all();
        }
        t_inTask = outer;
    }
    void WaitFinished() {
        for (int32_t done; (done = finished.load(std::memory_order_acquire)) < count;)
            finished.wait(done, std::memory_order_acquire);
    }
};

// A run is open from the moment its tasks are published until they are all done. The caller
// works along and waits only for the tasks, not for the workers it woke: a worker that wakes
// late finds the run closed (or nothing left to claim) and goes back to sleep. A worker enters a
// run by counting itself in `_inside` and then checking that the run is still open; the caller
// closes the run and then waits for `_inside` to drop to 0 before it reuses `_tasks`.
class Pool {
public:
    ~Pool() { Stop(); }

    int32_t Count() const { return _count.load(std::memory_order_relaxed); }

    void SetCount(int32_t count) {
        std::lock_guard lock(_runMutex);
        Stop();
        _count = count;
    }

    void Run(int32_t tasks, ComputeWorkers::TaskFn fn, void* context) {
        std::unique_lock run(_runMutex);
        if (Count() == 1 || tasks == 1) {
            run.unlock();
            RunHere(tasks, fn, context);
            return;
        }
        if (_workers.empty()) Start();
        _tasks.fn = fn;
        _tasks.context = context;
        _tasks.count = tasks;
        _tasks.next.store(0, std::memory_order_relaxed);
        _tasks.finished.store(0, std::memory_order_relaxed);
        if (++_runs == 0) ++_runs;  // 0 marks no open run
        _open.store(_runs);
        // Only as many workers as there are tasks beyond the caller's are woken.
        const auto helpers = std::min(_workers.size(), static_cast<size_t>(tasks - 1));
        for (size_t i = 0; i < helpers; ++i) {
            std::atomic<uint32_t>& wake = _workers[i]->wake;
            wake.store(_runs, std::memory_order_release);
            wake.notify_one();
        }
        _tasks.Work();
        _tasks.WaitFinished();
        _open.store(0);
        for (int32_t inside; (inside = _inside.load()) != 0;) _inside.wait(inside);
        _tasks.errors.RethrowAny();
    }

    static void RunHere(int32_t tasks, ComputeWorkers::TaskFn fn, void* context) {
        Tasks here;
        here.fn = fn;
        here.context = context;
        here.count = tasks;
        here.Work();
        here.errors.RethrowAny();
    }

private:
    struct Worker {
        std::atomic<uint32_t> wake{0};  // the run this worker was last woken for
        std::thread thread;
    };

    void Start() {
        for (int32_t i = 1; i < Count(); ++i) {
            Worker& worker = *_workers.emplace_back(std::make_unique<Worker>());
            worker.thread = std::thread([this, &worker] { Loop(worker); });
        }
    }

    void Stop() {
        _stopping.store(true);
        for (auto& worker : _workers) {
            worker->wake.fetch_add(1);
            worker->wake.notify_one();
        }
        for (auto& worker : _workers) worker->thread.join();
        _workers.clear();
        _stopping.store(false);
    }

    void Loop(Worker& worker) {
        uint32_t seen = 0;
        for (;;) {
            worker.wake.wait(seen, std::memory_order_acquire);
            seen = worker.wake.load(std::memory_order_acquire);
            if (_stopping.load()) return;
            _inside.fetch_add(1);
            if (_open.load() == seen) _tasks.Work();
            if (_inside.fetch_sub(1) == 1) _inside.notify_all();
        }
    }

    std::mutex _runMutex;  // one run, or one change of the count, at a time
    std::atomic<int32_t> _count{ComputeWorkers::HardwareThreads()};
    std::vector<std::unique_ptr<Worker>> _workers;
    std::atomic<bool> _stopping{false};

    uint32_t _runs = 0;               // the latest run's number; the caller's only
    std::atomic<uint32_t> _open{0};   // the number of the open run, 0 for none
    std::atomic<int32_t> _inside{0};  // workers inside the open run
    Tasks _tasks;
};

Pool& P() {
    static Pool pool;
    return pool;
}

}  // namespace

int32_t ComputeWorkers::HardwareThreads() {
    return std::max(1, static_cast<int32_t>(std::thread::hardware_concurrency()));
}

int32_t ComputeWorkers::ThreadCount() { return P().Count(); }

void ComputeWorkers::SetThreadCount(int32_t count) {
    if (count < 1) ThrowArgumentOutOfRange("count");
    if (t_inTask)
        throw InvalidOperationException("The compute thread count cannot change inside a task.");
    P().SetCount(count);
}

void ComputeWorkers::Run(int32_t tasks, TaskFn fn, void* context) {
    if (tasks <= 0) return;
    if (t_inTask) {
        Pool::RunHere(tasks, fn, context);
        return;
    }
    P().Run(tasks, fn, context);
}

}  // namespace engine
