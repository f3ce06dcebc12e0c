/*
 * Turns a reflected value into tagged bytes plus a table of the engine objects it refers to.
 * Serialize and SerializeSlot go through Write and WriteSlot, which start at depth 0; WriteValue
 * then picks the encoding by declared type and recurses into elements, entries and fields.
 * PostSerialize copies bytes and table out and clears both. Buffer, position and table belong to
 * the shared instance, so a nested call would append to the outer value's bytes and then clear
 * them.
 */
#include "foundation/serialization/binary_serializer.h"

#include <bit>
#include <cstring>

#include "foundation/serialization/binary_object_data.h"
#include "foundation/serialization/binary_tags.h"

using engine::Any;
using engine::Type;
using engine::TypeKind;

BinarySerializer& BinarySerializer::Instance() {
    static BinarySerializer instance;
    return instance;
}

BinarySerializer::BinarySerializer() : _buffer(new uint8_t[1024]), _length(1024) {}

void BinarySerializer::Reset() {
    _position = 0;
    _objects.clear();
}

// Reached through Ensure when n more bytes do not fit. The position never exceeds the old length,
// so n + 2L has room for them: 2000 bytes asked of an empty 1024-byte buffer give 2000 + 2048 =
// 4048. Only the bytes before the position are carried over.
void BinarySerializer::Grow(size_t n) {
    const size_t length = n + 2 * _length;
    std::unique_ptr<uint8_t[]> next(new uint8_t[length]);
    std::memcpy(next.get(), _buffer.get(), _position);
    _buffer = std::move(next);
    _length = length;
}

void BinarySerializer::Put(const void* bytes, size_t n) {
    Ensure(n);
    std::memcpy(_buffer.get() + _position, bytes, n);
    _position += n;
}

void BinarySerializer::WriteByte(uint8_t value) {
    Ensure(1);
    _buffer[_position++] = value;
}

