// Graphic: something a canvas draws, and a target of pointer hits. Headless, it draws nothing;
// its colour and the dirty marks are kept for tests and for the layout.
#pragma once
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/ui/ui_behaviour.h"

namespace engine {

class Camera;
class Canvas;

class Graphic : public UIBehaviour {
public:
    const Color& GetColor() const { return _color; }
    virtual void SetColor(const Color& color) { _color = color; }
    /// Whether pointer hits stop at this graphic; true by default.
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool value) { _raycastTarget = value; }
    /// The nearest enabled canvas on this object or above; none outside a canvas.
    Ref<Canvas> GetCanvas() const;
    Canvas* CanvasRaw() const;

    /// Whether a pointer at `screenPoint` may hit this graphic: false when a raycast filter on
    /// the way up (a canvas group among them) refuses it; the walk stops above a canvas that
    /// overrides sorting.
    virtual bool Raycast(const Vector2& screenPoint, const Ref<Camera>& eventCamera);

    /// Marks the geometry, the material or the layout as needing an update.
    virtual void SetVerticesDirty() { _verticesDirty = true; }
    virtual void SetMaterialDirty() { _materialDirty = true; }
    virtual void SetLayoutDirty();
    void SetAllDirty() {
        SetLayoutDirty();
        SetVerticesDirty();
        SetMaterialDirty();
    }
    /// Brings the geometry up to date (clears the dirty marks).
    virtual void Rebuild() {
        _verticesDirty = false;
        _materialDirty = false;
    }
    bool IsVerticesDirty() const { return _verticesDirty; }
    /// Sizes the rectangle to the content's natural size (nothing for plain graphics).
    virtual void SetNativeSize() {}
    /// Fades headless at once: the colour (or only its alpha) becomes the target.
    void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

private:
    Color _color = Color::White;
    bool _raycastTarget = true;
    bool _verticesDirty = true;
    bool _materialDirty = true;

    REFLECT_DERIVED(Graphic, UIBehaviour, SERIALIZED(_color), SERIALIZED(_raycastTarget))
};

}  // namespace engine
