// Camera: a view into the scene with a perspective or orthographic projection onto its part of
// the screen. Headless: it draws nothing, but answers every conversion between world, viewport
// and screen space, and Camera::Main() finds the game's main camera.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/bounds.h"
#include "engine/math/geometry.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "engine/render/render_texture.h"

namespace engine {

/// How a camera orders transparent objects for drawing: by distance to it (Perspective), by depth
/// along its view direction (Orthographic), along a custom axis, or as its projection suggests.
enum class TransparencySortMode { Default = 0, Perspective = 1, Orthographic = 2, CustomAxis = 3 };
REFLECT_ENUM(TransparencySortMode, Default, Perspective, Orthographic, CustomAxis)

class Camera : public Behaviour {
public:
    /// Vertical field of view in degrees (perspective only); 60 by default.
    float FieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees) { _fieldOfView = degrees; }
    bool Orthographic() const { return _orthographic; }
    void SetOrthographic(bool orthographic) { _orthographic = orthographic; }
    /// Half the height of the orthographic view in world units; 5 by default.
    float OrthographicSize() const { return _orthographicSize; }
    void SetOrthographicSize(float size) { _orthographicSize = size; }
    float NearClipPlane() const { return _near; }
    void SetNearClipPlane(float distance) { _near = distance; }
    float FarClipPlane() const { return _far; }
    void SetFarClipPlane(float distance) { _far = distance; }
    /// Drawing order: cameras of higher depth draw later, on top.
    float Depth() const { return _depth; }
    void SetDepth(float depth) { _depth = depth; }
    int32_t CullingMask() const { return _cullingMask; }
    void SetCullingMask(int32_t mask) { _cullingMask = mask; }
    /// The order of transparent objects; Default at first.
    TransparencySortMode SortMode() const { return _sortMode; }
    void SetSortMode(TransparencySortMode mode) { _sortMode = mode; }
    /// The texture the camera draws into; none draws to the screen. Headless, the camera only
    /// records it.
    const Ref<RenderTexture>& TargetTexture() const { return _targetTexture; }
    void SetTargetTexture(const Ref<RenderTexture>& texture) { _targetTexture = texture; }

    /// The part of the screen drawn to, normalised (0..1); the whole screen by default.
    const Rect& ViewportRect() const { return _rect; }
    void SetViewportRect(const Rect& rect) { _rect = rect; }
    /// The part of the screen drawn to, in pixels of the current screen.
    Rect PixelRect() const;
    int32_t PixelWidth() const;
    int32_t PixelHeight() const;
    /// Width over height of the pixel rectangle unless set explicitly.
    float Aspect() const;
    void SetAspect(float aspect) { _aspect = aspect; }
    /// Goes back to the aspect of the pixel rectangle.
    void ResetAspect() { _aspect = 0.0f; }

    /// World to camera space (right-handed: the camera looks along -z there).
    Matrix4x4 WorldToCameraMatrix() const;
    Matrix4x4 CameraToWorldMatrix() const;
    Matrix4x4 ProjectionMatrix() const;

    /// x, y in pixels of the screen; z the distance in front of the camera in world units.
    Vector3 WorldToScreenPoint(const Vector3& position) const;
    /// x, y normalised over the pixel rectangle; z as WorldToScreenPoint.
    Vector3 WorldToViewportPoint(const Vector3& position) const;
    /// The world point at screen (x, y) and distance z in front of the camera.
    Vector3 ScreenToWorldPoint(const Vector3& position) const;
    Vector3 ViewportToWorldPoint(const Vector3& position) const;
    Vector3 ScreenToViewportPoint(const Vector3& position) const;
    Vector3 ViewportToScreenPoint(const Vector3& position) const;
    /// The ray from the near plane through screen point (x, y) (z ignored).
    Ray ScreenPointToRay(const Vector3& position) const;
    Ray ViewportPointToRay(const Vector3& position) const;
    /// Whether some part of the world box may lie in the view volume between the clip planes:
    /// false only when all its corners lie beyond one plane of the volume, so a box near an
    /// edge of the volume may answer true without touching it.
    bool InView(const Bounds& worldBounds) const;

    /// The first enabled camera tagged "MainCamera", in the order cameras were enabled; none
    /// when there is no such camera.
    static Ref<Camera> Main();
    /// The enabled cameras, lowest depth first (enable order among equal depths).
    static std::vector<Ref<Camera>> AllCameras();
    static int32_t AllCamerasCount();

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    /// (x, y) in camera-local units at the near plane for viewport (vx, vy), per unit depth
    /// for perspective.
    Vector2 ViewHalfExtents() const;

    float _fieldOfView = 60.0f;
    bool _orthographic = false;
    float _orthographicSize = 5.0f;
    float _near = 0.3f;
    float _far = 1000.0f;
    float _depth = 0.0f;
    int32_t _cullingMask = -1;
    TransparencySortMode _sortMode = TransparencySortMode::Default;
    float _aspect = 0.0f;
    Rect _rect{0, 0, 1, 1};
    Ref<RenderTexture> _targetTexture;

    REFLECT_DERIVED(Camera, Behaviour, SERIALIZED(_fieldOfView), SERIALIZED(_orthographic),
                    SERIALIZED(_orthographicSize), SERIALIZED(_near), SERIALIZED(_far),
                    SERIALIZED(_depth), SERIALIZED(_cullingMask), SERIALIZED(_sortMode))
};

}  // namespace engine
