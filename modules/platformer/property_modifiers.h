// Timed multiplicative property modifiers: a description names the numeric fields of a
// character's components that it scales, and each effect of it multiplies them by its amount
// until it expires. A value always holds its base value times the amounts of the live effects
// of every description that holds it.
#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/component.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/math/mathf.h"
#include "engine/reflect/type.h"
#include "foundation/containers/exposed_list.h"

/// One numeric value of an object: a reflected float field, or a getter and setter pair.
struct Property {
    /// Reads and writes a value that is not a stored field.
    struct Accessor {
        engine::Delegate<float()> get;
        engine::Delegate<void(float)> set;
    };

    float _originalValue = 0.0f;
    const engine::Field* field = nullptr;
    Accessor property;
    engine::Ref<engine::Object> target;

    Property() = default;
    /// The float field `name` of `target`'s class (or a base); an ArgumentException when there
    /// is no such field.
    Property(const engine::Ref<engine::Object>& target, const char* name);

    /// The value; 0 once the target is gone.
    float Get() const;
    /// Writes the value; nothing once the target is gone.
    void Set(float value) const;
    /// Takes the current value as the base value.
    void UpdateOriginal() { _originalValue = Get(); }
    float OriginalValue() const { return _originalValue; }

private:
    /// The target as an object of the field's declaring class.
    void* Record() const;
};

/// A duration (seconds) and the factor applied for it.
struct Modifier {
    float duration = 0.0f;
    float amount = 1.0f;
};

/// What a modifier scales on an object.
class IModifierDescription {
public:
    virtual ~IModifierDescription() = default;
    /// The values of `target` (or of objects it finds from there) that modifiers of this
    /// description scale; may be empty.
    virtual engine::Array<Property> FindMethods(const engine::Ref<engine::Component>& target) = 0;
};

/// The modifiers of one owner, by description; the earliest expiry ends at the next due step.
class ModifierManager {
public:
    struct ModifierEffect {
        float endTime = 0.0f;
        float amount = 1.0f;
    };
    /// One description's values and its live effects.
    struct ModifierData {
        engine::Array<Property> properties;
        ExposedList<ModifierEffect> modifiers;
    };

    /// Makes the table.
    void Ensure();
    /// Restores every modified value and forgets every modifier.
    void Reset();
    /// Adds an effect of `amount` for `duration` seconds under `description`, whose values are
    /// looked up on `owner` the first time the description is used.
    void AddModifier(const engine::Ref<engine::Component>& owner, IModifierDescription& description,
                     float duration, float amount);
    /// At most one effect expires per step: the earliest, once its time has come.
    void Update();
    /// Every value back to its base value.
    void RestoreValues();
    /// Every value to its base value times the amounts of its live effects.
    void ApplyModifiers();
    /// Each of the description's values times `amount`.
    static void ApplyModifier(const ModifierData& data, float amount);
    /// Finds the earliest expiry over the descriptions that hold values.
    void UpdateNearest();

    /// The physics time of the next expiry; +infinity when none is due.
    float NextTime() const { return _nearest.nextTime; }
    /// Live effects over every description.
    int32_t EffectCount() const;

private:
    struct Nearest {
        float nextTime;
        std::shared_ptr<ModifierData> nextModifier;
        int32_t nextIndex = 0;
    };

    std::shared_ptr<ModifierData> Find(const IModifierDescription& description) const;

    Nearest _nearest{engine::Mathf::Infinity, nullptr, 0};
    /// In the order the descriptions were first used; made by Ensure.
    std::unique_ptr<
        std::vector<std::pair<const IModifierDescription*, std::shared_ptr<ModifierData>>>>
        _modifiers;
};
