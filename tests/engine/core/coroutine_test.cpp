/*
 * Drives coroutines through a TestWorld frame by frame and checks when they resume. StartCoroutine
 * runs the body at once up to its first co_yield; after that world.Step resumes it when the
 * yielded wait is over. The bodies append markers to a vector owned by the test, so its contents
 * show how far a coroutine has come, and the returned handle tells whether it is still running.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "engine/core/time.h"
#include "recorder.h"

using engine::Coroutine;
using engine::GameObject;
using testing_support::Recorder;

namespace {

Coroutine Steps(std::vector<std::string>& out) {
    out.push_back("begin");
    co_yield nullptr;
    out.push_back("frame");
    co_yield engine::WaitForSeconds(0.1f);
    out.push_back("seconds");
    co_yield engine::WaitForEndOfFrame();
    out.push_back("end-of-frame");
}

Coroutine Inner(std::vector<std::string>& out) {
    out.push_back("inner");
    co_yield nullptr;
    out.push_back("inner-done");
}

Coroutine Outer(std::vector<std::string>& out) {
    out.push_back("outer");
    co_yield Inner(out);
    out.push_back("outer-done");
}

Coroutine Throws() {
    co_yield nullptr;
    throw engine::InvalidOperationException("coroutine failed");
}

}  // namespace

TEST(Coroutines, RunToTheFirstWaitThenResumeAsTheyAsk) {
    engine::TestWorld world(0.05f);
    auto b = GameObject::Create("g")->AddComponent<Recorder>();
    std::vector<std::string> out;
    auto handle = b->StartCoroutine(Steps(out));
    EXPECT_EQ(out, (std::vector<std::string>{"begin"}));
    world.Step();
    EXPECT_EQ(out.back(), "frame");
    // The 0.1 s wait began in the first step, so with 0.05 s frames it needs two more: this one
    // brings 0.05 s, the next 0.1 s.
    world.Step();
    EXPECT_EQ(out.back(), "frame") << "0.05 s of 0.1 s";
    world.Step();
    EXPECT_EQ(out.back(), "end-of-frame") << "the end-of-frame wait ends in the same frame";
    EXPECT_FALSE(handle.IsRunning());
}

TEST(Coroutines, NestedCoroutinesRunToTheirEndFirst) {
    engine::TestWorld world;
    auto b = GameObject::Create("g")->AddComponent<Recorder>();
    std::vector<std::string> out;
    b->StartCoroutine(Outer(out));
    EXPECT_EQ(out, (std::vector<std::string>{"outer", "inner"}));
    world.Step(2);
    EXPECT_EQ(out, (std::vector<std::string>{"outer", "inner", "inner-done", "outer-done"}));
}

TEST(Coroutines, StopWithTheirObjectButNotWithTheBehavioursEnabledFlag) {
    engine::TestWorld world;
    auto go = GameObject::Create("g");
    auto b = go->AddComponent<Recorder>();
    std::vector<std::string> out;
    auto h = b->StartCoroutine(Steps(out));
    b->SetEnabled(false);
    world.Step();
    EXPECT_EQ(out.back(), "frame");
    // Steps is still in its 0.1 s wait here, so the handle stops running because of the
    // deactivation and not because the body finished.
    go->SetActive(false);
    EXPECT_FALSE(h.IsRunning());
    engine::LogCapture log;
    EXPECT_FALSE(b->StartCoroutine(Steps(out))) << "no start on an inactive object";
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
}

TEST(Coroutines, AnErrorEndsTheCoroutineAndIsLogged) {
    engine::TestWorld world;
    engine::LogCapture log;
    auto b = GameObject::Create("g")->AddComponent<Recorder>();
    // The body is suspended at its first yield when this returns, so the exception is thrown
    // inside Step, which must absorb it.
    auto h = b->StartCoroutine(Throws());
    world.Step();
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(log.Contains("coroutine failed"));
}
