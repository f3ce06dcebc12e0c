/*
 * Covers the lifetime of engine::Object and of the Ref handles that point to it. Destroy only
 * queues an object, ProcessPendingDestroys carries out what is due at the given time, and
 * DestroyImmediate acts at once. Handles to a destroyed object can still be tested and compared,
 * but they read as none.
 */
#include "engine/core/object.h"

#include <gtest/gtest.h>

namespace {

class TrackedThing : public engine::Object {
public:
    // The counter belongs to the test and must outlive the object; null means no counting.
    explicit TrackedThing(int* destroyed = nullptr) : _destroyed(destroyed) {}
    int value = 5;

protected:
    void OnObjectDestroy() override {
        if (_destroyed) ++*_destroyed;
    }

private:
    int* _destroyed;
};

class ObjectTest : public ::testing::Test {
protected:
    // Live objects are shared by the whole process, so leftovers of one test would spoil the
    // counts in another.
    void TearDown() override { engine::Object::DestroyAll(); }
};

}  // namespace

TEST_F(ObjectTest, DestroyedObjectReadsAsNoneAndThrowsOnUse) {
    int destroyed = 0;
    auto thing = engine::Object::Create<TrackedThing>(&destroyed);
    engine::Ref<engine::Object> base = thing;
    EXPECT_TRUE(thing);
    EXPECT_EQ(thing->value, 5);
    engine::Object::Destroy(thing);
    EXPECT_TRUE(thing) << "Destroy waits for the end of the frame";
    engine::Object::ProcessPendingDestroys(0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(thing);
    EXPECT_TRUE(base == nullptr);
    EXPECT_THROW((void)thing->value, engine::NullReferenceException);
    EXPECT_EQ(thing.Get(), nullptr);
    engine::Object::DestroyImmediate(thing);  // a second destroy does nothing
    EXPECT_EQ(destroyed, 1);
}

TEST_F(ObjectTest, DelayedDestroyFallsDueOnGameTime) {
    auto thing = engine::Object::Create<TrackedThing>();
    // The object falls due at 1.0: a pass at 0.5 leaves it alone, and a pass at exactly 1.0
    // destroys it.
    engine::Object::Destroy(thing, 1.0f);
    engine::Object::ProcessPendingDestroys(0.5);
    EXPECT_TRUE(thing);
    engine::Object::ProcessPendingDestroys(1.0);
    EXPECT_FALSE(thing);
}

TEST_F(ObjectTest, EqualityTreatsDestroyedAsNoneAndCastsCheckType) {
    auto a = engine::Object::Create<TrackedThing>();
    auto b = engine::Object::Create<TrackedThing>();
    engine::Ref<engine::Object> a2 = a;
    EXPECT_TRUE(a == a2);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a2.As<TrackedThing>());
    EXPECT_TRUE(a2.Is<TrackedThing>());
    EXPECT_EQ(engine::Object::FindObjectsOfType<TrackedThing>().size(), 2u);
    engine::Object::DestroyImmediate(a);
    engine::Object::DestroyImmediate(b);
    // Two different objects compare equal once both are gone, because both handles read as none.
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a2.As<TrackedThing>());
    EXPECT_EQ(engine::Object::LiveCount(), 0u);
}
