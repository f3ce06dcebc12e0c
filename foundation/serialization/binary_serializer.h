// The tagged binary writer: one process-wide instance, created on first use. Values are
// written by their declared type, never by their run-time class.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "foundation/serialization/binary_object_data.h"
#include "foundation/serialization/binary_serialization_base.h"

class BinarySerializer : public BinarySerializationBase {
public:
    /// The process-wide writer. Main thread only; calls must not overlap or nest.
    static BinarySerializer& Instance();

    /// Writes one value of declared `type` (boxed in its slot form; none writes tag 0), then
    /// returns PostSerialize(). InvalidCastException when `value` is not of `type`.
    BinaryObjectData Serialize(const engine::Type& type, const engine::Any& value,
                               const Formatter& formatter = {});
    /// Writes `value`, a slot form (std::shared_ptr<R>, a struct, a number, a container...),
    /// with its own type as declared type, then returns PostSerialize().
    template <class T>
    BinaryObjectData Serialize(const T& value, const Formatter& formatter = {}) {
        static_assert(std::is_same_v<engine::detail::SlotOf<T>, T>,
                      "pass the slot form: std::shared_ptr<T> for classes, engine::Ref<T> for "
                      "engine objects");
        return SerializeSlot(engine::TypeOf<T>(), &value, formatter);
    }
    BinaryObjectData SerializeSlot(const engine::Type& type, const void* slot,
                                   const Formatter& formatter = {});

    /// Writes one tagged value at the current position. A failed write leaves the writer
    /// cleared (position 0, empty side table).
    void Write(const engine::Type& type, const engine::Any& value, const Formatter& formatter = {});
    /// The same for a value given by the address of its slot.
    void WriteSlot(const engine::Type& type, const void* slot, const Formatter& formatter = {});

    /// A copy of the bytes written so far and of the side table; then position 0 and an empty
    /// table. The buffer stays for the next use.
    BinaryObjectData PostSerialize();

    // Payload writers (no tag).
    void WriteByte(uint8_t value);
    void WriteInt16(int16_t value);
    void WriteInt32(int32_t value);
    void WriteInt64(int64_t value);
    void WriteSingle(float value);
    void WriteDouble(double value);
    /// The byte length in the 7-bit encoding, then the bytes.
    void WriteString(std::string_view value);
    /// The value as unsigned 32 bits, 7 bits a byte, low first; bit 7 set on all but the last.
    void Write7BitEncodedInt(int32_t value);

    int32_t Position() const { return static_cast<int32_t>(_position); }
    /// The current buffer length: 1024 at first; when n more bytes do not fit in L, it grows
    /// to n + 2L. It never shrinks.
    size_t BufferLength() const { return _length; }

private:
    BinarySerializer();
    void Reset();
    void Ensure(size_t n) {
        if (_position + n > _length) Grow(n);
    }
    void Grow(size_t n);
    void Put(const void* bytes, size_t n);
    void WriteValue(const engine::Type& type, const void* slot, const Formatter& formatter,
                    int depth);
    void WriteAny(const engine::Type& type, const engine::Any& value, const Formatter& formatter,
                  int depth);
    // Writes the tag and count of a list or dictionary; an absent one (count -1) is tag 0 and
    // answers false.
    bool BeginContainer(uint8_t tag, int32_t count, int depth);
    void WriteObject(const engine::Type& type, const void* slot, const Formatter& formatter,
                     int depth);

    std::vector<engine::Ref<engine::Object>> _objects;
    std::unique_ptr<uint8_t[]> _buffer;
    size_t _length = 0;
    size_t _position = 0;
};

template <class T>
BinaryObjectData BinaryObjectData::Of(const T& value) {
    return BinarySerializer::Instance().Serialize(value);
}
