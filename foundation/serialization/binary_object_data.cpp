/*
 * Connects the data object to the shared writer and reader: construction replaces the whole object
 * with the writer's result, and GetObject passes the object itself to the lenient read.
 */
#include "foundation/serialization/binary_object_data.h"

REFLECT_DEFINE(BinaryObjectData)

BinaryObjectData::BinaryObjectData(const engine::Type& type, const engine::Any& value,
                                   const BinarySerializationBase::Formatter& formatter) {
    *this = BinarySerializer::Instance().Serialize(type, value, formatter);
}

engine::Any BinaryObjectData::GetObject(const engine::Type& type,
                                        const BinarySerializationBase::Formatter& formatter) const {
    return BinaryDeserializer::Instance().Deserialize(*this, type, formatter);
}
