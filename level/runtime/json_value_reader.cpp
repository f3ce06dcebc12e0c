/*
 * Fills reflected C++ values from parsed JSON, driven by the run-time type of the destination
 * slot. One recursive dispatcher picks a registered custom reader or the routine for the type's
 * kind, and containers, dictionaries and records call it again for their parts with the depth
 * raised by one. Each nested reader carries the path to its value, so that a failure can say where
 * it happened. Values are written straight into the destination, so a failure part-way leaves what
 * was stored before it. The code relies on Fail not returning.
 */
#include "level/runtime/json_value_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "engine/core/errors.h"

using engine::JsonReader;
using engine::Type;
using engine::TypeKind;

namespace {

JsonReader Member(const JsonReader& json, const std::string& key, const nlohmann::json& value) {
    // Extends the path by the member name, so a nested failure reads like "root.items[2].speed".
    return JsonReader(value, json.Path() + "." + key);
}

JsonReader Element(const JsonReader& json, size_t index) {
    return JsonReader(json.Value()[index], json.Path() + "[" + std::to_string(index) + "]");
}

template <class N>
void StoreInteger(const JsonReader& json, void* slot) {
    const nlohmann::json& value = json.Value();
    // Holds for signed and unsigned integers but not for floating-point numbers, so 1.0 is refused
    // even though it is whole.
    if (!value.is_number_integer()) json.Fail("expected an integer");
    bool inRange;
    // The library keeps signed and unsigned integers apart, and each must be compared in its own
    // type: reading a large uint64_t as int64_t would turn it negative and spoil the check.
    if (value.is_number_unsigned()) {
        inRange = value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<N>::max());
    } else {
        const int64_t v = value.get<int64_t>();
        if constexpr (std::is_signed_v<N>) {
            inRange = v >= std::numeric_limits<N>::min() && v <= std::numeric_limits<N>::max();
        } else {
            // Positive numbers reach this branch too, because KeyValue produces signed integers: a
            // Byte key "300" arrives as signed 300 and fails against 255. The test for v >= 0 must
            // come first, since the cast would turn -1 into a huge value.
            inRange = v >= 0 && static_cast<uint64_t>(v) <= std::numeric_limits<N>::max();
        }
    }
    if (!inRange) json.Fail("the integer is out of range");
    const N n = value.is_number_unsigned() ? static_cast<N>(value.get<uint64_t>())
                                           : static_cast<N>(value.get<int64_t>());
    std::memcpy(slot, &n, sizeof(N));
}

void StoreEnum(const JsonReader& json, const Type& type, void* slot) {
    const nlohmann::json& value = json.Value();
    // A string must match a value's name exactly, including case. A number is only checked to fit
    // int32_t and may be one that the enum does not list.
    if (value.is_string()) {
        const std::string name = value.get<std::string>();
        for (const engine::EnumValue& v : type.EnumValues()) {
            if (v.name == name) {
                type.Slot().setInteger(slot, v.value);
                return;
            }
        }
        json.Fail("\"" + name + "\" is not a value of " + type.Name());
    }
    int32_t number;
    StoreInteger<int32_t>(json, &number);
    type.Slot().setInteger(slot, number);
}

// A key of a dictionary entry, given as the text of a JSON member name.
nlohmann::json KeyValue(const JsonReader& at, const Type& keyType, const std::string& text) {
    // Turns the name back into a JSON value that Read accepts for the key type. Enum keys stay
    // text and are therefore looked up by name, so "3" as an enum key is not taken as the number
    // 3.
    switch (keyType.Kind()) {
        case TypeKind::String:
        case TypeKind::Enum:
            return text;
        case TypeKind::Byte:
        case TypeKind::Int16:
        case TypeKind::UInt16:
        case TypeKind::Int32:
        case TypeKind::UInt32:
        case TypeKind::Int64: {
            int64_t number = 0;
            const char* end = text.data() + text.size();
            const auto [last, error] = std::from_chars(text.data(), end, number);
            // The whole text must be consumed, which refuses "12x", and from_chars itself refuses
            // " 12" and "+12". A number too large for int64_t sets the error code.
            if (text.empty() || error != std::errc() || last != end)
                at.Fail("\"" + text + "\" is not an integer key");
            // Narrower key types get their range check later, when Read stores this number.
            return number;
        }
        default:
            at.Fail("dictionaries keyed by " + keyType.Name() + " cannot be authored");
    }
}

}  // namespace

std::unordered_map<const Type*, JsonValueReader::Custom>& JsonValueReader::Customs() {
    // A local static is built on first use, so custom readers can be set while other static
    // objects are still being initialised.
    static std::unordered_map<const Type*, Custom> customs;
    return customs;
}

void JsonValueReader::SetCustom(const Type& type, Custom custom) {
    // Setting a reader for the same type again replaces the earlier one.
    Customs()[&type] = std::move(custom);
}

