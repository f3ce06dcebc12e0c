// The type registry: engine::TypeOf<T>() and the registration macros.
//
// A stored type registers with one block at the end of its class body:
//
//     class ItemSlot : public SlotBase {
//     public:
//         int32_t id = 0;                      // public: stored
//         engine::List<std::string> tags;      // public: stored
//         float cache = 0;                     // public, marked non-serialized: not stored
//     private:
//         int32_t _count = 0;                  // non-public, marked for serialization: stored
//         REFLECT_DERIVED(ItemSlot, SlotBase, id, tags, NONSERIALIZED(cache), SERIALIZED(_count))
//     };
//
// REFLECT(T, fields...) registers a class (a reference type, held by std::shared_ptr<T>, or an
// engine object, held by engine::Ref<T>) without a registered base; REFLECT_DERIVED(T, Base,
// fields...) one with a base; REFLECT_STRUCT(T, fields...) a value type; REFLECT_UNMARKED(T,
// fields...) a class not marked serializable whose fields its derived classes store. A field
// is named plainly when public, or wrapped: SERIALIZED(x) (non-public, marked for
// serialization), SERIALIZED_PROTECTED(x) (protected, marked; derived levels inherit it),
// NONSERIALIZED(x) (public, kept out of storage), PRIVATE(x) (non-public, not stored: known to
// the registry only). SERIALIZED_PROTECTED_AS(x, name) registers protected field x under
// another name (a derived type whose stored form names an inherited field differently). List
// each kind in declaration order. The block may stand in any access
// section (it changes none), reaches private fields and may name no field at all. Registered
// records and field types need a constructor without arguments.
//
// The block only declares the registration. It is made once, in one source file of the
// program, by REFLECT_DEFINE(T) at namespace scope (the type's own .cpp), which also makes the
// type known by name from start-up:
//
//     REFLECT_DEFINE(ItemSlot)
//
// A class template defines its registration in its header instead, after the class, and each
// instantiation registers on first use:
//
//     REFLECT_DEFINE_TEMPLATE((class T), Box<T>)
//
// Enumerations register with REFLECT_ENUM(E, values...) after the enumeration at namespace
// scope, or REFLECT_MEMBER_ENUM(E, values...) in the class that declares E. Containers,
// primitives and strings need no registration. The engine's own value types, which carry no
// block, are registered in engine/reflect/builtin_types.cpp.
//
// Strings: a std::string is never absent. An absent string read from stored data becomes "".
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "engine/core/any.h"
#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/core/list.h"
#include "engine/core/object.h"
#include "engine/reflect/type.h"

namespace engine {

struct Vector2;
struct Vector3;
struct Vector4;
struct Vector2Int;
struct Vector3Int;
struct Quaternion;
struct Matrix4x4;
struct Color;
struct Color32;
struct Pose;
struct Bounds;
struct Rect;
struct GradientColorKey;
struct GradientAlphaKey;
class GameObject;
class Component;
class Behaviour;
class Transform;

/// The declared type of T: T may be the bare type or its slot form (std::shared_ptr<R>,
/// engine::Ref<O>), which give the same Type.
template <class T>
const Type& TypeOf();

/// The value of a record read as the root object type: an object with no fields.
struct PlainObject {};

namespace detail {
template <class M>
struct MemberPointer {};
template <class C, class V>
struct MemberPointer<V C::*> {
    using Class = C;
};
}  // namespace detail

/// Adds the fields of T in declaration order; used by the registration blocks.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(Type& type) : _type(type) {}

    template <auto Member>
    void Add(const char* name, FieldAccess access, bool serializeMarked, bool nonSerialized) {
        using S = std::remove_cvref_t<decltype(std::declval<T&>().*Member)>;
        Field field;
        field._name = name;
        field._type = &TypeOf<S>();
        field._owner = &_type;
        field._access = access;
        field._serializeMarked = serializeMarked;
        field._nonSerialized = nonSerialized;
        field._address = [](void* object) -> void* { return &(static_cast<T*>(object)->*Member); };
#if defined(__GNUC__)
        // The C++ ABI of these compilers (Itanium and its ARM variant) represents a pointer to
        // a data member of T as the member's byte offset in T.
        if constexpr (std::is_same_v<typename detail::MemberPointer<decltype(Member)>::Class, T> &&
                      sizeof(Member) == sizeof(std::ptrdiff_t))
            field._offset = std::bit_cast<std::ptrdiff_t>(Member);
#endif
        _type._fields.push_back(std::move(field));
    }

private:
    Type& _type;
};

