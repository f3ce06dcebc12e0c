// The intro scene: its video plays while the next scene waits loaded, and whichever way the
// video ends, the next scene takes over.
#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/assets/scene_loader.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/test_world.h"
#include "engine/core/transform.h"
#include "engine/render/sprite_renderer.h"
#include "shell/intro/intro_scene_manager.h"

namespace {

using engine::Ref;

// Runs the intro scene on a world whose frames last 0.25 s, so each test counts time in whole
// steps. The scene is loaded and its manager found before every test. The world is declared ahead
// of the manager reference, so it exists when the constructor body loads the scene and is
// destroyed after that reference.
class Intro : public ::testing::Test {
protected:
    Intro() {
        engine::AssetDatabase::SetContentRoot(SHELL_INTRO_FIXTURES);
        engine::SceneLoader::LoadScene("scenes/Intro");
        manager = engine::Object::FindObjectsOfType<IntroSceneManager>().front();
    }

    // Both halves are needed: the next scene must be the active one, and the intro's manager must
    // be gone with its own scene.
    static bool InMainScene() {
        return engine::SceneManager::GetActiveScene().BuildIndex() == 1 &&
               engine::Object::FindObjectsOfType<IntroSceneManager>().empty();
    }

    engine::TestWorld world{0.25f};
    Ref<IntroSceneManager> manager;
};

TEST_F(Intro, TheLoadedSceneWaitsForTheEndOfTheClip) {
    world.Step();
    ASSERT_TRUE(manager->loadSceneOp);
    EXPECT_EQ(manager->loadSceneOp->Progress(), 0.9f) << "loaded first, held back";
    // That makes four steps, yet the clip stands at 0.75 s: the first step does not count towards
    // it, so the fifth reaches 1 s.
    world.Step(3);
    EXPECT_FALSE(InMainScene()) << "0.75 s of a 1 s clip";
    world.Step();
    EXPECT_TRUE(InMainScene());
}

TEST_F(Intro, AVideoThatCannotPlayHandsOverAtOnce) {
    const struct {
        const char* what;
        bool removePlayer;
    } cases[] = {{"a player without a clip", false}, {"no video player", true}};
    for (const auto& c : cases) {
        // Each case needs its own world and a newly loaded scene, because the case before it has
        // already handed over.
        engine::TestWorld fresh(0.25f);
        engine::SceneLoader::LoadScene("scenes/Intro");
        manager = engine::Object::FindObjectsOfType<IntroSceneManager>().front();
        if (c.removePlayer) {
            manager->introVideoPlayer = nullptr;
        } else {
            manager->introVideoPlayer->SetClip(nullptr);
            manager->introVideoPlayer->Play();
        }
        // Capturing starts after Play, so the single warning expected below has to come from the
        // step itself.
        engine::LogCapture log;
        fresh.Step();
        EXPECT_TRUE(InMainScene()) << c.what;
        EXPECT_EQ(log.Count(engine::LogType::Warning), 1u) << c.what;
    }
}

TEST_F(Intro, AFailedClipShowsTheFallbackPictureForItsTimeThenHandsOver) {
    // This picture is what delays the handover; without one, the test above leaves in the very
    // first step.
    manager->fallbackImage = engine::Sprite::Create({0, 0, 64, 64});
    manager->introVideoPlayer->SetClip(nullptr);
    manager->introVideoPlayer->Play();
    engine::LogCapture log;
    world.Step();
    EXPECT_TRUE(
        log.Contains("[VideoPlayer] Play Movie Error: The video player has no clip to play."));
    const Ref<engine::GameObject> picture = engine::GameObject::Find("Fallback Image");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetTransform()->Parent(), manager->GetTransform());
    EXPECT_EQ(picture->GetTransform()->LocalPosition(), engine::Vector3(0, 0, 0));
    EXPECT_EQ(picture->GetComponent<engine::SpriteRenderer>()->Sprite(), manager->fallbackImage);
    world.Step(7);
    EXPECT_FALSE(InMainScene()) << "1.75 s of the picture's 2 s";
    // The picture appeared in the first step, so these frames bring it to 9 x 0.25 = 2.25 s, one
    // frame past its 2 s.
    world.Step(2);
    EXPECT_TRUE(InMainScene());
}

}  // namespace
