// CanvasScaler: sets the scale factor of the root canvas on its object from the screen, so
// that a layout made for a reference resolution fits every screen.
#pragma once
#include "engine/math/vector.h"
#include "engine/ui/ui_behaviour.h"

namespace engine {

class CanvasScaler : public UIBehaviour {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
    enum class Unit { Centimeters, Millimeters, Inches, Points, Picas };

    ScaleMode UiScaleMode() const { return _scaleMode; }
    void SetUiScaleMode(ScaleMode mode) { _scaleMode = mode; }
    /// The factor of ConstantPixelSize; 1 by default.
    float ScaleFactor() const { return _scaleFactor; }
    void SetScaleFactor(float factor) { _scaleFactor = factor; }
    /// The resolution the layout was made for (ScaleWithScreenSize); 800 x 600 by default.
    const Vector2& ReferenceResolution() const { return _referenceResolution; }
    void SetReferenceResolution(const Vector2& resolution) { _referenceResolution = resolution; }
    ScreenMatchMode GetScreenMatchMode() const { return _matchMode; }
    void SetScreenMatchMode(ScreenMatchMode mode) { _matchMode = mode; }
    /// 0 matches the width, 1 the height, between them a blend in log space.
    float MatchWidthOrHeight() const { return _match; }
    void SetMatchWidthOrHeight(float match) { _match = match; }
    float ReferencePixelsPerUnit() const { return _referencePixelsPerUnit; }
    void SetReferencePixelsPerUnit(float value) { _referencePixelsPerUnit = value; }
    Unit PhysicalUnit() const { return _physicalUnit; }
    void SetPhysicalUnit(Unit unit) { _physicalUnit = unit; }
    float FallbackScreenDPI() const { return _fallbackScreenDpi; }
    void SetFallbackScreenDPI(float dpi) { _fallbackScreenDpi = dpi; }
    float DefaultSpriteDPI() const { return _defaultSpriteDpi; }
    void SetDefaultSpriteDPI(float dpi) { _defaultSpriteDpi = dpi; }

    /// The scale factor this scaler gives for the current screen.
    float ComputeScaleFactor() const;
    /// Applies the scale factor to the root canvas on this object (nothing for other canvases).
    void Handle();

private:
    ScaleMode _scaleMode = ScaleMode::ConstantPixelSize;
    float _scaleFactor = 1.0f;
    Vector2 _referenceResolution{800.0f, 600.0f};
    ScreenMatchMode _matchMode = ScreenMatchMode::MatchWidthOrHeight;
    float _match = 0.0f;
    float _referencePixelsPerUnit = 100.0f;
    Unit _physicalUnit = Unit::Points;
    float _fallbackScreenDpi = 96.0f;
    float _defaultSpriteDpi = 96.0f;

    REFLECT_MEMBER_ENUM(ScaleMode, ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize)
    REFLECT_MEMBER_ENUM(ScreenMatchMode, MatchWidthOrHeight, Expand, Shrink)
    REFLECT_MEMBER_ENUM(Unit, Centimeters, Millimeters, Inches, Points, Picas)
    REFLECT_DERIVED(CanvasScaler, UIBehaviour, SERIALIZED(_scaleMode), SERIALIZED(_scaleFactor),
                    SERIALIZED(_referenceResolution), SERIALIZED(_matchMode), SERIALIZED(_match),
                    SERIALIZED(_referencePixelsPerUnit), SERIALIZED(_physicalUnit),
                    SERIALIZED(_fallbackScreenDpi), SERIALIZED(_defaultSpriteDpi))
};

}  // namespace engine
