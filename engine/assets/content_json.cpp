/*
 * Turns parsed JSON into values of reflected types, writing through untyped slots. ReadValue and
 * ReadFields each start a Reader at depth 0; its Value method dispatches on the kind of the
 * declared type, and sequences, dictionaries, classes and structs come back to Value for their
 * parts. The Reader holds only the resolver, which turns "$ref" and "$object" into objects; the
 * rest travels as type, slot and a JsonReader carrying both the JSON and its path, so a failure
 * names its place. Many slots are written while reading proceeds, so a failure can leave a target
 * partly filled.
 */
#include "engine/assets/content_json.h"

#include <cxxabi.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "engine/assets/asset_database.h"
#include "engine/core/json_reader.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/reflect/reflect.h"

namespace engine {

namespace {

using nlohmann::json;

// Child and Element extend the path as reading descends: key "items", then index 2, then key
// "name" adds ".items[2].name" to the parent's path.
JsonReader Child(const JsonReader& parent, const json& value, std::string_view key) {
    return JsonReader(value, parent.Path() + "." + std::string(key));
}
JsonReader Element(const JsonReader& parent, const json& value, size_t index) {
    return JsonReader(value, parent.Path() + "[" + std::to_string(index) + "]");
}

// Relies on the order of TypeKind: whatever is declared up to Double, apart from Bool, counts as
// numeric, so a kind inserted before Double would count too.
bool IsNumeric(TypeKind kind) { return kind <= TypeKind::Double && kind != TypeKind::Bool; }

class Reader {
public:
    explicit Reader(ContentResolver& resolver) : _resolver(resolver) {}

    // The slot must really be storage of `type`, because the scalar cases cast it without a check.
    // Failures leave by exception, so code after a Fail call can rely on the condition it tested.
    void Value(const Type& type, void* slot, const JsonReader& at, int depth) {
        // Bounds the recursion on deeply nested input. Only a step to a field, element or entry
        // adds one: for a list of structs the list is at 0, a struct at 1 and its fields at 2.
        if (depth > kMaxValueDepth) at.Fail("the value nests too deeply");
        const json& v = at.Value();
        const SlotOps& ops = type.Slot();
        switch (type.Kind()) {
            case TypeKind::Bool:
                *static_cast<bool*>(slot) = at.AsBool();
                return;
            case TypeKind::Byte:
            case TypeKind::Int16:
            case TypeKind::UInt16:
            case TypeKind::Int32:
            case TypeKind::UInt32:
            case TypeKind::Int64:
            case TypeKind::UInt64:
                IntegerInto(type, slot, at);
                return;
            case TypeKind::Float:
                *static_cast<float*>(slot) = at.AsFloat();
                return;
            case TypeKind::Double: {
                // Accepts integers as well as fractions, since is_number covers both; infinities
                // and NaN are refused below.
                if (!v.is_number()) at.Fail("expected a number");
                const double d = v.get<double>();
                if (!std::isfinite(d)) at.Fail("the number is out of range");
                *static_cast<double*>(slot) = d;
                return;
            }
            case TypeKind::String:
                *static_cast<std::string*>(slot) = at.AsString();
                return;
            case TypeKind::Enum:
                ops.setInteger(slot, EnumValue(type, at));
                return;
            case TypeKind::EngineObject:
            case TypeKind::Interface:
                Object(type, slot, at);
                return;
            case TypeKind::Array:
            case TypeKind::List:
                Sequence(type, slot, at, depth);
                return;
            case TypeKind::Dictionary:
                Map(type, slot, at, depth);
                return;
            case TypeKind::Class:
                Class(type, slot, at, depth);
                return;
            case TypeKind::Struct:
                Struct(type, slot, at, depth);
                return;
            case TypeKind::RootObject:
                Boxed(slot, at);
                return;
        }
    }

