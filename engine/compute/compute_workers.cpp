#include "engine/compute/compute_workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/errors.h"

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

/// Runs the tasks still unclaimed in `next`.
void Work(std::atomic<int32_t>& next, int32_t tasks, ComputeWorkers::TaskFn fn, void* context,
          RunErrors& errors) {
    const bool outer = t_inTask;
    t_inTask = true;
    for (int32_t task; (task = next.fetch_add(1, std::memory_order_relaxed)) < tasks;) {
        try {
            fn(context, task);
        } catch (...) {
            errors.Add(task);
        }
    }
    t_inTask = outer;
}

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
        if (_threads.empty()) Start();
        {
            std::lock_guard lock(_mutex);
            _fn = fn;
            _context = context;
            _tasks = tasks;
            _next.store(0, std::memory_order_relaxed);
            _busy = static_cast<int32_t>(_threads.size());
            ++_generation;
        }
        _wake.notify_all();
        Work(_next, tasks, fn, context, _errors);
        std::unique_lock lock(_mutex);
        _finished.wait(lock, [this] { return _busy == 0; });
        lock.unlock();
        _errors.RethrowAny();
    }

    static void RunHere(int32_t tasks, ComputeWorkers::TaskFn fn, void* context) {
        std::atomic<int32_t> next{0};
        RunErrors errors;
        Work(next, tasks, fn, context, errors);
        errors.RethrowAny();
    }

private:
    void Start() {
        for (int32_t i = 1; i < Count(); ++i) _threads.emplace_back([this] { Loop(); });
    }

    void Stop() {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_all();
        for (std::thread& thread : _threads) thread.join();
        _threads.clear();
        _stopping = false;
    }

    void Loop() {
        uint64_t seen = 0;
        for (;;) {
            ComputeWorkers::TaskFn fn = nullptr;
            void* context = nullptr;
            int32_t tasks = 0;
            {
                std::unique_lock lock(_mutex);
                _wake.wait(lock, [&] { return _stopping || _generation != seen; });
                if (_stopping) return;
                seen = _generation;
                fn = _fn;
                context = _context;
                tasks = _tasks;
            }
            Work(_next, tasks, fn, context, _errors);
            std::lock_guard lock(_mutex);
            if (--_busy == 0) _finished.notify_all();
        }
    }

    std::mutex _runMutex;  // one run, or one change of the count, at a time
    std::atomic<int32_t> _count{ComputeWorkers::HardwareThreads()};
    std::vector<std::thread> _threads;

    std::mutex _mutex;  // guards what follows
    std::condition_variable _wake;
    std::condition_variable _finished;
    uint64_t _generation = 0;
    bool _stopping = false;
    ComputeWorkers::TaskFn _fn = nullptr;
    void* _context = nullptr;
    int32_t _tasks = 0;
    int32_t _busy = 0;

    std::atomic<int32_t> _next{0};
    RunErrors _errors;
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
