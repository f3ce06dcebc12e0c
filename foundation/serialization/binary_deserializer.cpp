/*
 * Turns tagged bytes into values of a declared type, writing straight into typed slots. A public
 * read passes through ReadInto, which installs the payload as the current one, and ReadValue,
 * which copies common cases at once and leaves the rest to ReadAny. Lists, dictionaries and
 * records call ReadValue again for their parts with depth raised by one. The payload and position
 * are shared members, so each step must consume exactly its own bytes, even for a value it cannot
 * use: the next tag is expected right behind. The slot readers return whether a value was present.
 */
#include "foundation/serialization/binary_deserializer.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/serialization/binary_object_data.h"
#include "foundation/serialization/binary_tags.h"

using engine::Any;
using engine::Type;
using engine::TypeKind;

namespace {

[[noreturn]] void ThrowDamaged(const char* what) {
    throw engine::FormatException(std::string("Binary data is damaged: ") + what);
}

[[noreturn]] void ThrowTooDeepToRead() { ThrowDamaged("values nest more than 128 levels deep."); }

// Field names are short: compare them in two overlapping words instead of a library call.
template <class W>
[[gnu::always_inline]] inline bool SameEnds(const char* a, const char* b, size_t n) {
    W a0, b0, a1, b1;
    std::memcpy(&a0, a, sizeof(W));
    std::memcpy(&b0, b, sizeof(W));
    std::memcpy(&a1, a + n - sizeof(W), sizeof(W));
    std::memcpy(&b1, b + n - sizeof(W), sizeof(W));
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

// `name` equals the name.size() bytes at `bytes`.
[[gnu::always_inline]] inline bool SameName(std::string_view name, const char* bytes) {
    const size_t n = name.size();
    if (n >= 8)
        return n <= 16 ? SameEnds<uint64_t>(name.data(), bytes, n)
                       : name == std::string_view(bytes, n);
    if (n >= 4) return SameEnds<uint32_t>(name.data(), bytes, n);
    for (size_t i = 0; i < n; ++i)
        if (name[i] != bytes[i]) return false;
    return true;
}

// The record held by a slot of `type`: a struct's slot is the record itself; types other than
// records have none.
[[gnu::always_inline]] inline void* RecordIn(const Type& type, void* slot) {
    if (type.Kind() == TypeKind::Struct) return slot;
    return type.Kind() == TypeKind::Class ? type.Slot().object(slot) : nullptr;
}

// Truncation toward zero; not-a-number gives 0 and values out of range saturate.
int64_t Truncate(double value) {
    if (std::isnan(value)) return 0;
    // As a double this literal rounds up to 2^63, the first value that no longer fits, hence >=
    // rather than >. The range must be settled before the cast, which is undefined for values
    // outside int64_t.
    if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

}  // namespace

// Both nesting messages spell out 128 as text, so a changed limit stops the build here until they
// are changed too.
static_assert(engine::kMaxValueDepth == 128, "keep the message in step");

void ThrowTooDeepToWrite() {
    throw engine::InvalidOperationException(
        "The value nests more than 128 levels deep (or contains itself) and cannot be written.");
}

static_assert(std::endian::native == std::endian::little, "the reader copies payloads as they lie");

inline int32_t BinaryDeserializer::ReadSmall() {
    // A byte below 0x80 is a complete number. At the end of the data, or with a longer number,
    // nothing has been consumed yet and the general reader starts from the same byte, raising the
    // error if there is none.
    if (_position < _size && _bytes[_position] < 0x80) return _bytes[_position++];
    return Read7BitEncodedInt();
}

// The fast path: while a tag and the longest fixed payload are left, a value under its declared
// type's own tag is copied as it lies (payloads are little-endian, as the host is).
inline bool BinaryDeserializer::ReadValue(const Type& type, void* slot, const Formatter& formatter,
                                          int depth) {
    // Nine bytes are one tag plus an 8-byte payload, so the fixed-size cases below need no further
    // check. A shorter value near the end of the data takes the checked path in ReadAny instead.
    if (_size - _position >= 9) {
        const uint8_t* p = _bytes + _position;
        switch (type.Kind()) {
            case TypeKind::Int32:
            case TypeKind::UInt32:
            case TypeKind::Float:
                // Signed and unsigned integers share a tag: copying the four bytes gives the same
                // bits that ConvertInto would give by casting.
                if (p[0] == (type.Kind() == TypeKind::Float ? kTagSingle : kTagInt32)) {
                    std::memcpy(slot, p + 1, 4);
                    _position += 5;
                    return true;
                }
                break;
            case TypeKind::Bool:
                // The byte is compared with 0 rather than copied, because a bool may not hold
                // other bit patterns: a stored 2 reads as true.
                if (p[0] == kTagByte) {
                    *static_cast<bool*>(slot) = p[1] != 0;
                    _position += 2;
                    return true;
                }
                break;
            case TypeKind::Double:
            case TypeKind::Int64:
            case TypeKind::UInt64:
                if (p[0] == (type.Kind() == TypeKind::Double ? kTagDouble : kTagInt64)) {
                    std::memcpy(slot, p + 1, 8);
                    _position += 9;
                    return true;
                }
                break;
            case TypeKind::String:
                // Only lengths held in one byte are handled here, and the text itself still has to
                // be checked: with 9 bytes left, tag and length take two, so at most 7 may follow.
                // Longer strings fall through to ReadAny.
                if (p[0] == kTagString && p[1] < 0x80 &&
                    static_cast<size_t>(p[1]) <= _size - _position - 2) {
                    static_cast<std::string*>(slot)->assign(reinterpret_cast<const char*>(p + 2),
                                                            p[1]);
                    _position += 2 + static_cast<size_t>(p[1]);
                    return true;
                }
                break;
            case TypeKind::Class:
            case TypeKind::Struct:
                if (p[0] == kTagObject) {
                    // Steps over the tag, since ReadRecord expects to start at the field count.
                    ++_position;
                    return ReadRecord(type, slot, formatter, depth);
                }
                break;
            case TypeKind::List:
            case TypeKind::Array:
                if (p[0] == kTagList) {
                    ++_position;
                    return ReadList(type, slot, formatter, depth);
                }
                break;
            default:
                break;
        }
    }
    // No byte has been consumed on the way here, so ReadAny reads the tag again from the start.
    return ReadAny(type, slot, formatter, depth);
}

BinaryDeserializer& BinaryDeserializer::Instance() {
    static BinaryDeserializer instance;
    return instance;
}

// Sets the value being read and restores the previous one when the read ends, however it ends.
struct BinaryDeserializer::State {
    BinaryDeserializer& self;
    const uint8_t* bytes;
    size_t size;
    const BinaryObjectData* data;
    size_t position;

    State(BinaryDeserializer& reader, const BinaryObjectData& next)
        : self(reader),
          bytes(reader._bytes),
          size(reader._size),
          data(reader._data),
          position(reader._position) {
        // A null array becomes an empty payload: the first ReadByte then raises the out-of-range
        // error without touching the pointer.
        self._bytes = next.data.IsNull() ? nullptr : next.data.Data();
        self._size = static_cast<size_t>(next.data.LengthOrZero());
        self._data = &next;
        self._position = 0;
    }
    ~State() {
        self._bytes = bytes;
        self._size = size;
        self._data = data;
        self._position = position;
    }
};

bool BinaryDeserializer::DeserializeInto(const BinaryObjectData& data, const Type& type, void* slot,
                                         const Formatter& formatter) {
    return ReadInto(data, type, slot, formatter, false);
}

bool BinaryDeserializer::ReadInto(const BinaryObjectData& data, const Type& type, void* slot,
                                  const Formatter& formatter, bool whole) {
    // Must come before the first access to _bytes or _size, which until then belong to an outer
    // read or to none.
    State state(*this, data);
    // Empty data is left to ReadValue, which reports it as a read past the end. The check is
    // needed here because ReadAny takes an unknown tag for an absent value.
    if (whole && _size > 0 && !IsKnownTag(_bytes[0]))
        ThrowDamaged("the value starts with a byte that is no tag.");
    const bool present = ReadValue(type, slot, formatter, 0);
    if (whole && _position != _size) ThrowDamaged("bytes are left after the value.");
    return present;
}

Any BinaryDeserializer::Deserialize(const BinaryObjectData& data, const Type& type,
                                    const Formatter& formatter) {
    return ReadOne(data, type, formatter, false);
}

Any BinaryDeserializer::DeserializeWhole(const BinaryObjectData& data, const Type& type,
                                         const Formatter& formatter) {
    return ReadOne(data, type, formatter, true);
}

Any BinaryDeserializer::ReadOne(const BinaryObjectData& data, const Type& type,
                                const Formatter& formatter, bool whole) {
    // An engine object of whatever declared class is read through the slot of the common base, so
    // the box has the same form for each of them.
    const Type& asked =
        type.Kind() == TypeKind::EngineObject ? engine::TypeOf<engine::Object>() : type;
    engine::SlotBuffer slot(asked);
    // Two ways to be absent: the read says so, or it succeeded but left an empty slot. The slot is
    // inspected only after the read has filled it.
    if (!ReadInto(data, asked, slot.Get(), formatter, whole) || asked.Slot().isAbsent(slot.Get()))
        return Any();
    return asked.Slot().toAny(slot.Get());
}

void BinaryDeserializer::Need(size_t n) const {
    // Relies on _position never exceeding _size; otherwise the unsigned subtraction would wrap to
    // a huge number. Comparing with the remainder also avoids an overflow that adding n to the
    // position could cause.
    if (n > _size - _position) engine::ThrowIndexOutOfRange();
}

uint8_t BinaryDeserializer::ReadByte() {
    Need(1);
    return _bytes[_position++];
}

int16_t BinaryDeserializer::ReadInt16() {
    Need(2);
    const uint8_t* p = _bytes + _position;
    _position += 2;
    // Low byte first: the bytes 0x34 0x12 give 0x1234. The cast through uint16_t keeps the bit
    // pattern, so 0xFF 0xFF becomes -1.
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

int32_t BinaryDeserializer::ReadInt32() {
    Need(4);
    const uint8_t* p = _bytes + _position;
    _position += 4;
    uint32_t v = 0;
    // Starts with the highest byte, so the lowest ends up at the bottom. Unsigned arithmetic keeps
    // the shifts clear of the sign bit.
    for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    return static_cast<int32_t>(v);
}

int64_t BinaryDeserializer::ReadInt64() {
    Need(8);
    const uint8_t* p = _bytes + _position;
    _position += 8;
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return static_cast<int64_t>(v);
}

// Reinterprets the bits instead of converting the number, so not-a-number payloads survive.
float BinaryDeserializer::ReadSingle() { return std::bit_cast<float>(ReadInt32()); }

double BinaryDeserializer::ReadDouble() { return std::bit_cast<double>(ReadInt64()); }

// Seven bits per byte, lowest group first; the high bit says that more follow. 300 is stored as
// 0xAC 0x02: 0x2C gives 44, and 2 << 7 adds 256. A negative number fills the top bits and so needs
// all five bytes; a fifth byte that still asks for more is an error.
int32_t BinaryDeserializer::Read7BitEncodedInt() {
    uint32_t value = 0;
    for (int k = 0; k < 5; ++k) {
        const uint8_t b = ReadByte();
        value |= static_cast<uint32_t>(b & 0x7F) << (7 * k);
        if (!(b & 0x80)) return static_cast<int32_t>(value);
    }
    throw engine::FormatException("Bad 7 bit encoded int.");
}

// `bytesPerItem` is the smallest size an item can have: one for a list item or a character, two
// for a dictionary entry or a field. With 10 bytes left and two per item, a count of 5 passes and
// 6 fails. This stops a false count before a container is sized by it, and dividing avoids the
// overflow of multiplying.
int32_t BinaryDeserializer::ReadCount(size_t bytesPerItem) {
    const int32_t count = ReadSmall();
    if (count < 0 || static_cast<size_t>(count) > (_size - _position) / bytesPerItem)
        ThrowDamaged("a count or length runs past the end of the data.");
    return count;
}

// The view points into the payload and is valid only as long as those bytes are; copy it to keep
// it, as ReadString does.
std::string_view BinaryDeserializer::ReadName() {
    const int32_t length = ReadCount(1);
    std::string_view name(reinterpret_cast<const char*>(_bytes + _position),
                          static_cast<size_t>(length));
    _position += static_cast<size_t>(length);
    return name;
}

std::string BinaryDeserializer::ReadString() { return std::string(ReadName()); }

Any BinaryDeserializer::Default(const Type& type) {
    if (!type.IsValueType()) return Any();
    // A new buffer already holds the type's default, so it can be boxed without being written.
    engine::SlotBuffer slot(type);
    return type.Slot().toAny(slot.Get());
}

// Takes the number in several forms and picks the one that suits the target. Integer targets keep
// the low bits: 300 into a byte gives 44. Truncate saturates at 64 bits only, so the double 1e10
// into an Int32 gives 1410065408.
void BinaryDeserializer::ConvertInto(const Type& type, uint8_t tag, int64_t integer,
                                     double floating, float single, void* slot) {
    switch (type.Kind()) {
        case TypeKind::Enum:
            type.Slot().setInteger(slot, static_cast<int32_t>(integer));
            return;
        case TypeKind::Int32:
            *static_cast<int32_t*>(slot) = static_cast<int32_t>(integer);
            return;
        case TypeKind::Float:
            // A float read as a float keeps its bit pattern (not-a-number payloads included).
            *static_cast<float*>(slot) = tag == kTagSingle ? single : static_cast<float>(floating);
            return;
        case TypeKind::Byte:
            *static_cast<uint8_t*>(slot) = static_cast<uint8_t>(integer);
            return;
        case TypeKind::Int16:
            *static_cast<int16_t*>(slot) = static_cast<int16_t>(integer);
            return;
        case TypeKind::UInt16:
            *static_cast<uint16_t*>(slot) = static_cast<uint16_t>(integer);
            return;
        case TypeKind::UInt32:
            *static_cast<uint32_t*>(slot) = static_cast<uint32_t>(integer);
            return;
        case TypeKind::Int64:
            *static_cast<int64_t*>(slot) = integer;
            return;
        case TypeKind::UInt64:
            *static_cast<uint64_t*>(slot) = static_cast<uint64_t>(integer);
            return;
        case TypeKind::Double:
            *static_cast<double*>(slot) = floating;
            return;
        // Looks at the lowest byte alone: 256 gives false and 257 true. A fraction has been
        // truncated before, so 0.5 gives false.
        case TypeKind::Bool:
            *static_cast<bool*>(slot) = (integer & 0xFF) != 0;
            return;
        default:
            // A number cannot fill the remaining kinds; they get their default.
            type.Slot().setDefault(slot);
            return;
    }
}

Any BinaryDeserializer::Convert(const Type& type, int64_t integer, double floating) {
    engine::SlotBuffer slot(type);
    // Any tag but kTagSingle makes ConvertInto use the floating form, so the narrowed float passed
    // here has no effect on the result.
    ConvertInto(type, kTagInt64, integer, floating, static_cast<float>(floating), slot.Get());
    return type.IsValueType() ? type.Slot().toAny(slot.Get()) : Any();
}

bool BinaryDeserializer::ReadAny(const Type& type, void* slot, const Formatter& formatter,
                                 int depth) {
    const engine::SlotOps& ops = type.Slot();
    const uint8_t tag = ReadByte();
    switch (tag) {
        case kTagNone:
            // The slot is overwritten even for an absent value, so nothing it held before remains.
            ops.setDefault(slot);
            return false;
        case kTagByte:
            if (type.Kind() == TypeKind::Byte) {
                *static_cast<uint8_t*>(slot) = ReadByte();
                return true;
            }
            if (type.Kind() == TypeKind::Bool) {
                *static_cast<bool*>(slot) = ReadByte() != 0;
                return true;
            }
            {
                const uint8_t v = ReadByte();
                ConvertInto(type, tag, v, v, 0, slot);
            }
            break;
        case kTagInt16: {
            const int16_t v = ReadInt16();
            ConvertInto(type, tag, v, v, 0, slot);
            break;
        }
        case kTagInt32: {
            const int32_t v = ReadInt32();
            if (type.Kind() == TypeKind::Int32) {
                *static_cast<int32_t*>(slot) = v;
                return true;
            }
            ConvertInto(type, tag, v, v, 0, slot);
            break;
        }
        case kTagInt64: {
            const int64_t v = ReadInt64();
            // Beyond 2^53 the floating form may be rounded. Integer targets are not affected, as
            // they take `v` itself.
            ConvertInto(type, tag, v, static_cast<double>(v), 0, slot);
            break;
        }
        case kTagSingle: {
            const float v = ReadSingle();
            if (type.Kind() == TypeKind::Float) {
                *static_cast<float*>(slot) = v;
                return true;
            }
            // The integer form is truncated first (-2.9 gives -2), while a Double target gets the
            // float widened without loss.
            ConvertInto(type, tag, Truncate(v), v, v, slot);
            break;
        }
        case kTagDouble: {
            const double v = ReadDouble();
            ConvertInto(type, tag, Truncate(v), v, 0, slot);
            break;
        }
        case kTagString: {
            // Read before the type is looked at: the text has to be consumed even when the slot
            // cannot take it.
            const std::string_view text = ReadName();
            if (type.Kind() == TypeKind::String) {
                static_cast<std::string*>(slot)->assign(text);
                return true;
            }
            if (type.Kind() == TypeKind::RootObject) {
                *static_cast<Any*>(slot) = Any(std::string(text));
                return true;
            }
            ops.setDefault(slot);
            return false;
        }
        case kTagList:
            return ReadList(type, slot, formatter, depth);
        case kTagObject:
            return ReadRecord(type, slot, formatter, depth);
        case kTagEngineObject: {
            // The index is consumed before the kind is checked, so a mismatch leaves the position
            // at the next value.
            const int32_t index = Read7BitEncodedInt();
            if (type.Kind() != TypeKind::EngineObject) {
                ops.setDefault(slot);
                return false;
            }
            if (!_data || _data->targets.IsNull() || index < 0 || index >= _data->targets.Length())
                ThrowDamaged("an engine-object index has no entry in the side table.");
            ops.setObject(slot, _data->targets[index]);
            // The table entry may itself be empty, so presence is judged from the slot.
            return !ops.isAbsent(slot);
        }
        case kTagDictionary:
            return ReadDictionary(type, slot, formatter, depth);
        default:
            ops.setDefault(slot);
            return false;
    }
    // Reached after a number. For a reference type ConvertInto has stored the default, which
    // counts as absent.
    return type.IsValueType();
}

bool BinaryDeserializer::ReadList(const Type& type, void* slot, const Formatter& formatter,
                                  int depth) {
    const engine::SlotOps& ops = type.Slot();
    const int32_t count = ReadCount(1);
    // The outermost value has depth 0, so containers may stand at depths 0 to 127 and the 129th
    // level is refused. This bounds the recursion on the stack.
    if (depth >= engine::kMaxValueDepth) ThrowTooDeepToRead();
    if (type.Kind() == TypeKind::Array || type.Kind() == TypeKind::List) {
        // Sizes the container once, then walks its storage in steps of elementSize bytes. The
        // result of ReadValue can be ignored: an absent element has already been given its
        // default.
        auto* element = static_cast<uint8_t*>(ops.resize(slot, count));
        const Type& elementType = *type.ElementType();
        for (int32_t i = 0; i < count; ++i, element += ops.elementSize)
            ReadValue(elementType, element, formatter, depth + 1);
        return true;
    }
    // Another type was asked for: the items are still walked, because their length is not stored.
    for (int32_t i = 0; i < count; ++i) Skip(depth + 1);
    ops.setDefault(slot);
    return false;
}

bool BinaryDeserializer::ReadDictionary(const Type& type, void* slot, const Formatter& formatter,
                                        int depth) {
    const engine::SlotOps& ops = type.Slot();
    const int32_t count = ReadCount(2);
    if (depth >= engine::kMaxValueDepth) ThrowTooDeepToRead();
    if (type.Kind() != TypeKind::Dictionary) {
        // Keys and values alternate, so there are two values to skip per entry. ReadCount(2) has
        // limited the count to half of the bytes left.
        for (int32_t i = 0; i < 2 * count; ++i) Skip(depth + 1);
        ops.setDefault(slot);
        return false;
    }
    ops.reset(slot, count);
    const Type& keyType = *type.KeyType();
    const Type& valueType = *type.ValueType();
    for (int32_t i = 0; i < count; ++i) {
        // New buffers for each entry, so nothing carries over from the previous one.
        engine::SlotBuffer key(keyType), value(valueType);
        const bool present = ReadValue(keyType, key.Get(), formatter, depth + 1);
        ReadValue(valueType, value.Get(), formatter, depth + 1);
        // Checked after both halves have been read. A key of a value type cannot be null: if it is
        // absent, its default serves as the key.
        if (!keyType.IsValueType() && (!present || keyType.Slot().isAbsent(key.Get())))
            throw engine::ArgumentNullException("Value cannot be null. (Parameter 'key')");
        ops.addEntry(slot, key.Get(), value.Get());
    }
    return true;
}

// Starts at the field count, with the tag already consumed. Types that cannot be created raise an
// error, while numbers and other kinds without fields skip the record and take their default.
bool BinaryDeserializer::ReadRecord(const Type& type, void* slot, const Formatter& formatter,
                                    int depth) {
    if (depth >= engine::kMaxValueDepth) ThrowTooDeepToRead();
    const engine::SlotOps& ops = type.Slot();
    switch (type.Kind()) {
        case TypeKind::Class:
        case TypeKind::Struct:
        case TypeKind::Interface:
        case TypeKind::RootObject:
        case TypeKind::List:
        case TypeKind::Dictionary:
            if (!ops.create)
                throw engine::InvalidOperationException(
                    "No parameterless constructor defined for type '" + type.Name() + "'.");
            // The table pointer is tested first, which spares the lookup when no surrogates are
            // set.
            if (formatter.surrogates._surrogates)
                if (ISurrogate* surrogate = formatter.surrogates.Find(type)) {
                    ReadSurrogate(type, slot, *surrogate, formatter, depth);
                    return true;
                }
            // A new instance is made first, so fields that the record does not mention keep the
            // values they were created with. Where RecordIn gives null, ReadFields just consumes
            // the record.
            ops.create(slot);
            ReadFields(type, RecordIn(type, slot), formatter, depth);
            return true;
        case TypeKind::String:
        case TypeKind::Array:
            throw engine::InvalidOperationException(
                "No parameterless constructor defined for type '" + type.Name() + "'.");
        default:
            // Numbers, enumerations and engine objects have no fields: skip the record.
            ReadFields(engine::TypeOf<Any>(), nullptr, formatter, depth);
            ops.setDefault(slot);
            return type.IsValueType();
    }
}

// Continues the current read instead of starting one, so the object tag must have been consumed.
// Depth starts again at 0. No surrogate is looked up for `type` itself, though one may be used for
// its fields; the overload below goes through ReadRecord and does look.
void BinaryDeserializer::ReadObject(const Type& type, void* target, const Formatter& formatter) {
    ReadFields(type, target, formatter, 0);
}

Any BinaryDeserializer::ReadObject(const Type& type, const Formatter& formatter) {
    engine::SlotBuffer slot(type);
    ReadRecord(type, slot.Get(), formatter, 0);
    return type.Slot().toAny(slot.Get());
}

void BinaryDeserializer::ReadFields(const Type& type, void* target, const Formatter& formatter,
                                    int depth) {
    const int32_t count = ReadCount(2);
    const std::vector<engine::StoredField>* list = type.StoredFields();
    // Nothing can be stored, but names and values must still be passed over to reach what follows
    // the record.
    if (!list || list->empty() || !target) {
        for (int32_t i = 0; i < count; ++i) {
            ReadName();
            Skip(depth + 1);
        }
        return;
    }
    // One address per class in the inheritance chain: entry 0 is the object itself, and each
    // further entry is its base part, derived from the one before. A field's address must be taken
    // from the part that declares it, which `level` selects. The chain may not exceed kMaxChain.
    void* levels[Type::kMaxChain];
    levels[0] = target;
    if (const auto chain = type.Chain(); chain.size() > 1)
        for (size_t i = 1; i < chain.size(); ++i) levels[i] = chain[i - 1]->ToBase(levels[i - 1]);
    const engine::StoredField* fields = list->data();
    const size_t known = list->size();
    for (int32_t i = 0; i < count; ++i) {
        // Records are usually read by the type that wrote them: try the field in that place,
        // straight on the bytes, before reading the name and looking it up.
        const engine::StoredField* stored = nullptr;
        if (static_cast<size_t>(i) < known) {
            const engine::StoredField& next = fields[i];
            const size_t n = next.name.size();
            const uint8_t* p = _bytes + _position;
            // The remaining size is tested before p[0] is read and must cover the length byte plus
            // n characters. A name of 5 characters advances the position by 6. On a mismatch the
            // position stays put for the lookup below.
            if (n < 0x80 && _size - _position > n && p[0] == n &&
                SameName(next.name, reinterpret_cast<const char*>(p + 1))) {
                _position += n + 1;
                stored = &next;
            }
        }
        if (!stored) {
            // Handles reordered or missing fields: if the type has a, b, c and the record a, c,
            // then c fails against b at place 1 and is found here at index 2. A name the type does
            // not know has its value skipped.
            const int32_t index = type.StoredFieldIndex(ReadName());
            if (index < 0) {
                Skip(depth + 1);
                continue;
            }
            stored = &fields[index];
        }
        // A field stored as absent is set to its type's default, unlike a field missing from the
        // record. If a name occurs twice, the later value wins.
        ReadValue(*stored->type, stored->field->Address(levels[stored->level]), formatter,
                  depth + 1);
    }
}

// Collects the fields by name for the surrogate, which also supplies the type each one is read as.
// Absent values are passed on as none, and a repeated name keeps its last value.
void BinaryDeserializer::ReadSurrogate(const Type& type, void* slot, ISurrogate& surrogate,
                                       const Formatter& formatter, int depth) {
    const int32_t count = ReadCount(2);
    engine::Dictionary<std::string, Any> values;
    for (int32_t i = 0; i < count; ++i) {
        std::string name(ReadName());
        const Type& fieldType = surrogate.FieldType(name);
        engine::SlotBuffer value(fieldType);
        const bool present = ReadValue(fieldType, value.Get(), formatter, depth + 1);
        values[name] = present ? fieldType.Slot().toAny(value.Get()) : Any();
    }
    type.Slot().create(slot);
    Any object = type.Slot().toAny(slot);
    surrogate.Deserialize(object, values);
    // The surrogate worked on the boxed object, so the slot is filled again from that box. If the
    // box does not fit the slot's type, the slot gets its default.
    if (!type.Slot().fromAny(object, slot)) type.Slot().setDefault(slot);
}

// Must consume the same bytes as ReadAny for each tag; a new tag with a payload has to be added in
// both, or the values behind it would be misread. Need comes before each advance to keep the
// position within the data.
void BinaryDeserializer::Skip(int depth) {
    const uint8_t tag = ReadByte();
    switch (tag) {
        case kTagByte:
            Need(1);
            _position += 1;
            return;
        case kTagInt16:
            Need(2);
            _position += 2;
            return;
        case kTagInt32:
        case kTagSingle:
            Need(4);
            _position += 4;
            return;
        case kTagInt64:
        case kTagDouble:
            Need(8);
            _position += 8;
            return;
        case kTagString:
            ReadName();
            return;
        case kTagEngineObject:
            Read7BitEncodedInt();
            return;
        case kTagList: {
            const int32_t count = ReadCount(1);
            // Skipping recurses just as reading does, so unwanted values obey the same depth
            // limit.
            if (depth >= engine::kMaxValueDepth) ThrowTooDeepToRead();
            for (int32_t i = 0; i < count; ++i) Skip(depth + 1);
            return;
        }
        case kTagObject: {
            if (depth >= engine::kMaxValueDepth) ThrowTooDeepToRead();
            const int32_t count = ReadCount(2);
            for (int32_t i = 0; i < count; ++i) {
                ReadName();
                Skip(depth + 1);
            }
            return;
        }
        case kTagDictionary: {
            const int32_t count = ReadCount(2);
            if (depth >= engine::kMaxValueDepth) ThrowTooDeepToRead();
            for (int32_t i = 0; i < 2 * count; ++i) Skip(depth + 1);
            return;
        }
        default:
            return;  // tag 0 and unknown tags carry no payload
    }
}
