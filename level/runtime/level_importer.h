// Levels and pieces authored as content JSON, read into their stored form. A piece file is its
// stored fields ("$type": "Piece" or "Level"), with "_components" (or "components") mapping
// each component key, as decimal text, to the component's record: the "definition" class name
// beside the fields of that definition's data class.
//
//     {
//       "$type": "Level",
//       "gameSetup": {"$ref": "setups/house"},
//       "components": {
//         "0": {"definition": "PrefabSpawnerComponent", "position": [4, 0, 0],
//               "res": {"$ref": "templates/crate"}},
//         "1": {"definition": "PrefabSpawnerComponent", "parent": 0,
//               "res": {"$ref": "templates/lamp"}},
//         "3": {"definition": "PieceComponent", "piece": {"$ref": "pieces/room"},
//               "connections": [{"output": 2, "input": 3, "target": 1}]}
//       }
//     }
//
// Values take the content forms of the asset layer (engine/assets/content_json.h); in level
// data an element reference may also be written as its key (5) and a link table as its array
// of links. Each record is written into the tagged binary format (bytes and engine-object
// table), so that the level player reads exactly what a stored level holds. Every fault is a
// FormatException naming the file, the key and the place.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets/content_json.h"
#include "engine/core/object.h"
#include "engine/reflect/type.h"
#include "level/runtime/piece.h"

namespace engine {
class JsonReader;
}

class LevelImporter {
public:
    /// Component keys run from 0 to this bound.
    static constexpr int32_t kMaxComponentKey = (1 << 20) - 1;

    /// Makes the asset database read files whose "$type" is the name of `type` (a class
    /// derived from Piece) in the form above; "Piece" and "Level" are read so from start-up.
    static void RegisterKind(const engine::Type& type);

    /// A new asset of `type` (Piece or a class derived from it) read from `json`, named after
    /// the last part of `key`.
    static engine::Ref<Piece> Read(const engine::JsonReader& json, const std::string& key,
                                   const engine::Type& type, engine::ContentResolver& resolver);
    /// The component map written as `json` (an object keyed by component key).
    static std::shared_ptr<Piece::LevelComponentMap> ReadComponents(
        const engine::JsonReader& json, engine::ContentResolver& resolver);
};