/// Adds the values of an enumeration in declaration order.
class EnumBuilder {
public:
    explicit EnumBuilder(Type& type) : _type(type) {}
    void Name(const char* name) { _type._name = name; }
    void Add(const char* name, int64_t value) { _type._enumValues.push_back({name, value}); }

private:
    Type& _type;
};

namespace detail {

struct NoBase {};
template <class T>
struct Exact {};
template <class Self, class Base, bool IsValue, bool IsMarked>
struct ReflectInfo {
    using BaseType = Base;
    static constexpr bool kIsValue = IsValue;
    static constexpr bool kIsMarked = IsMarked;
};

// Found by argument-dependent lookup: the registration block declares the first as a friend,
// REFLECT_ENUM defines the second beside the enumeration.
void EngineReflectInfo();
void EngineReflectEnum();

template <class T>
concept Reflected = requires(Exact<T>* p) {
    EngineReflectInfo(p);
};
template <class T>
using ReflectInfoOf = decltype(EngineReflectInfo(static_cast<Exact<T>*>(nullptr)));
template <class E>
concept ReflectedEnum = requires(E* e, EnumBuilder& b) {
    EngineReflectEnum(e, b);
};

template <class T>
struct IsList : std::false_type {};
template <class E>
struct IsList<List<E>> : std::true_type {
    using Element = E;
};
template <class T>
struct IsArray : std::false_type {};
template <class E>
struct IsArray<Array<E>> : std::true_type {
    using Element = E;
};
template <class T>
struct IsDictionary : std::false_type {};
template <class K, class V, class H, class Q>
struct IsDictionary<Dictionary<K, V, H, Q>> : std::true_type {
    using Key = K;
    using Value = V;
};

template <class T>
struct IsInterfaceRef : std::false_type {};
template <class T>
struct IsInterfaceRef<Ref<T>> : std::bool_constant<!std::is_base_of_v<Object, T>> {};

/// Types registered at start-up (builtin_types.cpp) rather than by a block.
struct External {
    const char* name = nullptr;
    void (*describe)(Type& type) = nullptr;
};
const External* FindExternal(const std::type_info& type);
void AddExternal(const std::type_info& type, External external);
template <class T>
void RegisterExternal(const char* name, void (*describe)(TypeBuilder<T>&)) {
    static void (*fn)(TypeBuilder<T>&) = describe;
    AddExternal(typeid(T), External{name, [](Type& type) {
                                        TypeBuilder<T> builder(type);
                                        fn(builder);
                                    }});
}

/// Registers a type's name for look-ups by name.
void AddNamed(const Type& type);
/// Registers the C++ class of an engine-object or class type for FindClass.
void AddClass(const std::type_info& cls, const Type& type);
/// Queues a type of a registration block, so that look-ups by name find it before first use.
bool Enlist(const Type& (*get)());

// The slot form of a declared type.
template <class T>
auto SlotFor() {
    if constexpr (IsSharedPtr<T>::value || IsRef<T>::value || std::is_same_v<T, Any> ||
                  !std::is_class_v<T> || std::is_same_v<T, std::string> || IsList<T>::value ||
                  IsArray<T>::value || IsDictionary<T>::value) {
        return static_cast<T*>(nullptr);
    } else if constexpr (std::is_base_of_v<Object, T>) {
        return static_cast<Ref<T>*>(nullptr);
    } else if constexpr (Reflected<T>) {
        if constexpr (ReflectInfoOf<T>::kIsValue) {
            return static_cast<T*>(nullptr);
        } else {
            return static_cast<std::shared_ptr<T>*>(nullptr);
        }
    } else if constexpr (std::is_abstract_v<T>) {
        return static_cast<std::shared_ptr<T>*>(nullptr);
    } else {
        return static_cast<T*>(nullptr);
    }
}
template <class T>
using SlotOf = std::remove_pointer_t<decltype(SlotFor<std::remove_cvref_t<T>>())>;

template <class T>
struct TemplateName {
    static std::string Suffix() { return {}; }
};
template <template <class...> class C, class... A>
struct TemplateName<C<A...>> {
    static std::string Suffix() {
        std::string out = "<";
        bool first = true;
        ((out += (first ? "" : ","), out += TypeOf<A>().Name(), first = false), ...);
        return out + ">";
    }
};

struct TypeAccess {
    template <class T>
    static const char* Name() {
        return T::EngineReflectName();
    }
    template <class T>
    static void Fields(TypeBuilder<T>& builder) {
        T::EngineReflectFields(builder);
    }
    template <class T>
    static const Type& Registered() {
        return T::EngineReflectType();
    }

