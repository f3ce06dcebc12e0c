// Canvas: the root of a user-interface tree. A root canvas in a screen-space mode covers the
// screen: its RectTransform is kept at the screen's size divided by the scale factor, either
// over the screen in pixels (overlay, or camera mode without a camera) or in front of its
// camera at the plane distance. A world-space canvas is placed like any object.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "engine/render/camera.h"

namespace engine {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
REFLECT_ENUM(RenderMode, ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace)

class Canvas : public Behaviour {
public:
    /// The first live canvas on `go`; null when it has none.
    static Canvas* LiveOn(const GameObject& go);
    /// The first live canvas on the object of `from` or above it, nearest first; null when none.
    static Canvas* NearestLive(const Transform* from);

    RenderMode GetRenderMode() const { return _renderMode; }
    void SetRenderMode(RenderMode mode);
    /// The camera of camera and world-space modes; may be none.
    Ref<Camera> WorldCamera() const { return _worldCamera; }
    void SetWorldCamera(const Ref<Camera>& camera);
    /// Distance in front of the camera in camera mode; 100 by default.
    float PlaneDistance() const { return _planeDistance; }
    void SetPlaneDistance(float distance);
    /// Drawing order among root canvases (and nested ones that override sorting): higher on top.
    int32_t SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int32_t order) { _sortingOrder = order; }
    int32_t SortingLayerID() const { return _sortingLayerId; }
    void SetSortingLayerID(int32_t id) { _sortingLayerId = id; }
    /// A nested canvas that overrides sorting draws by its own sorting order.
    bool OverrideSorting() const { return _overrideSorting; }
    void SetOverrideSorting(bool value) { _overrideSorting = value; }
    /// Pixels per canvas unit of a root canvas; nested canvases answer their root's. Values of
    /// 0 or less are an argument error.
    float ScaleFactor() const;
    void SetScaleFactor(float factor);
    float ReferencePixelsPerUnit() const { return _referencePixelsPerUnit; }
    void SetReferencePixelsPerUnit(float value) { _referencePixelsPerUnit = value; }

    /// No enabled canvas above it.
    bool IsRootCanvas() const;
    Ref<Canvas> RootCanvas() const;
    Canvas* RootCanvasRaw() const;
    /// The canvas whose sorting order applies to this one (the nearest that overrides sorting,
    /// or the root).
    const Canvas* SortingCanvas() const;
    /// The camera that turns screen points into this canvas's space: none for an overlay (and
    /// camera mode without a camera), the world camera otherwise, the main camera for a
    /// world-space canvas without one.
    Ref<Camera> EventCamera() const;

    /// Brings screen-space root rectangles (with their scalers) and layouts up to date now.
    static void ForceUpdateCanvases();
    /// Grows each time a canvas is enabled: among overlays of equal order, later ones draw on top.
    uint64_t EnableSerial() const { return _enableSerial; }

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    friend void UpdateCanvasRoots();
    /// Fits a screen-space root canvas's RectTransform to the screen or its camera's view.
    void UpdateRootRect();

    RenderMode _renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> _worldCamera;
    float _planeDistance = 100.0f;
    int32_t _sortingOrder = 0;
    int32_t _sortingLayerId = 0;
    bool _overrideSorting = false;
    float _scaleFactor = 1.0f;
    float _referencePixelsPerUnit = 100.0f;
    uint64_t _enableSerial = 0;

    REFLECT_DERIVED(Canvas, Behaviour, SERIALIZED(_renderMode), SERIALIZED(_worldCamera),
                    SERIALIZED(_planeDistance), SERIALIZED(_sortingOrder),
                    SERIALIZED(_sortingLayerId), SERIALIZED(_overrideSorting),
                    SERIALIZED(_scaleFactor), SERIALIZED(_referencePixelsPerUnit))
};

}  // namespace engine
