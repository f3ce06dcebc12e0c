// Asynchronous loads and instantiations, handles, asset references and unloading.
#include <gtest/gtest.h>

#include "engine/assets/asset_reference.h"
#include "engine/core/log.h"
#include "probe.h"

using namespace testing_support;
using engine::AssetLoader;
using engine::AsyncOperationHandle;
using engine::AsyncOperationStatus;
using engine::GameObject;
using engine::Ref;

// A load only queues work: until world.Step() finishes the frame, the handle has status None and
// an empty result, and its callbacks wait.
TEST(AsyncLoads, CompleteAtTheEndOfTheFrameAndCallBackAtOnceWhenDone) {
    AssetWorld world;
    auto handle = AssetLoader::LoadAssetAsync<AssetTestSettings>("settings/other");
    EXPECT_FALSE(handle.IsDone());
    EXPECT_EQ(handle.Status(), AsyncOperationStatus::None);
    EXPECT_FALSE(handle.Result());
    std::vector<std::string> calls;
    handle.AddCompleted([&](AsyncOperationHandle<AssetTestSettings> h) {
        calls.push_back("first " + h.Result()->label);
    });
    // The untyped handle is a second view of the same operation, so a callback added through it
    // joins those of the typed one. They run in the order they were added, which the comparison
    // after the step relies on: "first other" is built from the label, and "other" is the asset's
    // name.
    engine::AsyncOperationHandle<> untyped = handle;
    untyped.AddCompleted([&](AsyncOperationHandle<> h) { calls.push_back(h.Result()->Name()); });
    EXPECT_TRUE(calls.empty());

    world.Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"first other", "other"}));
    EXPECT_TRUE(handle.IsDone());
    EXPECT_EQ(handle.Status(), AsyncOperationStatus::Succeeded);
    EXPECT_FLOAT_EQ(handle.PercentComplete(), 1.0f);

    handle.AddCompleted([&](AsyncOperationHandle<AssetTestSettings>) { calls.push_back("late"); });
    EXPECT_EQ(calls.back(), "late") << "a completed handle calls back at once";
}

// A load begun inside a completion callback is not finished in the same pass. The first step
// completes `first`, whose callback starts `second`; the next step completes `second`.
TEST(AsyncLoads, WorkStartedWhileCompletingWaitsForTheNextFrame) {
    AssetWorld world;
    // Declared ahead of the callback that assigns it, and empty until that callback has run.
    AsyncOperationHandle<> second;
    auto first = AssetLoader::LoadAssetAsync("settings/other");
    first.AddCompleted(
        [&](AsyncOperationHandle<>) { second = AssetLoader::LoadAssetAsync("audio/beep"); });
    world.Step();
    ASSERT_TRUE(second.IsValid());
    EXPECT_FALSE(second.IsDone());
    world.Step();
    EXPECT_TRUE(second.IsDone());
}

// A failed load does not throw from LoadAssetAsync. The failure is kept in the handle, and the
// completion callbacks still run.
TEST(AsyncLoads, FailuresAreReportedAsFailed) {
    AssetWorld world;
    engine::LogCapture log;
    // Three separate causes: a key without an asset, an asset of another type, and a file whose
    // content does not fit its type.
    auto missing = AssetLoader::LoadAssetAsync("settings/none");
    auto wrongType = AssetLoader::LoadAssetAsync<engine::AudioClip>("settings/other");
    auto bad = AssetLoader::LoadAssetAsync("bad/wrong_value");
    int completions = 0;
    missing.AddCompleted([&](AsyncOperationHandle<>) { ++completions; });
    wrongType.AddCompleted([&](AsyncOperationHandle<engine::AudioClip>) { ++completions; });
    bad.AddCompleted([&](AsyncOperationHandle<>) { ++completions; });
    world.Step();
    EXPECT_EQ(completions, 3);
    // `wrongType` is a handle of another C++ type, so it cannot share this list of pointers and is
    // checked after the loop.
    for (auto* h : {&missing, &bad}) {
        EXPECT_TRUE(h->IsDone());
        EXPECT_EQ(h->Status(), AsyncOperationStatus::Failed);
        EXPECT_FALSE(h->Result());
        EXPECT_TRUE(h->OperationException());
    }
    EXPECT_EQ(wrongType.Status(), AsyncOperationStatus::Failed);
    EXPECT_TRUE(log.Contains("bad/wrong_value.json: AssetTestSettings.count: expected an integer"));
}

// Both handles point at one asset and each counts as a hold. Releasing `a` leaves one hold,
// releasing `b` leaves none, and the asset is unloaded at that moment, without waiting for a step.
TEST(AsyncLoads, TheLastReleaseUnloadsAnAssetLoadedOnlyThroughHandles) {
    AssetWorld world;
    auto a = AssetLoader::LoadAssetAsync<AssetTestSettings>("settings/other");
    auto b = AssetLoader::LoadAssetAsync<AssetTestSettings>("settings/other");
    world.Step();
    // This Ref is not a hold: it turns false once the asset is unloaded, which is how the test
    // sees the unloading.
    const Ref<AssetTestSettings> asset = a.Result();
    ASSERT_TRUE(asset);
    EXPECT_TRUE(b.Result() == asset);
    a.Release();
    EXPECT_FALSE(a.IsValid());
    EXPECT_FALSE(a.Result());
    EXPECT_TRUE(asset) << "still held by the second handle";
    b.Release();
    // Releasing a handle that was already released has to be harmless.
    b.Release();
    EXPECT_FALSE(asset) << "unloaded with its last hold";
    // settings/other refers to settings/basic, which it loaded on its own: that one stays.
    EXPECT_TRUE(engine::AssetDatabase::Load<AssetTestSettings>("settings/basic"));
}