    // The entry point: the description of slot type S, made once per S.
    template <class S>
    static Type& Build() {
        Type& type = *new Type();  // lives as long as the process
        CommonOps<S>(type._slot);
        if constexpr (std::is_arithmetic_v<S>) {
            Number<S>(type);
        } else if constexpr (std::is_same_v<S, std::string>) {
            type._kind = TypeKind::String;
            type._name = "string";
        } else if constexpr (std::is_enum_v<S>) {
            Enumeration<S>(type);
        } else if constexpr (std::is_same_v<S, Any>) {
            RootObject(type);
        } else if constexpr (IsRef<S>::value) {
            Handle<S>(type);
        } else if constexpr (IsSharedPtr<S>::value) {
            SharedRecord<S>(type);
        } else if constexpr (IsArray<S>::value || IsList<S>::value) {
            Sequence<S>(type);
        } else if constexpr (IsDictionary<S>::value) {
            Map<S>(type);
        } else {
            ValueRecord<S>(type);
        }
        AddNamed(type);
        return type;
    }

private:
    template <class S>
    static void CommonOps(SlotOps& ops) {
        ops.size = sizeof(S);
        ops.align = alignof(S);
        ops.slotType = &typeid(S);
        ops.construct = [](void* slot) { ::new (slot) S(); };
        ops.destroy = [](void* slot) { static_cast<S*>(slot)->~S(); };
        if constexpr (std::is_copy_assignable_v<S>) {
            ops.copy = [](const void* from, void* to) {
                *static_cast<S*>(to) = *static_cast<const S*>(from);
            };
            ops.toAny = [](const void* slot) { return Any(*static_cast<const S*>(slot)); };
        }
        constexpr bool nullable = IsList<S>::value || IsArray<S>::value || IsDictionary<S>::value ||
                                  IsSharedPtr<S>::value || IsRef<S>::value;
        ops.setDefault = [](void* slot) {
            if constexpr (nullable) {
                *static_cast<S*>(slot) = nullptr;
            } else {
                *static_cast<S*>(slot) = S{};
            }
        };
        ops.isAbsent = [](const void* slot) {
            const S& value = *static_cast<const S*>(slot);
            if constexpr (IsList<S>::value || IsArray<S>::value || IsDictionary<S>::value) {
                return value.IsNull();
            } else if constexpr (IsSharedPtr<S>::value) {
                return !value;
            } else if constexpr (IsRef<S>::value) {
                return !value.IsAlive();
            } else if constexpr (std::is_same_v<S, Any>) {
                return value.IsNone();
            } else {
                return false;
            }
        };
        ops.fromAny = [](const Any& value, void* slot) {
            if constexpr (std::is_same_v<S, Any>) {
                *static_cast<Any*>(slot) = value;
                return true;
            } else {
                return value.TryGet(*static_cast<S*>(slot));
            }
        };
    }

