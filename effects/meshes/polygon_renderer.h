// PolygonRenderer: polygons held on a scene object and drawn there with a polygon skin, redrawn
// each time the behaviour is enabled.
#pragma once
#include <cstdint>
#include <memory>

#include "effects/meshes/polygon_calculator.h"
#include "effects/meshes/polygon_skin_visualizer.h"
#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/math/color.h"
#include "engine/reflect/reflect.h"
#include "level/components/polygon_model.h"

class PolygonRenderer : public engine::Behaviour {
public:
    struct Data {
        /// Stored for the tools; not read.
        int32_t subdivisionCount = 0;
        int32_t cubicness = 0;
        engine::Array<Polygon> polygons;
        engine::Ref<PolygonVisualizer> visualizer;
        engine::Color color = engine::Color::White;

        /// A visualizer is set.
        bool IsValid() const { return static_cast<bool>(visualizer); }

        REFLECT_STRUCT(PolygonRenderer::Data, subdivisionCount, cubicness, polygons, visualizer,
                       color)
    };

    Data data;

    /// Makes the instance on this object when there is none and the data is valid.
    void EnsureInstance();
    /// Draws the data's polygons with its visualizer and colour; nothing without a visualizer.
    void UpdateVisuals();
    /// The instance; none before the first draw.
    const std::shared_ptr<PolygonInstance>& Instance() const { return _polygonInstance; }

    void OnEnable() override;

private:
    std::shared_ptr<PolygonInstance> _polygonInstance;

    REFLECT_DERIVED(PolygonRenderer, engine::Behaviour, data)
};
