// PolygonVisualizer: the sprite skin of level polygons as an authored asset. A skin has up to
// three sections, each drawn with its own material: the fill of the interior, the wall band
// from depth 0 to the polygon's height along its outline, and the edge of sprite strips along
// the outline with corner sprites where it turns. Each section is a mesh on its own renderer,
// or all three are sub-meshes of one mesh when the visualizer joins them.
//
// Drawing goes through the process-wide PolygonCalculator (polygon_calculator.h): main thread
// only.
#pragma once
#include <memory>

#include "engine/core/array.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "level/components/polygon_model.h"

class PolygonVisualizer : public engine::Object, public IPolygonVisualizer {
public:
    using Sprites = engine::Array<engine::Ref<engine::Sprite>>;

    /// No material, no section.
    engine::Ref<engine::Material> edgeMaterial;
    engine::Ref<engine::Material> fillMaterial;
    engine::Ref<engine::Material> wallMaterial;
    /// How far edge and corner sprites are pushed outward, as a share of the sprite's size.
    float topEdgeOffset = 0.0f;
    float leftEdgeOffset = 0.0f;
    float rightEdgeOffset = 0.0f;
    float bottomEdgeOffset = 0.0f;
    /// Edge sprite variants per edge direction.
    Sprites topEdgeSprites = nullptr;
    Sprites leftEdgeSprites = nullptr;
    Sprites rightEdgeSprites = nullptr;
    Sprites bottomEdgeSprites = nullptr;
    /// Outer (convex) corner variants.
    Sprites topLeftCornerSprites = nullptr;
    Sprites topRightCornerSprites = nullptr;
    Sprites bottomLeftCornerSprites = nullptr;
    Sprites bottomRightCornerSprites = nullptr;
    /// Inner (concave) corner variants.
    Sprites topInnerLeftCornerSprites = nullptr;
    Sprites topInnerRightCornerSprites = nullptr;
    Sprites bottomInnerLeftCornerSprites = nullptr;
    Sprites bottomInnerRightCornerSprites = nullptr;
    /// Scale of every sprite size and of the fill texture (ignored below 0.0001).
    float globalScale = 1.0f;
    /// The least stretch of an edge run's sprites.
    float edgeSpriteMinimumStretchValue = 0.5f;
    /// Rotation of the fill texture, degrees.
    float innerTextureUVAngle = 0.0f;
    float innerTextureScale = 1.0f;
    /// Depth offset of the edge section.
    float edgeZOffset = -0.02f;
    /// Shorter edge runs are dropped and their corners merged.
    float minimumEdgeDrawLength = 0.0f;
    /// Corners whose angle lies outside [minimum, maximum] get no corner sprite.
    float minimumCornerAngle = 0.0f;
    float maximumCornerAngle = 180.0f;
    bool calculateNormals = false;
    bool calculateTangents = false;
    /// One mesh with a sub-mesh per section instead of one mesh per section.
    bool joinInnerOuterAndWallMeshesIntoOneObject = false;

    /// A new "PolygonInstance" object under `parent` at local `offset` and `rotation`, showing
    /// `polygons` tinted with `color`; `final` is not read.
    std::shared_ptr<IPolygonRenderer> Visualize(engine::Array<Polygon>& polygons,
                                                const engine::Vector3& offset,
                                                const engine::Quaternion& rotation, bool final,
                                                const engine::Ref<engine::Transform>& parent,
                                                const engine::Color& color) override;
    /// Redraws `polygons` into `renderer` with its colour when it is one of this skin's
    /// instances; nothing otherwise.
    virtual void UpdateVisuals(const std::shared_ptr<IPolygonRenderer>& renderer,
                               const engine::Array<Polygon>& polygons);
    /// The edge material's main texture, as the editor previews the skin.
    engine::Ref<engine::Texture> EditorVisual() const;

    REFLECT_DERIVED(PolygonVisualizer, engine::Object, edgeMaterial, fillMaterial, wallMaterial,
                    topEdgeOffset, leftEdgeOffset, rightEdgeOffset, bottomEdgeOffset,
                    topEdgeSprites, leftEdgeSprites, rightEdgeSprites, bottomEdgeSprites,
                    topLeftCornerSprites, topRightCornerSprites, bottomLeftCornerSprites,
                    bottomRightCornerSprites, topInnerLeftCornerSprites, topInnerRightCornerSprites,
                    bottomInnerLeftCornerSprites, bottomInnerRightCornerSprites, globalScale,
                    edgeSpriteMinimumStretchValue, innerTextureUVAngle, innerTextureScale,
                    edgeZOffset, minimumEdgeDrawLength, minimumCornerAngle, maximumCornerAngle,
                    calculateNormals, calculateTangents, joinInnerOuterAndWallMeshesIntoOneObject)
};