    // bool and the integer and floating-point kinds of the stored format.
    template <class S>
    static void Number(Type& type) {
        static_assert(!std::is_same_v<S, char> && !std::is_same_v<S, signed char> &&
                          !std::is_same_v<S, wchar_t> && !std::is_same_v<S, char8_t> &&
                          !std::is_same_v<S, char16_t> && !std::is_same_v<S, char32_t>,
                      "signed bytes and characters have no stored form");
        static_assert(
            !std::is_floating_point_v<S> || std::is_same_v<S, float> || std::is_same_v<S, double>,
            "this floating-point type has no stored form");
        constexpr bool s = std::is_signed_v<S>;
        if constexpr (std::is_same_v<S, bool>) {
            SetKind(type, TypeKind::Bool, "bool");
        } else if constexpr (std::is_same_v<S, float>) {
            SetKind(type, TypeKind::Float, "float");
        } else if constexpr (std::is_same_v<S, double>) {
            SetKind(type, TypeKind::Double, "double");
        } else if constexpr (sizeof(S) == 1) {
            SetKind(type, TypeKind::Byte, "byte");
        } else if constexpr (sizeof(S) == 2) {
            SetKind(type, s ? TypeKind::Int16 : TypeKind::UInt16, s ? "short" : "ushort");
        } else if constexpr (sizeof(S) == 4) {
            SetKind(type, s ? TypeKind::Int32 : TypeKind::UInt32, s ? "int" : "uint");
        } else {
            static_assert(sizeof(S) == 8);
            SetKind(type, s ? TypeKind::Int64 : TypeKind::UInt64, s ? "long" : "ulong");
        }
    }
    static void SetKind(Type& type, TypeKind kind, const char* name) {
        type._kind = kind;
        type._name = name;
    }

    template <class S>
    static void Enumeration(Type& type) {
        type._kind = TypeKind::Enum;
        type._name = typeid(S).name();
        type._slot.getInteger = [](const void* slot) {
            return static_cast<int64_t>(*static_cast<const S*>(slot));
        };
        type._slot.setInteger = [](void* slot, int64_t value) {
            *static_cast<S*>(slot) = static_cast<S>(static_cast<std::underlying_type_t<S>>(value));
        };
        if constexpr (ReflectedEnum<S>) {
            EnumBuilder builder(type);
            EngineReflectEnum(static_cast<S*>(nullptr), builder);
        }
    }

    static void RootObject(Type& type) {
        type._kind = TypeKind::RootObject;
        type._name = "object";
        type._serializable = true;
        type._slot.create = [](void* slot) {
            *static_cast<Any*>(slot) = Any(std::make_shared<PlainObject>());
        };
    }

    // Engine-object handles, and handles seen through an interface (stored as an interface).
    template <class S>
    static void Handle(Type& type) {
        using T = typename IsRef<S>::Element;
        SlotOps& ops = type._slot;
        if constexpr (IsInterfaceRef<S>::value) {
            type._kind = TypeKind::Interface;
            RecordFields<T>(type);
            type._serializable = false;
        } else {
            type._kind = TypeKind::EngineObject;
            RecordFields<T>(type);
            RecordBase<T>(type);
            if constexpr (std::is_same_v<T, Object>) type._name = "Object";
            ops.getObject = [](const void* slot) {
                return static_cast<const S*>(slot)->AsObject();
            };
            ops.setObject = [](void* slot, const Ref<Object>& value) {
                Ref<T> typed = value.template As<T>();
                *static_cast<S*>(slot) = typed;
                return typed.IsAlive() || !value.IsAlive();
            };
            ops.object = [](void* slot) -> void* { return static_cast<S*>(slot)->Get(); };
            if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
                ops.create = [](void* slot) { *static_cast<S*>(slot) = Object::Create<T>(); };
            }
            AddClass(typeid(T), type);
        }
    }

