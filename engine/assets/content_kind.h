// Kinds of content files that a module reads with a reader of its own. The module adds each kind
// from one of its units with a static ContentKind, so the asset database knows every kind from
// start-up without knowing the modules:
//     const engine::ContentKind kMixerKind("AudioMixer", ReadMixer);
#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_database.h"
#include "engine/assets/content_json.h"
#include "engine/core/json_reader.h"

namespace engine {

class ContentKind {
public:
    /// Adds the kind `name`, read by `reader` (AssetDatabase::RegisterKind).
    ContentKind(const std::string& name, AssetDatabase::KindReader reader);
};

/// A copy of the asset JSON `json` of file `key` whose "name" defaults to the file's name, for
/// readers that take the asset's name from the JSON.
nlohmann::json NamedAfterKey(const JsonReader& json, const std::string& key);

/// The reader of a kind whose assets read themselves with `T::FromJson(json)`, their "name"
/// defaulting to the file's name: `ContentKind kind("AudioClip", ReadNamed<AudioClip>)`.
template <class T>
Ref<Object> ReadNamed(const JsonReader& json, const std::string& key, ContentResolver&) {
    return T::FromJson(NamedAfterKey(json, key)).AsObject();
}

}  // namespace engine