    // Walks the keys of the JSON, not the fields of the type, so a stored field that the JSON
    // leaves out keeps the value the record already had.
    void Fields(const Type& type, void* record, const JsonReader& at,
                std::span<const std::string_view> skip, int depth) {
        at.ExpectObject();
        // Tested before the loop, so a type without a stored-field table is refused even for an
        // empty object.
        if (!type.StoredFields()) at.Fail(ContentJson::DisplayName(type) + " has no stored fields");
        for (auto it = at.Value().begin(); it != at.Value().end(); ++it) {
            const std::string& key = it.key();
            bool skipped = false;
            for (std::string_view s : skip) skipped = skipped || s == key;
            if (skipped) continue;
            const JsonReader field = Child(at, it.value(), key);
            const StoredField* stored = ContentJson::FindStoredField(type, key);
            if (!stored) {
                // The lookup here only picks the message: a field that exists but is not stored is
                // reported differently from a misspelt key.
                if (type.FindField(key))
                    field.Fail("\"" + key + "\" is not a stored field of " +
                               ContentJson::DisplayName(type));
                field.Fail("unknown field of " + ContentJson::DisplayName(type));
            }
            // The field may be declared by a base class, and its address must be taken from the
            // record as seen at that level, not from the most derived one.
            void* owner = ContentJson::AtLevel(type, record, stored->level);
            Value(stored->field->FieldType(), stored->field->Address(owner), field, depth + 1);
        }
        // Runs once, after every key has been read, so the hook sees the complete record. Only
        // ArgumentException is turned into a failure at this place; unrelated exceptions pass
        // through.
        if (!type.Slot().afterRead) return;
        try {
            type.Slot().afterRead(record);
        } catch (const ArgumentException& error) {
            at.Fail(error.what());
        }
    }

private:
    // Returns the integer if it lies in [min, max], both ends included. A number written as 1.0 is
    // a floating-point value to the JSON library and is refused.
    static int64_t Integer(const JsonReader& at, int64_t min, int64_t max) {
        const json& v = at.Value();
        int64_t value = 0;
        // The unsigned test must come first, because is_number_integer is also true for unsigned
        // values.
        if (v.is_number_unsigned()) {
            const uint64_t u = v.get<uint64_t>();
            // Without this check the cast below would wrap: 18446744073709551615 would become -1
            // and could pass a range that admits negatives.
            if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                at.Fail("the integer is out of range");
            value = static_cast<int64_t>(u);
        } else if (v.is_number_integer()) {
            value = v.get<int64_t>();
        } else {
            at.Fail("expected an integer");
        }
        if (value < min || value > max) at.Fail("the integer is out of range");
        return value;
    }

    // An integer need not match a declared value; it only has to fit 32 bits signed. A name must
    // match exactly, including case.
    static int64_t EnumValue(const Type& type, const JsonReader& at) {
        const json& v = at.Value();
        if (v.is_number_integer())
            return Integer(at, std::numeric_limits<int32_t>::min(),
                           std::numeric_limits<int32_t>::max());
        if (!v.is_string())
            at.Fail("expected a name or an integer of " + ContentJson::DisplayName(type));
        const std::string name = v.get<std::string>();
        for (const auto& e : type.EnumValues())
            if (e.name == name) return e.value;
        // Built only for the message, as in "A, B, C"; an enumeration without values leaves the
        // hint out.
        std::string known;
        for (const auto& e : type.EnumValues()) known += (known.empty() ? "" : ", ") + e.name;
        at.Fail("unknown value \"" + name + "\" of " + ContentJson::DisplayName(type) +
                (known.empty() ? "" : " (expected one of " + known + ")"));
    }

    // Tells whether the slot took the value. On the path without setObject a successful conversion
    // is not enough: the slot must also hold something afterwards.
    static bool Assign(const Type& type, void* slot, const Ref<engine::Object>& value) {
        const SlotOps& ops = type.Slot();
        if (ops.setObject) return ops.setObject(slot, value);
        // A handle seen through an interface.
        return ops.fromAny(Any(value), slot) && !ops.isAbsent(slot);
    }