    // Reference types held by std::shared_ptr<T>.
    template <class S>
    static void SharedRecord(Type& type) {
        using T = typename IsSharedPtr<S>::Element;
        if constexpr (Reflected<T>) {
            static_assert(!ReflectInfoOf<T>::kIsValue,
                          "a value type (REFLECT_STRUCT) is held by value, not by shared_ptr");
        }
        static_assert(!std::is_base_of_v<Object, T>, "engine objects are held by engine::Ref<T>");
        RecordFields<T>(type);
        RecordBase<T>(type);
        type._kind = std::is_abstract_v<T> && !Reflected<T> && !type._serializable
                         ? TypeKind::Interface
                         : TypeKind::Class;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            type._slot.create = [](void* slot) { *static_cast<S*>(slot) = std::make_shared<T>(); };
        }
        type._slot.object = [](void* slot) -> void* { return static_cast<S*>(slot)->get(); };
        AddClass(typeid(T), type);
    }

    // Value types, registered or not.
    template <class S>
    static void ValueRecord(Type& type) {
        RecordFields<S>(type);
        type._kind = TypeKind::Struct;
        if constexpr (std::is_default_constructible_v<S>) {
            type._slot.create = [](void* slot) { *static_cast<S*>(slot) = S{}; };
        }
        type._slot.object = [](void* slot) -> void* { return slot; };
    }

    // engine::Array<E> and engine::List<E>.
    template <class S>
    static void Sequence(Type& type) {
        constexpr bool isArray = IsArray<S>::value;
        using E = typename std::conditional_t<isArray, IsArray<S>, IsList<S>>::Element;
        SlotOps& ops = type._slot;
        type._element = &TypeOf<E>();
        ops.elementSize = sizeof(E);
        if constexpr (isArray) {
            type._kind = TypeKind::Array;
            type._name = type._element->Name() + "[]";
            ops.reset = [](void* slot, int32_t count) { *static_cast<S*>(slot) = S(count); };
            ops.resize = [](void* slot, int32_t count) -> void* {
                S& array = *static_cast<S*>(slot);
                array = S(count);
                return array.Data();
            };
            ops.count = [](const void* slot) {
                const S& c = *static_cast<const S*>(slot);
                return c.IsNull() ? -1 : c.Length();
            };
        } else {
            type._kind = TypeKind::List;
            type._name = "List<" + type._element->Name() + ">";
            ops.reset = [](void* slot, int32_t count) {
                S list;
                list.Reserve(count);
                *static_cast<S*>(slot) = std::move(list);
            };
            ops.append = [](void* slot) -> void* {
                S& list = *static_cast<S*>(slot);
                list.Add(E{});
                return list.begin() + (list.Count() - 1);
            };
            ops.resize = [](void* slot, int32_t count) -> void* {
                S& list = *static_cast<S*>(slot);
                list = S(count);
                for (int32_t i = 0; i < count; ++i) list.Add(E{});
                return list.begin();
            };
            ops.count = [](const void* slot) {
                const S& c = *static_cast<const S*>(slot);
                return c.IsNull() ? -1 : c.Count();
            };
        }
        ops.create = [](void* slot) { *static_cast<S*>(slot) = S(); };
        ops.element = [](void* slot, int32_t index) -> void* {
            return &(*static_cast<S*>(slot))[index];
        };
    }

    // engine::Dictionary<K, V>.
    template <class S>
    static void Map(Type& type) {
        using K = typename IsDictionary<S>::Key;
        using V = typename IsDictionary<S>::Value;
        SlotOps& ops = type._slot;
        type._kind = TypeKind::Dictionary;
        type._key = &TypeOf<K>();
        type._value = &TypeOf<V>();
        type._name = "Dictionary<" + type._key->Name() + "," + type._value->Name() + ">";
        ops.create = [](void* slot) { *static_cast<S*>(slot) = S(); };
        ops.reset = [](void* slot, int32_t) { *static_cast<S*>(slot) = S(); };
        ops.count = [](const void* slot) {
            const S& d = *static_cast<const S*>(slot);
            return d.IsNull() ? -1 : d.Count();
        };
        ops.forEachEntry = [](const void* slot, void* context,
                              void (*visit)(void*, const void*, const void*)) {
            for (const auto& entry : *static_cast<const S*>(slot))
                visit(context, &entry.key, &entry.value);
        };
        ops.addEntry = [](void* slot, void* key, void* value) {
            static_cast<S*>(slot)->Add(std::move(*static_cast<K*>(key)),
                                       std::move(*static_cast<V*>(value)));
        };
    }

    template <class T>
    static void RecordBase(Type& type) {
        type._class = &typeid(T);
        if constexpr (Reflected<T>) {
            using B = typename ReflectInfoOf<T>::BaseType;
            if constexpr (!std::is_same_v<B, NoBase>) {
                static_assert(std::is_base_of_v<B, T>, "the registered base must be a base class");
                type._base = &TypeOf<B>();
                type._toBase = [](void* object) -> void* {
                    return static_cast<B*>(static_cast<T*>(object));
                };
            }
        } else if constexpr (std::is_base_of_v<Object, T> && !std::is_same_v<T, Object>) {
            type._base = &TypeOf<Object>();
            type._toBase = [](void* object) -> void* {
                return static_cast<Object*>(static_cast<T*>(object));
            };
        }
    }

    template <class T>
    static void RecordFields(Type& type) {
        if constexpr (Reflected<T>) {
            type._name = std::string(Name<T>()) + TemplateName<T>::Suffix();
            type._serializable = ReflectInfoOf<T>::kIsMarked;
            type._describe = [](Type& self) {
                TypeBuilder<T> builder(self);
                Fields<T>(builder);
            };
            if constexpr (requires(T & t) { t.OnAfterDeserialize(); }) {
                type._slot.afterRead = [](void* record) {
                    static_cast<T*>(record)->OnAfterDeserialize();
                };
            }
        } else if (const External* external = FindExternal(typeid(T))) {
            type._name = external->name;
            type._serializable = true;
            type._describe = external->describe;
        } else {
            type._name = typeid(T).name();
        }
    }
};

