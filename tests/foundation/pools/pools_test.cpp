// PrefabCache, Pool, BasicPool and CacheBehaviour.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "foundation/containers/exposed_list.h"
#include "foundation/pools/pool.h"
#include "foundation/pools/prefab_cache.h"

using engine::GameObject;
using engine::Ref;

namespace {

// The size field gives the tests a value to look for on an instance, to show that it was copied
// from its template.
class Crate : public engine::Behaviour {
public:
    int32_t size = 0;
    REFLECT_DERIVED(Crate, engine::Behaviour, size)
};

// The template lives outside the scenes, as a prefab does. Each call makes a separate one, so two
// calls give two different cache keys.
Ref<Crate> Template(int32_t size = 3) {
    auto crate = GameObject::CreateOutsideScenes("crate")->AddComponent<Crate>();
    crate->size = size;
    return crate;
}

}  // namespace

TEST(PrefabCache, PopsSparesBackUnderTheirNewParentAndTogglesActivation) {
    engine::TestWorld world;
    // With both options on, Push can find the template from the instance alone, and activation is
    // switched on Pop and Push.
    PrefabCache<Crate> cache(true, true);
    auto crate = Template();
    auto shelf = GameObject::Create("shelf"), floor = GameObject::Create("floor");
    auto a = cache.Pop(crate, shelf->GetTransform());
    EXPECT_EQ(a->size, 3);
    EXPECT_TRUE(a->GetTransform()->Parent() == shelf->GetTransform());
    // The position serves as a marker: finding it again after the next Pop shows that changing the
    // parent left the local pose alone.
    a->GetTransform()->SetLocalPosition({1, 0, 0});
    cache.Push(a);
    EXPECT_FALSE(a->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(a->GetTransform()->Parent() == shelf->GetTransform()) << "not re-parented on Push";
    EXPECT_EQ(cache.SpareCount(crate), 1);
    auto b = cache.Pop(crate, floor->GetTransform());
    EXPECT_TRUE(b == a);
    EXPECT_TRUE(b->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(b->GetTransform()->Parent() == floor->GetTransform());
    EXPECT_EQ(b->GetTransform()->LocalPosition(), engine::Vector3(1, 0, 0)) << "local pose kept";

    try {
        // This crate did not come out of the cache, so no template is on record for it. A try
        // block is used here because the message text is checked as well as the type.
        cache.Push(Template());
        ADD_FAILURE();
    } catch (const engine::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "Reference of specified instance cannot be found.");
    }
    PrefabCache<Crate> plain(false, false);
    try {
        plain.Push(b);
        ADD_FAILURE();
    } catch (const engine::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "This function works only if keepInstanceReferences property true.");
    }
    // Naming the template makes the call work without kept references, even for an instance that
    // this cache did not create.
    plain.Push(crate, b);
    EXPECT_TRUE(b->GetGameObject()->ActiveSelf())
        << "without activateDeactivate nothing is toggled";
    // The spare is switched off by hand. As Pop does not toggle either, it comes back still
    // inactive.
    b->GetGameObject()->SetActive(false);
    EXPECT_FALSE(plain.Pop(crate, floor->GetTransform())->GetGameObject()->ActiveSelf());
}

TEST(PrefabCache, SparesDestroyedMeanwhileAreSkipped) {
    engine::TestWorld world;
    PrefabCache<Crate> cache(true, false);
    auto crate = Template();
    auto level = GameObject::Create("level");
    auto kept = cache.Pop(crate, {});
    // This one hangs under the level, so it will be destroyed together with it, while the other
    // has no parent.
    auto lost = cache.Pop(crate, level->GetTransform());
    // Whichever end the cache takes spares from, the two Pops below must come across the lost one:
    // either before reaching the kept one or straight after it.
    cache.Push(crate, kept);
    cache.Push(crate, lost);
    engine::Object::Destroy(level);
    // Destroy takes effect at the end of the frame, so a step is needed before the spare is really
    // gone.
    world.Step();
    EXPECT_TRUE(cache.Pop(crate, {}) == kept);
    auto fresh = cache.Pop(crate, {});
    EXPECT_TRUE(fresh);
    EXPECT_FALSE(fresh == kept);
}

TEST(Pool, InitHidesTheTemplateOnceAndNewMakesInstances) {
    engine::TestWorld world;
    Pool<Crate> pool;
    // Unlike the prefab templates above, this one sits in the scene and is active, which is why
    // Init has to hide it.
    pool.referenceObject = GameObject::Create("crate")->AddComponent<Crate>();
    // Init has to come before New; until then New throws.
    EXPECT_THROW(pool.New({}), engine::NullReferenceException);
    pool.Init();
    EXPECT_FALSE(pool.referenceObject->GetGameObject()->ActiveSelf());
    // Switching the template on by hand reveals whether a second Init would hide it again.
    pool.referenceObject->GetGameObject()->SetActive(true);
    pool.Init();
    EXPECT_TRUE(pool.referenceObject->GetGameObject()->ActiveSelf()) << "hidden once only";
    // The template goes back to inactive, so the active instances below show that New switches
    // them on itself.
    pool.referenceObject->GetGameObject()->SetActive(false);
    auto parent = GameObject::Create("parent");
    auto a = pool.New(parent->GetTransform());
    auto b = pool.New(parent->GetTransform());
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(a->IsAwake());
    EXPECT_TRUE(a->GetTransform()->Parent() == parent->GetTransform());
    EXPECT_EQ(pool.WaitingCount(), 0u);
}

TEST(BasicPool, GetMakesOrReusesWhatWasReleased) {
    BasicPool<ExposedList<bool>> pool;
    auto made = pool.Get();
    ASSERT_TRUE(made);
    // The element marks the list, so the test can see that neither Release nor Get empties it. A
    // caller who needs an empty list must clear it.
    made->Add(true);
    pool.Release(made);
    auto again = pool.Get();
    EXPECT_EQ(again, made);
    EXPECT_EQ(again->Count(), 1) << "handed back as it is";
    // The only released list is out again, so this Get has to make another.
    EXPECT_NE(pool.Get(), made);
}

TEST(CacheBehaviour, InitializeMakesASharedCacheThatTogglesAndKeepsReferences) {
    engine::TestWorld world;
    auto holder = GameObject::Create("holder")->AddComponent<CacheBehaviour>();
    holder->Initialize();
    ASSERT_TRUE(holder->cache);
    // The holder's cache works with plain components, so the crate is passed as its base type.
    Ref<engine::Component> crate = Template().As<engine::Component>();
    auto instance = holder->cache->Pop(crate, {});
    // Push without a template would throw if the cache did not keep references, so this call
    // checks that option and the next line checks the toggling.
    holder->cache->Push(instance);
    EXPECT_FALSE(instance->GetGameObject()->ActiveSelf());
}

REFLECT_DEFINE(Crate)
