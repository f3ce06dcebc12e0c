// Reading content JSON into values of registered types, field by field through the type
// registry. The forms, by declared type:
//   numbers, bool, string     JSON numbers (integers for integer types, checked for range),
//                             true/false, strings
//   enumerations              the value's name or its integer
//   value types (structs)     an object of stored fields; types whose fields are all numbers
//                             also as an array in field order (a quaternion of 3 numbers is
//                             Euler degrees; a colour of 3 is opaque) and colours as "#RRGGBB"
//                             or "#RRGGBBAA"
//   classes                   null, or an object of stored fields ("$type" may name a class
//                             derived from the declared one)
//   arrays, lists             null or a JSON array
//   dictionaries              null or a JSON object; keys are read as the key type (strings,
//                             integers or enumeration names)
//   engine objects            null, {"$ref": "key"} (an asset; a template's root or the first
//                             of its root components that fits), or {"$object": "path",
//                             "$component": "Type"} (an object of the template or scene being
//                             read; without "$component", the object or its first component
//                             that fits the declared type)
// A key names a stored field, exactly or, for a non-public one written `_name`, as `name`.
// Every fault raises FormatException "<place>: <problem>" with the JSON path of the place.
#pragma once
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/reflect/type.h"

namespace engine {

class JsonReader;

/// Where references in content JSON lead.
class ContentResolver {
public:
    virtual ~ContentResolver() = default;
    /// The asset under `key`, for {"$ref": key}; fails at `place` when there is none.
    virtual Ref<Object> Asset(const std::string& key, const JsonReader& place) = 0;
    /// The object at `path` in the template or scene being read, for {"$object": path}; fails
    /// at `place` when there is none or when no template or scene is being read.
    virtual Ref<GameObject> LocalObject(const std::string& path, const JsonReader& place) = 0;
    /// The asset of the file being read exists now, not yet filled in: references to the file
    /// lead to it from here on (so that assets may refer to each other).
    virtual void Began(const Ref<Object>& asset) {}
};

class ContentJson {
public:
    /// Reads `json` as a value of declared `type` into `slot`, a slot of that type.
    static void ReadValue(const Type& type, void* slot, const JsonReader& json,
                          ContentResolver& resolver);
    /// Reads the keys of the object `json` into the stored fields of `record`, an object of
    /// `type` as the slot operation `object` gives it; the keys in `skip` are left out, every
    /// other key must name a stored field. Runs the record's OnAfterDeserialize afterwards; an
    /// argument error it raises fails at the record's place.
    static void ReadFields(const Type& type, void* record, const JsonReader& json,
                           ContentResolver& resolver, std::span<const std::string_view> skip = {});
    static void ReadFields(const Type& type, void* record, const JsonReader& json,
                           ContentResolver& resolver,
                           std::initializer_list<std::string_view> skip) {
        ReadFields(type, record, json, resolver,
                   std::span<const std::string_view>(skip.begin(), skip.size()));
    }
    /// The stored field that `key` names (see above), or null.
    static const StoredField* FindStoredField(const Type& type, std::string_view key);
    /// `object` as a record of `type` at base level `level` of the type's chain.
    static void* AtLevel(const Type& type, void* record, uint32_t level);
    /// The first component of `go` (in attachment order, the Transform first) that
    /// `setObject` of `type` takes; none when none does.
    static Ref<Object> FirstFitting(const Type& type, const GameObject& go);
    /// The readable name of a type or of a C++ class.
    static std::string DisplayName(const Type& type);
    static std::string DisplayName(const std::type_info& cls);
};

}  // namespace engine
