/*
 * Preloads the next scene behind the intro and releases it through NextScene, where the video's
 * end, a playback error and a missing player all lead. loadSceneOp links the two halves: Start
 * fills it with activation held back, and NextScene lifts the hold.
 */
#include "shell/intro/intro_scene_manager.h"

#include <exception>
#include <utility>

#include "engine/assets/scene_loader.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/sprite_renderer.h"

REFLECT_DEFINE(IntroSceneManager)

void IntroSceneManager::Start() {
    const auto self = std::static_pointer_cast<IntroSceneManager>(shared_from_this());
    if (introVideoPlayer) {
        // The cast picks the NextScene overload that takes the player, as the event passes one.
        introVideoPlayer->loopPointReached += engine::VideoPlayer::EventHandler::Handler::BindWeak(
            self, static_cast<void (IntroSceneManager::*)(engine::Ref<engine::VideoPlayer>)>(
                      &IntroSceneManager::NextScene));
        introVideoPlayer->errorReceived +=
            engine::VideoPlayer::ErrorEventHandler::Handler::BindWeak(
                self, &IntroSceneManager::VideoError);
    }
    // An intro at build index 0 loads scene 1.
    const int32_t next = engine::SceneManager::GetActiveScene().BuildIndex() + 1;
    try {
        loadSceneOp = engine::SceneLoader::LoadSceneAsync(next, engine::LoadSceneMode::Single);
    } catch (const std::exception& error) {
        engine::Debug::LogError(std::string("The intro has no scene after it to load: ") +
                                error.what());
        // loadSceneOp stays null here, so a later NextScene does nothing.
        return;
    }
    // Must come before the direct NextScene call below; in the other order the hold would undo the
    // release and the intro would stay.
    loadSceneOp->SetAllowSceneActivation(false);
    if (!introVideoPlayer) {
        engine::Debug::LogWarning("The intro has no video player; the next scene follows at once.");
        NextScene();
    }
}

void IntroSceneManager::NextScene(engine::Ref<engine::VideoPlayer>) { NextScene(); }

void IntroSceneManager::NextScene() {
    if (loadSceneOp) loadSceneOp->SetAllowSceneActivation(true);
}

void IntroSceneManager::VideoError(engine::Ref<engine::VideoPlayer>, std::string message) {
    engine::Debug::LogWarning("[VideoPlayer] Play Movie Error: " + message);
    if (fallbackImage) {
        Fallback();
    } else {
        NextScene();
    }
}

void IntroSceneManager::Fallback() {
    const engine::Ref<engine::GameObject> picture = engine::GameObject::Create("Fallback Image");
    picture->AddComponent<engine::SpriteRenderer>()->SetSprite(fallbackImage);
    const engine::Ref<engine::Transform> transform = picture->GetTransform();
    // Passing false keeps the local pose instead of the world one; x and y are then zeroed to
    // centre the picture on this object, with its depth kept.
    transform->SetParent(GetTransform(), false);
    transform->SetLocalPosition({0.0f, 0.0f, transform->LocalPosition().z});
    StartCoroutine(NextSceneAfter(fallbackImageDisplaySecond));
}

engine::Coroutine IntroSceneManager::NextSceneAfter(float seconds) {
    co_yield engine::WaitForSeconds(seconds);
    NextScene();
}
