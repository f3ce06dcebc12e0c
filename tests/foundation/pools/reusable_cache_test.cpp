// The reusable cache, its stored handle, and the cache stack.
#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/assets/instantiate.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/test_world.h"
#include "foundation/pools/reusable_cache.h"

using engine::GameObject;
using engine::Ref;

namespace {

// An effect that runs until told to stop; counts what happened to it.
class TestEffect : public AReusableItem {
public:
    bool running = false;
    // Plain Stop leaves this count alone, so a test can tell a sweep's hard stop from its own call
    // to Stop.
    int immediateStops = 0;

    void Stop() override { running = false; }
    void StopImmediately() override {
        running = false;
        ++immediateStops;
    }
    bool IsActive() const override { return running; }

protected:
    // This hook supplies the effect's part of Play; the run number is kept by the base class.
    void OnPlay() override { running = true; }

    REFLECT_DERIVED(TestEffect, AReusableItem, running)
};

// Each call builds a new template, and the cache counts its instances separately for each
// template.
Ref<TestEffect> EffectTemplate() {
    auto go = GameObject::CreateOutsideScenes("spark");
    return go->AddComponent<TestEffect>();
}

}  // namespace

TEST(ReusableCache, SpawnsWithinTheSweepDelayMakeNewInstancesLaterOnesReuse) {
    engine::TestWorld world(0.05f);
    auto cache = ReusableCache::Fallback();
    EXPECT_EQ(cache->Name(), "fallback effect player");
    auto effect = EffectTemplate();
    world.Step(4);  // unscaled time 0.2: the first sweep is allowed

    auto a = cache->SpawnItem(effect, {1, 0, 0}, {});
    // The instance is finished but still listed as active, since moving it to the spares is the
    // job of a sweep.
    a->Stop();
    world.Step();
    auto b = cache->SpawnItem(effect, {}, {});
    EXPECT_FALSE(a == b) << "within 0.15 s the finished instance is not swept yet";
    b->Stop();
    // Five steps have now passed since the spawn at 0.2 s, so the clock reads 0.45 s and the delay
    // is over. The next spawn sweeps both finished instances and takes one, which leaves one
    // active and one disabled.
    world.Step(4);
    auto c = cache->SpawnItem(effect, {}, {});
    EXPECT_TRUE(c == a || c == b) << "0.2 s later a finished instance is reused";
    EXPECT_EQ(cache->ActiveCount(effect), 1);
    EXPECT_EQ(cache->DisabledCount(effect), 1);
    EXPECT_TRUE(c->GetTransform()->Parent() == cache->GetTransform());
    EXPECT_TRUE(c->IsActive());
    // The first run was its original spawn. The number goes on from there after reuse, which lets
    // a holder recognise that its run is over.
    EXPECT_EQ(c->RunId(), 2);
    // If the reused instance is the first one, it stood at x = 1 before, so the spawn must write
    // the new position.
    EXPECT_EQ(c->GetTransform()->LocalPosition(), engine::Vector3(0, 0, 0));
    EXPECT_EQ(static_cast<TestEffect&>(*c).immediateStops, 1)
        << "swept instances are stopped at once";
}

TEST(ReusableCache, DeactivatedInstancesCountAsFinishedAndRunningOnesStay) {
    // One step of 0.2 s is longer than the sweep delay, so each step makes a new sweep possible.
    engine::TestWorld world(0.2f);
    auto cache = ReusableCache::Fallback();
    auto effect = EffectTemplate();
    world.Step();
    auto running = cache->SpawnItem(effect, {}, {});
    auto hidden = cache->SpawnItem(effect, {}, {});
    // The effect's own running flag stays true here; the inactive object is what marks it as
    // finished.
    hidden->GetGameObject()->SetActive(false);
    world.Step();
    cache->Sweep(effect);
    EXPECT_EQ(cache->DisabledCount(effect), 1) << "deactivated by game code: finished";
    EXPECT_EQ(cache->ActiveCount(effect), 1);
    EXPECT_TRUE(running->IsActive());
    // One spare is there already, so Register adds a single new one and does not add two more.
    cache->Register(effect);
    EXPECT_EQ(cache->DisabledCount(effect), 2) << "Register tops the spares up to two";

    auto unknown = EffectTemplate();
    // This template was never registered or spawned. Sweeping it must neither fail nor create an
    // entry with spares.
    cache->Sweep(unknown);
    EXPECT_EQ(cache->DisabledCount(unknown), 0) << "Sweep works only for templates with spares";
}

