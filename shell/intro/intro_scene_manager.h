// IntroSceneManager: the director of the intro scene. When it first runs it plays the intro video
// while the scene after the intro in the build order loads in the background with its activation
// held back; the video's end lets that scene take over (at once when it has loaded, else as soon
// as it has). A video that cannot play shows the fallback picture for a while and then hands
// over, or hands over at once without a picture, so that the intro never waits for ever.
#pragma once
#include <memory>
#include <string>

#include "engine/assets/async_operation.h"
#include "engine/core/behaviour.h"
#include "engine/core/coroutine.h"
#include "engine/reflect/reflect.h"
#include "engine/render/sprite.h"
#include "engine/video/video_player.h"

class IntroSceneManager : public engine::Behaviour {
public:
    engine::Ref<engine::VideoPlayer> introVideoPlayer;
    /// Shown when the video cannot play; may be none.
    engine::Ref<engine::Sprite> fallbackImage;
    /// Seconds of game time the fallback picture stays before the next scene takes over.
    float fallbackImageDisplaySecond = 0.0f;
    /// The load of the next scene; none before the manager first ran, or when the build order
    /// has no scene after the intro.
    std::shared_ptr<engine::AsyncOperation> loadSceneOp;

    /// Listens to the video's end and errors and starts loading the next scene, held back. An
    /// intro without a video player hands over at once; one without a next scene logs it.
    void Start() override;
    /// Lets the loaded scene take over (the video's end).
    void NextScene(engine::Ref<engine::VideoPlayer> video);
    void NextScene();
    /// Logs "[VideoPlayer] Play Movie Error: " + `message`, then shows the fallback picture when
    /// there is one, else hands over at once.
    void VideoError(engine::Ref<engine::VideoPlayer> video, std::string message);
    /// Shows the fallback picture on a child "Fallback Image" and hands over after
    /// fallbackImageDisplaySecond seconds of game time.
    void Fallback();

private:
    engine::Coroutine NextSceneAfter(float seconds);

    REFLECT_DERIVED(IntroSceneManager, engine::Behaviour, introVideoPlayer, fallbackImage,
                    fallbackImageDisplaySecond)
};
