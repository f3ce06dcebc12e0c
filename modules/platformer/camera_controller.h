// The base of the behaviours that drive the engine camera of a level, and the look-up that gives
// each level one controller of a kind, kept in the level player's extras under its type.
#pragma once
#include "engine/core/any.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/reflect/reflect.h"
#include "engine/render/camera.h"
#include "level/runtime/level_player.h"

class ACameraController : public engine::Behaviour {
public:
    /// Controllers whose camera sits on a child of their own object (a rig) say so here.
    static constexpr bool kCameraOnChild = false;

    /// The engine camera this controller drives.
    engine::Ref<engine::Camera> camera;

    /// The level's controller of type T: the one stored in `player`'s extras under T; else the
    /// T on the main camera's object or its parents, else a new T on the main camera's object
    /// (for a T whose camera sits below it, on a new rig at the camera's place that takes the
    /// camera as its child). The answer is stored under T. Without a main camera an error is
    /// logged and none answered, and nothing is stored.
    template <class T>
    static engine::Ref<T> FindOrCreateForLevel(const engine::Ref<LevelPlayer>& player);

    REFLECT_DERIVED(ACameraController, engine::Behaviour, camera)

private:
    /// The main camera; none, with the error logged, when there is none.
    static engine::Ref<engine::Camera> MainCameraOrLog();
    /// The object a new controller goes on: the camera's own, or a new rig around it.
    static engine::Ref<engine::GameObject> NewHost(const engine::Ref<engine::Camera>& main,
                                                   bool rig);
};

template <class T>
engine::Ref<T> ACameraController::FindOrCreateForLevel(const engine::Ref<LevelPlayer>& player) {
    const engine::Any key(&engine::TypeOf<T>());
    engine::Ref<T> controller;
    if (player->TryGetExtra(key, controller) && controller) return controller;
    const engine::Ref<engine::Camera> main = MainCameraOrLog();
    if (!main) return {};
    controller = main->GetComponentInParent<T>();
    if (!controller) controller = NewHost(main, T::kCameraOnChild)->template AddComponent<T>();
    player->SetExtra(key, engine::Any(controller));
    return controller;
}
