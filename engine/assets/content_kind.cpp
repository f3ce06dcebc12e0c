/*
 * Registers content kinds with AssetDatabase through a constructor, and copies asset JSON, adding
 * a "name" from the key only when absent.
 */
#include "engine/assets/content_kind.h"

#include <utility>

namespace engine {

ContentKind::ContentKind(const std::string& name, AssetDatabase::KindReader reader) {
    AssetDatabase::RegisterKind(name, std::move(reader));
}

nlohmann::json NamedAfterKey(const JsonReader& json, const std::string& key) {
    nlohmann::json copy = json.Value();
    if (!copy.contains("name")) copy["name"] = AssetDatabase::NameOfKey(key);
    return copy;
}

}  // namespace engine
