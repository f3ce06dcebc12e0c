/*
 * Checks how a boxed value is read back from engine::Any. Plain values unbox only as the exact
 * type stored, while shared pointers and object handles also unbox as a base class. A null
 * pointer, an empty shared pointer, a destroyed object and a moved-from box all read as none.
 */
#include "engine/core/any.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Base {
    virtual ~Base() = default;
    int value = 1;
};
struct Derived : Base {};
struct Unrelated {
    virtual ~Unrelated() = default;
};

class Thing : public engine::Object {};
class OtherThing : public engine::Object {};

}  // namespace

TEST(Any, UnboxingIsExact) {
    engine::Any number = 3;
    EXPECT_TRUE(number.Is<int>());
    EXPECT_FALSE(number.Is<float>());
    EXPECT_EQ(number.Get<int>(), 3);
    EXPECT_THROW(number.Get<float>(), engine::InvalidCastException);
    engine::Any text = "abc";
    EXPECT_EQ(text.Get<std::string>(), "abc");
    engine::Any none;
    EXPECT_TRUE(none.IsNone());
    EXPECT_FALSE(none.Is<int>());
    EXPECT_TRUE(engine::Any(nullptr).IsNone());
}

TEST(Any, SharedRecordsUnboxAsTheirBases) {
    auto derived = std::make_shared<Derived>();
    engine::Any boxed = derived;
    EXPECT_TRUE(boxed.Is<std::shared_ptr<Derived>>());
    auto base = boxed.Get<std::shared_ptr<Base>>();
    EXPECT_EQ(base.get(), derived.get());
    // Three owners share the record: derived, the copy held in boxed, and base.
    EXPECT_EQ(derived.use_count(), 3);
    EXPECT_FALSE(boxed.Is<std::shared_ptr<Unrelated>>());
    EXPECT_TRUE(engine::Any(std::shared_ptr<Derived>()).IsNone());
}

TEST(Any, HandlesUnboxAsBasesAndReadAsNoneWhenDestroyed) {
    auto thing = engine::Object::Create<Thing>();
    engine::Any boxed = thing;
    EXPECT_TRUE(boxed.Is<engine::Ref<engine::Object>>());
    EXPECT_FALSE(boxed.Is<engine::Ref<OtherThing>>());
    EXPECT_EQ(boxed.Get<engine::Ref<engine::Object>>(), thing);
    engine::Object::DestroyImmediate(thing);
    EXPECT_TRUE(boxed.IsNone());
    engine::Object::ProcessPendingDestroys(0);
}

TEST(Any, EqualityAndCopies) {
    // The first two hold a float and the last a double, so a and c differ by type although both
    // are 2.5.
    engine::Any a = 2.5f, b = 2.5f, c = 2.5;
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a == c);
    engine::Any big = std::string(100, 'x');
    engine::Any copy = big;
    // Moving empties the source box, so big must read as none afterwards, while copy keeps its own
    // string.
    engine::Any moved = std::move(big);
    EXPECT_EQ(copy, moved);
    EXPECT_TRUE(big.IsNone());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(moved.Get<std::string>().size(), 100u);
}
