/*
 * Answers per-type questions for the tagged writer and reader: which surrogate is registered and
 * which fields are stored.
 */
#include "foundation/serialization/binary_serialization_base.h"

BinarySerializationBase::ISurrogate* BinarySerializationBase::Surrogates::Find(
    const engine::Type& type) const {
    if (!_surrogates) return nullptr;
    // The key is the type's address, so a surrogate registered for a base class is not found for a
    // derived one.
    std::shared_ptr<ISurrogate>* found = _surrogates->TryFind(&type);
    return found ? found->get() : nullptr;
}

bool BinarySerializationBase::TryGetFields(const engine::Type& type,
                                           const std::vector<engine::StoredField>*& fields) {
    fields = type.StoredFields();
    return fields != nullptr;
}

const std::vector<engine::StoredField>& BinarySerializationBase::FindFields(
    const engine::Type& type) {
    static const std::vector<engine::StoredField> none;
    const auto* fields = type.StoredFields();
    return fields ? *fields : none;
}
