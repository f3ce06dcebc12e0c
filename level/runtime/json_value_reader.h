// Reads authored JSON into values of registered types, by their declared types and stored
// fields, as the tagged format would hold them:
// - numbers, booleans and strings as themselves (integers checked against their type's range,
//   floats finite); enumerations by value name or number;
// - records as objects of their stored fields by name (a field the type does not store is an
//   error); a value type also as an array of its stored fields in order (a vector [1, 2, 3]),
//   and a record with one stored field also as that field's value (an element reference 5);
// - arrays and lists as arrays; dictionaries as objects keyed by the key's text;
// - engine objects as {"$ref": "key"}, found by the resolver; null for none.
// Every failure is a FormatException naming the place ("<path>: <problem>").
#pragma once
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/core/json_reader.h"
#include "engine/core/object.h"
#include "engine/reflect/type.h"

class JsonValueReader {
public:
    /// The engine object that `key` names, expected to be of `type`; none when there is none.
    using Resolver = std::function<engine::Ref<engine::Object>(const std::string& key,
                                                               const engine::Type& type)>;
    /// Reads one value of `type` into `slot` in place of the general rule.
    using Custom = std::function<void(JsonValueReader& reader, const engine::JsonReader& json,
                                      void* slot, int depth)>;

    /// JSON nests at most this deep.
    static constexpr int kMaxDepth = 128;

    explicit JsonValueReader(Resolver resolver) : _resolver(std::move(resolver)) {}

    /// Reads `json` into `slot`, a slot of `type`.
    void Read(const engine::JsonReader& json, const engine::Type& type, void* slot, int depth = 0);
    /// Reads the members of the JSON object `json` into the stored fields of `object`, a record
    /// of `type` (the record itself, not its slot); keys in `skipped` are left alone.
    void ReadFields(const engine::JsonReader& json, const engine::Type& type, void* object,
                    int depth = 0, std::initializer_list<std::string_view> skipped = {});

    /// Reads values of `type` with `custom` (every reader of the process).
    static void SetCustom(const engine::Type& type, Custom custom);

private:
    void ReadRecord(const engine::JsonReader& json, const engine::Type& type, void* slot,
                    int depth);
    void ReadContainer(const engine::JsonReader& json, const engine::Type& type, void* slot,
                       int depth);
    void ReadDictionary(const engine::JsonReader& json, const engine::Type& type, void* slot,
                        int depth);
    void ReadObjectReference(const engine::JsonReader& json, const engine::Type& type, void* slot);
    static std::unordered_map<const engine::Type*, Custom>& Customs();

    Resolver _resolver;
};
