// Reads levels and pieces authored as JSON into their stored form. A piece is a JSON object of
// its stored fields; its "_components" member maps each component key (decimal text) to the
// component's record, written as the "definition" class name beside the fields of that
// definition's data class:
//
//     {
//       "_components": {
//         "0": {"definition": "PrefabSpawnerComponent", "position": [4, 0, 0],
//               "res": {"$ref": "templates/crate"}},
//         "3": {"definition": "PieceComponent", "piece": {"$ref": "pieces/room"},
//               "_connections": [{"output": 2, "input": 0, "target": 0}]}
//       },
//       "_connections": [],
//       "_gameSetup": {"$ref": "setups/house"}
//     }
//
// Each record is written into the tagged binary format (bytes and engine-object table), so
// that the level player reads exactly what a stored level holds. Values follow the rules of
// JsonValueReader; every failure is a FormatException naming the piece, the key and the place.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/object.h"
#include "level/runtime/json_value_reader.h"
#include "level/runtime/level.h"

class LevelImporter {
public:
    /// Component keys run from 0 to this bound.
    static constexpr int32_t kMaxComponentKey = (1 << 20) - 1;

    /// A new level named `name` read from `json`; members listed in `skipped` are left alone.
    static engine::Ref<Level> ReadLevel(const nlohmann::json& json, const std::string& name,
                                        const JsonValueReader::Resolver& resolver,
                                        std::initializer_list<std::string_view> skipped = {});
    /// A new piece named `name` read from `json`.
    static engine::Ref<Piece> ReadPiece(const nlohmann::json& json, const std::string& name,
                                        const JsonValueReader::Resolver& resolver,
                                        std::initializer_list<std::string_view> skipped = {});
    /// Fills `piece`, an object of `type` (Piece, Level or a class derived from them), from the
    /// JSON object `json`, which error messages call `path`.
    static void Read(const nlohmann::json& json, const std::string& path, const engine::Type& type,
                     Piece& piece, const JsonValueReader::Resolver& resolver,
                     std::initializer_list<std::string_view> skipped = {});

    /// Makes JSON readers read component maps in the form above; done by every call above.
    static void Register();
};
