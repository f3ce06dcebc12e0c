/*
 * Converts points between world space, the viewport (0 to 1 across the camera's rectangle) and
 * screen pixels, builds the view and projection matrices, and tests boxes against the view.
 * ViewHalfExtents supplies the view's size to the point conversions, the rays and InView. Cameras
 * join a shared list when enabled and leave it when disabled, and the static lookups read that
 * list. A camera without a transform acts as if it stood unrotated at the origin.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/tick_list.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"

REFLECT_DEFINE(engine::Camera)

namespace engine {

void Camera::EngineEnable() {
    TickListOf<Camera>().Add(this);
    Behaviour::EngineEnable();
}

void Camera::EngineDisable() {
    TickListOf<Camera>().Remove(this);
    Behaviour::EngineDisable();
}

// Clamps the edges, not the size: on a screen 800 wide, a rectangle from 0.5 to 1.5 becomes 400 to
// 800, so its width is 400.
Rect Camera::PixelRect() const {
    const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    const float xMin = Mathf::Clamp01(_rect.XMin()), xMax = Mathf::Clamp01(_rect.XMax());
    const float yMin = Mathf::Clamp01(_rect.YMin()), yMax = Mathf::Clamp01(_rect.YMax());
    return Rect::MinMaxRect(xMin * w, yMin * h, xMax * w, yMax * h);
}

int32_t Camera::PixelWidth() const { return Mathf::RoundToInt(PixelRect().width); }
int32_t Camera::PixelHeight() const { return Mathf::RoundToInt(PixelRect().height); }

// A positive _aspect overrides the shape of the pixel rectangle; a rectangle without height gives
// 1 instead of dividing by zero.
float Camera::Aspect() const {
    if (_aspect > 0.0f) return _aspect;
    const Rect r = PixelRect();
    return r.height > 0.0f ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::CameraToWorldMatrix() const {
    const Transform* t = Owner() ? Owner()->TransformRaw() : nullptr;
    const Matrix4x4 pose =
        t ? Matrix4x4::TRS(t->Position(), t->Rotation(), Vector3::One) : Matrix4x4::Identity;
    // The transform faces along its +Z, while camera space looks down -Z: a point 5 units ahead
    // gets z = -5. The pose uses unit scale, so the object's own scale does not affect the view.
    return pose * Matrix4x4::Scale({1, 1, -1});
}

Matrix4x4 Camera::WorldToCameraMatrix() const { return CameraToWorldMatrix().Inverse(); }

Matrix4x4 Camera::ProjectionMatrix() const {
    if (_orthographic) {
        const float h = _orthographicSize, w = h * Aspect();
        return Matrix4x4::Ortho(-w, w, -h, h, _near, _far);
    }
    return Matrix4x4::Perspective(_fieldOfView, Aspect(), _near, _far);
}

// Orthographic extents are in world units at every depth; perspective ones are for depth 1 and
// must be multiplied by the depth. A 90 degree field of view with aspect 2 gives {2, 1}.
Vector2 Camera::ViewHalfExtents() const {
    const float h =
        _orthographic ? _orthographicSize : Mathf::Tan(_fieldOfView * 0.5f * Mathf::Deg2Rad);
    return {h * Aspect(), h};
}

// The returned z is the distance along the camera's forward axis, positive in front, not a value
// scaled to the near and far planes.
Vector3 Camera::WorldToViewportPoint(const Vector3& position) const {
    const Transform* t = Owner() ? Owner()->TransformRaw() : nullptr;
    Vector3 local = position;
    if (t) local = Quaternion::Inverse(t->Rotation()) * (position - t->Position());
    const Vector2 half = ViewHalfExtents();
    const float depth = local.z;
    // The perspective view widens with depth. With half width 1, a point at local x = 5 and depth
    // 10 gives nx = 0.5 and viewport x = 0.75.
    const float scale = _orthographic ? 1.0f : depth;
    const float nx = local.x / (half.x * scale), ny = local.y / (half.y * scale);
    return {(nx + 1.0f) * 0.5f, (ny + 1.0f) * 0.5f, depth};
}

// Undoes WorldToViewportPoint, so z must be the depth from the camera: x = 0.75 at depth 10 with
// half width 1 leads back to local x = 5. In perspective, depth 0 gives the camera's position for
// any x and y.
Vector3 Camera::ViewportToWorldPoint(const Vector3& position) const {
    const Vector2 half = ViewHalfExtents();
    const float depth = position.z;
    const float scale = _orthographic ? 1.0f : depth;
    const Vector3 local{(position.x * 2.0f - 1.0f) * half.x * scale,
                        (position.y * 2.0f - 1.0f) * half.y * scale, depth};
    const Transform* t = Owner() ? Owner()->TransformRaw() : nullptr;
    return t ? t->Position() + t->Rotation() * local : local;
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& position) const {
    const Rect r = PixelRect();
    // A rectangle without width or height gives 0 on that axis instead of dividing by zero.
    return {r.width != 0.0f ? (position.x - r.x) / r.width : 0.0f,
            r.height != 0.0f ? (position.y - r.y) / r.height : 0.0f, position.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& position) const {
    const Rect r = PixelRect();
    return {r.x + position.x * r.width, r.y + position.y * r.height, position.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& position) const {
    return ViewportToScreenPoint(WorldToViewportPoint(position));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& position) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(position));
}

// Both kinds of ray start on the near plane. Orthographic rays all run along the camera's forward
// axis.
Ray Camera::ViewportPointToRay(const Vector3& position) const {
    const Vector3 nearPoint = ViewportToWorldPoint({position.x, position.y, _near});
    if (_orthographic) {
        const Transform* t = Owner() ? Owner()->TransformRaw() : nullptr;
        return Ray(nearPoint, t ? t->Forward() : Vector3::Forward);
    }
    const Transform* t = Owner() ? Owner()->TransformRaw() : nullptr;
    const Vector3 origin = t ? t->Position() : Vector3::Zero;
    // The line from the eye through the near point gives the direction, so _near must not be zero
    // here, or the two points would coincide.
    return Ray(nearPoint, nearPoint - origin);
}

Ray Camera::ScreenPointToRay(const Vector3& position) const {
    return ViewportPointToRay(ScreenToViewportPoint(position));
}

// Rejects a box only when all eight corners lie beyond the same plane. A box that touches the view
// is therefore kept, but one outside near an edge of the view can also pass, when no single plane
// has every corner beyond it.
bool Camera::InView(const Bounds& worldBounds) const {
    const Transform* t = Owner() ? Owner()->TransformRaw() : nullptr;
    const Quaternion toLocal = t ? Quaternion::Inverse(t->Rotation()) : Quaternion::Identity;
    const Vector3 eye = t ? t->Position() : Vector3::Zero;
    const Vector2 half = ViewHalfExtents();
    const Vector3 min = worldBounds.Min(), max = worldBounds.Max();
    // Per plane (near, far, right, left, top, bottom): the corners beyond it.
    int beyond[6] = {};
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of the corner number choose max or min per axis: corner 5 (binary 101) is
        // max.x, min.y, max.z.
        const Vector3 world{corner & 1 ? max.x : min.x, corner & 2 ? max.y : min.y,
                            corner & 4 ? max.z : min.z};
        const Vector3 local = toLocal * (world - eye);
        // In perspective the side planes pass through the eye, so the limit grows with depth.
        // Behind the eye it turns negative, which still tests against the same plane extended.
        const float sx = _orthographic ? half.x : half.x * local.z;
        const float sy = _orthographic ? half.y : half.y * local.z;
        beyond[0] += local.z < _near;
        beyond[1] += local.z > _far;
        beyond[2] += local.x > sx;
        beyond[3] += local.x < -sx;
        beyond[4] += local.y > sy;
        beyond[5] += local.y < -sy;
    }
    return std::none_of(std::begin(beyond), std::end(beyond), [](int n) { return n == 8; });
}

Ref<Camera> Camera::Main() {
    Camera* main = nullptr;
    TickListOf<Camera>().ForEach([&main](Camera& camera) {
        // ForEach keeps visiting after a match, so the check on main keeps the first tagged camera
        // in list order.
        if (!main && camera.CompareTag("MainCamera")) main = &camera;
    });
    return main ? Ref<Camera>(main) : Ref<Camera>();
}

std::vector<Ref<Camera>> Camera::AllCameras() {
    std::vector<Camera*> sorted;
    TickListOf<Camera>().ForEach([&sorted](Camera& camera) { sorted.push_back(&camera); });
    // Lower depth comes first, and the stable sort keeps list order among equals: depths 1, 0, 1
    // give the second camera, then the first, then the third.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Camera* a, const Camera* b) { return a->_depth < b->_depth; });
    std::vector<Ref<Camera>> out;
    out.reserve(sorted.size());
    for (Camera* c : sorted) out.push_back(Ref<Camera>(c));
    return out;
}

int32_t Camera::AllCamerasCount() { return static_cast<int32_t>(TickListOf<Camera>().Count()); }

}  // namespace engine
