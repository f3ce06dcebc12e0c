// The tagged binary reader: one process-wide instance, created on first use. What a payload
// means is decided by the declared type asked for; records are read by field name, so fields
// added, removed or reordered since writing are tolerated.
//
// Damaged data never makes the reader read out of range: a read past the end raises
// IndexOutOfRangeException; an over-long 7-bit number raises FormatException "Bad 7 bit encoded
// int."; a count or length larger than the bytes left, values nested deeper than
// engine::kMaxValueDepth, or an engine-object index without a matching side-table entry raise
// FormatException. After any failure the reader is cleared and the error passes to the caller.
//
// Strings are read as their bytes. A std::string is never absent: an absent string (tag 0, or a
// payload that is not a string) reads as "". Arrays have rank 1 only; there is no C++ form of a
// multi-rank array, so the format's rank-2 rule never applies.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/serialization/binary_object_data.h"
#include "foundation/serialization/binary_serialization_base.h"

class BinaryDeserializer : public BinarySerializationBase {
public:
    /// The process-wide reader. Main thread only.
    static BinaryDeserializer& Instance();

    /// Reads one value of declared `type` from `data.data`, with `data.targets` as the side
    /// table. An absent value gives none; otherwise the value boxed in its slot form (an
    /// engine object as engine::Ref<engine::Object>, whatever its class).
    engine::Any Deserialize(const BinaryObjectData& data, const engine::Type& type,
                            const Formatter& formatter = {});
    /// Deserialize for data that must be exactly one whole value: FormatException when it
    /// starts with a byte that is no tag (which the lenient read takes for none) or bytes are
    /// left after the value.
    engine::Any DeserializeWhole(const BinaryObjectData& data, const engine::Type& type,
                                 const Formatter& formatter = {});
    /// Reads one value as T (a slot form) with an empty formatter; an absent value gives T's
    /// default. InvalidCastException when the engine object read is not a T.
    template <class T>
    T Deserialize(const BinaryObjectData& data) {
        static_assert(std::is_same_v<engine::detail::SlotOf<T>, T>,
                      "ask for the slot form: std::shared_ptr<T> for classes, engine::Ref<T> for "
                      "engine objects");
        T out{};
        if constexpr (engine::detail::IsRef<T>::value) {
            engine::Ref<engine::Object> object;
            DeserializeInto(data, engine::TypeOf<engine::Object>(), &object, {});
            out = object.template As<typename engine::detail::IsRef<T>::Element>();
            if (!out.IsAlive() && object.IsAlive()) engine::detail::ThrowInvalidCast();
        } else {
            DeserializeInto(data, engine::TypeOf<T>(), &out, {});
        }
        return out;
    }
    /// Reads one value of `type` into `slot`, a slot of that type. Returns false when the
    /// value read is absent (the slot then holds the type's default).
    bool DeserializeInto(const BinaryObjectData& data, const engine::Type& type, void* slot,
                         const Formatter& formatter = {});

    // Primitives of the value being read (valid during a Deserialize, e.g. in a surrogate).
    uint8_t ReadByte();
    int16_t ReadInt16();
    int32_t ReadInt32();
    int64_t ReadInt64();
    float ReadSingle();
    double ReadDouble();
    std::string ReadString();
    int32_t Read7BitEncodedInt();

    /// The default of `type`: none for reference types, a zeroed value for value types.
    static engine::Any Default(const engine::Type& type);
    /// A number read as (integer form, floating form) converted to `type`.
    static engine::Any Convert(const engine::Type& type, int64_t integer, double floating);
    /// Reads an object record (after its tag) as a new instance of `type`.
    engine::Any ReadObject(const engine::Type& type, const Formatter& formatter = {});
    /// Reads an object record (after its tag) into `target`, a record of `type`.
    void ReadObject(const engine::Type& type, void* target, const Formatter& formatter = {});

private:
    BinaryDeserializer() = default;
    struct State;

    engine::Any ReadOne(const BinaryObjectData& data, const engine::Type& type,
                        const Formatter& formatter, bool whole);
    bool ReadInto(const BinaryObjectData& data, const engine::Type& type, void* slot,
                  const Formatter& formatter, bool whole);
    void Need(size_t n) const;
    // Read7BitEncodedInt with the one-byte case inline.
    int32_t ReadSmall();
    int32_t ReadCount(size_t bytesPerItem);
    std::string_view ReadName();
    // Reads one value into `slot`; a number or string of the declared type's own tag is read
    // inline, everything else by ReadAny.
    bool ReadValue(const engine::Type& type, void* slot, const Formatter& formatter, int depth);
    bool ReadAny(const engine::Type& type, void* slot, const Formatter& formatter, int depth);
    bool ReadList(const engine::Type& type, void* slot, const Formatter& formatter, int depth);
    bool ReadDictionary(const engine::Type& type, void* slot, const Formatter& formatter,
                        int depth);
    bool ReadRecord(const engine::Type& type, void* slot, const Formatter& formatter, int depth);
    void ReadFields(const engine::Type& type, void* target, const Formatter& formatter, int depth);
    void ReadSurrogate(const engine::Type& type, void* slot, ISurrogate& surrogate,
                       const Formatter& formatter, int depth);
    void Skip(int depth);
    static void ConvertInto(const engine::Type& type, uint8_t tag, int64_t integer, double floating,
                            float single, void* slot);

    const uint8_t* _bytes = nullptr;
    size_t _size = 0;
    const BinaryObjectData* _data = nullptr;
    size_t _position = 0;
};

template <class T>
T BinaryObjectData::GetObject() const {
    return BinaryDeserializer::Instance().Deserialize<T>(*this);
}
