/*
 * Runs queued work on two threads. Main-thread functions wait in a pending list until Update
 * merges them into the running list and calls them. Worker actions go into a WorkerState that
 * Awake publishes through _current, and Run takes them out on the background thread. _instanceLock
 * guards the static handles and the handover of _worker, while WorkerState::lock guards the queue
 * and the stop flag; the two are taken one after the other, never nested. The first use of either
 * handler has to come from the main thread, because it creates a scene object.
 */
#include "foundation/timing/thread_system.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

REFLECT_DEFINE(ThreadSystem::MainThreadEventQueueHandler)
REFLECT_DEFINE(ThreadSystem::SecondaryThreadEventQueueHandler)

using Main = ThreadSystem::MainThreadEventQueueHandler;
using Secondary = ThreadSystem::SecondaryThreadEventQueueHandler;

namespace {

// Static initialisation runs on the main thread.
const std::thread::id kMainThread = std::this_thread::get_id();

// Returns quietly on the main thread; elsewhere it logs and throws. A null `logged` skips the
// extra message, but the exception itself is still logged.
void RequireMainThread(const char* logged) {
    if (std::this_thread::get_id() == kMainThread) return;
    const engine::InvalidOperationException error(
        "Scene objects can only be made on the main thread.");
    if (logged) engine::Debug::LogError(logged);
    engine::Debug::LogException(error);
    throw error;
}

}  // namespace

engine::Ref<Main> Main::_shared;

void Main::EventQueue::AddAction(std::function<bool()> function) {
    std::lock_guard guard(_subroutineLock);
    _tempSubroutines.push_back(std::move(function));
}

// The lock covers only the merge, not the calls, so a queued function may itself call AddAction
// without deadlocking; what it adds waits for the next run.
void Main::EventQueue::TriggerEvents() {
    {
        std::lock_guard guard(_subroutineLock);
        for (auto& f : _tempSubroutines) _subroutines.push_back(std::move(f));
        _tempSubroutines.clear();
    }
    size_t i = 0;
    while (i < _subroutines.size()) {
        bool done = false;
        try {
            done = _subroutines[i]();
        } catch (const std::exception& error) {
            engine::Debug::LogError(
                "ERROR: Exception at ThreadSystem, a function queued on "
                "MainThreadEventQueueHandler has thrown "
                "an exception, removing function from queue...");
            engine::Debug::LogException(error);
            done = true;
        }
        // `i` stays put after a removal because the slot now holds a function not yet called. With
        // [A, B, C] and A answering true, C moves to slot 0, so the calls go A, C, B.
        if (!done) {
            ++i;
            continue;
        }
        // The last function is just popped, which avoids moving it onto itself.
        if (i + 1 != _subroutines.size()) _subroutines[i] = std::move(_subroutines.back());
        _subroutines.pop_back();
    }
}

engine::Ref<Main> Main::Shared() {
    if (_shared) return _shared;
    RequireMainThread(
        "ERROR: Call ThreadSystem.InitializeMainThreadHandler on main thread before calling any "
        "other "
        "ThreadSystem function. \nGameobject required for MainThreadEventQueueHandler cannot be "
        "created on "
        "secondary threads...");
    auto go = engine::GameObject::Create("MainThreadEventQueueHandler");
    // Kept inactive until _shared and _queue are set, since Start throws for any handler that is
    // not _shared.
    go->SetActive(false);
    _shared = go->AddComponent<Main>();
    _shared->_queue = std::make_shared<EventQueue>();
    engine::Object::DontDestroyOnLoad(go);
    go->SetActive(true);
    return _shared;
}

void Main::AddFunction(std::function<bool()> updateFunc) {
    Shared()->_queue->AddAction(std::move(updateFunc));
}

void Main::Start() {
    if (!(_shared == engine::Ref<Main>(this)))
        throw engine::InvalidOperationException(
            "MainThreadEventQueueHandler behaviour should not be used directly. Use "
            "EventQueue.MainEventQueue "
            "instead.");
}

void Main::Update() {
    // Only Shared() gives a handler its queue, so one added in another way does nothing here.
    if (_queue) _queue->TriggerEvents();
}

std::mutex Secondary::_instanceLock;
engine::Ref<Secondary> Secondary::_instance;
std::shared_ptr<Secondary::WorkerState> Secondary::_current;