// The class whose registration block describes slot type S, or void: the pointee of a
// shared record or an engine-object handle, the value type itself.
template <class S>
struct BlockOf {
    using Type = S;
};
template <class T>
struct BlockOf<std::shared_ptr<T>> {
    using Type = T;
};
template <class T>
struct BlockOf<Ref<T>> {
    using Type = std::conditional_t<IsInterfaceRef<Ref<T>>::value, void, T>;
};

/// The registered type of a class with a block; defined by REFLECT_DEFINE in one unit.
template <class T>
const Type& BuildOnce() {
    static const Type& type = TypeAccess::Build<SlotOf<T>>();
    return type;
}

/// The type of any other slot type S, made on first use.
template <class S>
struct TypeStorage {
    static const Type& Get();
};
template <class S>
const Type& TypeStorage<S>::Get() {
    static const Type& type = TypeAccess::Build<S>();
    return type;
}

}  // namespace detail

template <class T>
const Type& TypeOf() {
    using S = detail::SlotOf<T>;
    using R = typename detail::BlockOf<S>::Type;
    if constexpr (detail::Reflected<R>) {
        static_assert(!detail::ReflectInfoOf<R>::kIsValue || std::is_same_v<S, R>,
                      "a value type (REFLECT_STRUCT) is held by value, not by shared_ptr");
        return detail::TypeAccess::Registered<R>();
    } else {
        return detail::TypeStorage<S>::Get();
    }
}

// The primitives, strings, the root object and the engine's own value types and objects are
// made once, in the registry's units.
namespace detail {
#define ENGINE_REFLECT_EXTERN(...) extern template struct TypeStorage<__VA_ARGS__>;
ENGINE_REFLECT_EXTERN(bool)
ENGINE_REFLECT_EXTERN(uint8_t)
ENGINE_REFLECT_EXTERN(int16_t)
ENGINE_REFLECT_EXTERN(uint16_t)
ENGINE_REFLECT_EXTERN(int32_t)
ENGINE_REFLECT_EXTERN(uint32_t)
ENGINE_REFLECT_EXTERN(int64_t)
ENGINE_REFLECT_EXTERN(uint64_t)
ENGINE_REFLECT_EXTERN(float)
ENGINE_REFLECT_EXTERN(double)
ENGINE_REFLECT_EXTERN(std::string)
ENGINE_REFLECT_EXTERN(Any)
ENGINE_REFLECT_EXTERN(Vector2)
ENGINE_REFLECT_EXTERN(Vector3)
ENGINE_REFLECT_EXTERN(Vector4)
ENGINE_REFLECT_EXTERN(Vector2Int)
ENGINE_REFLECT_EXTERN(Vector3Int)
ENGINE_REFLECT_EXTERN(Quaternion)
ENGINE_REFLECT_EXTERN(Matrix4x4)
ENGINE_REFLECT_EXTERN(Color)
ENGINE_REFLECT_EXTERN(Color32)
ENGINE_REFLECT_EXTERN(Pose)
ENGINE_REFLECT_EXTERN(Bounds)
ENGINE_REFLECT_EXTERN(Rect)
ENGINE_REFLECT_EXTERN(GradientColorKey)
ENGINE_REFLECT_EXTERN(GradientAlphaKey)
ENGINE_REFLECT_EXTERN(Ref<Object>)
ENGINE_REFLECT_EXTERN(Ref<GameObject>)
ENGINE_REFLECT_EXTERN(Ref<Component>)
ENGINE_REFLECT_EXTERN(Ref<Behaviour>)
ENGINE_REFLECT_EXTERN(Ref<Transform>)
#undef ENGINE_REFLECT_EXTERN
}  // namespace detail

}  // namespace engine

