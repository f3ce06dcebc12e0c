// The run-time description of a stored C++ type: its name, kind, base, ordered fields, factory,
// element/key/value types, enumeration values, and the slot operations through which generic
// code (the binary format, the content importer, cloning) reads and writes its values.
//
// A slot is where one value of a declared type is kept: the value itself for primitives,
// std::string, enumerations, value types (structs) and the containers engine::Array<E>,
// engine::List<E> and engine::Dictionary<K, V>; a std::shared_ptr<T> for classes (reference
// types) and interfaces; an engine::Ref<T> for engine-object types; an engine::Any for the root
// object type. Types come from engine::TypeOf<T>() (engine/reflect/reflect.h).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/any.h"
#include "engine/core/object.h"

namespace engine {

class Type;
template <class T>
class TypeBuilder;
class EnumBuilder;
namespace detail {
struct TypeAccess;
}

enum class TypeKind : uint8_t {
    Byte,
    Bool,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Float,
    Double,
    String,
    Enum,          // written as its value in 32 bits
    EngineObject,  // engine::Ref<T>, T derives engine::Object
    Array,         // engine::Array<E>, rank 1
    List,          // engine::List<E>
    Dictionary,    // engine::Dictionary<K, V>
    Class,         // reference type held by std::shared_ptr<T>; may be none
    Struct,        // value type
    Interface,     // abstract type without a field list, held by std::shared_ptr<T>
    RootObject,    // engine::Any: the type every value is
};

/// How deep values of registered types may nest (records and containers each count one level):
/// the readers of outside data, the writer and deep copies refuse, or stop, beyond it.
inline constexpr int kMaxValueDepth = 128;

enum class FieldAccess : uint8_t { Public, Protected, Private };

/// One instance field of a type, in declaration order.
class Field {
public:
    const std::string& Name() const { return _name; }
    /// The declared type.
    const Type& FieldType() const { return *_type; }
    /// The type that declares the field.
    const Type& DeclaringType() const { return *_owner; }
    FieldAccess Access() const { return _access; }
    bool IsPublic() const { return _access == FieldAccess::Public; }
    /// Marked for serialization: a non-public field with this mark is stored.
    bool IsSerializeMarked() const { return _serializeMarked; }
    /// Marked non-serialized: a public field with this mark is not stored.
    bool IsNonSerialized() const { return _nonSerialized; }

    /// The slot of this field in `object`, an object of the declaring type.
    void* Address(void* object) const {
        return _offset >= 0 ? static_cast<unsigned char*>(object) + _offset : _address(object);
    }
    const void* Address(const void* object) const { return Address(const_cast<void*>(object)); }