// A direct load keeps the asset whatever its handles do, so letting go of the only handle unloads
// nothing here.
TEST(AsyncLoads, AssetsLoadedDirectlyStayAfterTheirHandlesAreReleased) {
    AssetWorld world;
    auto direct = engine::AssetDatabase::Load("audio/beep");
    auto handle = AssetLoader::LoadAssetAsync("audio/beep");
    world.Step();
    handle.Release();
    EXPECT_TRUE(direct);
}

TEST(AsyncLoads, InstantiateAsyncMakesAnInstanceThatStartsNextFrame) {
    AssetWorld world;
    auto parent = GameObject::Create("Parent");
    auto handle = AssetLoader::InstantiateAsync("templates/lamp", parent->GetTransform());
    // The instance does not exist before the step, so no callback has been heard yet.
    EXPECT_TRUE(Journal().empty());
    world.Step();
    ASSERT_EQ(handle.Status(), AsyncOperationStatus::Succeeded);
    const Ref<GameObject> lamp = handle.Result();
    EXPECT_TRUE(lamp->GetTransform()->Parent() == parent->GetTransform());
    // Awake and OnEnable run in the step that completes the operation, the root's pair before the
    // child's. Start comes one frame later.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"lamp:Awake", "lamp:OnEnable", "bulb:Awake",
                                                   "bulb:OnEnable"}));
    // Emptied so that the first entry seen next belongs to the second frame.
    Journal().clear();
    world.Step();
    EXPECT_EQ(Journal().front(), "lamp:Start");

    // Only an instance made through InstantiateAsync is accepted. `parent` came from
    // GameObject::Create and gives false; the lamp gives true, is gone after the next step, and
    // its handle becomes invalid.
    EXPECT_FALSE(AssetLoader::ReleaseInstance(parent));
    EXPECT_TRUE(AssetLoader::ReleaseInstance(lamp));
    world.Step();
    EXPECT_FALSE(lamp);
    EXPECT_FALSE(handle.IsValid());

    auto failed = AssetLoader::InstantiateAsync("settings/other");
    world.Step();
    EXPECT_EQ(failed.Status(), AsyncOperationStatus::Failed) << "not a template";
}

TEST(AssetReferences, LoadByTheStoredKeyNarrowedToTheirType) {
    AssetWorld world;
    auto settings = engine::AssetDatabase::Load<AssetTestSettings>("settings/basic");
    engine::AssetReferenceTyped<AssetTestSettings> reference = settings->reference;
    EXPECT_TRUE(reference.RuntimeKeyIsValid());
    EXPECT_FALSE(reference.LoadedAsset());
    auto handle = reference.LoadAssetAsync();
    // A reference holds one load at a time. A second call throws even though the first has not
    // completed yet; EnsureLoad is the call that accepts a load already held.
    EXPECT_THROW(reference.LoadAssetAsync(), engine::InvalidOperationException);
    world.Step();
    ASSERT_TRUE(reference.LoadedAsset());
    EXPECT_EQ(reference.LoadedAsset()->label, "other");
    EXPECT_TRUE(reference.IsDone());

    // The asset exists but is no AudioClip. The mismatch shows as an empty LoadedAsset after the
    // step, not as an exception.
    engine::AssetReferenceTyped<engine::AudioClip> wrong("settings/other");
    wrong.LoadAssetAsync();
    world.Step();
    EXPECT_FALSE(wrong.LoadedAsset());

    EXPECT_TRUE(reference.EnsureLoad() == handle) << "the held load, not a second one";

    reference.ReleaseAsset();
    EXPECT_FALSE(reference.IsValid());
    const auto again = reference.EnsureLoad();
    EXPECT_TRUE(again.IsValid() && reference.OperationHandle() == again)
        << "started when none is held";
    EXPECT_FALSE(engine::AssetReference().RuntimeKeyIsValid());
}

// The inner world ends without a step, leaving its load pending. If that work outlived the reset,
// the second world's step would run the callback and `calls` would be 1.
TEST(AsyncLoads, AnEngineResetForgetsPendingWork) {
    // Declared outside both worlds because the callback refers to it and could otherwise touch a
    // dead variable.
    int calls = 0;
    {
        AssetWorld world;
        AssetLoader::LoadAssetAsync("audio/beep").AddCompleted([&](AsyncOperationHandle<>) {
            ++calls;
        });
    }
    AssetWorld world;
    world.Step();
    EXPECT_EQ(calls, 0);
}