// ---- Registration blocks --------------------------------------------------------------------

#define ENGINE_PP_PARENS ()
#define ENGINE_PP_EXPAND(...) \
    ENGINE_PP_EXPAND3(ENGINE_PP_EXPAND3(ENGINE_PP_EXPAND3(ENGINE_PP_EXPAND3(__VA_ARGS__))))
#define ENGINE_PP_EXPAND3(...) \
    ENGINE_PP_EXPAND2(ENGINE_PP_EXPAND2(ENGINE_PP_EXPAND2(ENGINE_PP_EXPAND2(__VA_ARGS__))))
#define ENGINE_PP_EXPAND2(...) \
    ENGINE_PP_EXPAND1(ENGINE_PP_EXPAND1(ENGINE_PP_EXPAND1(ENGINE_PP_EXPAND1(__VA_ARGS__))))
#define ENGINE_PP_EXPAND1(...) __VA_ARGS__
#define ENGINE_PP_FOR_EACH(macro, ...) \
    __VA_OPT__(ENGINE_PP_EXPAND(ENGINE_PP_FOR_EACH_HELPER(macro, __VA_ARGS__)))
#define ENGINE_PP_FOR_EACH_HELPER(macro, a1, ...) \
    macro(a1) __VA_OPT__(ENGINE_PP_FOR_EACH_AGAIN ENGINE_PP_PARENS(macro, __VA_ARGS__))
#define ENGINE_PP_FOR_EACH_AGAIN() ENGINE_PP_FOR_EACH_HELPER