void JsonValueReader::Read(const JsonReader& json, const Type& type, void* slot, int depth) {
    // Bounds the recursion, so deeply nested input ends in an error rather than exhausting the
    // stack. A depth equal to the limit is still read.
    if (depth > kMaxDepth) json.Fail("values nest more than 128 levels deep");
    // Looked up before the kind, so a custom reader can take over any type, including kinds that
    // are otherwise refused. It receives the depth and must pass on a larger one if it calls back
    // into Read.
    if (auto custom = Customs().find(&type); custom != Customs().end()) {
        custom->second(*this, json, slot, depth);
        return;
    }
    const engine::SlotOps& ops = type.Slot();
    switch (type.Kind()) {
        case TypeKind::Bool:
            *static_cast<bool*>(slot) = json.AsBool();
            return;
        case TypeKind::Byte:
            StoreInteger<uint8_t>(json, slot);
            return;
        case TypeKind::Int16:
            StoreInteger<int16_t>(json, slot);
            return;
        case TypeKind::UInt16:
            StoreInteger<uint16_t>(json, slot);
            return;
        case TypeKind::Int32:
            StoreInteger<int32_t>(json, slot);
            return;
        case TypeKind::UInt32:
            StoreInteger<uint32_t>(json, slot);
            return;
        case TypeKind::Int64:
            StoreInteger<int64_t>(json, slot);
            return;
        case TypeKind::UInt64:
            StoreInteger<uint64_t>(json, slot);
            return;
        case TypeKind::Float:
            *static_cast<float*>(slot) = json.AsFloat();
            return;
        case TypeKind::Double: {
            // Integers are accepted here as well, so 3 reads as 3.0.
            if (!json.Value().is_number()) json.Fail("expected a number");
            const double d = json.Value().get<double>();
            if (!std::isfinite(d)) json.Fail("the number is out of range");
            *static_cast<double*>(slot) = d;
            return;
        }
        case TypeKind::String:
            *static_cast<std::string*>(slot) = json.AsString();
            return;
        case TypeKind::Enum:
            StoreEnum(json, type, slot);
            return;
        case TypeKind::EngineObject:
            ReadObjectReference(json, type, slot);
            return;
        case TypeKind::Array:
        case TypeKind::List:
            ReadContainer(json, type, slot, depth);
            return;
        case TypeKind::Dictionary:
            ReadDictionary(json, type, slot, depth);
            return;
        case TypeKind::Class:
        case TypeKind::Struct:
            ReadRecord(json, type, slot, depth);
            return;
        case TypeKind::Interface:
        case TypeKind::RootObject:
            // Such a slot names no concrete type to build, so null is the one value it can take.
            if (!json.Value().is_null()) json.Fail(type.Name() + " values cannot be authored");
            ops.setDefault(slot);
            return;
    }
}

void JsonValueReader::ReadObjectReference(const JsonReader& json, const Type& type, void* slot) {
    const nlohmann::json& value = json.Value();
    if (value.is_null()) {
        type.Slot().setDefault(slot);
        return;
    }
    // Exactly one member is required, so a reference with extra members is an error rather than
    // having them ignored.
    if (!value.is_object() || value.size() != 1 || !value.contains("$ref"))
        json.Fail("expected {\"$ref\": \"key\"} or null");
    const std::string key = json.String("$ref");
    if (!_resolver) json.Fail("references to other assets cannot be read here");
    // The resolver is given the wanted type along with the key, but its answer is still checked
    // when stored, since setObject reports whether the object fits the slot.
    engine::Ref<engine::Object> object = _resolver(key, type);
    if (!object) json.Fail("nothing is named \"" + key + "\"");
    if (!type.Slot().setObject(slot, object)) json.Fail("\"" + key + "\" is not a " + type.Name());
}

