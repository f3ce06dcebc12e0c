// Level catalogues authored as content JSON: the catalogue's stored fields beside "levels", a
// list of entries in any order, each a world and level (and optionally a sub-level) with the
// key of its level asset; an entry without "asset" is a hole that every walk skips.
//
//     {
//       "$type": "BaseLevelSet",
//       "levels": [
//         {"world": 0, "level": 0, "asset": "levels/house"},
//         {"world": 0, "level": 1},
//         {"world": 0, "level": 2, "subLevel": 1, "asset": "levels/street"}
//       ]
//     }
//
// The entries are sorted and written into the catalogue's stored block, so that the run time
// reads exactly what a stored catalogue holds. Every fault is a FormatException naming the file
// and the place.
#pragma once
#include <string>

#include "engine/assets/content_json.h"
#include "engine/core/json_reader.h"
#include "engine/core/object.h"
#include "engine/reflect/type.h"

class LevelSetImporter {
public:
    /// Makes the asset database read files whose "$type" is the name of `type` (BaseLevelSet or
    /// a class derived from it) in the form above.
    static void RegisterKind(const engine::Type& type);
    /// A new catalogue of `type` read from `json`, named after the last part of `key`.
    static engine::Ref<engine::Object> Read(const engine::JsonReader& json, const std::string& key,
                                            const engine::Type& type,
                                            engine::ContentResolver& resolver);
};
