/*
 * Connects a skin to the shared calculator, which creates the instance and fills its meshes. The
 * first draw and later redraws both end in DrawPolygons; a redraw reuses the given instance and
 * the colour stored on it, so only the polygons are passed again.
 */
#include "effects/meshes/polygon_skin_visualizer.h"

#include "effects/meshes/polygon_calculator.h"

REFLECT_DEFINE(PolygonVisualizer)

std::shared_ptr<IPolygonRenderer> PolygonVisualizer::Visualize(
    engine::Array<Polygon>& polygons, const engine::Vector3& offset,
    const engine::Quaternion& rotation, bool final, const engine::Ref<engine::Transform>& parent,
    const engine::Color& color) {
    PolygonCalculator& calculator = PolygonCalculator::Instance();
    const std::shared_ptr<PolygonInstance> instance =
        calculator.CreatePolygonInstance(*this, parent, offset, rotation, nullptr);
    // The instance keeps the colour it is drawn with, so that a redraw keeps it too. Its meshes
    // are empty yet: nothing is rewritten.
    instance->SetColor(color);
    calculator.DrawPolygons(polygons, *this, *instance, color);
    return instance;
}

void PolygonVisualizer::UpdateVisuals(const std::shared_ptr<IPolygonRenderer>& renderer,
                                      const engine::Array<Polygon>& polygons) {
    // The cast gives null for a null renderer or one of another type, and the call then leaves
    // everything as it was.
    const auto instance = std::dynamic_pointer_cast<PolygonInstance>(renderer);
    if (!instance) return;
    PolygonCalculator::Instance().DrawPolygons(polygons, *this, *instance, instance->Color());
}

engine::Ref<engine::Texture> PolygonVisualizer::EditorVisual() const {
    return edgeMaterial ? edgeMaterial->MainTexture() : engine::Ref<engine::Texture>();
}