void JsonValueReader::ReadContainer(const JsonReader& json, const Type& type, void* slot,
                                    int depth) {
    const engine::SlotOps& ops = type.Slot();
    const nlohmann::json& value = json.Value();
    if (value.is_null()) {
        ops.setDefault(slot);
        return;
    }
    if (!value.is_array()) json.Fail("expected an array");
    // The slot operations count in int32_t; without this check the cast below could wrap.
    if (value.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        json.Fail("the array is too long");
    const int32_t count = static_cast<int32_t>(value.size());
    // Sized once up front, after which each element is read in place. With an elementSize of 12,
    // element 2 lies 24 bytes from the first. An empty array gives a count of 0 and the loop does
    // not run.
    auto* first = static_cast<unsigned char*>(ops.resize(slot, count));
    const Type& element = *type.ElementType();
    for (int32_t i = 0; i < count; ++i)
        Read(Element(json, static_cast<size_t>(i)), element,
             first + static_cast<size_t>(i) * ops.elementSize, depth + 1);
}

void JsonValueReader::ReadDictionary(const JsonReader& json, const Type& type, void* slot,
                                     int depth) {
    const engine::SlotOps& ops = type.Slot();
    const nlohmann::json& value = json.Value();
    if (value.is_null()) {
        ops.setDefault(slot);
        return;
    }
    json.ExpectObject();
    // Clears the dictionary first, so the result holds just the entries of this object and none
    // from before.
    ops.reset(slot, 0);
    const Type& keyType = *type.KeyType();
    const Type& valueType = *type.ValueType();
    for (const auto& [name, item] : value.items()) {
        const JsonReader entry = Member(json, name, item);
        const nlohmann::json keyJson = KeyValue(entry, keyType, name);
        // Key and value are read into temporaries of their own types and added only when both
        // succeeded, so a failing entry is not half inserted.
        engine::SlotBuffer key(keyType);
        engine::SlotBuffer element(valueType);
        Read(JsonReader(keyJson, entry.Path()), keyType, key.Get(), depth + 1);
        Read(entry, valueType, element.Get(), depth + 1);
        try {
            ops.addEntry(slot, key.Get(), element.Get());
        } catch (const engine::ArgumentException&) {
            // Different member names can give equal keys: "7" and "07" both parse to the integer
            // 7, and the second is refused here.
            entry.Fail("the key appears twice");
        }
    }
}

void JsonValueReader::ReadRecord(const JsonReader& json, const Type& type, void* slot, int depth) {
    const engine::SlotOps& ops = type.Slot();
    const nlohmann::json& value = json.Value();
    const bool isClass = type.Kind() == TypeKind::Class;
    if (value.is_null()) {
        // A class slot can be empty, but a struct is held by value and has no null state.
        if (!isClass) json.Fail("expected a value of " + type.Name());
        ops.setDefault(slot);
        return;
    }
    const std::vector<engine::StoredField>* fields = type.StoredFields();
    if (!fields) json.Fail(type.Name() + " is not a stored type");
    if (isClass) {
        if (!ops.create) json.Fail(type.Name() + " cannot be made");
        // A class needs a new object before its fields have an address, while a struct is filled
        // where it lies. In both cases, fields that the JSON object does not mention keep the
        // value they had at this point.
        ops.create(slot);
    }
    void* object = ops.object(slot);
    if (value.is_object()) {
        ReadFields(json, type, object, depth);
        return;
    }
    void* levels[Type::kMaxChain];
    levels[0] = object;
    const auto chain = type.Chain();
    // A stored field belongs to one class of the inheritance chain, and its address is taken from
    // that class's subobject, which may lie at another address than the derived object. A field at
    // level 2 is thus reached by two ToBase steps from the object.
    for (size_t i = 1; i < chain.size(); ++i) levels[i] = chain[i - 1]->ToBase(levels[i - 1]);
    auto readField = [&](const engine::StoredField& stored, const JsonReader& at) {
        Read(at, stored.field->FieldType(), stored.field->Address(levels[stored.level]), depth + 1);
    };
    // A type with a single stored field can be written as the bare value of that field: 5 fills a
    // lone integer. This comes before the array form, so [1, 2] goes whole to a lone list field
    // instead of being spread over fields.
    if (fields->size() == 1) {
        readField((*fields)[0], json);
    } else if (!isClass && value.is_array()) {
        // Values are matched to fields by position in StoredFields order, so [1, 2, 3] fills three
        // fields in turn. The counts must agree, and reordering the fields of a type changes what
        // such arrays mean.
        if (value.size() != fields->size())
            json.Fail("expected " + std::to_string(fields->size()) + " values");
        for (size_t i = 0; i < fields->size(); ++i) readField((*fields)[i], Element(json, i));
    } else {
        // Reached by classes with several fields, for which the array form is not offered, and by
        // structs given neither an object nor an array.
        json.Fail("expected an object");
    }
}

void JsonValueReader::ReadFields(const JsonReader& json, const Type& type, void* object, int depth,
                                 std::initializer_list<std::string_view> skipped) {
    json.ExpectObject();
    // Checked here too, because this routine can be entered without going through ReadRecord.
    if (!type.StoredFields()) json.Fail(type.Name() + " is not a stored type");
    void* levels[Type::kMaxChain];
    levels[0] = object;
    const auto chain = type.Chain();
    for (size_t i = 1; i < chain.size(); ++i) levels[i] = chain[i - 1]->ToBase(levels[i - 1]);
    for (const auto& [name, item] : json.Value().items()) {
        // Skipped names are passed over before the field lookup, so they raise no error even where
        // the type has no such field.
        if (std::find(skipped.begin(), skipped.end(), name) != skipped.end()) continue;
        const JsonReader at = Member(json, name, item);
        const int32_t index = type.StoredFieldIndex(name);
        // An unknown name is an error, so a misspelt field is reported instead of quietly keeping
        // its default.
        if (index < 0) at.Fail(type.Name() + " stores no field of this name");
        const engine::StoredField& stored = (*type.StoredFields())[static_cast<size_t>(index)];
        Read(at, stored.field->FieldType(), stored.field->Address(levels[stored.level]), depth + 1);
    }
}
