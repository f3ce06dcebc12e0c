// The main-thread function queue and the worker thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/test_world.h"
#include "foundation/timing/thread_system.h"

using Main = ThreadSystem::MainThreadEventQueueHandler;
using Worker = ThreadSystem::SecondaryThreadEventQueueHandler;

// The function answers false on calls 1 to 3 and true on call 4. Six frames are stepped, so a
// count of exactly 4 shows both one call per frame and no call in frames 5 and 6.
TEST(MainThreadQueue, FunctionsRunEachFrameUntilTheyAnswerTrue) {
    engine::TestWorld world;
    int calls = 0;
    Main::AddFunction([&] { return ++calls == 4; });
    EXPECT_EQ(Main::Shared()->Name(), "MainThreadEventQueueHandler");
    EXPECT_EQ(Main::Shared()->GetGameObject()->GetScene(),
              &engine::SceneManager::PersistentScene());
    world.Step(6);
    EXPECT_EQ(calls, 4);
}

// The queue starts as A, B, C, X. A is done, so X moves into place 0 and runs at once in the same
// frame. X throws and is dropped too, so C moves into place 0 and runs, stays, and B follows at
// place 1. That gives A, X, C, B, and leaves C, B for the next frame.
TEST(MainThreadQueue, ADoneFunctionsPlaceGoesToTheLastAndErrorsAreLoggedOnce) {
    engine::TestWorld world;
    engine::LogCapture log;
    std::vector<std::string> order;
    Main::AddFunction([&] {
        order.push_back("A");
        return true;
    });
    Main::AddFunction([&] {
        order.push_back("B");
        return false;
    });
    Main::AddFunction([&] {
        order.push_back("C");
        return false;
    });
    // The return type is spelled out because the body has no return statement and would otherwise
    // be deduced as void.
    Main::AddFunction([&]() -> bool {
        order.push_back("X");
        throw engine::InvalidOperationException("boom");
    });
    world.Step();
    EXPECT_EQ(order, (std::vector<std::string>{"A", "X", "C", "B"}))
        << "the last function takes the free place";
    order.clear();
    world.Step();
    EXPECT_EQ(order, (std::vector<std::string>{"C", "B"}));
    // Two frames have run by now, so a single error shows that the throwing function was removed
    // and not tried again.
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    EXPECT_TRUE(
        log.Contains("a function queued on MainThreadEventQueueHandler has thrown an exception"));
    EXPECT_TRUE(log.Contains("boom"));

    // Functions added from another thread join the next frame.
    std::thread([] { Main::AddFunction([] { return true; }); }).join();
    // The adding thread has been joined, so its function is certainly queued before this frame
    // starts.
    world.Step();
}

TEST(MainThreadQueue, AHandlerMadeByHandRefusesToStart) {
    engine::TestWorld world;
    engine::LogCapture log;
    // The shared handler is asked for first, so the component added next is an extra one.
    Main::Shared();
    engine::GameObject::Create("stray")->AddComponent<Main>();
    world.Step();
    EXPECT_TRUE(
        log.Contains("MainThreadEventQueueHandler behaviour should not be used directly. Use "
                     "EventQueue.MainEventQueue instead."));
}

// The throwing action sits between the two that record a number, so finding 2 in the list shows
// that the worker outlives an exception and goes on with the queue.
TEST(WorkerQueue, RunsActionsInOrderAndDrainsBeforeItIsJoined) {
    engine::TestWorld world;
    engine::LogCapture log;
    std::mutex m;
    std::vector<int> done;
    Worker::AddAction([&] {
        std::lock_guard g(m);
        done.push_back(1);
    });
    Worker::AddAction([] { throw engine::InvalidOperationException("bad action"); });
    Worker::AddAction([&] {
        std::lock_guard g(m);
        done.push_back(2);
    });
    auto handler = Worker::Instance();
    EXPECT_EQ(handler->GetGameObject()->GetScene(), &engine::SceneManager::PersistentScene());
    engine::Object::DestroyImmediate(handler->GetGameObject());  // joins after the queue drained
    // Read without the mutex, which is sound only because destroying the handler has already
    // joined the worker.
    EXPECT_EQ(done, (std::vector<int>{1, 2}));
    EXPECT_TRUE(log.Contains("SecondaryThreadEventQueueHandler Error!"));
    EXPECT_TRUE(log.Contains("bad action"));

    std::atomic<bool> ran{false};
    Worker::AddAction([&] { ran = true; });
    EXPECT_FALSE(handler == Worker::Instance()) << "a later action makes a new handler";
    engine::Object::DestroyImmediate(Worker::Instance()->GetGameObject());
    EXPECT_TRUE(ran);
}

// One action blocks the worker while the queue is filled to its limit, so the next add must throw
// to its caller. The refused action would add 1000, which makes it impossible to miss in the final
// count.
TEST(WorkerQueue, AFullQueueRefusesTheActionInsteadOfReportingWorkItStillRuns) {
    engine::TestWorld world;
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::atomic<int> ran{0};
    std::atomic<bool> started{false};
    Worker::AddAction([&] {
        started = true;
        std::unique_lock g(m);
        // The predicate is checked before sleeping, so a release that comes before the wait is not
        // lost.
        cv.wait(g, [&] { return release; });
    });
    while (!started) std::this_thread::yield();
    // Starts only once the blocking action is running and no longer waiting. If it still took up a
    // place, the last of these adds could be refused.
    for (int i = 0; i < Worker::kMaxWaiting; ++i) Worker::AddAction([&] { ++ran; });
    EXPECT_THROW(Worker::AddAction([&] { ran += 1000; }), engine::InvalidOperationException);
    {
        // The flag changes under the mutex the waiting action holds while it checks it. Otherwise
        // the notification could fall between its check and its sleep.
        std::lock_guard g(m);
        release = true;
    }
    cv.notify_all();
    // Must come after the release: destroying the handler joins the worker, which would wait
    // forever on a blocked action.
    engine::Object::DestroyImmediate(Worker::Instance()->GetGameObject());
    EXPECT_EQ(ran, Worker::kMaxWaiting) << "the refused action never runs";
}

TEST(WorkerQueue, ASecondHandlerDestroysItselfAndIsRefused) {
    engine::TestWorld world;
    engine::LogCapture log;
    // The first handler has to exist before the second is added, as the one already there is
    // expected to stay in charge.
    auto first = Worker::Instance();
    engine::GameObject::Create("second")->AddComponent<Worker>();
    world.Step();
    EXPECT_TRUE(log.Contains("Multiple instances of SecondaryThreadEventQueueHandler detected."));
    EXPECT_FALSE(engine::GameObject::Find("second"));
    EXPECT_TRUE(first == Worker::Instance());
}
