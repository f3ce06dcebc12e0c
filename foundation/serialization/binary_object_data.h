// One stored value in the tagged binary format with its side table of engine objects.
#pragma once
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "foundation/serialization/binary_serialization_base.h"

struct BinaryObjectData {
    /// Exactly one tagged value.
    engine::Array<uint8_t> data;
    /// Engine objects the value refers to; tag 21 payloads index it from 0.
    engine::Array<engine::Ref<engine::Object>> targets;

    BinaryObjectData() = default;
    /// The value (boxed in its slot form) written with `type` as declared type.
    BinaryObjectData(const engine::Type& type, const engine::Any& value,
                     const BinarySerializationBase::Formatter& formatter = {});

    /// `value` (a slot form: std::shared_ptr<R>, a struct, a number, a container...) written
    /// with its own type as declared type.
    template <class T>
    static BinaryObjectData Of(const T& value);

    /// The value read back as `type`; none when it is absent.
    engine::Any GetObject(const engine::Type& type,
                          const BinarySerializationBase::Formatter& formatter = {}) const;
    /// The value read back as T (a slot form); see BinaryDeserializer::Deserialize<T>.
    template <class T>
    T GetObject() const;

    REFLECT_STRUCT(BinaryObjectData, data, targets)
};

// The writer and reader complete the templates above.
#include "foundation/serialization/binary_deserializer.h"
#include "foundation/serialization/binary_serializer.h"
