/*
 * Turns pointer presses on the screen into clicks on clickables in the level. The location check,
 * press and release handlers all go through Raycast, which tries a physics ray first and then the
 * registered clickable nearest to the pointer. A press stores its clickable and pointer id, and
 * the release clicks only if it finds the same clickable again. Start must run first: it publishes
 * the controls under a key of the level player, where Get looks them up.
 */
#include "idle/clicks/click_controls.h"

#include <algorithm>
#include <array>
#include <limits>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "shell/menus/ui_layout.h"

REFLECT_DEFINE(ClickControls)

namespace {

// Hits beyond the buffer are not looked at.
std::array<engine::RaycastHit, ClickControls::c_hitCapacity> g_clickControlsHits;

}  // namespace

engine::Ref<ClickControls> ClickControls::Get(const engine::Ref<LevelPlayer>& player) {
    engine::Ref<ClickControls> controls;
    if (player) (void)player->TryGetExtra(std::string(c_key), controls);
    return controls;
}

void ClickControls::Register(const engine::Ref<AClickable>& clickable) {
    if (!clickable) return;
    // Compared by object identity, so registering twice keeps one entry.
    for (const auto& c : _clickables)
        if (c.RawObject() == clickable.RawObject()) return;
    _clickables.push_back(clickable);
}

void ClickControls::UnRegister(const engine::Ref<AClickable>& clickable) {
    std::erase_if(_clickables, [&](const engine::Ref<AClickable>& c) {
        return c.RawObject() == clickable.RawObject();
    });
}

void ClickControls::Start(const BaseComponent::InitArgs& initData) {
    _player = initData.player;
    if (_player) _player->SetExtra(std::string(c_key), engine::RefTo(this));
    _transform = GetComponent<engine::RectTransform>();
    // Drops earlier registrations, so clickables have to register after this.
    _clickables.clear();
    _raycaster = {};
    if (canvas) canvas->SetWorldCamera(engine::Camera::Main());
}

engine::Ref<engine::Camera> ClickControls::Camera() const {
    const engine::Ref<engine::Camera> camera = canvas ? canvas->WorldCamera() : nullptr;
    return camera ? camera : engine::Camera::Main();
}

engine::Ref<AClickable> ClickControls::Raycast(const engine::Vector2& screenPoint) {
    const float now = engine::Time::TimeSeconds();
    // Repeated queries at one time and place share a result, even an empty one. The limit is on
    // the squared distance: 1e-10 means less than 0.00001 screen units apart.
    if (_raycaster._lastTime == now &&
        (screenPoint - _raycaster._lastLocation).SqrMagnitude() < 1e-10f)
        return _raycaster._clickable;
    _raycaster._lastTime = now;
    _raycaster._lastLocation = screenPoint;
    _raycaster._clickable = CastRay(screenPoint);
    // The radius search is only a fallback; zero or a negative `mouseRadius` turns it off.
    if (!_raycaster._clickable && mouseRadius > 0.0f)
        _raycaster._clickable = NearestInRadius(screenPoint);
    return _raycaster._clickable;
}

engine::Ref<AClickable> ClickControls::CastRay(const engine::Vector2& screenPoint) const {
    const engine::Ref<engine::Camera> camera = Camera();
    if (!camera) return {};
    const engine::Ray ray = camera->ScreenPointToRay({screenPoint.x, screenPoint.y, 0.0f});
    const int32_t count = engine::Physics::RaycastNonAlloc(
        ray, g_clickControlsHits, camera->FarClipPlane() - camera->NearClipPlane(), layerMask,
        engine::QueryTriggerInteraction::Ignore);
    engine::Ref<AClickable> found;
    for (int32_t i = 0; i < count; ++i) {
        // A disabled clickable takes no clicks, and hides none behind it.
        if (AClickable::TryGet(g_clickControlsHits[i].collider, _player, found) && found->Enabled())
            break;
        // TryGet may have filled this with a disabled clickable, which would otherwise be returned
        // after the last hit.
        found = nullptr;
    }
    // The buffer outlives the call, so its used entries are cleared to leave no collider
    // references in it.
    for (int32_t i = 0; i < count; ++i) g_clickControlsHits[i] = {};
    return found;
}