Secondary::~SecondaryThreadEventQueueHandler() { StopWorker(); }

engine::Ref<Secondary> Secondary::Instance() {
    {
        std::lock_guard guard(_instanceLock);
        if (_instance) return _instance;
    }
    // The lock is released by now because Awake takes _instanceLock itself, and that mutex is not
    // recursive. Awake also sets the _instance returned below.
    RequireMainThread(nullptr);
    auto go = engine::GameObject::Create("SecondaryThreadEventQueueHandler");
    go->AddComponent<Secondary>();
    std::lock_guard guard(_instanceLock);
    return _instance;
}

void Secondary::AddAction(std::function<void()> action) {
    // The copied shared_ptr keeps the worker's state alive during the push, even if StopWorker
    // drops its own references meanwhile.
    std::shared_ptr<WorkerState> worker;
    {
        std::lock_guard guard(_instanceLock);
        worker = _current;
    }
    if (!worker) {
        Instance();
        std::lock_guard guard(_instanceLock);
        worker = _current;
    }
    {
        std::lock_guard guard(worker->lock);
        // The action being run has already left the queue and does not count: with 200 waiting,
        // the next one is refused.
        if (static_cast<int32_t>(worker->queue.size()) >= kMaxWaiting)
            throw engine::InvalidOperationException("The worker queue holds " +
                                                    std::to_string(kMaxWaiting) +
                                                    " waiting actions; the action was not queued.");
        worker->queue.push_back(std::move(action));
    }
    worker->wake.notify_one();
}

void Secondary::Awake() {
    {
        std::lock_guard guard(_instanceLock);
        if (_instance && !(_instance == engine::Ref<Secondary>(this))) {
            engine::Object::Destroy(GetGameObject());
            throw engine::InvalidOperationException(
                "Multiple instances of SecondaryThreadEventQueueHandler detected. There cannot be "
                "more than one "
                "instance of SecondaryThreadEventQueueHandler.");
        }
        _instance = engine::Ref<Secondary>(this);
        _worker = std::make_shared<WorkerState>();
        _current = _worker;
    }
    engine::Object::DontDestroyOnLoad(GetGameObject());
    WorkerState& worker = *_worker;
    // The thread holds a plain reference; it stays valid because StopWorker keeps the state alive
    // until the join returns.
    worker.thread = std::thread([&worker] {
        // Linux allows at most 15 characters in a thread name, exactly the length of this one.
        pthread_setname_np(pthread_self(), "SecondaryThread");
        // On Linux a thread id given here changes only that thread's nice value; 19 is the lowest
        // priority.
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
        Run(worker);
    });
}

void Secondary::OnDestroy() { StopWorker(); }

// Called from both OnDestroy and the destructor. The first call moves _worker out, so a later one
// finds nothing and returns.
void Secondary::StopWorker() {
    std::shared_ptr<WorkerState> worker;
    {
        std::lock_guard guard(_instanceLock);
        // A rejected second handler must not clear the statics that belong to the real instance.
        if (_instance.RawObject() == this) {
            _instance = nullptr;
            _current = nullptr;
        }
        worker = std::move(_worker);
    }
    if (!worker) return;
    {
        std::lock_guard guard(worker->lock);
        // Set under the worker's lock so the change cannot fall between Run's check and its wait,
        // which would lose the wake-up.
        worker->stopping = true;
    }
    worker->wake.notify_one();
    if (worker->thread.joinable()) worker->thread.join();
}

void Secondary::Run(WorkerState& worker) {
    for (;;) {
        std::function<void()> action;
        {
            std::unique_lock guard(worker.lock);
            worker.wake.wait(guard, [&] { return worker.stopping || !worker.queue.empty(); });
            // Testing the queue rather than `stopping` drains it first: with three actions left at
            // the stop, all three run before the thread ends.
            if (worker.queue.empty()) return;
            action = std::move(worker.queue.front());
            worker.queue.pop_front();
        }
        try {
            action();
        } catch (const std::exception& error) {
            engine::Debug::LogError(
                "SecondaryThreadEventQueueHandler Error! there is an exception while executing an "
                "action on "
                "SecondaryThreadEventQueueHandler!");
            engine::Debug::LogException(error);
        }
    }
}
