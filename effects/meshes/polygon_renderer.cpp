/*
 * Creates one polygon instance on first use and redraws into that same instance from then on.
 */
#include "effects/meshes/polygon_renderer.h"

REFLECT_DEFINE(PolygonRenderer::Data)
REFLECT_DEFINE(PolygonRenderer)

void PolygonRenderer::EnsureInstance() {
    if (_polygonInstance || !data.IsValid()) return;
    _polygonInstance = PolygonCalculator::Instance().CreatePolygonInstance(
        *data.visualizer, nullptr, engine::Vector3::Zero, engine::Quaternion::Identity,
        GetTransform());
}

void PolygonRenderer::UpdateVisuals() {
    if (!data.IsValid()) return;
    EnsureInstance();
    // Must come before the redraw, which takes its colour from the instance and not from the data.
    _polygonInstance->SetColor(data.color);
    data.visualizer->UpdateVisuals(_polygonInstance, data.polygons);
}

void PolygonRenderer::OnEnable() { UpdateVisuals(); }
