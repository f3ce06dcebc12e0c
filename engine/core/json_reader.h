// JsonReader: checked reading of JSON that comes from outside the program (content files).
// Every failure is a FormatException whose message names the place, as "<path>: <problem>",
// with paths like `AnimatorController.layers[0].states[2].speed`. Keys a reader does not ask
// for are left alone. Libraries that use this header link nlohmann_json.
#pragma once
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/errors.h"

namespace engine {

class JsonReader {
public:
    /// A reader of `value`, which error messages call `path`.
    JsonReader(const nlohmann::json& value, std::string path)
        : _value(&value), _path(std::move(path)) {}

    /// A reader of the asset `json` of kind `kind`, which must be an object: its "name" is read
    /// into `name` (required when `nameRequired`) and later places are called `kind "name"`.
    static JsonReader Asset(const nlohmann::json& json, const std::string& kind, std::string& name,
                            bool nameRequired = true) {
        JsonReader root(json, kind);
        root.ExpectObject();
        name = nameRequired ? root.String("name") : root.String("name", "");
        return name.empty() ? root : JsonReader(json, kind + " \"" + name + "\"");
    }

    const nlohmann::json& Value() const { return *_value; }
    const std::string& Path() const { return _path; }

    /// Fails with "<path>: <problem>".
    [[noreturn]] void Fail(const std::string& problem) const {
        throw FormatException(_path + ": " + problem);
    }

    /// Fails unless the value is a JSON object.
    const JsonReader& ExpectObject() const {
        if (!_value->is_object()) Fail("expected an object");
        return *this;
    }

    /// Whether the object has `key` with a value other than null.
    bool Has(std::string_view key) const {
        if (!_value->is_object()) return false;
        auto it = _value->find(key);
        return it != _value->end() && !it->is_null();
    }

    /// The field `key`, which must be present.
    JsonReader Field(std::string_view key) const {
        ExpectObject();
        if (!Has(key)) Fail("missing \"" + std::string(key) + "\"");
        return JsonReader(*_value->find(key), Child(key));
    }

    /// The elements of the array `key`; none when the key is absent.
    std::vector<JsonReader> Array(std::string_view key) const {
        std::vector<JsonReader> out;
        if (!Has(key)) return out;
        JsonReader field = Field(key);
        if (!field._value->is_array()) field.Fail("expected an array");
        out.reserve(field._value->size());
        for (size_t i = 0; i < field._value->size(); ++i)
            out.emplace_back((*field._value)[i], field._path + "[" + std::to_string(i) + "]");
        return out;
    }

    /// This value as a string.
    std::string AsString() const {
        if (!_value->is_string()) Fail("expected a string");
        return _value->get<std::string>();
    }
    /// This value as a finite single-precision number.
    float AsFloat() const {
        if (!_value->is_number()) Fail("expected a number");
        const float f = static_cast<float>(_value->get<double>());
        if (!std::isfinite(f)) Fail("the number is out of range");
        return f;
    }
    /// This value as a 32-bit integer.
    int32_t AsInt() const {
        if (_value->is_number_unsigned()) {
            if (_value->get<uint64_t>() >
                static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
                Fail("the integer is out of range");
            return static_cast<int32_t>(_value->get<uint64_t>());
        }
        if (!_value->is_number_integer()) Fail("expected an integer");
        const int64_t v = _value->get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            Fail("the integer is out of range");
        return static_cast<int32_t>(v);
    }
    bool AsBool() const {
        if (!_value->is_boolean()) Fail("expected true or false");
        return _value->get<bool>();
    }
    /// This value as one of the named enumerators.
    template <class E>
    E AsEnum(std::initializer_list<std::pair<const char*, E>> names) const {
        const std::string text = AsString();
        for (const auto& [name, value] : names)
            if (text == name) return value;
        std::string known;
        for (const auto& entry : names)
            known += (known.empty() ? "" : ", ") + std::string(entry.first);
        Fail("unknown value \"" + text + "\" (expected one of " + known + ")");
    }

    /// Required fields.
    std::string String(std::string_view key) const { return Field(key).AsString(); }
    float Float(std::string_view key) const { return Field(key).AsFloat(); }

    /// Optional fields: `fallback` when the key is absent or null.
    std::string String(std::string_view key, std::string fallback) const {
        return Has(key) ? Field(key).AsString() : std::move(fallback);
    }
    float Float(std::string_view key, float fallback) const {
        return Has(key) ? Field(key).AsFloat() : fallback;
    }
    int32_t Int(std::string_view key, int32_t fallback) const {
        return Has(key) ? Field(key).AsInt() : fallback;
    }
    bool Bool(std::string_view key, bool fallback) const {
        return Has(key) ? Field(key).AsBool() : fallback;
    }
    template <class E>
    E Enum(std::string_view key, E fallback,
           std::initializer_list<std::pair<const char*, E>> names) const {
        return Has(key) ? Field(key).AsEnum(names) : fallback;
    }

    /// Number fields of at least `min`.
    float FloatAtLeast(std::string_view key, float min) const {
        return AtLeast(key, Float(key), min);
    }
    float FloatAtLeast(std::string_view key, float min, float fallback) const {
        return AtLeast(key, Float(key, fallback), min);
    }
    int32_t IntAtLeast(std::string_view key, int32_t min, int32_t fallback) const {
        return AtLeast(key, Int(key, fallback), min);
    }

private:
    template <class N>
    N AtLeast(std::string_view key, N value, N min) const {
        if (value < min) {
            std::ostringstream text;
            text << "must be at least " << min;
            Field(key).Fail(text.str());
        }
        return value;
    }

    std::string Child(std::string_view key) const { return _path + "." + std::string(key); }

    const nlohmann::json* _value;
    std::string _path;
};

}  // namespace engine
