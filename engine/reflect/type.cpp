/*
 * Keeps the process-wide tables that map names and C++ classes to types, and does the generic work
 * on values through each type's slot operations: creating, testing and deep copying. Registration
 * puts getters on a pending list; a lookup by name or class runs them first and then reads the
 * tables under one mutex. Field lists and stored-field lists are built once, on first use, and do
 * not change afterwards. CopyFields and CloneValue call each other to walk a value by its declared
 * types, with a depth limit per thread.
 */
#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <typeindex>
#include <unordered_map>

#include "engine/base/errors.h"
#include "engine/reflect/reflect.h"

namespace engine {

void RegisterBuiltinTypes();

namespace detail {

namespace {

// The mutex guards all three containers. They hold bare pointers, so a registered type must live
// as long as lookups can happen.
struct Names {
    std::mutex mutex;
    std::map<std::string, const Type*, std::less<>> byName;
    std::unordered_map<std::type_index, const Type*> byClass;
    std::vector<const Type& (*)()> pending;
};

// The table is built on the first call, so static initialisers in other source files can register
// whatever order they run in.
Names& NameTable() {
    static Names names;
    return names;
}

// Keyed by type_index, which compares type_info by name where copies of one may exist.
std::unordered_map<std::type_index, External>& ExternalTable() {
    static std::unordered_map<std::type_index, External> table;
    return table;
}

// Deep copies recurse by declared type; a value that contains itself would never end.
thread_local int cloneDepth = 0;

// Counts one nested CloneValue call on this thread. At level 129 the constructor takes its
// increment back before throwing, because the destructor does not run for an object whose
// constructor threw; otherwise the thread's count would stay too high.
struct CloneDepth {
    CloneDepth() {
        if (++cloneDepth > kMaxValueDepth) {
            --cloneDepth;
            throw InvalidOperationException("The value nests too deeply to be copied.");
        }
    }
    ~CloneDepth() { --cloneDepth; }
};

}  // namespace

// Keeps only the part of the name after the last "::", so "a::b::C" is stored as "C" and a plain
// "C" stays whole. Adding the same type again replaces the earlier entry.
void AddExternal(const std::type_info& type, External external) {
    std::string_view name = external.name;
    if (const auto colon = name.rfind("::"); colon != std::string_view::npos)
        external.name += colon + 2;
    ExternalTable()[std::type_index(type)] = external;
}

const External* FindExternal(const std::type_info& type) {
    // The static initialiser registers the built-in types once, before the first search, while
    // other threads wait. RegisterBuiltinTypes must not call FindExternal itself, since it would
    // re-enter this initialisation.
    static const bool registered = (RegisterBuiltinTypes(), true);
    (void)registered;
    auto& table = ExternalTable();
    auto it = table.find(std::type_index(type));
    return it != table.end() ? &it->second : nullptr;
}

// emplace keeps the first type registered under a name; a later one with the same name is ignored.
// AddClass treats classes the same way.
void AddNamed(const Type& type) {
    auto& names = NameTable();
    std::lock_guard lock(names.mutex);
    names.byName.emplace(type.Name(), &type);
}

void AddClass(const std::type_info& cls, const Type& type) {
    auto& names = NameTable();
    std::lock_guard lock(names.mutex);
    names.byClass.emplace(std::type_index(cls), &type);
}

// Only stores the getter; BuildEnlisted runs it later. The constant result lets the initialiser of
// a namespace-scope variable make the call.
bool Enlist(const Type& (*get)()) {
    auto& names = NameTable();
    std::lock_guard lock(names.mutex);
    names.pending.push_back(get);
    return true;
}

}  // namespace detail

SlotBuffer::SlotBuffer(const Type& type) : _ops(type.Slot()) {
    // A slot of up to 96 bytes with ordinary alignment lives inside the buffer; one of 97 bytes,
    // or with stricter alignment, goes to the heap.
    if (_ops.size <= sizeof(_inline) && _ops.align <= alignof(std::max_align_t)) {
        _slot = _inline;
    } else {
        _slot = ::operator new(_ops.size, std::align_val_t(_ops.align));
    }
    _ops.construct(_slot);
}

SlotBuffer::~SlotBuffer() {
    _ops.destroy(_slot);
    // The aligned delete has to match the aligned new in the constructor, and a slot that points
    // at _inline was never allocated.
    if (_slot != _inline) ::operator delete(_slot, std::align_val_t(_ops.align));
}

// Threads that arrive during the first description wait for it to finish. A _describe function
// must not ask for the fields of its own type, as it would wait on itself.
void Type::Describe() const {
    std::call_once(_described, [this] {
        if (_describe) _describe(const_cast<Type&>(*this));
    });
}

std::span<const Field> Type::Fields() const {
    Describe();
    return _fields;
}

std::span<const EnumValue> Type::EnumValues() const { return _enumValues; }

// When several names share a value, the first declared wins. The view points into the type's own
// storage.
std::string_view Type::EnumName(int64_t value) const {
    for (const auto& v : _enumValues)
        if (v.value == value) return v.name;
    return {};
}

// The nearest declaration wins, so a field hides one of the same name further up the chain.
const Field* Type::FindField(std::string_view name) const {
    for (const Type* t = this; t; t = t->_base)
        for (const Field& f : t->Fields())
            if (f.Name() == name) return &f;
    return nullptr;
}

void Type::BuildStored() const {
    std::call_once(_storedOnce, [this] {
        // If the length check below throws, call_once lets a later call try again, so the chain
        // must start empty each time.
        _stored.chain.clear();
        for (const Type* t = this; t; t = t->_base) _stored.chain.push_back(t);
        // CopyFields keeps its level pointers in arrays of kMaxChain entries and relies on this
        // limit.
        if (_stored.chain.size() > kMaxChain)
            throw NotSupportedException("Type '" + _name + "' has too many base types.");
        // The chain is complete by now, so Chain() works for this type too, while hasList stays
        // false and StoredFields answers null.
        if (!_serializable) return;
        _stored.hasList = true;
        auto& out = _stored.fields;
        const auto& chain = _stored.chain;
        // Compares field addresses, not names: a field reached from two levels is stored once, but
        // same-named fields of a type and its base are both stored.
        auto take = [&out](const Field& f, size_t level) {
            for (const auto& s : out)
                if (s.field == &f) return;
            out.push_back({&f, static_cast<uint32_t>(level), f.Name(), &f.FieldType()});
        };
        // For A deriving from B deriving from C, level 0 takes A's marked fields, then the
        // protected ones of B and of C. Level 1 then adds only B's private ones, as the rest are
        // already taken.
        for (size_t level = 0; level < chain.size(); ++level) {
            for (const Field& f : chain[level]->Fields())
                if (!f.IsPublic() && f.IsSerializeMarked()) take(f, level);
            for (size_t up = level + 1; up < chain.size(); ++up)
                for (const Field& f : chain[up]->Fields())
                    if (f.Access() == FieldAccess::Protected && f.IsSerializeMarked()) take(f, up);
        }
        for (size_t level = 0; level < chain.size(); ++level)
            for (const Field& f : chain[level]->Fields())
                if (f.IsPublic() && !f.IsNonSerialized()) take(f, level);
        // emplace keeps the first index for a repeated name, so a name lookup finds the field
        // stored earliest.
        for (size_t i = 0; i < out.size(); ++i)
            _stored.index.emplace(out[i].field->Name(), static_cast<int32_t>(i));
    });
    // Pairs with the acquire load in EnsureStored: a thread that reads true sees the finished
    // lists and skips call_once. A throw above leaves the flag false.
    _storedReady.store(true, std::memory_order_release);
}

int32_t Type::StoredFieldIndex(std::string_view name) const {
    // Called for its effect: it makes sure the index is built before the search.
    StoredFields();
    auto it = _stored.index.find(name);
    return it == _stored.index.end() ? -1 : it->second;
}

bool Type::IsSubclassOf(const Type& other) const {
    for (const Type* t = this; t; t = t->_base)
        if (t == &other) return true;
    return false;
}

bool Type::IsInstanceOfType(const Any& value) const {
    if (value.IsNone()) return false;
    if (_kind == TypeKind::RootObject) return true;
    // The test is a trial conversion into a scratch slot; a value that converts but leaves the
    // slot absent does not count.
    SlotBuffer slot(*this);
    return _slot.fromAny(value, slot.Get()) && !_slot.isAbsent(slot.Get());
}

Any Type::CreateInstance() const {
    if (!_slot.create)
        throw InvalidOperationException("No parameterless constructor defined for type '" + _name +
                                        "'.");
    SlotBuffer slot(*this);
    _slot.create(slot.Get());
    return _slot.toAny ? _slot.toAny(slot.Get()) : Any();
}

namespace {
void BuildEnlisted() {
    auto& names = detail::NameTable();
    std::vector<const Type& (*)()> pending;
    {
        std::lock_guard lock(names.mutex);
        // Getters run after the lock is released, because one that registers through AddNamed or
        // AddClass takes this same non-recursive mutex. Getters enlisted meanwhile wait for the
        // next lookup.
        pending.swap(names.pending);
    }
    for (auto get : pending) get();
}
}  // namespace

const Type* Type::Find(std::string_view name) {
    BuildEnlisted();
    auto& names = detail::NameTable();
    std::lock_guard lock(names.mutex);
    auto it = names.byName.find(name);
    return it == names.byName.end() ? nullptr : it->second;
}

const Type* Type::FindClass(const std::type_info& cls) {
    BuildEnlisted();
    auto& names = detail::NameTable();
    std::lock_guard lock(names.mutex);
    auto it = names.byClass.find(std::type_index(cls));
    return it == names.byClass.end() ? nullptr : it->second;
}

namespace {
// A record's registered bases, for engine::Any's unboxing as a base class: a way is the class's
// type and the number of base steps up to the wanted base.
struct UpcastWay {
    const Type* start;
    int32_t steps;
};

// The search starts at the first base, so asking for the class itself gives null. For D deriving
// from B deriving from A, the way from D to A has 2 steps.
const void* FindUpcastWay(const std::type_info& from, const std::type_info& to) {
    const Type* type = Type::FindClass(from);
    if (!type) return nullptr;
    int32_t steps = 0;
    for (const Type* base = type->BaseType(); base; base = base->BaseType()) {
        ++steps;
        if (base->ClassInfo() && *base->ClassInfo() == to) {
            static std::mutex mutex;
            static std::deque<UpcastWay> ways;  // kept for the life of the process
            std::lock_guard lock(mutex);
            // Appending to a deque does not move its elements, so ways handed out earlier stay
            // valid.
            return &ways.emplace_back(UpcastWay{type, steps});
        }
    }
    return nullptr;
}

// The pointer must be to an object of the way's starting class. Each step uses the ToBase of the
// level just reached, since a base subobject may lie at another address.
void* FollowUpcastWay(const void* way, void* pointer) {
    const auto& [type, steps] = *static_cast<const UpcastWay*>(way);
    const Type* at = type;
    for (int32_t i = 0; i < steps; ++i, at = at->BaseType()) pointer = at->ToBase(pointer);
    return pointer;
}

const detail::RecordUpcast kUpcast{&FindUpcastWay, &FollowUpcastWay};
[[maybe_unused]] const bool kUpcastInstalled = (detail::SetRecordUpcast(&kUpcast), true);
}  // namespace

Any Type::CreateInstance(std::string_view name) {
    const Type* type = Find(name);
    if (!type) throw ArgumentException("No type is registered as '" + std::string(name) + "'.");
    return type->CreateInstance();
}

// Both records must already be constructed, since field values are copied into existing slots.
// Does nothing for a type without a field list.
void Type::CopyFields(const void* from, void* to) const {
    const auto* fields = StoredFields();
    if (!fields || from == to) return;
    const auto& chain = _stored.chain;
    void* fromLevels[kMaxChain];
    void* toLevels[kMaxChain];
    const size_t depth = chain.size();
    fromLevels[0] = const_cast<void*>(from);
    toLevels[0] = to;
    // Entry i is the record seen as chain[i]; a field's address is computed from its declaring
    // type's subobject, not from the start of the record.
    for (size_t i = 1; i < depth; ++i) {
        fromLevels[i] = chain[i - 1]->ToBase(fromLevels[i - 1]);
        toLevels[i] = chain[i - 1]->ToBase(toLevels[i - 1]);
    }
    for (const StoredField& s : *fields) {
        const Field& f = *s.field;
        f.FieldType().CloneValue(f.Address(fromLevels[s.level]), f.Address(toLevels[s.level]));
    }
}

void Type::CloneValue(const void* from, void* to) const {
    if (from == to) return;
    detail::CloneDepth guard;
    const SlotOps& ops = _slot;
    switch (_kind) {
        case TypeKind::Class:
        case TypeKind::Struct: {
            void* source = ops.object(const_cast<void*>(from));
            // An absent record, or one whose type cannot be created, is assigned instead of
            // cloned, so a class slot then shares its record with the source.
            if (!source || !ops.create) {
                if (ops.copy) ops.copy(from, to);
                return;
            }
            // The new record must exist before its address is taken, and afterRead must wait until
            // the fields are filled.
            ops.create(to);
            void* target = ops.object(to);
            CopyFields(source, target);
            if (ops.afterRead) ops.afterRead(target);
            return;
        }
        case TypeKind::Array:
        case TypeKind::List: {
            const int32_t count = ops.count(from);
            // An absent container stays distinct from an empty one: -1 gives the default, 0 a new
            // container without elements.
            if (count < 0) {
                ops.setDefault(to);
                return;
            }
            ops.reset(to, count);
            for (int32_t i = 0; i < count; ++i) {
                // After reset an array already has all its elements, while a list only has room
                // for them.
                void* target = _kind == TypeKind::Array ? ops.element(to, i) : ops.append(to);
                _element->CloneValue(ops.element(const_cast<void*>(from), i), target);
            }
            return;
        }
        case TypeKind::Dictionary: {
            if (ops.count(from) < 0) {
                ops.setDefault(to);
                return;
            }
            ops.reset(to, 0);
            // The visitor is a plain function pointer and cannot capture, so its state travels
            // through the context pointer.
            struct Context {
                const Type* self;
                void* to;
            } context{this, to};
            ops.forEachEntry(from, &context, [](void* c, const void* key, const void* value) {
                auto& ctx = *static_cast<Context*>(c);
                // Each entry gets fresh buffers, because addEntry moves the key and value out of
                // them.
                SlotBuffer k(*ctx.self->_key), v(*ctx.self->_value);
                ctx.self->_key->CloneValue(key, k.Get());
                ctx.self->_value->CloneValue(value, v.Get());
                ctx.self->_slot.addEntry(ctx.to, k.Get(), v.Get());
            });
            return;
        }
        default:
            // Plain assignment: engine objects and interface values keep referring to the same
            // object.
            if (ops.copy) ops.copy(from, to);
            return;
    }
}

}  // namespace engine
