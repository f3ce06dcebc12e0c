// Editor assets that hold authored values outside any level: data tables (values of one type
// under stable integer keys, pointed at through a DataRef) and setting holders (one value of any
// stored type in the tagged binary format).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/any.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "foundation/containers/auto_indexed_map.h"
#include "foundation/containers/pair.h"
#include "foundation/serialization/binary_object_data.h"

/// The untyped face of a data table.
class _Data : public engine::Object {
public:
    /// Steps over a table's keys in ascending order.
    class KeyEnumerator {
    public:
        explicit KeyEnumerator(std::function<bool(int32_t&)> advance)
            : _advance(std::move(advance)) {}
        bool MoveNext() { return _advance(_current); }
        int32_t Current() const { return _current; }

    private:
        std::function<bool(int32_t&)> _advance;
        int32_t _current = -1;
    };

    /// The table holds an entry under `index`.
    virtual bool HasIndex(int32_t index) const = 0;
    /// The entry's value, boxed; the map's errors for a free or out-of-range key.
    virtual engine::Any GetValueOf(int32_t index) const = 0;
    /// The table's keys in ascending order.
    virtual KeyEnumerator GetEnumerator() const = 0;

    REFLECT_DERIVED(_Data, engine::Object)
};

/// A data table of T values; each entry's `value` is the stored value.
template <class T>
class Data : public _Data {
public:
    using Map = AutoIndexedMap<std::shared_ptr<Pair<T>>>;
    std::shared_ptr<Map> map = std::make_shared<Map>();

    bool HasIndex(int32_t index) const override { return map && map->ContainsKey(index); }
    engine::Any GetValueOf(int32_t index) const override {
        if (!map)
            throw engine::NullReferenceException(
                "Object reference not set to an instance of an object.");
        const std::shared_ptr<Pair<T>>& pair = (*map)[index];
        if (!pair)
            throw engine::NullReferenceException(
                "Object reference not set to an instance of an object.");
        return engine::Any(pair->value);
    }
    KeyEnumerator GetEnumerator() const override {
        auto held = map;
        if (!held) return KeyEnumerator([](int32_t&) { return false; });
        auto keys = std::make_shared<typename Map::Enumerator>(held->GetKeyEnumerator());
        return KeyEnumerator([held, keys](int32_t& current) {
            if (!keys->MoveNext()) return false;
            current = keys->Current();
            return true;
        });
    }

    REFLECT_DERIVED(Data, _Data, map)
};

REFLECT_DEFINE_TEMPLATE((class T), Data<T>)

class DataFloat : public Data<float> {
    REFLECT_DERIVED(DataFloat, Data<float>)
};
class DataInt : public Data<int32_t> {
    REFLECT_DERIVED(DataInt, Data<int32_t>)
};
class DataString : public Data<std::string> {
    REFLECT_DERIVED(DataString, Data<std::string>)
};

/// A reference to one entry of a data table.
class DataRef {
public:
    engine::Ref<_Data> _data;
    int32_t _index = 0;

    /// The entry's value; NullReferenceException without a table.
    engine::Any Value() const { return _data->GetValueOf(_index); }
    /// Value() as T: a value type is unboxed, a reference type gives none for none; another
    /// type is an InvalidCastException.
    template <class T>
    T GetValue() const {
        const engine::Any value = Value();
        if (value.IsNone() && !engine::TypeOf<T>().IsValueType()) return T{};
        return value.Get<T>();
    }
    /// The table exists (and has not been destroyed) and holds the key.
    bool IsValid() const { return _data.IsAlive() && _data->HasIndex(_index); }
    /// "NULL DATA!!" when not valid; otherwise the table's name, " : " and the key.
    std::string ToString() const;

    REFLECT(DataRef, _data, _index)
};

/// An asset holding one value in the tagged binary format.
class SettingDataHolder : public engine::Object {
public:
    BinaryObjectData data;

    /// The held value read as T (a slot form, see BinaryDeserializer::Deserialize<T>).
    template <class T>
    T GetObject() const {
        return data.GetObject<T>();
    }
    /// Holds `value`, written with T as declared type (bytes and side table).
    template <class T>
    void SetData(const T& value) {
        data = BinaryObjectData::Of(value);
    }

    REFLECT_DERIVED(SettingDataHolder, engine::Object, data)
};

/// Writes the integer value of `someData` to the log when it starts.
class SomeScript : public engine::Behaviour {
public:
    std::shared_ptr<DataRef> someData;

    void Start() override;

    REFLECT_DERIVED(SomeScript, engine::Behaviour, someData)
};
