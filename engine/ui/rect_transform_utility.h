// Conversions between screen points and rectangles. A camera of none means a screen-space
// overlay, where world space is the screen in pixels.
#pragma once
#include "engine/core/object.h"
#include "engine/math/geometry.h"
#include "engine/math/vector.h"

namespace engine {

class Camera;
class RectTransform;
class Transform;

class RectTransformUtility {
public:
    /// The point of `rect`'s plane under `screenPoint`, in its local space; false when the
    /// pointer's ray misses the plane.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                   const Vector2& screenPoint,
                                                   const Ref<Camera>& camera, Vector2& localPoint);
    /// The same point in world space.
    static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect,
                                                   const Vector2& screenPoint,
                                                   const Ref<Camera>& camera, Vector3& worldPoint);
    /// Whether `screenPoint` lies inside `rect` (minimum edges in, maximum edges out).
    static bool RectangleContainsScreenPoint(const RectTransform& rect, const Vector2& screenPoint,
                                             const Ref<Camera>& camera);
    /// The screen point of `worldPoint`: through `camera`, or its x and y without one.
    static Vector2 WorldToScreenPoint(const Ref<Camera>& camera, const Vector3& worldPoint);
    /// The ray of a screen point: the camera's, or from z -100 along +z without one.
    static Ray ScreenPointToRay(const Ref<Camera>& camera, const Vector2& screenPoint);
    /// A screen point in the local space of `target`, read off the canvas rectangle without a
    /// camera: the point's share of the screen's width and height, laid over `canvasRect`'s
    /// rectangle, then from the canvas's plane into `target` (x, y).
    static Vector2 ScreenPointToCanvasLocal(const Transform& target,
                                            const RectTransform& canvasRect,
                                            const Vector2& screenPoint);
};

}  // namespace engine
