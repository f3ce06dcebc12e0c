// The authoring record of a set of line road pieces: the mesh and materials they are made of,
// the straight length and the turned pieces of the set. Content holds it for authoring tools;
// nothing at run time reads it.
#pragma once

#include "engine/core/array.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "modules/road/line3d_road_piece.h"

class RoadPieceGenerator : public engine::Object {
public:
    /// A turned piece of the set.
    struct RotatedPieceDefinition {
        float length = 0.0f;
        float rotation = 0.0f;
        engine::Ref<Line3DRoadPiece> piecePrefab;

        REFLECT_STRUCT(RoadPieceGenerator::RotatedPieceDefinition, length, rotation, piecePrefab)
    };

    engine::Ref<engine::Mesh> pieceMesh;
    engine::Array<engine::Ref<engine::Material>> pieceMaterials;
    float straightRoadLength = 5.0f;
    engine::Array<RotatedPieceDefinition> rotatedPieces;
    engine::Ref<Line3DRoadPiece> straightLinePrefab;
    engine::Array<engine::Ref<Line3DRoadPiece>> extraPiecePrefabs;

    REFLECT_DERIVED(RoadPieceGenerator, engine::Object, pieceMesh, pieceMaterials,
                    straightRoadLength, rotatedPieces, straightLinePrefab, extraPiecePrefabs)
};
