/*
 * Covers delegates with one target and Action, which invokes its handlers in the order they were
 * added. Handlers write to a calls vector, so its contents give both the number and the order of
 * invocations. Removing a handler from an Action relies on the equality rules that the first test
 * fixes.
 */
#include "engine/core/delegate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Listener {
    std::vector<std::string>* calls;
    std::string name;
    void OnEvent(int value) { calls->push_back(name + std::to_string(value)); }
    void Other(int value) { calls->push_back(name + "other" + std::to_string(value)); }
};

// FreeHandler has no object to carry state, so a test must point this at its own vector before
// invoking it.
std::vector<std::string>* g_calls = nullptr;
void FreeHandler(int value) { g_calls->push_back("free" + std::to_string(value)); }

}  // namespace

TEST(Delegate, BoundMembersCompareByObjectAndMethod) {
    std::vector<std::string> calls;
    Listener a{&calls, "a"}, b{&calls, "b"};
    using D = engine::Delegate<void(int)>;
    EXPECT_EQ(D::Bind(&a, &Listener::OnEvent), D::Bind(&a, &Listener::OnEvent));
    EXPECT_FALSE(D::Bind(&a, &Listener::OnEvent) == D::Bind(&b, &Listener::OnEvent));
    EXPECT_FALSE(D::Bind(&a, &Listener::OnEvent) == D::Bind(&a, &Listener::Other));
    EXPECT_EQ(D(&FreeHandler), D(&FreeHandler));
    auto lambda = D([](int) {});
    auto copy = lambda;
    EXPECT_EQ(lambda, copy);
    // Copies of one delegate compare equal, but a second lambda is a different target even with
    // the same body.
    EXPECT_FALSE(lambda == D([](int) {}));
    EXPECT_TRUE(D() == nullptr);
    EXPECT_THROW(D()(1), engine::NullReferenceException);
}

TEST(Action, RemoveThenAddKeepsOneHandlerAndInvokesInOrder) {
    std::vector<std::string> calls;
    g_calls = &calls;
    Listener a{&calls, "a"};
    engine::Action<int> event;
    auto handler = engine::Action<int>::Handler::Bind(&a, &Listener::OnEvent);
    for (int i = 0; i < 3; ++i) {
        // Removing from the empty event in the first round does nothing, and later rounds remove
        // what the previous one added, so one entry is left.
        event -= handler;
        event += handler;
    }
    event += &FreeHandler;
    event(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"a7", "free7"}));
    event -= &FreeHandler;
    event -= handler;
    EXPECT_TRUE(event.IsEmpty());
    event(8);  // no handlers: nothing happens
    EXPECT_EQ(calls.size(), 2u);
}

TEST(Action, HandlersChangedDuringInvokeTakeEffectAfterIt) {
    std::vector<int> calls;
    engine::Action<> event;
    engine::Action<>::Handler second([&] { calls.push_back(2); });
    engine::Action<>::Handler first([&] {
        // The running invocation keeps to the handlers it started with, so second still runs and
        // the new lambda does not: 1, 2. Once first is removed, the next call gives only 3.
        calls.push_back(1);
        event -= second;
        event += [&] { calls.push_back(3); };
    });
    event += first;
    event += second;
    event();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    calls.clear();
    event -= first;
    event();
    EXPECT_EQ(calls, (std::vector<int>{3}));
}

TEST(Delegate, WeakBindingIgnoresAGoneTarget) {
    std::vector<std::string> calls;
    auto listener = std::make_shared<Listener>(Listener{&calls, "w"});
    auto d = engine::Delegate<void(int)>::BindWeak(listener, &Listener::OnEvent);
    d(1);
    // The weak binding does not own the listener, so this destroys it and the next call does
    // nothing.
    listener.reset();
    d(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"w1"}));
}
