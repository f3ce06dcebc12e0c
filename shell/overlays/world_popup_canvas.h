// WorldPopupCanvas: a world-space canvas that floats over a point of a followed object, turned
// like the camera and kept `cameraOffset` in front of it, so it stays at the point's screen
// position and in front of the scene. Popups of a level come from per-template pools held by
// the level's CanvasManager (a level-player extra): the static Open takes one from the pool,
// the static Close lets it play its close state and then gives it back.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/raycaster.h"
#include "foundation/pools/prefab_cache.h"
#include "level/runtime/level_player.h"
#include "shell/menus/ui_item.h"

class WorldPopupCanvas : public engine::Behaviour {
public:
    /// The level-player extra that holds the level's CanvasManager.
    static constexpr const char* c_manager_key = "wrldPppCnvs";

    using CloseEnd = std::function<void(const engine::Ref<WorldPopupCanvas>&)>;

    /// The popups of one level, pooled per template under the level player.
    class CanvasManager {
    public:
        explicit CanvasManager(engine::Ref<LevelPlayer> player) : _player(std::move(player)) {}

        /// The level's manager, made and stored with the level player on first use.
        static std::shared_ptr<CanvasManager> Get(const engine::Ref<LevelPlayer>& player);
        /// A spare popup of `prefab` (activated), or a new one, under the level player.
        engine::Ref<WorldPopupCanvas> Spawn(const engine::Ref<WorldPopupCanvas>& prefab);
        /// Deactivates `instance` and keeps it as a spare of its template.
        void Recycle(const engine::Ref<WorldPopupCanvas>& instance);

    private:
        engine::Ref<LevelPlayer> _player;
        PrefabCache<WorldPopupCanvas> _cache{true, false};
    };

    /// Shows the opening and closing states.
    engine::Ref<UIItem> mainItem;
    engine::Ref<engine::Canvas> canvas;
    /// Distance kept in front of the camera.
    float cameraOffset = 1.0f;
    /// State indexes of `mainItem`; a close state of -1 closes without animation.
    int32_t openState = 0;
    int32_t closeState = -1;

    /// Opens a popup of `prefab` in `player`'s level over `offset` in `target`'s local space.
    /// InvalidCastException when the popup made is not a T.
    template <class T>
    static engine::Ref<T> Open(const engine::Ref<LevelPlayer>& player, const engine::Ref<T>& prefab,
                               const engine::Ref<engine::Transform>& target,
                               const engine::Vector3& offset);
    /// Closes `canvas` and gives it back to the level's pool once its close state has played.
    static void Close(const engine::Ref<LevelPlayer>& player,
                      const engine::Ref<WorldPopupCanvas>& canvas);

    /// Follows `offset` in `target`'s local space, shows the object and plays the open state.
    void Open(const engine::Ref<engine::Transform>& target, const engine::Vector3& offset);
    /// Plays the close state, stops taking pointers and calls `onCloseEnd` with the popup once
    /// the state's length (0 without one) of game time has passed.
    void Close(CloseEnd onCloseEnd);
    const engine::Vector3& Offset() const { return _offset; }
    void SetOffset(const engine::Vector3& offset) { _offset = offset; }

    /// Turns the canvas into a world-space one drawn by the main camera.
    void Awake() override;
    /// Places the popup, then ends a close whose time has come.
    void LateUpdate() override;

private:
    void Place();

    engine::Ref<engine::Transform> _followTarget;
    engine::Vector3 _offset;
    engine::Ref<engine::GraphicRaycaster> _raycaster;
    float _closeEndTime = 0.0f;
    CloseEnd _onCloseEnd;
    engine::Ref<WorldPopupCanvas> _prefab;

    REFLECT_DERIVED(WorldPopupCanvas, engine::Behaviour, mainItem, canvas, cameraOffset, openState,
                    closeState)
};

template <class T>
engine::Ref<T> WorldPopupCanvas::Open(const engine::Ref<LevelPlayer>& player,
                                      const engine::Ref<T>& prefab,
                                      const engine::Ref<engine::Transform>& target,
                                      const engine::Vector3& offset) {
    const engine::Ref<WorldPopupCanvas> instance = CanvasManager::Get(player)->Spawn(prefab);
    const engine::Ref<T> popup = instance.template As<T>();
    if (!popup) engine::detail::ThrowInvalidCast();
    popup->Open(target, offset);
    return popup;
}
