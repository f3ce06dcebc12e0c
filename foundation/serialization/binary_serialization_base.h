// What the tagged binary writer and reader share: the choice of stored fields per type and the
// surrogate extension point.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/any.h"
#include "engine/core/dictionary.h"
#include "engine/reflect/reflect.h"

class BinarySerializationBase {
public:
    /// Stores a type in its own shape: fills a name-to-value record from an object and an
    /// object from such a record. Code that runs in a surrogate must not start another read or
    /// write.
    class ISurrogate {
    public:
        virtual ~ISurrogate() = default;
        /// Fills `obj` (the slot value of the surrogate's type) from the record.
        virtual void Deserialize(engine::Any& obj,
                                 engine::Dictionary<std::string, engine::Any>& values) = 0;
        /// The declared type of the value stored under `key`.
        virtual const engine::Type& FieldType(const std::string& key) = 0;
        /// Fills the record from `obj`; entries that hold none are not stored.
        virtual void Serialize(const engine::Any& obj,
                               engine::Dictionary<std::string, engine::Any>& values) = 0;
    };

    struct Surrogates {
        /// Surrogates by declared type; may be absent (none registered).
        std::shared_ptr<engine::Dictionary<const engine::Type*, std::shared_ptr<ISurrogate>>>
            _surrogates;
        /// The surrogate for `type`, or null.
        ISurrogate* Find(const engine::Type& type) const;
    };

    /// Passed to every read and write; the default one has no surrogate.
    struct Formatter {
        Surrogates surrogates;
    };

    /// The stored fields of `type` (see engine::Type::StoredFields): true and the list when the
    /// type has a field list, false otherwise. Lists are built once per type and kept.
    [[nodiscard]] static bool TryGetFields(const engine::Type& type,
                                           const std::vector<engine::StoredField>*& fields);
    /// The stored fields of a type that has a field list; an empty list otherwise.
    static const std::vector<engine::StoredField>& FindFields(const engine::Type& type);

protected:
    BinarySerializationBase() = default;
};
