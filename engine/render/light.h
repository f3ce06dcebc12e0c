// Light: a light source of a kind (spot, directional, point, area, disc) with its colour,
// intensity, reach and shadows. Headless: it lights nothing, but keeps every property that game
// code and tests read.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/math/color.h"
#include "engine/reflect/reflect.h"

namespace engine {

enum class LightType { Spot = 0, Directional = 1, Point = 2, Area = 3, Disc = 4 };
REFLECT_ENUM(LightType, Spot, Directional, Point, Area, Disc)

enum class LightShadows { None = 0, Hard = 1, Soft = 2 };
REFLECT_ENUM(LightShadows, None, Hard, Soft)

/// How the light is rendered: chosen by the renderer, per pixel, or per vertex.
enum class LightRenderMode { Auto = 0, ForcePixel = 1, ForceVertex = 2 };
REFLECT_ENUM(LightRenderMode, Auto, ForcePixel, ForceVertex)

class Light : public Behaviour {
public:
    /// Point at first.
    LightType Type() const { return _type; }
    void SetType(LightType type) { _type = type; }
    /// White at first.
    const engine::Color& Color() const { return _color; }
    void SetColor(const engine::Color& color) { _color = color; }
    /// 1 at first.
    float Intensity() const { return _intensity; }
    void SetIntensity(float intensity) { _intensity = intensity; }
    /// The strength of the light's indirect (bounced) part; 1 at first.
    float BounceIntensity() const { return _bounceIntensity; }
    void SetBounceIntensity(float intensity) { _bounceIntensity = intensity; }
    /// The reach of spot and point lights in world units; 10 at first.
    float Range() const { return _range; }
    void SetRange(float range) { _range = range; }
    /// The full cone angle of a spot light in degrees; 30 at first.
    float SpotAngle() const { return _spotAngle; }
    void SetSpotAngle(float degrees) { _spotAngle = degrees; }
    /// None at first.
    LightShadows Shadows() const { return _shadows; }
    void SetShadows(LightShadows shadows) { _shadows = shadows; }
    /// Auto at first.
    LightRenderMode RenderMode() const { return _renderMode; }
    void SetRenderMode(LightRenderMode mode) { _renderMode = mode; }

private:
    LightType _type = LightType::Point;
    engine::Color _color = engine::Color::White;
    float _intensity = 1.0f;
    float _bounceIntensity = 1.0f;
    float _range = 10.0f;
    float _spotAngle = 30.0f;
    LightShadows _shadows = LightShadows::None;
    LightRenderMode _renderMode = LightRenderMode::Auto;

    REFLECT_DERIVED(Light, Behaviour, SERIALIZED(_type), SERIALIZED(_color), SERIALIZED(_intensity),
                    SERIALIZED(_bounceIntensity), SERIALIZED(_range), SERIALIZED(_spotAngle),
                    SERIALIZED(_shadows), SERIALIZED(_renderMode))
};

}  // namespace engine