TEST(ReusableCache, SparesDestroyedMeanwhileAreNeverHandedOut) {
    engine::TestWorld world(0.2f);
    auto cache = ReusableCache::Fallback();
    auto effect = EffectTemplate();
    world.Step();
    auto level = GameObject::Create("level");
    auto a = cache->SpawnItem(effect, {}, level->GetTransform());
    auto b = cache->SpawnItem(effect, {}, level->GetTransform());
    a->Stop();
    b->Stop();
    world.Step();
    // Sweep both into the spares, hand one out again under the level, then lose the level.
    auto again = cache->SpawnItem(effect, {}, level->GetTransform());
    // The next lines need one of the pair handed out and the other waiting, so the test stops here
    // if the sweep did not reuse them.
    ASSERT_TRUE(again == a || again == b);
    auto spare = again == a ? b : a;
    // The spare is moved under the level wherever it was waiting, so that destroying the level
    // takes a spare and an active instance at once.
    spare->GetTransform()->SetParent(level->GetTransform(), false);
    engine::Object::Destroy(level);
    world.Step();
    // A Ref to a destroyed object reads as false, which confirms that both are gone before the
    // cache is tried.
    ASSERT_FALSE(spare);
    ASSERT_FALSE(again);
    auto fresh = cache->SpawnItem(effect, {}, {});
    EXPECT_TRUE(fresh);
    EXPECT_TRUE(fresh->IsActive());
    EXPECT_EQ(cache->ActiveCount(effect), 1) << "the destroyed entries were dropped";

    // A spare whose destruction is queued for the end of the frame is skipped too.
    auto second = cache->SpawnItem(effect, {}, {});
    fresh->Stop();
    second->Stop();
    world.Step();
    cache->Sweep(effect);
    // Both spares must be waiting, or the destruction below would not put the skipping to the
    // test.
    ASSERT_EQ(cache->DisabledCount(effect), 2);
    // No step follows, so both objects still exist when the next spawn looks through the spares.
    // It must pass over both and make a new instance.
    engine::Object::Destroy(fresh->GetGameObject());
    engine::Object::Destroy(second->GetGameObject());
    auto third = cache->SpawnItem(effect, {}, {});
    EXPECT_FALSE(third == fresh);
    EXPECT_FALSE(third == second);
}

TEST(ReusableCache, ServesBeforeItsObjectHasWoken) {
    engine::TestWorld world(0.2f);
    auto asleep = GameObject::Create("asleep");
    // The object is inactive before the component is added, so the cache's Awake has not run when
    // it is first used.
    asleep->SetActive(false);
    auto cache = asleep->AddComponent<ReusableCache>();
    auto effect = EffectTemplate();
    cache->Register(effect);
    EXPECT_EQ(cache->DisabledCount(effect), 2);
    auto item = cache->SpawnItem(effect, {}, {});
    ASSERT_TRUE(item);
    EXPECT_EQ(cache->ActiveCount(effect), 1);
    // The running item has to survive this sweep although the cache's own object is inactive; the
    // count of 2 further down includes it.
    cache->Sweep(effect);

    // A stored handle read while the sleeping cache is current registers with it.
    ReusableCache::PushCache(cache);
    ReusableReference handle(effect);
    // The handle picks up the current cache at this moment. It keeps using it after the pop, as
    // the spawn below shows.
    handle.OnAfterDeserialize();
    ReusableCache::ControlledPopCache(cache);
    EXPECT_TRUE(handle.SpawnItem({}));
    EXPECT_EQ(cache->ActiveCount(effect), 2);

    EXPECT_THROW(cache->SpawnItem({}, {}, {}), engine::NullReferenceException);
}

