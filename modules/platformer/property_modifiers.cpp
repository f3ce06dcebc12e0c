/*
 * Scales float values by timed factors and undoes them from a recorded base instead of dividing,
 * so a factor of 0 can be undone and rounding errors do not build up. AddModifier looks up a
 * description's properties on first use, records their bases and multiplies the new amount in.
 * Update drops one due effect by restoring the bases, removing it and multiplying the remaining
 * amounts back. _nearest caches the next effect to end, so a step with nothing due scans no table.
 */
#include "modules/platformer/property_modifiers.h"

#include <string>
#include <typeinfo>

#include "engine/base/errors.h"
#include "engine/core/time.h"

// The lookup uses the owner's runtime class, so the owner is dereferenced and must not be null. A
// field of the right name but another type throws just as an absent one does.
Property::Property(const engine::Ref<engine::Object>& owner, const char* name) : target(owner) {
    const engine::Object& object = *owner;
    const engine::Type* type = engine::Type::FindClass(typeid(object));
    field = type ? type->FindField(name) : nullptr;
    if (!field || &field->FieldType() != &engine::TypeOf<float>())
        throw engine::ArgumentException(std::string("There is no float field ") + name + " on " +
                                        owner->ToString() + ".");
}

// A base class part may sit at another address inside a derived object, so the pointer starts at
// the whole object and is adjusted one base at a time until the declaring class is reached.
// Callers must rule out a null field first.
void* Property::Record() const {
    engine::Object* object = target.Get();
    if (!object) return nullptr;
    void* record = dynamic_cast<void*>(object);
    for (const engine::Type* type = engine::Type::FindClass(typeid(*object)); type;
         type = type->BaseType()) {
        if (type == &field->DeclaringType()) return record;
        record = type->ToBase(record);
    }
    return nullptr;
}

float Property::Get() const {
    if (!field) return property.get && target ? property.get() : 0.0f;
    void* record = Record();
    return record ? field->Get<float>(record) : 0.0f;
}

void Property::Set(float value) const {
    if (!field) {
        if (property.set && target) property.set(value);
        return;
    }
    if (void* record = Record()) field->Get<float>(record) = value;
}

void ModifierManager::Ensure() {
    if (!_modifiers) _modifiers = std::make_unique<decltype(_modifiers)::element_type>();
}

void ModifierManager::Reset() {
    if (_modifiers) {
        // The bases live in the table, so they are written back before it is cleared.
        RestoreValues();
        _modifiers->clear();
    }
    _nearest = {engine::Mathf::Infinity, nullptr, 0};
}

std::shared_ptr<ModifierManager::ModifierData> ModifierManager::Find(
    const IModifierDescription& description) const {
    for (const auto& [key, data] : *_modifiers)
        if (key == &description) return data;
    return nullptr;
}

void ModifierManager::AddModifier(const engine::Ref<engine::Component>& owner,
                                  IModifierDescription& description, float duration, float amount) {
    Ensure();
    std::shared_ptr<ModifierData> data = Find(description);
    if (!data) {
        // The new description's values are read at their base, with every other modifier off.
        RestoreValues();
        data = std::make_shared<ModifierData>();
        data->properties = description.FindMethods(owner);
        for (Property& property : data->properties) property.UpdateOriginal();
        ApplyModifiers();
        _modifiers->emplace_back(&description, data);
    }
    const float end = engine::Time::FixedTime() + duration;
    // Count() before the Add is the index the new effect will take.
    if (end < _nearest.nextTime) _nearest = {end, data, data->modifiers.Count()};
    data->modifiers.Add({end, amount});
    // The other amounts are already in the value: base 10 under an existing 2 stands at 20, and a
    // new 0.5 makes it 10.
    ApplyModifier(*data, amount);
}

void ModifierManager::Update() {
    if (_nearest.nextTime > engine::Time::FixedTime() || !_nearest.nextModifier) return;
    RestoreValues();
    // The removal makes the cached index stale, so UpdateNearest has to run before the next
    // Update.
    _nearest.nextModifier->modifiers.RemoveFast(_nearest.nextIndex);
    ApplyModifiers();
    UpdateNearest();
}

void ModifierManager::RestoreValues() {
    if (!_modifiers) return;
    for (const auto& entry : *_modifiers)
        for (const Property& property : entry.second->properties)
            property.Set(property.OriginalValue());
}

// Expects values at their base, as RestoreValues leaves them; a second call in a row would
// multiply the amounts in twice.
void ModifierManager::ApplyModifiers() {
    if (!_modifiers) return;
    for (const auto& entry : *_modifiers) {
        float product = 1.0f;
        const ModifierData& data = *entry.second;
        for (int32_t i = 0; i < data.modifiers.Count(); ++i)
            product *= data.modifiers.array[i].amount;
        ApplyModifier(data, product);
    }
}

void ModifierManager::ApplyModifier(const ModifierData& data, float amount) {
    for (const Property& property : data.properties) property.Set(property.Get() * amount);
}

void ModifierManager::UpdateNearest() {
    _nearest = {engine::Mathf::Infinity, nullptr, 0};
    if (!_modifiers) return;
    for (const auto& entry : *_modifiers) {
        const ModifierData& data = *entry.second;
        if (data.properties.LengthOrZero() == 0) continue;
        for (int32_t i = 0; i < data.modifiers.Count(); ++i) {
            if (data.modifiers.array[i].endTime < _nearest.nextTime)
                _nearest = {data.modifiers.array[i].endTime, entry.second, i};
        }
    }
}

int32_t ModifierManager::EffectCount() const {
    int32_t count = 0;
    if (_modifiers)
        for (const auto& entry : *_modifiers) count += entry.second->modifiers.Count();
    return count;
}
