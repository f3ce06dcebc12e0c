// The module interfaces of the 2D platformer character: control modules decide what it wants,
// at most one state module (an attack, a cast, the damage handler) is active at a time, and move
// and jump modules act on its body. Modules are behaviours on the character's template, or
// module objects made from authored module data.
#pragma once
#include <cstdint>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "modules/input/character_input.h"
#include "modules/input/character_mappings.h"
#include "modules/platformer/character_types.h"
#include "shell/overlays/health.h"

class Character2D;

/// What every move and jump module offers.
class BaseModule {
public:
    virtual ~BaseModule() = default;
    /// The character enables the module it chose this step and disables the one it left.
    virtual void SetEnabled(Character2D& character, bool enabled) = 0;
};

class BaseMoveModule : public BaseModule {
public:
    /// One physics step; true when the module handled it (the modules before it are not asked).
    virtual bool UpdateModule(Character2D& character, GroundContact& groundContact,
                              WalkMode walkMode) = 0;
};

class BaseJumpModule : public BaseModule {
public:
    /// One physics step; true when the module handled it (the modules after it are not asked).
    virtual bool UpdateModule(Character2D& character, int32_t& airJumpCount, WalkMode walkMode) = 0;
};

/// Decides what the character wants by writing its input.
class IControlModule {
public:
    virtual ~IControlModule() = default;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    /// Runs first in each physics step of the character while the module is enabled.
    virtual void UpdateModule(Character2D& character) = 0;
    /// Runs at each reset of the character.
    virtual void Initialize(Character2D& character) = 0;
};

/// A control module behaviour; enabled while the behaviour is.
class AControlModule : public engine::Behaviour, public IControlModule {
public:
    bool Enabled() const override { return engine::Behaviour::Enabled(); }
    void SetEnabled(bool enabled) override { engine::Behaviour::SetEnabled(enabled); }

    REFLECT_DERIVED(AControlModule, engine::Behaviour)
};

/// A state the character can be in: bound to an action button, it runs each physics step
/// while it is the active one.
class IStateModule {
public:
    virtual ~IStateModule() = default;
    /// One step with the state's button; false ends the state.
    virtual bool UpdateModule(Character2D& character, CharacterInput::Button button,
                              Character2DState& state) = 0;
    /// Whether the state starts now; it then gets its first update in the same step.
    [[nodiscard]] virtual bool TryEnable(Character2D& character, CharacterInput::Button button,
                                         int32_t actionIndex) = 0;
    /// Another state took over, or the character was reset or died.
    virtual void Interrupted(Character2D& character) = 0;
    /// The module now belongs to the character.
    virtual void Attached(Character2D& character) = 0;
    /// The module no longer belongs to its character.
    virtual void Deattached() = 0;
};

/// A list of authored module objects read as modules of kind T: an element of another kind
/// reads as none.
template <class T>
class ModuleList {
public:
    explicit ModuleList(const engine::Array<engine::Ref<engine::Object>>& modules)
        : _modules(&modules) {}
    int32_t Count() const { return _modules->LengthOrZero(); }
    engine::Ref<T> operator[](int32_t index) const { return (*_modules)[index].template As<T>(); }

private:
    const engine::Array<engine::Ref<engine::Object>>* _modules;
};

/// An authored effect that a character collects.
class CollectableData : public engine::Object {
public:
    engine::Ref<CharacterMappingScheme> mappingScheme;

    /// Applies the effect with the character mappings on the character's object.
    void ApplyEffect(Character2D& character);
    virtual void ApplyEffect(Character2D& character,
                             const engine::Ref<CharacterMappings>& mappings) {}

    REFLECT_DERIVED(CollectableData, engine::Object, mappingScheme)
};

/// Authored data that stands for a state module of a character.
class StateModuleData : public CollectableData {
public:
    /// The state module the data stands for on `character`.
    virtual engine::Ref<IStateModule> GetModule(Character2D& character,
                                                const engine::Ref<CharacterMappings>& mappings) = 0;
    /// The same with the character mappings on the character's object.
    engine::Ref<IStateModule> GetModule(Character2D& character);
    using CollectableData::ApplyEffect;
    void ApplyEffect(Character2D& character,
                     const engine::Ref<CharacterMappings>& mappings) override {}

    /// A pooled module object of type T, or a new one; the pool never shrinks.
    template <class T>
    static engine::Ref<T> NewModule() {
        if (engine::Ref<engine::Object> pooled = TakeCached(typeid(T))) return pooled.As<T>();
        return engine::Object::Create<T>();
    }
    /// Puts a module object back into the pool of its own type.
    static void CacheModule(const engine::Ref<engine::Object>& module);

    REFLECT_DERIVED(StateModuleData, CollectableData)

private:
    /// The last live module of that type in the pool, taken out; none when there is none.
    static engine::Ref<engine::Object> TakeCached(const std::type_info& type);
    static std::unordered_map<std::type_index, std::vector<engine::Ref<engine::Object>>>&
    ModuleCache();
};

/// The state that takes over a character when damage asks it to.
class DamageHandlerState : public engine::Behaviour, public IStateModule {
public:
    /// Takes the hit; true makes the handler the character's active state.
    [[nodiscard]] virtual bool HandleDamage(Character2D& character, Health& health, Poise& poise,
                                            Platformer::DamageData& damage) = 0;
    void Interrupted(Character2D& character) override {}
    void Attached(Character2D& character) override {}
    void Deattached() override {}
    virtual int32_t ActionCount() const { return 0; }
    /// Always an InvalidOperationException: the handler is entered only through damage.
    bool TryEnable(Character2D& character, CharacterInput::Button button,
                   int32_t actionIndex) final;

    REFLECT_DERIVED(DamageHandlerState, engine::Behaviour)
};