    // Tries the object itself, then, if it is a GameObject, its first component that fits. This
    // lets a field declared as a component type refer to a whole object. When nothing fits the
    // slot is reset to its default, so no trace of the attempts remains.
    static bool AssignFitting(const Type& type, void* slot, const Ref<engine::Object>& value) {
        if (Assign(type, slot, value)) return true;
        if (auto go = value.As<GameObject>()) {
            if (Ref<engine::Object> fit = ContentJson::FirstFitting(type, *go))
                return Assign(type, slot, fit);
        }
        type.Slot().setDefault(slot);
        return false;
    }

    void Object(const Type& type, void* slot, const JsonReader& at) {
        const json& v = at.Value();
        // Comes before the null test, so such an interface is refused even when the JSON holds
        // null.
        if (type.Kind() == TypeKind::Interface && !type.Slot().fromAny)
            at.Fail(ContentJson::DisplayName(type) + " cannot be read from content");
        if (v.is_null()) {
            type.Slot().setDefault(slot);
            return;
        }
        if (!v.is_object()) at.Fail("expected null, {\"$ref\": key} or {\"$object\": path}");
        // This form takes no other key, so an object holding both "$ref" and "$object" fails here
        // and never reaches the second form.
        if (v.contains("$ref")) {
            for (auto it = v.begin(); it != v.end(); ++it)
                if (it.key() != "$ref")
                    Child(at, it.value(), it.key()).Fail("unexpected key beside \"$ref\"");
            const std::string key = Child(at, v["$ref"], "$ref").AsString();
            const Ref<engine::Object> asset = _resolver.Asset(key, at);
            if (!AssignFitting(type, slot, asset))
                at.Fail("the asset \"" + key + "\" is not of type " +
                        ContentJson::DisplayName(type));
            return;
        }
        if (v.contains("$object")) {
            // Gathered while the keys are checked. An empty "$component" is treated like a missing
            // one.
            std::string component;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (it.key() == "$component") {
                    component = Child(at, it.value(), it.key()).AsString();
                } else if (it.key() != "$object") {
                    Child(at, it.value(), it.key()).Fail("unexpected key beside \"$object\"");
                }
            }
            const std::string path = Child(at, v["$object"], "$object").AsString();
            const Ref<GameObject> go = _resolver.LocalObject(path, at);
            if (component.empty()) {
                if (!AssignFitting(type, slot, go))
                    at.Fail("the object \"" + path + "\" has nothing that is a " +
                            ContentJson::DisplayName(type));
                return;
            }
            // Two types matter from here on: the named one picks the component, and the declared
            // one must then accept it. The name therefore selects a particular component even
            // where the declared type is a broader one.
            const Type* named = Type::Find(component);
            if (!named || named->Kind() != TypeKind::EngineObject)
                Child(at, v["$component"], "$component")
                    .Fail("no component type is registered as \"" + component + "\"");
            const Ref<engine::Object> found = ContentJson::FirstFitting(*named, *go);
            if (!found) at.Fail("the object \"" + path + "\" has no " + component);
            if (!Assign(type, slot, found))
                at.Fail(component + " is not of type " + ContentJson::DisplayName(type));
            return;
        }
        at.Fail("expected null, {\"$ref\": key} or {\"$object\": path}");
    }

