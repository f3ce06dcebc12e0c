/*
 * Lends popups from a pool kept per level and holds them in front of the camera. Spawn notes the
 * template on the instance, and Recycle uses that note to return it to the right pool. Closing
 * only sets an end time and a callback; LateUpdate places the popup each frame and makes the call
 * once the time has come.
 */
#include "shell/overlays/world_popup_canvas.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"

REFLECT_DEFINE(WorldPopupCanvas)

std::shared_ptr<WorldPopupCanvas::CanvasManager> WorldPopupCanvas::CanvasManager::Get(
    const engine::Ref<LevelPlayer>& player) {
    std::shared_ptr<CanvasManager> manager;
    // An extra that is stored but null is replaced by a new manager.
    if (player->TryGetExtra(c_manager_key, manager) && manager) return manager;
    manager = std::make_shared<CanvasManager>(player);
    player->SetExtra(c_manager_key, manager);
    return manager;
}

engine::Ref<WorldPopupCanvas> WorldPopupCanvas::CanvasManager::Spawn(
    const engine::Ref<WorldPopupCanvas>& prefab) {
    const engine::Ref<WorldPopupCanvas> instance = _cache.Pop(prefab, _player->GetTransform());
    instance->_prefab = prefab;
    return instance;
}

void WorldPopupCanvas::CanvasManager::Recycle(const engine::Ref<WorldPopupCanvas>& instance) {
    // The template is the pool's key, so it is cleared only after the push.
    _cache.Push(instance->_prefab, instance);
    instance->_prefab = nullptr;
}

void WorldPopupCanvas::Close(const engine::Ref<LevelPlayer>& player,
                             const engine::Ref<WorldPopupCanvas>& canvas) {
    // The callback holds the shared pointer, which keeps the manager alive until the popup has
    // been given back.
    const std::shared_ptr<CanvasManager> manager = CanvasManager::Get(player);
    canvas->Close(
        [manager](const engine::Ref<WorldPopupCanvas>& popup) { manager->Recycle(popup); });
}

void WorldPopupCanvas::Awake() {
    _raycaster = GetComponent<engine::GraphicRaycaster>();
    canvas->SetRenderMode(engine::RenderMode::WorldSpace);
    canvas->SetWorldCamera(engine::Camera::Main());
}

void WorldPopupCanvas::Open(const engine::Ref<engine::Transform>& target,
                            const engine::Vector3& offset) {
    _followTarget = target;
    _offset = offset;
    GetGameObject()->SetActive(true);
    mainItem->SetState(openState);
    if (_raycaster) _raycaster->SetEnabled(true);
}

void WorldPopupCanvas::Close(CloseEnd onCloseEnd) {
    _onCloseEnd = std::move(onCloseEnd);
    // -1 names no state: the popup closes at once.
    if (closeState != -1) mainItem->SetState(closeState);
    if (_raycaster) _raycaster->SetEnabled(false);
    float duration = 0.0f;
    const engine::Ref<engine::Animator>& animator = mainItem->animator;
    if (animator && closeState != -1) {
        // A zero-length tick lets the animator enter the close state set above, so that the length
        // read next is that state's.
        animator->Update(0.0f);
        duration = animator->GetCurrentAnimatorStateInfo(0).Length();
    }
    _closeEndTime = engine::Time::TimeSeconds() + duration;
}

void WorldPopupCanvas::LateUpdate() {
    Place();
    if (_onCloseEnd && engine::Time::TimeSeconds() >= _closeEndTime) {
        // Taken out of the member before the call, since the callback may recycle the popup and a
        // new close may then store its own callback. The explicit null matters because a
        // moved-from std::function has no specified content.
        const CloseEnd onCloseEnd = std::move(_onCloseEnd);
        _onCloseEnd = nullptr;
        onCloseEnd(engine::RefTo(this));
    }
}

void WorldPopupCanvas::Place() {
    // A target gone with its object leaves the popup where it is until it closes.
    if (!_followTarget) return;
    engine::Ref<engine::Camera> camera = canvas->WorldCamera();
    if (!camera) camera = engine::Camera::Main();
    if (!camera) return;
    const engine::Vector3 p = _followTarget->TransformPoint(_offset);
    const engine::Ref<engine::Transform> eye = camera->GetTransform();
    const engine::Vector3 forward = eye->Forward();
    const engine::Ref<engine::Transform> self = GetTransform();
    self->SetRotation(engine::Quaternion::LookRotation(forward));
    if (camera->Orthographic()) {
        // Only the depth changes, so the screen position stays. With a depth of 10 and an offset
        // of 1 the popup moves back by 9.
        const float depth = engine::Vector3::Dot(forward, p - eye->Position());
        self->SetPosition(p - forward * (depth - cameraOffset));
    } else {
        // In perspective the popup slides along the line from the eye to the point. A point at (3,
        // 0, 4) from the eye with an offset of 1 gives (0.6, 0, 0.8).
        self->SetPosition(eye->Position() + (p - eye->Position()).Normalized() * cameraOffset);
    }
}
