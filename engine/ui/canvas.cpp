/*
 * Fits the RectTransform of each live root canvas to the screen or to its camera's view, and finds
 * which canvas above an object governs its scale, sorting and event camera. The setters for mode,
 * camera, distance and scale refit at once, but only on a live root. A pass registered with the
 * player loop on first enable repeats the fit, which is how a resized screen or a moved camera is
 * noticed. In that pass a canvas's scaler runs before its fit, and the layouts are rebuilt after
 * all roots.
 */
#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/core/player_loop.h"
#include "engine/core/screen.h"
#include "engine/core/tick_list.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/detail/canvas_update.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"

REFLECT_DEFINE(engine::Canvas)

namespace engine {

namespace {

RectTransform* EnsureRect(GameObject& go) {
    if (auto* rect = dynamic_cast<RectTransform*>(go.TransformRaw())) return rect;
    return go.AddComponent<RectTransform>().Get();
}

}  // namespace

void Canvas::EngineEnable() {
    static uint64_t serial = 0;
    // Serials start at 1, so 0 means never enabled. Enabling again takes a fresh, higher number.
    _enableSerial = ++serial;
    TickListOf<Canvas>().Add(this);
    detail::EnsureCanvasUpdates();
    if (GameObject* go = Owner()) EnsureRect(*go);
    if (IsRootCanvas()) UpdateRootRect();
    Behaviour::EngineEnable();
}

void Canvas::EngineDisable() {
    TickListOf<Canvas>().Remove(this);
    Behaviour::EngineDisable();
}

void Canvas::SetRenderMode(RenderMode mode) {
    _renderMode = mode;
    // On a canvas that is not live the value is only stored; EngineEnable does the fit later.
    if (IsLive() && IsRootCanvas()) UpdateRootRect();
}

void Canvas::SetWorldCamera(const Ref<Camera>& camera) {
    _worldCamera = camera;
    if (IsLive() && IsRootCanvas()) UpdateRootRect();
}

void Canvas::SetPlaneDistance(float distance) {
    _planeDistance = distance;
    if (IsLive() && IsRootCanvas()) UpdateRootRect();
}

float Canvas::ScaleFactor() const {
    const Canvas* root = RootCanvasRaw();
    // A nested canvas keeps its own factor, but it is not used while a live canvas stands above
    // it.
    return root && root != this ? root->_scaleFactor : _scaleFactor;
}

void Canvas::SetScaleFactor(float factor) {
    // Written as a negated test so that NaN is refused too. UpdateRootRect divides by this factor.
    if (!(factor > 0.0f))
        throw ArgumentException("The canvas scale factor must be greater than 0.");
    _scaleFactor = factor;
    if (IsLive() && IsRootCanvas()) UpdateRootRect();
}

Canvas* Canvas::LiveOn(const GameObject& go) {
    for (Component* c : go.Components()) {
        auto* canvas = dynamic_cast<Canvas*>(c);
        if (canvas && canvas->IsLive()) return canvas;
    }
    return nullptr;
}

Canvas* Canvas::NearestLive(const Transform* from) {
    for (const Transform* t = from; t; t = t->ParentRaw()) {
        const GameObject* go = t->Owner();
        if (!go) break;
        if (Canvas* canvas = LiveOn(*go)) return canvas;
    }
    return nullptr;
}

Canvas* Canvas::RootCanvasRaw() const {
    // The walk does not stop at the first hit: each live canvas found higher up replaces the last,
    // so the topmost wins. Starting from this canvas means the result is never null, even without
    // an owner.
    const Canvas* root = this;
    const Transform* t = Owner() ? Owner()->TransformRaw() : nullptr;
    for (t = t ? t->ParentRaw() : nullptr; t; t = t->ParentRaw()) {
        if (const GameObject* go = t->Owner()) {
            if (Canvas* c = LiveOn(*go)) root = c;
        }
    }
    return const_cast<Canvas*>(root);
}

bool Canvas::IsRootCanvas() const { return RootCanvasRaw() == this; }

Ref<Canvas> Canvas::RootCanvas() const { return Ref<Canvas>(RootCanvasRaw()); }

const Canvas* Canvas::SortingCanvas() const {
    const Transform* t = Owner() ? Owner()->TransformRaw() : nullptr;
    if (_overrideSorting || !t) return this;
    // With A above B above C and no overrides, C passes B and gets A. If B overrides sorting, C
    // gets B. A root finds nothing above it and falls through to itself.
    for (t = t->ParentRaw(); t; t = t->ParentRaw()) {
        const GameObject* go = t->Owner();
        const Canvas* c = go ? LiveOn(*go) : nullptr;
        if (c && (c->_overrideSorting || c->IsRootCanvas())) return c;
    }
    return this;
}

Ref<Camera> Canvas::EventCamera() const {
    const Canvas* root = RootCanvasRaw();
    if (!root) root = this;
    switch (root->_renderMode) {
        case RenderMode::ScreenSpaceOverlay:
            return {};
        case RenderMode::ScreenSpaceCamera:
            return root->_worldCamera;
        case RenderMode::WorldSpace:
            return root->_worldCamera ? root->_worldCamera : Camera::Main();
    }
    return {};
}

// Finds a centre, a rotation and a world scale, then writes them so that size times scale covers
// the target. An overlay on a 1920 x 1080 screen with factor 2 gets size 960 x 540, scale 2 and
// centre (960, 540). Camera mode without a camera takes the same path.
void Canvas::UpdateRootRect() {
    GameObject* go = Owner();
    if (!go || _renderMode == RenderMode::WorldSpace) return;
    RectTransform* rect = EnsureRect(*go);
    const float s = _scaleFactor;
    Camera* camera = _renderMode == RenderMode::ScreenSpaceCamera ? _worldCamera.Get() : nullptr;
    Rect pixels(0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
    Vector3 position{pixels.width * 0.5f, pixels.height * 0.5f, 0.0f};
    Quaternion rotation = Quaternion::Identity;
    float worldScale = s;
    if (camera) {
        pixels = camera->PixelRect();
        // A view without height would divide by zero below, so the previous fit stays.
        if (!(pixels.height > 0.0f)) return;
        const Transform* ct = camera->Owner()->TransformRaw();
        position = ct->Position() + ct->Forward() * _planeDistance;
        rotation = ct->Rotation();
        // The height the camera sees at the plane: for a 60 degree view at distance 100 it is 2 *
        // 100 * tan(30°), about 115.5. Over 1080 pixels with factor 1 that gives a scale of about
        // 0.107 world units per canvas unit.
        const float worldHeight =
            camera->Orthographic()
                ? 2.0f * camera->OrthographicSize()
                : 2.0f * _planeDistance * Mathf::Tan(camera->FieldOfView() * 0.5f * Mathf::Deg2Rad);
        worldScale = worldHeight / pixels.height * s;
    }
    rect->SetAnchorMin(Vector2::Zero);
    rect->SetAnchorMax(Vector2::Zero);
    // The pivot sits in the middle because the position worked out above is the centre of the
    // view.
    rect->SetPivot({0.5f, 0.5f});
    rect->SetSizeDelta({pixels.width / s, pixels.height / s});
    rect->SetPositionAndRotation(position, rotation);
    const Transform* parent = rect->ParentRaw();
    const Vector3 parentScale = parent ? parent->LossyScale() : Vector3::One;
    // Dividing by the parent's scale cancels it: world scale 1 under a parent scaled by 2 needs
    // local scale 0.5. An axis the parent has flattened to 0 keeps the undivided value instead of
    // becoming infinite.
    auto divide = [](float a, float b) { return b != 0.0f ? a / b : a; };
    rect->SetLocalScale({divide(worldScale, parentScale.x), divide(worldScale, parentScale.y),
                         divide(worldScale, parentScale.z)});
}

void UpdateCanvasRoots() {
    TickListOf<Canvas>().ForEach([](Canvas& canvas) {
        if (!canvas.IsLive() || !canvas.IsRootCanvas()) return;
        if (auto scaler = canvas.GetComponent<CanvasScaler>(); scaler && scaler->IsLive())
            scaler->Handle();
        // Needed even after the scaler, which refits only when its factor changed; a moved camera
        // alone would otherwise be missed.
        canvas.UpdateRootRect();
    });
}

void Canvas::ForceUpdateCanvases() { detail::UpdateCanvases(); }

namespace detail {

void UpdateCanvases() {
    UpdateCanvasRoots();
    LayoutRebuilder::RebuildAll();
}

void EnsureCanvasUpdates() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    // Runs ahead of the event system's step at order 0 in the same phase, so pointer raycasts meet
    // rectangles already fitted for this frame.
    PlayerLoop::AddSystem(LoopPhase::Input, &UpdateCanvases, -50);
    PlayerLoop::AddSystem(LoopPhase::Animators, &UpdateCanvases, 1000);
}

}  // namespace detail

}  // namespace engine
