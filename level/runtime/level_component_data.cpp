/*
 * Turns a stored component record back into a live object, and a boxed object into such a record.
 * Both directions take the type from the definition, so the bytes mean nothing without it.
 */
#include "level/runtime/level_component_data.h"

#include "level/runtime/base_component.h"

REFLECT_DEFINE(LevelComponentData)

engine::Any LevelComponentData::GetObject() const {
    if (!definition) engine::ThrowNullReference();
    return data.GetObject(definition->DataType());
}

std::shared_ptr<BaseComponent> LevelComponentData::ReadComponent() const {
    if (!definition) engine::ThrowNullReference();
    const engine::Type& type = definition->DataType();
    const engine::Type& component = engine::TypeOf<BaseComponent>();
    // Checked before any bytes are decoded: the walk below ends only when BaseComponent lies on
    // the chain of base types.
    if (!type.IsSubclassOf(component) || type.Kind() != engine::TypeKind::Class)
        engine::detail::ThrowInvalidCast();
    engine::SlotBuffer slot(type);
    if (!BinaryDeserializer::Instance().DeserializeInto(data, type, slot.Get())) return nullptr;
    void* object = type.Slot().object(slot.Get());
    if (!object) return nullptr;
    // Each step turns the address into that of the next base, which a cast straight from the
    // untyped pointer would not do.
    for (const engine::Type* t = &type; t != &component; t = t->BaseType())
        object = t->ToBase(object);
    // Shares the ownership the object already has, so it outlives the local slot.
    return static_cast<BaseComponent*>(object)->shared_from_this();
}

std::shared_ptr<LevelComponentData> LevelComponentData::Write(
    const engine::Ref<ComponentDefinition<>>& definition, const engine::Any& component) {
    if (!definition) engine::ThrowNullReference();
    auto record = std::make_shared<LevelComponentData>();
    record->data = BinaryObjectData(definition->DataType(), component);
    record->definition = definition;
    return record;
}