TEST(ReusableReference, SpawnsThroughTheFallbackAndStopsOnlyItsOwnRun) {
    engine::TestWorld world(0.2f);
    ReusableReference empty;
    // A handle without a template returns null, whereas the cache itself throws when asked to
    // spawn a null template.
    EXPECT_FALSE(empty.SpawnItem({}));

    auto effect = EffectTemplate();
    ReusableReference mine(effect), theirs(effect);
    auto item = mine.SpawnItem({0, 1, 0});
    EXPECT_TRUE(item->GetTransform()->Parent() == ReusableCache::Fallback()->GetTransform());
    // Switching the object off finishes the run without going through either handle, so both still
    // have to work out for themselves what they own.
    item->GetGameObject()->SetActive(false);  // finished
    world.Step();
    auto replayed = theirs.SpawnItem({});
    ASSERT_TRUE(replayed == item) << "the other holder got the same instance";
    // This handle remembers run 1, but the instance is now in run 2, begun by the other handle.
    // The numbers differ, so the call does nothing.
    mine.Stop();
    EXPECT_TRUE(replayed->IsActive()) << "a replayed instance is left alone";
    theirs.Stop();
    EXPECT_FALSE(replayed->IsActive());

    // The fallback goes with its scene; handles switch to the new one.
    auto oldFallback = ReusableCache::Fallback();
    // Unloading the scene destroys the fallback while a handle that has used it is still around.
    engine::SceneManager::UnloadScene(*oldFallback->GetGameObject()->GetScene());
    auto next = mine.SpawnItem({});
    EXPECT_TRUE(next);
    EXPECT_TRUE(ReusableCache::Fallback());
    EXPECT_FALSE(ReusableCache::Fallback() == oldFallback);
}

TEST(ReusableCache, TheCacheStackIsCheckedWhenPopped) {
    engine::TestWorld world;
    auto outer = GameObject::Create("outer")->AddComponent<ReusableCache>();
    auto inner = GameObject::Create("inner")->AddComponent<ReusableCache>();
    EXPECT_FALSE(ReusableCache::Current());
    EXPECT_TRUE(ReusableCache::CurrentOrFallback() == ReusableCache::Fallback());
    // The most recent push is the current cache, so the inner one hides the outer one until it is
    // popped.
    ReusableCache::PushCache(outer);
    ReusableCache::PushCache(inner);
    EXPECT_TRUE(ReusableCache::Current() == inner);
    try {
        // The argument only states which cache the caller expects on top. The top entry is removed
        // before the mismatch is reported, so the stack does not stay stuck after an error.
        ReusableCache::ControlledPopCache(outer);
        ADD_FAILURE() << "a mismatch was accepted";
    } catch (const engine::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(),
                     "Control fails while pop player from stack. (outer (ReusableCache) != inner "
                     "(ReusableCache))");
    }
    EXPECT_TRUE(ReusableCache::Current() == outer) << "popped all the same";
    ReusableCache::ControlledPopCache(outer);
    // The stack is empty by now, and popping it throws the same exception type as a mismatch.
    EXPECT_THROW(ReusableCache::ControlledPopCache(outer), engine::InvalidOperationException);
}

namespace {

// The handle is a reflected field, so it can be filled in from stored content.
class EffectHolder : public engine::Behaviour {
public:
    ReusableReference effect;
    REFLECT_DERIVED(EffectHolder, engine::Behaviour, effect)
};

}  // namespace

TEST(ReusableReference, ReadFromContentWithACurrentCacheRegistersItsTemplate) {
    engine::TestWorld world;
    engine::AssetDatabase::SetContentRoot(FOUNDATION_FIXTURES);
    // The results are not used. Both types are touched here before content that holds them is
    // loaded.
    engine::TypeOf<EffectHolder>();
    engine::TypeOf<TestEffect>();
    auto cache = GameObject::Create("level cache")->AddComponent<ReusableCache>();
    // The cache is current just while the holder loads. That window is enough for the handle to
    // register, and the pop follows at once so that nothing else picks the cache up.
    ReusableCache::PushCache(cache);
    auto holder = engine::AssetDatabase::Load<EffectHolder>("holder");
    ReusableCache::ControlledPopCache(cache);
    // Loading the effect by name must give the very object the handle refers to, because the cache
    // counts spares by template.
    auto effect = engine::AssetDatabase::Load<TestEffect>("spark");
    ASSERT_TRUE(holder->effect.ReferenceItem() == effect);
    EXPECT_EQ(cache->DisabledCount(effect), 2) << "the template waits with two spares";
    auto item = holder->effect.SpawnItem({});
    EXPECT_TRUE(item->GetTransform()->Parent() == cache->GetTransform())
        << "served by the registering cache";
}

REFLECT_DEFINE(TestEffect)
REFLECT_DEFINE(EffectHolder)
