// ThreadSystem: two small schedulers for work that crosses threads, each hosted by a behaviour on
// an object made on demand and kept across scene loads: a main-thread queue of functions called
// once per frame until they answer true, and one background worker thread that runs queued
// actions one after another. Both handlers are made on the main thread; afterwards work may be
// queued from any thread.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"

class ThreadSystem {
public:
    class MainThreadEventQueueHandler : public engine::Behaviour {
    public:
        class EventQueue {
        public:
            /// Queues `function` for the next frame's run; any thread.
            void AddAction(std::function<bool()> function);
            /// One frame's run: the functions added since the last run join the list, then each
            /// is called once; one that answers true, or raises (logged), leaves the list (the
            /// last function takes its place and is called next).
            void TriggerEvents();

        private:
            std::mutex _subroutineLock;
            std::vector<std::function<bool()>> _tempSubroutines;
            std::vector<std::function<bool()>> _subroutines;
        };

        /// The handler, made on first use (on an object "MainThreadEventQueueHandler" kept
        /// across scene loads). Making it off the main thread logs the failure and raises
        /// InvalidOperationException.
        static engine::Ref<MainThreadEventQueueHandler> Shared();
        /// Queues `updateFunc` on the main thread, called each frame until it answers true.
        static void AddFunction(std::function<bool()> updateFunc);

        /// A handler that is not the shared one raises "MainThreadEventQueueHandler behaviour
        /// should not be used directly. Use EventQueue.MainEventQueue instead.".
        void Start() override;
        void Update() override;

    private:
        static engine::Ref<MainThreadEventQueueHandler> _shared;
        std::shared_ptr<EventQueue> _queue;

        REFLECT_DERIVED(MainThreadEventQueueHandler, engine::Behaviour)
    };

    class SecondaryThreadEventQueueHandler : public engine::Behaviour {
    public:
        /// The most actions that may wait at once.
        static constexpr int32_t kMaxWaiting = 200;

        ~SecondaryThreadEventQueueHandler() override;

        /// The handler, made on first use on the main thread (an object
        /// "SecondaryThreadEventQueueHandler" kept across scene loads, with its thread).
        static engine::Ref<SecondaryThreadEventQueueHandler> Instance();
        /// Queues `action` for the worker thread, which runs actions in queue order, one at a
        /// time; an error escaping one is logged and the worker goes on. When kMaxWaiting
        /// actions wait already, the action is refused (InvalidOperationException) and not
        /// queued. Any thread, once the handler exists.
        static void AddAction(std::function<void()> action);

        /// Becomes the instance and starts the thread; a second handler destroys its own object
        /// and raises "Multiple instances of SecondaryThreadEventQueueHandler detected. There
        /// cannot be more than one instance of SecondaryThreadEventQueueHandler.".
        void Awake() override;
        /// Stops the worker: it runs every action still queued, then ends and is joined.
        void OnDestroy() override;

    private:
        struct WorkerState {
            std::mutex lock;
            std::condition_variable wake;
            std::deque<std::function<void()>> queue;
            bool stopping = false;
            std::thread thread;
        };
        static void Run(WorkerState& worker);
        void StopWorker();

        static std::mutex _instanceLock;
        static engine::Ref<SecondaryThreadEventQueueHandler> _instance;
        static std::shared_ptr<WorkerState> _current;
        std::shared_ptr<WorkerState> _worker;

        REFLECT_DERIVED(SecondaryThreadEventQueueHandler, engine::Behaviour)
    };
};