    /// Typed access: S must be the field's slot type, else InvalidCastException.
    template <class S>
    S& Get(void* object) const;
    template <class S>
    const S& Get(const void* object) const;
    template <class S>
    void Set(void* object, S value) const {
        Get<S>(object) = std::move(value);
    }

private:
    template <class T>
    friend class TypeBuilder;
    std::string _name;
    const Type* _type = nullptr;
    const Type* _owner = nullptr;
    FieldAccess _access = FieldAccess::Public;
    bool _serializeMarked = false;
    bool _nonSerialized = false;
    // The field's place in an object of the declaring type: a byte offset when the registration
    // knows it, else (-1) the function that finds it.
    std::ptrdiff_t _offset = -1;
    void* (*_address)(void*) = nullptr;
};

struct EnumValue {
    std::string name;
    int64_t value = 0;
};

/// A field as the tagged format stores it: the field and how many base steps up from the
/// stored type its declaring type sits, with the field's name and declared type kept beside
/// them for loops that walk every record.
struct StoredField {
    const Field* field;
    uint32_t level;
    std::string_view name;
    const Type* type;
};

/// The operations on a slot of one declared type. Entries that do not apply to a kind are null.
struct SlotOps {
    size_t size = 0;
    size_t align = 1;
    const std::type_info* slotType = nullptr;
    void (*construct)(void* slot) = nullptr;  // placement-new the default value
    void (*destroy)(void* slot) = nullptr;
    void (*copy)(const void* from, void* to) = nullptr;  // assignment (shares class records)
    void (*setDefault)(void* slot) = nullptr;            // the declared type's default value
    bool (*isAbsent)(const void* slot) = nullptr;        // none (a destroyed engine object too)
    Any (*toAny)(const void* slot) = nullptr;
    bool (*fromAny)(const Any& value, void* slot) = nullptr;  // false: not a value of the type
    // Records: a fresh instance in the slot (null when the type cannot be created); the record
    // a slot holds (the pointee for classes, the slot for structs, the object for engine
    // objects; null when none).
    void (*create)(void* slot) = nullptr;
    void* (*object)(void* slot) = nullptr;
    // Records and engine objects whose class has `void OnAfterDeserialize()`: calls it on the
    // record (as `object` gives it) once its stored fields have been read or copied into it.
    void (*afterRead)(void* record) = nullptr;
    // Enumerations.
    int64_t (*getInteger)(const void* slot) = nullptr;
    void (*setInteger)(void* slot, int64_t value) = nullptr;
    // Engine objects: setObject stores none and answers false when `value` is another class.
    Ref<Object> (*getObject)(const void* slot) = nullptr;
    bool (*setObject)(void* slot, const Ref<Object>& value) = nullptr;
    // Arrays and lists: count (-1 when absent); element address; a new container in the slot
    // (an array of `count` defaults, a list with that capacity, an empty dictionary).
    int32_t (*count)(const void* slot) = nullptr;
    void* (*element)(void* slot, int32_t index) = nullptr;
    void (*reset)(void* slot, int32_t count) = nullptr;
    void* (*append)(void* slot) = nullptr;  // lists: appends a default element
    // Arrays and lists: a new container of `count` default elements in the slot; answers the
    // first element (elements are `elementSize` bytes apart).
    void* (*resize)(void* slot, int32_t count) = nullptr;
    size_t elementSize = 0;
    // Dictionaries: visits entries in enumeration order; adds an entry moved from the two
    // slots (an existing key is an ArgumentException).
    void (*forEachEntry)(const void* slot, void* context,
                         void (*visit)(void* context, const void* key,
                                       const void* value)) = nullptr;
    void (*addEntry)(void* slot, void* key, void* value) = nullptr;
};

class Type {
public:
    Type(const Type&) = delete;
    Type& operator=(const Type&) = delete;

    /// The longest base chain a stored type may have (the type itself included).
    static constexpr size_t kMaxChain = 32;

    const std::string& Name() const { return _name; }
    TypeKind Kind() const { return _kind; }
    /// The registered base type; null for a type without one.
    const Type* BaseType() const { return _base; }
    /// Arrays and lists: the element type.
    const Type* ElementType() const { return _element; }
    /// Dictionaries: the key and value types.
    const Type* KeyType() const { return _key; }
    const Type* ValueType() const { return _value; }
    /// Arrays: the rank, always 1 (multi-rank arrays have no representation).
    int32_t Rank() const { return _kind == TypeKind::Array ? 1 : 0; }

    bool IsPrimitive() const { return _kind <= TypeKind::Double; }
    bool IsRecord() const { return _kind == TypeKind::Class || _kind == TypeKind::Struct; }
    /// Value types: primitives, enumerations and structs.
    bool IsValueType() const {
        return IsPrimitive() || _kind == TypeKind::Enum || _kind == TypeKind::Struct;
    }
    /// Registered with a field list (REFLECT, or registered at start-up): the mark that lets
    /// the tagged format write its fields.
    bool IsSerializable() const { return _serializable; }
    /// Whether CreateInstance can make one.
    bool CanCreate() const { return _slot.create != nullptr; }

    /// The type's own fields in declaration order (base fields are on the base type).
    std::span<const Field> Fields() const;
    /// The field named `name`, searched on this type first and then up the base chain.
    const Field* FindField(std::string_view name) const;
    /// Enumerations: their values and names, in declaration order.
    std::span<const EnumValue> EnumValues() const;
    /// Enumerations: the name of `value`, or empty when it has none.
    std::string_view EnumName(int64_t value) const;