#define ENGINE_REFLECT_SECOND(a1, a2, ...) a2
#define ENGINE_REFLECT_SECOND_(...) ENGINE_REFLECT_SECOND(__VA_ARGS__)
#define ENGINE_REFLECT_FIELD(x, access, marked, nonSerialized) \
    builder.template Add<&Self::x>(#x, ::engine::FieldAccess::access, marked, nonSerialized);
#define ENGINE_REFLECT_NAMED_FIELD(x, name, access, marked, nonSerialized) \
    builder.template Add<&Self::x>(#name, ::engine::FieldAccess::access, marked, nonSerialized);
#define ENGINE_REFLECT_MARK_SERIALIZED(x) ~, ENGINE_REFLECT_FIELD(x, Private, true, false)
#define ENGINE_REFLECT_MARK_SERIALIZED_PROTECTED_AS(x, name) \
    ~, ENGINE_REFLECT_NAMED_FIELD(x, name, Protected, true, false)
#define ENGINE_REFLECT_MARK_SERIALIZED_PROTECTED(x) \
    ~, ENGINE_REFLECT_FIELD(x, Protected, true, false)
#define ENGINE_REFLECT_MARK_NONSERIALIZED(x) ~, ENGINE_REFLECT_FIELD(x, Public, false, true)
#define ENGINE_REFLECT_MARK_PRIVATE(x) ~, ENGINE_REFLECT_FIELD(x, Private, false, false)
#define ENGINE_REFLECT_ONE(arg)                       \
    ENGINE_REFLECT_SECOND_(ENGINE_REFLECT_MARK_##arg, \
                           ENGINE_REFLECT_FIELD(arg, Public, false, false), ~)

#define ENGINE_REFLECT_BLOCK(Self_, Base_, IsValue_, IsMarked_, ...)                        \
    friend struct ::engine::detail::TypeAccess;                                             \
    [[maybe_unused]] friend constexpr ::engine::detail::ReflectInfo<Self_, Base_, IsValue_, \
                                                                    IsMarked_>              \
    EngineReflectInfo(::engine::detail::Exact<Self_>*) {                                    \
        return {};                                                                          \
    }                                                                                       \
    static constexpr const char* EngineReflectName() { return #Self_; }                     \
    using EngineReflectSelf = Self_;                                                        \
    template <class EngineBuilder_>                                                         \
    static void EngineReflectFields([[maybe_unused]] EngineBuilder_& builder) {             \
        using Self [[maybe_unused]] = Self_;                                                \
        ENGINE_PP_FOR_EACH(ENGINE_REFLECT_ONE, __VA_ARGS__)                                 \
    }                                                                                       \
    static const ::engine::Type& EngineReflectType();

/// Registers a class (reference type or engine object) without a registered base.
#define REFLECT(Self, ...) \
    ENGINE_REFLECT_BLOCK(Self, ::engine::detail::NoBase, false, true, __VA_ARGS__)
/// Registers a class whose base `Base` is registered too.
#define REFLECT_DERIVED(Self, Base, ...) ENGINE_REFLECT_BLOCK(Self, Base, false, true, __VA_ARGS__)
/// Registers a value type.
#define REFLECT_STRUCT(Self, ...) \
    ENGINE_REFLECT_BLOCK(Self, ::engine::detail::NoBase, true, true, __VA_ARGS__)
/// Registers the fields of a class that is not itself marked serializable: it has no field list
/// of its own (it is written as tag 0), but registered classes derived from it store its fields.
#define REFLECT_UNMARKED(Self, ...) \
    ENGINE_REFLECT_BLOCK(Self, ::engine::detail::NoBase, false, false, __VA_ARGS__)

#define ENGINE_REFLECT_ENUM_ONE(v) builder.Add(#v, static_cast<int64_t>(Self::v));
#define ENGINE_REFLECT_ENUM_BODY(E, ...)                         \
    EngineReflectEnum(E*, ::engine::EnumBuilder& builder) {      \
        using Self = E;                                          \
        builder.Name(#E);                                        \
        ENGINE_PP_FOR_EACH(ENGINE_REFLECT_ENUM_ONE, __VA_ARGS__) \
    }
/// Registers the values of enumeration E; at namespace scope, after E.
#define REFLECT_ENUM(E, ...) inline void ENGINE_REFLECT_ENUM_BODY(E, __VA_ARGS__)
/// Registers the values of enumeration E declared in the enclosing class.
#define REFLECT_MEMBER_ENUM(E, ...) friend void ENGINE_REFLECT_ENUM_BODY(E, __VA_ARGS__)

#define ENGINE_PP_CAT_(a, b) a##b
#define ENGINE_PP_CAT(a, b) ENGINE_PP_CAT_(a, b)
#define ENGINE_PP_UNPAREN_(...) __VA_ARGS__
#define ENGINE_PP_UNPAREN(x) ENGINE_PP_UNPAREN_ x

/// Makes type T known by name from start-up; at namespace scope in a source file.
#define REFLECT_ENLIST(...)                                                          \
    namespace {                                                                      \
    [[maybe_unused]] const bool ENGINE_PP_CAT(engineReflectEnlisted_, __COUNTER__) = \
        ::engine::detail::Enlist(&::engine::TypeOf<__VA_ARGS__>);                    \
    }

/// Makes the registration of class T declared by its block, and enlists it; once in the
/// program, at namespace scope in a source file.
#define REFLECT_DEFINE(...)                                      \
    const ::engine::Type& __VA_ARGS__::EngineReflectType() {     \
        return ::engine::detail::BuildOnce<EngineReflectSelf>(); \
    }                                                            \
    REFLECT_ENLIST(__VA_ARGS__)

/// Makes the registration of class template T with parameters `Params` (in parentheses), in
/// its header after the class: `REFLECT_DEFINE_TEMPLATE((class T), Box<T>)`.
#define REFLECT_DEFINE_TEMPLATE(Params, ...)                     \
    template <ENGINE_PP_UNPAREN(Params)>                         \
    const ::engine::Type& __VA_ARGS__::EngineReflectType() {     \
        return ::engine::detail::BuildOnce<EngineReflectSelf>(); \
    }

/// Registers value type T with its public fields at start-up (inside a function body).
#define REFLECT_EXTERNAL_STRUCT(T, ...)                                               \
    ::engine::detail::RegisterExternal<T>(#T, [](::engine::TypeBuilder<T>& builder) { \
        using Self = T;                                                               \
        ENGINE_PP_FOR_EACH(ENGINE_REFLECT_ONE, __VA_ARGS__)                           \
    })