engine::Ref<AClickable> ClickControls::NearestInRadius(const engine::Vector2& screenPoint) const {
    const engine::Ref<engine::Camera> camera = Camera();
    engine::Canvas* root = canvas ? canvas->RootCanvasRaw() : nullptr;
    const engine::Ref<engine::RectTransform> canvasRect =
        root ? root->GetComponent<engine::RectTransform>() : nullptr;
    if (!camera || !_transform || !canvasRect) return {};
    // Pointer, camera and clickables are all compared in this transform's local space, so
    // `mouseRadius` is in its local units.
    const engine::Vector2 pointer = UIExtensions::ToLocal(*_transform, *canvasRect, screenPoint);
    const engine::Vector3 eye =
        _transform->InverseTransformPoint(camera->GetTransform()->Position());
    engine::Ref<AClickable> nearest;
    // Starting from the radius with a strict comparison leaves out a clickable exactly at that
    // distance; on a tie the one registered first wins.
    float best = mouseRadius;
    for (const auto& clickable : _clickables) {
        if (!clickable) continue;
        const engine::Vector3 at =
            _transform->InverseTransformPoint(clickable->GetTransform()->Position());
        const float depth = eye.z - at.z;
        // A clickable level with the camera has no crossing with the plane.
        if (depth == 0.0f) continue;
        // Finds where the line from the camera to the clickable meets the local plane z = 0. With
        // the eye at (0, 0, -10) and a clickable at (4, 0, 10), depth is -20, t is 0.5 and the
        // crossing is (2, 0). A pointer at (2.5, 0) is then 0.5 away.
        const float t = eye.z / depth;
        const engine::Vector2 crossing{eye.x + t * (at.x - eye.x), eye.y + t * (at.y - eye.y)};
        const float distance = (crossing - pointer).Magnitude();
        if (distance < best) {
            best = distance;
            nearest = clickable;
        }
    }
    return nearest;
}

bool ClickControls::IsRaycastLocationValid(const engine::Vector2& screenPoint,
                                           const engine::Ref<engine::Camera>&) {
    // The result is cached, so a press at the same time and point reuses it.
    return static_cast<bool>(Raycast(screenPoint));
}

void ClickControls::OnPointerDown(const engine::PointerEvent& eventData) {
    // While one pointer holds a clickable, presses of other pointers are ignored.
    if (_pressedId != c_nullPointerId) return;
    engine::Ref<AClickable> clickable = Raycast(eventData->position);
    if (clickable && clickFilter) {
        const engine::Ref<IClickFilter> filter = clickFilter.As<IClickFilter>();
        if (filter && !filter->ShouldClick(clickable)) clickable = nullptr;
    }
    _pressedClickable = clickable;
    // A press that found nothing, or was filtered out, leaves the pointer id unset, so the next
    // press is accepted.
    if (!clickable) return;
    clickable->HandlePointerDown();
    _pressedId = eventData->pointerId;
}

void ClickControls::OnPointerUp(const engine::PointerEvent& eventData) {
    if (!_pressedClickable || eventData->pointerId != _pressedId) return;
    // Freed before the handlers run, so a new press is possible from then on.
    _pressedId = c_nullPointerId;
    const engine::Ref<AClickable> pressed = _pressedClickable;
    pressed->HandlePointerUp();
    const engine::Ref<AClickable> released = Raycast(eventData->position);
    // `pressed` is tested again after HandlePointerUp; without that, an empty reference could
    // match a release over nothing. Releasing over another clickable gives no click.
    if (pressed && released.RawObject() == pressed.RawObject()) pressed->HandleClick();
    _pressedClickable = nullptr;
}
