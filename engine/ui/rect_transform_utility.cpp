/*
 * Turns screen points into points on a rectangle's plane, and world points back into screen
 * points. The rectangle queries build on one another: a ray from the screen point meets the plane,
 * the hit is taken into local space, and that local point is tested against GetRect.
 * ScreenPointToCanvasLocal uses proportions of the screen instead of a ray.
 */
#include "engine/ui/rect_transform_utility.h"

#include "engine/core/screen.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"

namespace engine {

Vector2 RectTransformUtility::ScreenPointToCanvasLocal(const Transform& target,
                                                       const RectTransform& canvasRect,
                                                       const Vector2& screenPoint) {
    const Rect r = canvasRect.GetRect();
    // On a screen 1600 wide, x 400 is a quarter of the width; on a canvas rectangle from -400 to
    // 400 that lands at -400 + 0.25 * 800 = -200.
    const Vector2 q{r.x + screenPoint.x / static_cast<float>(Screen::Width()) * r.width,
                    r.y + screenPoint.y / static_cast<float>(Screen::Height()) * r.height};
    if (&target == &canvasRect) return q;
    const Vector3 local = target.InverseTransformPoint(canvasRect.TransformPoint({q.x, q.y, 0.0f}));
    return {local.x, local.y};
}

Ray RectTransformUtility::ScreenPointToRay(const Ref<Camera>& camera, const Vector2& screenPoint) {
    if (camera) return camera->ScreenPointToRay({screenPoint.x, screenPoint.y, 0.0f});
    return Ray({screenPoint.x, screenPoint.y, -100.0f}, Vector3::Forward);
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect,
                                                              const Vector2& screenPoint,
                                                              const Ref<Camera>& camera,
                                                              Vector3& worldPoint) {
    // Cleared first, so a miss leaves zero rather than the caller's old value.
    worldPoint = Vector3::Zero;
    const Ray ray = ScreenPointToRay(camera, screenPoint);
    // The plane passes through the pivot and turns with the rectangle, extending beyond its edges.
    // Without a camera, screen point (300, 200) meets an unrotated rectangle at z 0 after distance
    // 100.
    const Plane plane(rect.Rotation() * Vector3::Back, rect.Position());
    float distance = 0.0f;
    if (!plane.Raycast(ray, distance)) return false;
    worldPoint = ray.GetPoint(distance);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                              const Vector2& screenPoint,
                                                              const Ref<Camera>& camera,
                                                              Vector2& localPoint) {
    localPoint = Vector2::Zero;
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
    // Undoes position, rotation and scale, giving a point relative to the pivot, the same space
    // GetRect uses.
    const Vector3 local = rect.InverseTransformPoint(world);
    localPoint = {local.x, local.y};
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect,
                                                        const Vector2& screenPoint,
                                                        const Ref<Camera>& camera) {
    Vector2 local;
    // For an unrotated, unscaled 100 by 100 rectangle with a centred pivot at (300, 200), screen
    // point (340, 200) without a camera becomes (40, 0), inside -50..50.
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local) &&
           rect.GetRect().Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Ref<Camera>& camera,
                                                 const Vector3& worldPoint) {
    if (!camera) return {worldPoint.x, worldPoint.y};
    const Vector3 p = camera->WorldToScreenPoint(worldPoint);
    // The depth is dropped, so the result does not tell how far the point is from the camera.
    return {p.x, p.y};
}

}  // namespace engine