void BinarySerializer::WriteInt16(int16_t value) {
    // Shifts fix the order as low byte first on any host: 0x1234 is stored as 34 12.
    const uint16_t v = static_cast<uint16_t>(value);
    const uint8_t bytes[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    Put(bytes, 2);
}

void BinarySerializer::WriteInt32(int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
    Put(bytes, 4);
}

void BinarySerializer::WriteInt64(int64_t value) {
    const uint64_t v = static_cast<uint64_t>(value);
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
    Put(bytes, 8);
}

void BinarySerializer::WriteSingle(float value) { WriteInt32(std::bit_cast<int32_t>(value)); }

void BinarySerializer::WriteDouble(double value) { WriteInt64(std::bit_cast<int64_t>(value)); }

// 300 becomes AC 02: the low seven bits (2C) with bit 7 set, then 300 >> 7 = 2. A negative value
// is taken as unsigned, so the shift brings in zeros, the loop ends, and the result takes five
// bytes.
void BinarySerializer::Write7BitEncodedInt(int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    while (v >= 0x80) {
        WriteByte(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    WriteByte(static_cast<uint8_t>(v));
}

void BinarySerializer::WriteString(std::string_view value) {
    Write7BitEncodedInt(static_cast<int32_t>(value.size()));
    Put(value.data(), value.size());
}

BinaryObjectData BinarySerializer::PostSerialize() {
    BinaryObjectData out;
    out.data = engine::Array<uint8_t>(static_cast<int32_t>(_position));
    if (_position > 0) std::memcpy(out.data.Data(), _buffer.get(), _position);
    out.targets = engine::Array<engine::Ref<engine::Object>>(_objects.begin(), _objects.end());
    Reset();
    return out;
}

BinaryObjectData BinarySerializer::Serialize(const Type& type, const Any& value,
                                             const Formatter& formatter) {
    // Nothing is cleared beforehand, so bytes from earlier direct Write calls come first in the
    // result.
    Write(type, value, formatter);
    return PostSerialize();
}

BinaryObjectData BinarySerializer::SerializeSlot(const Type& type, const void* slot,
                                                 const Formatter& formatter) {
    WriteSlot(type, slot, formatter);
    return PostSerialize();
}

void BinarySerializer::Write(const Type& type, const Any& value, const Formatter& formatter) {
    try {
        WriteAny(type, value, formatter, 0);
    } catch (...) {
        // The instance outlives the failure; without this, half a value and its table entries
        // would precede whatever is written next. Complete values written since the last
        // PostSerialize are dropped too.
        Reset();
        throw;
    }
}

void BinarySerializer::WriteSlot(const Type& type, const void* slot, const Formatter& formatter) {
    try {
        WriteValue(type, slot, formatter, 0);
    } catch (...) {
        Reset();
        throw;
    }
}

void BinarySerializer::WriteAny(const Type& type, const Any& value, const Formatter& formatter,
                                int depth) {
    // Checked before the conversion, so none gives tag 0 for any declared type, even a number.
    if (value.IsNone()) {
        WriteByte(kTagNone);
        return;
    }
    // WriteValue works on slot addresses, so the boxed value is first converted into temporary
    // storage laid out for the declared type.
    engine::SlotBuffer slot(type);
    if (!type.Slot().fromAny(value, slot.Get()))
        throw engine::InvalidCastException("A value of another type cannot be written as '" +
                                           type.Name() + "'.");
    WriteValue(type, slot.Get(), formatter, depth);
}

void BinarySerializer::WriteValue(const Type& type, const void* slot, const Formatter& formatter,
                                  int depth) {
    switch (type.Kind()) {
        case TypeKind::Byte:
            WriteByte(kTagByte);
            WriteByte(*static_cast<const uint8_t*>(slot));
            return;
        case TypeKind::Bool:
            WriteByte(kTagByte);
            WriteByte(*static_cast<const bool*>(slot) ? 1 : 0);
            return;
        case TypeKind::Int16:
        // Signed and unsigned share a tag and the same bits: 65535 and -1 both store FF FF, and
        // only the declared type tells them apart.
        case TypeKind::UInt16:
            WriteByte(kTagInt16);
            WriteInt16(*static_cast<const int16_t*>(slot));
            return;
        case TypeKind::Int32:
        case TypeKind::UInt32:
            WriteByte(kTagInt32);
            WriteInt32(*static_cast<const int32_t*>(slot));
            return;
        case TypeKind::Int64:
        case TypeKind::UInt64:
            WriteByte(kTagInt64);
            WriteInt64(*static_cast<const int64_t*>(slot));
            return;
        case TypeKind::Float:
            WriteByte(kTagSingle);
            WriteSingle(*static_cast<const float*>(slot));
            return;
        case TypeKind::Double:
            WriteByte(kTagDouble);
            WriteDouble(*static_cast<const double*>(slot));
            return;
        case TypeKind::String:
            WriteByte(kTagString);
            WriteString(*static_cast<const std::string*>(slot));
            return;
        case TypeKind::Enum:
            WriteByte(kTagInt32);
            WriteInt32(static_cast<int32_t>(type.Slot().getInteger(slot)));
            return;
        case TypeKind::EngineObject: {
            engine::Ref<engine::Object> object = type.Slot().getObject(slot);
            if (!object.IsAlive()) {
                WriteByte(kTagNone);
                return;
            }
            WriteByte(kTagEngineObject);
            // The payload is the index the object is about to take, so it must be written before
            // the push. There is no search for duplicates: an object referred to twice gets two
            // entries. A destroyed one takes none.
            Write7BitEncodedInt(static_cast<int32_t>(_objects.size()));
            _objects.push_back(std::move(object));
            return;
        }
        case TypeKind::Array:
        case TypeKind::List: {
            const engine::SlotOps& ops = type.Slot();
            const int32_t count = ops.count(slot);
            if (!BeginContainer(kTagList, count, depth)) return;
            const Type& element = *type.ElementType();
            void* container = const_cast<void*>(slot);
            for (int32_t i = 0; i < count; ++i)
                WriteValue(element, ops.element(container, i), formatter, depth + 1);
            return;
        }
        case TypeKind::Dictionary: {
            const engine::SlotOps& ops = type.Slot();
            const int32_t count = ops.count(slot);
            if (!BeginContainer(kTagDictionary, count, depth)) return;
            // The callback is a lambda without captures and gets its state through a void pointer.
            // This struct lives on the stack for the duration of the call. Each entry is written
            // as key, then value, both one level deeper.
            struct Context {
                BinarySerializer* self;
                const Type* type;
                const Formatter* formatter;
                int depth;
            } context{this, &type, &formatter, depth + 1};
            ops.forEachEntry(slot, &context, [](void* c, const void* key, const void* value) {
                auto& ctx = *static_cast<Context*>(c);
                ctx.self->WriteValue(*ctx.type->KeyType(), key, *ctx.formatter, ctx.depth);
                ctx.self->WriteValue(*ctx.type->ValueType(), value, *ctx.formatter, ctx.depth);
            });
            return;
        }
        case TypeKind::Class:
        case TypeKind::Interface:
        case TypeKind::RootObject:
            if (type.Slot().isAbsent(slot)) {
                WriteByte(kTagNone);
                return;
            }
            WriteObject(type, slot, formatter, depth);
            return;
        case TypeKind::Struct:
            WriteObject(type, slot, formatter, depth);
            return;
    }
}

bool BinarySerializer::BeginContainer(uint8_t tag, int32_t count, int depth) {
    // An absent container becomes a single tag 0, while an empty one keeps its own tag with count
    // 0, so the two stay distinct. Absence is tested before depth, so a null container at the
    // limit still writes.
    if (count < 0) {
        WriteByte(kTagNone);
        return false;
    }
    if (depth >= engine::kMaxValueDepth) ThrowTooDeepToWrite();
    WriteByte(tag);
    Write7BitEncodedInt(count);
    return true;
}

void BinarySerializer::WriteObject(const Type& type, const void* slot, const Formatter& formatter,
                                   int depth) {
    // A surrogate takes precedence over the type's own field list. The lookup uses the declared
    // type, so nested values are checked again at their own level.
    if (ISurrogate* surrogate = formatter.surrogates.Find(type)) {
        if (depth >= engine::kMaxValueDepth) ThrowTooDeepToWrite();
        engine::Dictionary<std::string, Any> values;
        surrogate->Serialize(type.Slot().toAny(slot), values);
        // The count goes before the entries, so those holding a value are counted first. With
        // three entries of which one is none, 2 is written and the loop below skips the same one.
        int32_t present = 0;
        for (const auto& entry : values)
            if (entry.value.HasValue()) ++present;
        WriteByte(kTagObject);
        Write7BitEncodedInt(present);
        for (const auto& entry : values) {
            if (!entry.value.HasValue()) continue;
            WriteString(entry.key);
            WriteAny(surrogate->FieldType(entry.key), entry.value, formatter, depth + 1);
        }
        return;
    }
    const auto* fields = type.StoredFields();
    // A type without a field list is written as none rather than refused; one with an empty list
    // gives the object tag and count 0.
    if (!fields) {
        WriteByte(kTagNone);
        return;
    }
    if (depth >= engine::kMaxValueDepth) ThrowTooDeepToWrite();
    WriteByte(kTagObject);
    Write7BitEncodedInt(static_cast<int32_t>(fields->size()));
    if (fields->empty()) return;
    // levels[i] is the object's address seen as the i-th type of the chain, starting from the
    // declared type. A base part may lie at another offset, so each step converts from the one
    // before. A field with level 2 is read through levels[2], two ToBase steps up.
    void* levels[engine::Type::kMaxChain];
    levels[0] = type.Slot().object(const_cast<void*>(slot));
    const auto chain = type.Chain();
    for (size_t i = 1; i < chain.size(); ++i) levels[i] = chain[i - 1]->ToBase(levels[i - 1]);
    for (const engine::StoredField& stored : *fields) {
        const engine::Field& field = *stored.field;
        WriteString(field.Name());
        WriteValue(field.FieldType(), field.Address(levels[stored.level]), formatter, depth + 1);
    }
}
