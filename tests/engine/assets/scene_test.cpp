// Scenes from content: loading by name and build index, Single and Additive, objects kept across
// loads, the scene events and asynchronous loads with held activation.
#include <gtest/gtest.h>

#include "engine/assets/scene_loader.h"
#include "engine/core/transform.h"
#include "probe.h"

using namespace testing_support;
using engine::LoadSceneMode;
using engine::Scene;
using engine::SceneLoader;
using engine::SceneManager;

namespace {

// Keeps the order in which the scene lists its roots, so comparisons check the order too.
std::vector<std::string> RootNames(const Scene& scene) {
    std::vector<std::string> out;
    for (const auto& go : scene.GetRootGameObjects()) out.push_back(go->Name());
    return out;
}

}  // namespace

TEST(Scenes, LoadByNameWithBuildIndexAndInnerReferences) {
    AssetWorld world;
    EXPECT_EQ(SceneLoader::SceneCountInBuildSettings(), 2);
    // A scene is found by its short name or by its key under scenes/. An unknown name gives -1
    // here, whereas loading it throws.
    EXPECT_EQ(SceneLoader::GetBuildIndex("Second"), 1);
    EXPECT_EQ(SceneLoader::GetBuildIndex("scenes/Main"), 0);
    EXPECT_EQ(SceneLoader::GetBuildIndex("Elsewhere"), -1);

    std::vector<std::string> events;
    // Subscribed before the load, because the event is raised during LoadScene.
    SceneManager::SceneLoaded().Add(
        [&](Scene* s, LoadSceneMode) { events.push_back("loaded " + s->Name()); });
    SceneManager::SceneUnloaded().Add([&](Scene* s) { events.push_back("unloaded " + s->Name()); });

    Scene& main = SceneLoader::LoadScene("Main");
    EXPECT_EQ(main.Name(), "Main");
    EXPECT_EQ(main.BuildIndex(), 0);
    EXPECT_EQ(&SceneManager::GetActiveScene(), &main);
    EXPECT_EQ(RootNames(main), (std::vector<std::string>{"Player", "Room"}));
    // Player is the first root, so its Awake comes first; the lamp inside Room follows.
    EXPECT_EQ(Journal().front(), "player:Awake");
    EXPECT_EQ(events, (std::vector<std::string>{"loaded Main"}));

    auto player = main.GetRootGameObjects()[0]->GetComponent<AssetProbe>();
    auto room = main.GetRootGameObjects()[1];
    EXPECT_TRUE(player->target == room->GetTransform()->Find("Lamp")->GetGameObject())
        << "a reference from one root into another";
    EXPECT_EQ(room->GetTransform()->Position(), engine::Vector3(0, 0, 10));
    EXPECT_EQ(room->GetScene(), &main);
    // A nested object belongs to the scene of its root, here two levels below Room.
    EXPECT_EQ(room->GetTransform()->Find("Lamp/Bulb")->GetGameObject()->GetScene(), &main);
}

// Follows two objects of Main: `kept` is marked to stay, while `room` is not and shows what
// happens to the rest.
TEST(Scenes, SingleReplacesAdditiveAddsAndKeptObjectsStay) {
    AssetWorld world;
    SceneLoader::LoadScene(0);
    auto kept = engine::GameObject::Find("Player");
    engine::Object::DontDestroyOnLoad(kept);
    auto room = engine::GameObject::Find("Room");

    // Additive also leaves the active scene as it was, so Main stays active although Second is
    // newer.
    Scene& second = SceneLoader::LoadScene("Second", LoadSceneMode::Additive);
    EXPECT_TRUE(room) << "Additive keeps what is loaded";
    EXPECT_NE(&SceneManager::GetActiveScene(), &second);
    EXPECT_TRUE(SceneManager::GetSceneByName("Main"));

    // A scene of the same name is already loaded, yet a new one is made and the earlier one goes
    // with the rest. The reference `second` must not be used after this line.
    Scene& again = SceneLoader::LoadScene("scenes/Second");
    EXPECT_FALSE(room) << "Single unloads every other scene";
    EXPECT_FALSE(SceneManager::GetSceneByName("Main"));
    EXPECT_TRUE(kept) << "kept across loads";
    EXPECT_EQ(kept->GetScene(), &SceneManager::PersistentScene());
    EXPECT_EQ(&SceneManager::GetActiveScene(), &again);
    EXPECT_EQ(SceneManager::LoadedScenes().size(), 2u) << "the persistent scene and the new one";

    // Three different failures: an unknown name, an index beyond the two build scenes, and a file
    // that exists but is not valid. Each has to be found before the current scene is given up.
    EXPECT_THROW(SceneLoader::LoadScene("Nowhere"), engine::ArgumentException);
    EXPECT_THROW(SceneLoader::LoadScene(7), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(SceneLoader::LoadScene("bad/wrong_value"), engine::FormatException);
    EXPECT_EQ(&SceneManager::GetActiveScene(), &again) << "a failed load changes nothing";
}

TEST(Scenes, AsyncLoadHoldsAtNineTenthsUntilActivationIsAllowed) {
    AssetWorld world;
    SceneLoader::LoadScene("Second");
    auto op = SceneLoader::LoadSceneAsync(SceneLoader::GetBuildIndex("Main"));
    // Set before the first step, since otherwise the load could activate in that step.
    op->SetAllowSceneActivation(false);
    bool completed = false;
    op->AddCompleted([&](engine::AsyncOperation&) { completed = true; });
    EXPECT_FLOAT_EQ(op->Progress(), 0.0f);
    // Several steps show that the progress stays at 0.9 however long activation is held, with the
    // operation not done.
    world.Step(3);
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    EXPECT_FALSE(op->IsDone());
    // Guest comes from Second and Player from Main, so these two tell which scene is live.
    EXPECT_TRUE(engine::GameObject::Find("Guest")) << "the old scene stays while held";
    EXPECT_FALSE(engine::GameObject::Find("Player"));

    // Allowing activation does not switch scenes by itself; the next step does, and also runs the
    // callbacks.
    op->SetAllowSceneActivation(true);
    world.Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(completed);
    EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
    EXPECT_TRUE(engine::GameObject::Find("Player"));
    EXPECT_FALSE(engine::GameObject::Find("Guest"));
    bool late = false;
    // A callback added after completion runs at once, as with asset handles.
    op->AddCompleted([&](engine::AsyncOperation&) { late = true; });
    EXPECT_TRUE(late);

    // An unknown name throws from the call itself instead of giving an operation that fails later.
    EXPECT_THROW(SceneLoader::LoadSceneAsync("Nowhere"), engine::ArgumentException);
}

TEST(Scenes, UnloadSceneAsyncUnloadsAtTheEndOfTheFrame) {
    AssetWorld world;
    SceneLoader::LoadScene("Main");
    Scene& second = SceneLoader::LoadScene("Second", LoadSceneMode::Additive);
    auto op = SceneLoader::UnloadSceneAsync(second);
    // The unload is only requested so far, so the objects of the scene can still be found until
    // the step ends.
    EXPECT_TRUE(engine::GameObject::Find("Guest"));
    world.Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_FALSE(engine::GameObject::Find("Guest"));
    // Only the given scene goes; Main and its objects are untouched.
    EXPECT_TRUE(engine::GameObject::Find("Player"));
}
