/*
 * Gathers the graphics of one canvas under a pointer and reports them as hits, topmost first.
 * Raycast numbers the live graphics below the sorting canvas in drawing order, keeps those of its
 * own canvas, then walks them from the highest number down through a chain of tests. Enabled
 * raycasters enter a tick list and leave it on disable. The two priority methods supply the keys
 * for comparing hits of different raycasters.
 */
#include "engine/ui/raycaster.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/tick_list.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"

REFLECT_DEFINE(engine::BaseRaycaster)
REFLECT_DEFINE(engine::GraphicRaycaster)

namespace engine {

namespace {

/// Numbers every live graphic below `t` in drawing order (depth first, parents before
/// children) and keeps those that belong to `own`. `above` is the nearest live canvas above
/// `t`: a graphic's canvas is the one on its own object or else that one, so the walk knows each
/// graphic's canvas without climbing the tree again.
template <class C>
void Collect(const Transform* t, const Canvas* own, const Canvas* above, int32_t& counter,
             std::vector<C>& out) {
    const GameObject* go = t->Owner();
    // An inactive object ends its whole branch here, so the graphics below it take no numbers.
    if (!go || !go->ActiveInHierarchy()) return;
    const Canvas* here = Canvas::LiveOn(*go);
    if (!here) here = above;
    for (Component* c : go->Components()) {
        auto* graphic = dynamic_cast<Graphic*>(c);
        if (!graphic || !graphic->IsLive()) continue;
        // Graphics of other canvases use up numbers too, which keeps depths comparable between
        // raycasters under one sorting canvas. With an own graphic, one on a nested canvas and
        // another own graphic, this list gets depths 0 and 2.
        const int32_t depth = counter++;
        if (here == own) out.push_back({graphic, depth});
    }
    for (const Transform* child : t->ChildrenRaw()) Collect(child, own, here, counter, out);
}

/// An overlay, or a camera-mode canvas without a camera, which draws like one.
bool DrawsAsOverlay(const Canvas& root) {
    return root.GetRenderMode() == RenderMode::ScreenSpaceOverlay ||
           (root.GetRenderMode() == RenderMode::ScreenSpaceCamera && !root.WorldCamera());
}

}  // namespace

void BaseRaycaster::EngineEnable() {
    TickListOf<BaseRaycaster>().Add(this);
    UIBehaviour::EngineEnable();
}

void BaseRaycaster::EngineDisable() {
    TickListOf<BaseRaycaster>().Remove(this);
    UIBehaviour::EngineDisable();
}

Ref<Canvas> GraphicRaycaster::GetCanvas() const { return GetComponent<Canvas>(); }

Ref<Camera> GraphicRaycaster::EventCamera() const {
    auto canvas = GetCanvas();
    return canvas ? canvas->EventCamera() : Ref<Camera>();
}

int32_t GraphicRaycaster::SortOrderPriority() const {
    auto canvas = GetCanvas();
    if (canvas && DrawsAsOverlay(*canvas->RootCanvasRaw()))
        return canvas->SortingCanvas()->SortingOrder();
    return BaseRaycaster::SortOrderPriority();
}

// The serial is the root's, while SortOrderPriority reads the sorting canvas, so nested canvases
// of one overlay root tie here.
int64_t GraphicRaycaster::RenderOrderPriority() const {
    auto canvas = GetCanvas();
    if (!canvas) return BaseRaycaster::RenderOrderPriority();
    const Canvas* root = canvas->RootCanvasRaw();
    if (!DrawsAsOverlay(*root)) return BaseRaycaster::RenderOrderPriority();
    return static_cast<int64_t>(root->EnableSerial());
}

void GraphicRaycaster::Raycast(const PointerEventData& eventData,
                               std::vector<RaycastResult>& resultAppendList) {
    Canvas* canvas = GetCanvas().Get();
    if (!canvas || !canvas->IsLive() || !IsActive()) return;
    const Ref<Camera> camera = EventCamera();
    const Vector2 screen = eventData.position;
    if (camera) {
        // The borders 0 and 1 still count as inside the camera's view.
        const Vector3 viewport = camera->ScreenToViewportPoint({screen.x, screen.y, 0});
        if (viewport.x < 0 || viewport.x > 1 || viewport.y < 0 || viewport.y > 1) return;
    }
    const Canvas* sorting = canvas->SortingCanvas();
    const Transform* top = sorting->Owner() ? sorting->Owner()->TransformRaw() : nullptr;
    if (!top) return;
    _candidates.clear();
    int32_t counter = 0;
    // The walk starts at the sorting canvas, not at this one, so that numbering covers everything
    // drawn with it. NearestLive supplies the canvas for graphics met before a live canvas is
    // found.
    Collect(top, canvas, Canvas::NearestLive(top->ParentRaw()), counter, _candidates);

    const Ray ray = RectTransformUtility::ScreenPointToRay(camera, screen);
    std::stable_sort(_candidates.begin(), _candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.depth > b.depth; });
    const Vector3 cameraForward =
        camera ? camera->Owner()->TransformRaw()->Forward() : Vector3::Forward;
    for (const Candidate& candidate : _candidates) {
        Graphic* graphic = candidate.graphic;
        if (!graphic->IsLive() || !graphic->RaycastTarget()) continue;
        const RectTransform* rect = graphic->RectTransformRaw();
        if (!rect || !RectTransformUtility::RectangleContainsScreenPoint(*rect, screen, camera))
            continue;
        // The far plane is checked against the pivot's depth, not the point that was hit.
        if (camera && camera->WorldToScreenPoint(rect->Position()).z > camera->FarClipPlane())
            continue;
        if (!graphic->Raycast(screen, camera)) continue;
        const Vector3 forward = rect->Forward();
        // A graphic seen exactly edge-on gives 0 and is skipped as well.
        if (_ignoreReversedGraphics && Vector3::Dot(cameraForward, forward) <= 0.0f) continue;
        float distance = 0.0f;
        if (camera) {
            // Distance along the ray to the graphic's plane: from z -10 along +z to an unrotated
            // graphic at z 5 it is 15 / 1 = 15. A negative value lies behind the ray's origin.
            // Without a camera it stays 0.
            distance = Vector3::Dot(forward, rect->Position() - ray.origin) /
                       Vector3::Dot(forward, ray.direction);
            if (distance < 0.0f) continue;
        }
        RaycastResult hit;
        hit.gameObject = graphic->GetGameObject();
        hit.module = Ref<BaseRaycaster>(this);
        hit.distance = distance;
        // Hits already in the caller's list count: after three earlier ones, the first hit here
        // gets index 3.
        hit.index = static_cast<float>(resultAppendList.size());
        hit.depth = candidate.depth;
        hit.sortingLayer = sorting->SortingLayerID();
        hit.sortingOrder = sorting->SortingOrder();
        RectTransformUtility::ScreenPointToWorldPointInRectangle(*rect, screen, camera,
                                                                 hit.worldPosition);
        hit.worldNormal = -forward;
        hit.screenPosition = screen;
        resultAppendList.push_back(hit);
    }
    // Drops the raw graphic pointers but keeps the capacity for the next call.
    _candidates.clear();
}

}  // namespace engine