    /// The fields the tagged format stores, in stored order: first the non-public fields
    /// marked for serialization, level by level from this type up the base chain (each level's
    /// own, then those it inherits as protected, nearest base first; each field taken once);
    /// then the public fields not marked non-serialized, this type's first and then each
    /// base's. Null when the type has no field list. Built once.
    const std::vector<StoredField>* StoredFields() const {
        EnsureStored();
        return _stored.hasList ? &_stored.fields : nullptr;
    }
    /// The index in StoredFields of the field named `name`, or -1.
    int32_t StoredFieldIndex(std::string_view name) const;
    /// The chain from this type up its bases: [0] is this type.
    std::span<const Type* const> Chain() const {
        EnsureStored();
        return _stored.chain;
    }
    /// Records and engine objects: the C++ class the type describes; null otherwise.
    const std::type_info* ClassInfo() const { return _class; }
    /// `object` of this type as its base's subobject.
    void* ToBase(void* object) const { return _toBase(object); }

    /// This type is `other` or derives from it through the base chain.
    bool IsSubclassOf(const Type& other) const;
    bool IsAssignableFrom(const Type& other) const { return other.IsSubclassOf(*this); }
    /// `value` holds a value of this type (records and engine objects: of it or a class
    /// derived from it, by the C++ class).
    bool IsInstanceOfType(const Any& value) const;

    const SlotOps& Slot() const { return _slot; }

    /// A new instance boxed in its slot form (std::shared_ptr<T> for classes, the value for
    /// value types and containers). Throws InvalidOperationException when it cannot be made.
    Any CreateInstance() const;
    /// The type registered under `name`, or null. Classes with a registration block are known
    /// from start-up; class-template instantiations and containers once they have been used.
    static const Type* Find(std::string_view name);
    /// CreateInstance of the type registered under `name`; ArgumentException when none is.
    static Any CreateInstance(std::string_view name);
    /// The registered engine-object or class type whose C++ class is exactly `cls` (the
    /// run-time class of an object), or null. Known as Find says.
    static const Type* FindClass(const std::type_info& cls);

    /// Copies every stored field of record `from` into record `to` (both of this type),
    /// deeply: nested records and containers are copied by their declared types, as a store
    /// and a load would; engine objects stay the same references. Nested records copied whole
    /// get their OnAfterDeserialize (the caller runs the one of `to` when it wants it).
    void CopyFields(const void* from, void* to) const;
    /// A deep copy of the value in slot `from` into slot `to` (see CopyFields).
    void CloneValue(const void* from, void* to) const;

private:
    template <class T>
    friend class TypeBuilder;
    friend class EnumBuilder;
    friend struct detail::TypeAccess;

    Type() = default;
    void Describe() const;
    void EnsureStored() const {
        if (!_storedReady.load(std::memory_order_acquire)) BuildStored();
    }
    void BuildStored() const;

    std::string _name;
    TypeKind _kind = TypeKind::Struct;
    bool _serializable = false;
    const Type* _base = nullptr;
    const Type* _element = nullptr;
    const Type* _key = nullptr;
    const Type* _value = nullptr;
    void* (*_toBase)(void*) = nullptr;
    const std::type_info* _class = nullptr;  // records and engine objects: the C++ class
    SlotOps _slot;

    // Described on first use, so that types may refer to each other.
    void (*_describe)(Type& self) = nullptr;
    mutable std::once_flag _described;
    mutable std::vector<Field> _fields;
    mutable std::vector<EnumValue> _enumValues;

    struct Stored {
        std::vector<StoredField> fields;
        std::vector<const Type*> chain;
        std::unordered_map<std::string_view, int32_t> index;
        bool hasList = false;
    };
    mutable std::once_flag _storedOnce;
    mutable std::atomic<bool> _storedReady{false};
    mutable Stored _stored;
};

/// Storage for one slot of a type, default-constructed and destroyed with the buffer.
class SlotBuffer {
public:
    explicit SlotBuffer(const Type& type);
    ~SlotBuffer();
    SlotBuffer(const SlotBuffer&) = delete;
    SlotBuffer& operator=(const SlotBuffer&) = delete;
    void* Get() { return _slot; }
    const void* Get() const { return _slot; }

private:
    const SlotOps& _ops;
    void* _slot;
    alignas(std::max_align_t) unsigned char _inline[96];
};

template <class S>
S& Field::Get(void* object) const {
    if (!_type->Slot().slotType || *_type->Slot().slotType != typeid(S)) detail::ThrowInvalidCast();
    return *static_cast<S*>(Address(object));
}
template <class S>
const S& Field::Get(const void* object) const {
    return Get<S>(const_cast<void*>(object));
}

}  // namespace engine