    // Null gives the type's default, while an empty array gives a sequence resized to 0.
    void Sequence(const Type& type, void* slot, const JsonReader& at, int depth) {
        const json& v = at.Value();
        const SlotOps& ops = type.Slot();
        if (v.is_null()) {
            ops.setDefault(slot);
            return;
        }
        if (!v.is_array()) at.Fail("expected an array");
        // Sizes and indices are int32_t in the slot operations, so the length is checked before it
        // is narrowed.
        if (v.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
            at.Fail("the array is too long");
        const auto count = static_cast<int32_t>(v.size());
        // Sized once before the loop, so that each element can be read in place; the slot is not
        // resized again while its elements are being filled.
        ops.resize(slot, count);
        for (int32_t i = 0; i < count; ++i)
            Value(*type.ElementType(), ops.element(slot, i),
                  Element(at, v[static_cast<size_t>(i)], static_cast<size_t>(i)), depth + 1);
    }

    void Map(const Type& type, void* slot, const JsonReader& at, int depth) {
        const json& v = at.Value();
        const SlotOps& ops = type.Slot();
        if (v.is_null()) {
            ops.setDefault(slot);
            return;
        }
        if (!v.is_object()) at.Fail("expected an object");
        // Must precede the first addEntry. An empty object ends here with no entries, whereas null
        // took the default above.
        ops.reset(slot, 0);
        const Type& keyType = *type.KeyType();
        for (auto it = v.begin(); it != v.end(); ++it) {
            const JsonReader entry = Child(at, it.value(), it.key());
            // Fresh buffers for each entry keep a key or value from carrying over into the next.
            // The entry is added only after both have been read, so a failing value adds nothing.
            SlotBuffer key(keyType), value(*type.ValueType());
            Key(keyType, key.Get(), it.key(), entry);
            Value(*type.ValueType(), value.Get(), entry, depth + 1);
            ops.addEntry(slot, key.Get(), value.Get());
        }
    }

    // JSON keys are always text, so other key types are parsed from it. Enumerations try their
    // names first and fall back to an integer.
    static void Key(const Type& type, void* slot, const std::string& text, const JsonReader& at) {
        if (type.Kind() == TypeKind::String) {
            *static_cast<std::string*>(slot) = text;
            return;
        }
        if (type.Kind() == TypeKind::Enum) {
            for (const auto& e : type.EnumValues()) {
                if (e.name == text) {
                    type.Slot().setInteger(slot, e.value);
                    return;
                }
            }
        }
        const bool integral = type.Kind() == TypeKind::Enum ||
                              (IsNumeric(type.Kind()) && type.Kind() != TypeKind::Float &&
                               type.Kind() != TypeKind::Double);
        if (!integral)
            at.Fail("dictionaries keyed by " + ContentJson::DisplayName(type) +
                    " cannot be read from content");
        char* end = nullptr;
        // strtoll sets errno on overflow but never clears it, so an old error would otherwise
        // reject a good key.
        errno = 0;
        const long long n = std::strtoll(text.c_str(), &end, 10);
        // The end pointer must reach the end of the text: "12" passes, "12a" stops at the "a" and
        // fails.
        if (text.empty() || end != text.c_str() + text.size() || errno != 0)
            at.Fail("the key \"" + text + "\" is not of type " + ContentJson::DisplayName(type));
        if (type.Kind() == TypeKind::Enum) {
            type.Slot().setInteger(slot, n);
        } else {
            // Goes back through IntegerInto so that keys obey the same ranges as values: "300"
            // fails for a Byte. The number is signed JSON here, so a UInt64 key takes the branch
            // that refuses negatives.
            const json number = n;
            IntegerInto(type, slot, JsonReader(number, at.Path()));
        }
    }

    // The bounds given to Integer make each narrowing cast below lossless, so they must stay in
    // step with the width of the slot.
    static void IntegerInto(const Type& type, void* slot, const JsonReader& at) {
        switch (type.Kind()) {
            case TypeKind::Byte:
                *static_cast<uint8_t*>(slot) = static_cast<uint8_t>(Integer(at, 0, 255));
                break;
            case TypeKind::Int16:
                *static_cast<int16_t*>(slot) = static_cast<int16_t>(Integer(at, -32768, 32767));
                break;
            case TypeKind::UInt16:
                *static_cast<uint16_t*>(slot) = static_cast<uint16_t>(Integer(at, 0, 65535));
                break;
            case TypeKind::Int32:
                *static_cast<int32_t*>(slot) = at.AsInt();
                break;
            case TypeKind::UInt32:
                *static_cast<uint32_t*>(slot) = static_cast<uint32_t>(Integer(at, 0, 4294967295LL));
                break;
            case TypeKind::Int64:
                *static_cast<int64_t*>(slot) = Integer(at, std::numeric_limits<int64_t>::min(),
                                                       std::numeric_limits<int64_t>::max());
                break;
            // Integer stops at the int64_t maximum, so unsigned JSON is taken directly to reach
            // the upper half of the range. Signed JSON goes through Integer with a minimum of 0,
            // which refuses negatives.
            case TypeKind::UInt64:
                *static_cast<uint64_t*>(slot) =
                    at.Value().is_number_unsigned()
                        ? at.Value().get<uint64_t>()
                        : static_cast<uint64_t>(
                              Integer(at, 0, std::numeric_limits<int64_t>::max()));
                break;
            default:
                at.Fail("expected a " + ContentJson::DisplayName(type));
        }
    }

    // Creates an object of the declared class, or of the one "$type" names, fills it in a buffer
    // of its own and only then hands it to the slot. If reading fails, the slot is left as it was.
    void Class(const Type& type, void* slot, const JsonReader& at, int depth) {
        const json& v = at.Value();
        const SlotOps& ops = type.Slot();
        if (v.is_null()) {
            ops.setDefault(slot);
            return;
        }
        at.ExpectObject();
        const Type* actual = &type;
        if (v.contains("$type")) {
            const JsonReader named = Child(at, v["$type"], "$type");
            actual = Type::Find(named.AsString());
            if (!actual || actual->Kind() != TypeKind::Class || !actual->IsSubclassOf(type))
                named.Fail("\"" + named.AsString() + "\" is not a class derived from " +
                           ContentJson::DisplayName(type));
        }
        if (!actual->CanCreate()) at.Fail(ContentJson::DisplayName(*actual) + " cannot be made");
        SlotBuffer made(*actual);
        actual->Slot().create(made.Get());
        // "$type" has been dealt with above; unless skipped, Fields would look it up as a stored
        // field.
        static constexpr std::string_view kSkip[] = {"$type"};
        Fields(*actual, actual->Slot().object(made.Get()), at, kSkip, depth);
        // The buffer holds a handle of the actual class and the slot one of the declared class, so
        // the value crosses over by way of Any.
        if (!ops.fromAny(actual->Slot().toAny(made.Get()), slot))
            at.Fail(ContentJson::DisplayName(*actual) + " is not of type " +
                    ContentJson::DisplayName(type));
    }

    // Tries the short forms first: asset key, hex colour, then array of numbers. Whatever is left
    // must be an object and is read into the existing record, so keys that are left out keep their
    // current values.
    void Struct(const Type& type, void* slot, const JsonReader& at, int depth) {
        const json& v = at.Value();
        const SlotOps& ops = type.Slot();
        void* record = ops.object(slot);
        const std::string& name = type.Name();
        // An object without "$ref" does not match here and is read by field names at the end.
        if (IsAssetReference(type) &&
            (v.is_string() || v.is_null() || (v.is_object() && v.contains("$ref")))) {
            AssetReferenceKey(type, record, at);
            return;
        }
        if (v.is_string() && (name == "Color" || name == "Color32")) {
            const Color c = HexColour(at);
            if (name == "Color") {
                *static_cast<Color*>(record) = c;
            } else {
                *static_cast<Color32*>(record) = Color32(c);
            }
            if (ops.afterRead) ops.afterRead(record);
            return;
        }
        if (v.is_array()) {
            const auto* fields = type.StoredFields();
            // The emptiness test matters: the loop below would let a type with no fields pass as
            // all numbers.
            bool numeric = fields && !fields->empty();
            if (fields)
                for (const auto& f : *fields)
                    numeric = numeric && IsNumeric(f.field->FieldType().Kind());
            if (!numeric) at.Fail("expected an object");
            // Three numbers are Euler angles; four fall through and are stored field by field.
            if (name == "Quaternion" && v.size() == 3) {
                float e[3];
                for (size_t i = 0; i < 3; ++i) e[i] = Element(at, v[i], i).AsFloat();
                *static_cast<Quaternion*>(record) = Quaternion::Euler(e[0], e[1], e[2]);
                return;
            }
            size_t expected = fields->size();
            const bool colour = name == "Color" || name == "Color32";
            // [1, 0.5, 0] becomes an opaque colour: alpha is set here and the loop then reads only
            // three fields. This relies on alpha not being among the first three stored fields, or
            // the loop would overwrite it.
            if (colour && v.size() == 3) {
                ops.setDefault(slot);
                if (name == "Color") static_cast<Color*>(record)->a = 1.0f;
                if (name == "Color32") static_cast<Color32*>(record)->a = 255;
                expected = 3;
            }
            if (v.size() != expected)
                at.Fail("expected " + std::to_string(fields->size()) + " numbers" +
                        (name == "Quaternion" ? " (or 3 Euler angles)"
                         : colour             ? " (or 3)"
                                              : ""));
            // The number at index i goes to stored field i, so reordering the stored fields
            // changes the meaning of existing arrays.
            for (size_t i = 0; i < expected; ++i) {
                const StoredField& f = (*fields)[i];
                Value(f.field->FieldType(),
                      f.field->Address(ContentJson::AtLevel(type, record, f.level)),
                      Element(at, v[i], i), depth + 1);
            }
            if (ops.afterRead) ops.afterRead(record);
            return;
        }
        Fields(type, record, at, {}, depth);
    }

    // Asset references are stored as their key alone.
    static bool IsAssetReference(const Type& type) {
        // Recognised by shape, not by type name: exactly one stored field, a string called
        // _assetKey. A second stored field would end the short form for that type.
        const auto* fields = type.StoredFields();
        return fields && fields->size() == 1 && (*fields)[0].field->Name() == "_assetKey" &&
               (*fields)[0].field->FieldType().Kind() == TypeKind::String;
    }

    // Takes "key", null or {"$ref": "key"}. Null and an empty string both store an empty key
    // without asking the database. Other keys must be well formed and exist, but the asset itself
    // is not fetched through the resolver.
    static void AssetReferenceKey(const Type& type, void* record, const JsonReader& at) {
        const json& v = at.Value();
        std::string key;
        // Moves to the nested value for the "$ref" form, so that errors about the key point at it
        // and not at the enclosing object.
        JsonReader keyAt = at;
        if (v.is_object()) {
            for (auto it = v.begin(); it != v.end(); ++it)
                if (it.key() != "$ref")
                    Child(at, it.value(), it.key()).Fail("unexpected key beside \"$ref\"");
            keyAt = Child(at, v["$ref"], "$ref");
        }
        if (!v.is_null()) key = keyAt.AsString();
        if (!key.empty()) {
            try {
                AssetDatabase::CheckKey(key);
            } catch (const ArgumentException& error) {
                keyAt.Fail(error.what());
            }
            if (!AssetDatabase::Exists(key)) keyAt.Fail("there is no asset \"" + key + "\"");
        }
        const StoredField& f = type.StoredFields()->front();
        *static_cast<std::string*>(f.field->Address(ContentJson::AtLevel(type, record, f.level))) =
            key;
        if (type.Slot().afterRead) type.Slot().afterRead(record);
    }

    // Each pair of digits is one channel divided by 255: "#FF8000" gives 255/255 = 1, 128/255 =
    // about 0.502 and 0, with alpha 1 because there is no fourth pair.
    static Color HexColour(const JsonReader& at) {
        const std::string text = at.AsString();
        auto hex = [&](size_t i) -> float {
            auto digit = [&](char c) -> int {
                if (c >= '0' && c <= '9') return c - '0';
                if (c >= 'a' && c <= 'f') return c - 'a' + 10;
                if (c >= 'A' && c <= 'F') return c - 'A' + 10;
                at.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
            };
            return static_cast<float>(digit(text[i]) * 16 + digit(text[i + 1])) / 255.0f;
        };
        // Must run before the first call of hex, which indexes the text unchecked; nine characters
        // allow hex(7) to read indices 7 and 8.
        if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
            at.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        return Color(hex(1), hex(3), hex(5), text.size() == 9 ? hex(7) : 1.0f);
    }

    // The JSON alone decides what the Any holds, as there is no declared type to follow. Arrays
    // are refused, and so are objects without "$ref" or "$object".
    void Boxed(void* slot, const JsonReader& at) {
        const json& v = at.Value();
        Any& out = *static_cast<Any*>(slot);
        if (v.is_null()) {
            out = Any();
        } else if (v.is_boolean()) {
            out = v.get<bool>();
        } else if (v.is_number_integer()) {
            out = at.AsInt();
        } else if (v.is_number()) {
            out = at.AsFloat();
        } else if (v.is_string()) {
            out = v.get<std::string>();
        } else if (v.is_object() && (v.contains("$ref") || v.contains("$object"))) {
            Ref<engine::Object> object;
            Object(TypeOf<engine::Object>(), &object, at);
            out = object;
        } else {
            at.Fail("expected null, a bool, a number, a string or an object reference");
        }
    }

    // Held by reference, so the resolver must outlive the Reader.
    ContentResolver& _resolver;
};

}  // namespace

void ContentJson::ReadValue(const Type& type, void* slot, const JsonReader& json,
                            ContentResolver& resolver) {
    // A new Reader for each call keeps nothing between calls. A resolver that calls back into
    // ContentJson therefore starts a separate read, with its depth counted from 0 again.
    Reader(resolver).Value(type, slot, json, 0);
}

void ContentJson::ReadFields(const Type& type, void* record, const JsonReader& json,
                             ContentResolver& resolver, std::span<const std::string_view> skip) {
    Reader(resolver).Fields(type, record, json, skip, 0);
}

// For "speed" the exact name is tried first, then "_speed", which counts only if that field is not
// public. A key that already starts with an underscore gets no second try. The result points into
// the type's own table and must not be freed.
const StoredField* ContentJson::FindStoredField(const Type& type, std::string_view key) {
    const auto* fields = type.StoredFields();
    if (!fields) return nullptr;
    int32_t index = type.StoredFieldIndex(key);
    if (index < 0 && !key.empty() && key[0] != '_') {
        const std::string underscored = "_" + std::string(key);
        index = type.StoredFieldIndex(underscored);
        if (index >= 0 && (*fields)[static_cast<size_t>(index)].field->IsPublic()) index = -1;
    }
    return index < 0 ? nullptr : &(*fields)[static_cast<size_t>(index)];
}

// Climbs one base at a time, since a base part may lie at a different address from the whole.
// Level 0 returns the record itself; level 2 applies chain[0] and then chain[1]. The climb stops
// at the end of the chain if the level is larger.
void* ContentJson::AtLevel(const Type& type, void* record, uint32_t level) {
    const auto chain = type.Chain();
    for (uint32_t i = 0; i < level && i < chain.size(); ++i) record = chain[i]->ToBase(record);
    return record;
}

// Tests each component by converting it into a scratch slot, so the caller's slot is not touched,
// and returns the component itself, not the converted value.
Ref<Object> ContentJson::FirstFitting(const Type& type, const GameObject& go) {
    SlotBuffer probe(type);
    const SlotOps& ops = type.Slot();
    auto fits = [&](const Ref<Object>& candidate) {
        if (ops.setObject) return ops.setObject(probe.Get(), candidate) && candidate.IsAlive();
        return ops.fromAny(Any(candidate), probe.Get()) && !ops.isAbsent(probe.Get());
    };
    for (Component* c : go.Components()) {
        // Destroyed components may still be in the list and must not become the target of a
        // reference.
        if (c->IsDestroyed()) continue;
        Ref<Object> candidate(c);
        if (fits(candidate)) return candidate;
    }
    return {};
}

// A leading N or digit suggests a mangled name, such as "N6engine5ColorE" for engine::Color. An
// ordinary name that starts with N and does not demangle is returned unchanged.
std::string ContentJson::DisplayName(const Type& type) {
    const std::string& name = type.Name();
    if (!name.empty() && (name[0] == 'N' || (name[0] >= '0' && name[0] <= '9'))) {
        int status = 0;
        // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
        std::unique_ptr<char, void (*)(void*)> text(
            abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), std::free);
        if (status == 0 && text) return text.get();
    }
    return name;
}

// Prefers the registered type's name; otherwise the class name is demangled, and the raw name is
// returned if that fails.
std::string ContentJson::DisplayName(const std::type_info& cls) {
    if (const Type* type = Type::FindClass(cls)) return DisplayName(*type);
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> text(
        abi::__cxa_demangle(cls.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(cls.name());
}

}  // namespace engine
