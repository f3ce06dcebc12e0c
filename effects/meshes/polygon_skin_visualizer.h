// PolygonVisualizer: the sprite skin of level polygons as an authored asset. A skin has up to
// three sections, each drawn with its own material: the fill of the interior, the wall band
// from depth 0 to the polygon's height along its outline, and the edge of sprite strips along
// the outline with corner sprites where it turns. Each section is a mesh on its own renderer,
// or all three are sub-meshes of one mesh when the visualizer joins them.
#pragma once
#include "engine/core/array.h"
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"

class PolygonVisualizer : public engine::Object {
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
