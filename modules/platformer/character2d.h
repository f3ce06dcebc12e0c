// The 2D platformer character: a behaviour on an object with a 2D body and a body collider that
// runs its modules each physics step. Control modules write its input, at most one state module
// (bound to an action button) is active at a time, then move modules (asked last to first) and
// jump modules (first to last) act on the body. It owns its health, poise, timed actions,
// property modifiers and team, and the game setup whose team table tells enemies apart.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/math/bounds.h"
#include "engine/math/vector.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/physics2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/reflect/reflect.h"
#include "foundation/relays/collider2d_list.h"
#include "foundation/relays/contact_point2d_list.h"
#include "foundation/timing/action_manager.h"
#include "level/animation/animation.h"
#include "level/runtime/game_setup.h"
#include "modules/input/character_input.h"
#include "modules/platformer/camera_target_character.h"
#include "modules/platformer/character_modules.h"
#include "modules/platformer/character_types.h"
#include "modules/platformer/property_modifiers.h"
#include "modules/platformer/surface_filter.h"
#include "shell/overlays/health.h"

/// One action slot: the state module that action button i drives, or the data it is made from.
struct InputMapping {
    /// An engine object implementing IStateModule, or none.
    engine::Ref<engine::Object> module;
    /// The index handed to the module's TryEnable.
    int32_t actionIndex = 0;

    /// `module` as a state module; none when it is not one.
    engine::Ref<IStateModule> Module() const { return module.As<IStateModule>(); }
    const engine::Ref<StateModuleData>& ModuleData() const { return _moduleData; }
    /// The module's text, or "".
    std::string ToString() const;

    /// With module data: the module made from it; otherwise the authored module is attached.
    void Initialize(Character2D& character);
    /// Keeps the data and takes the module it stands for on `character`.
    void SetModuleData(Character2D& character, const engine::Ref<StateModuleData>& data,
                       int32_t index);
    /// Detaches the current module, then takes and attaches `value`.
    void SetModule(Character2D& character, const engine::Ref<IStateModule>& value, int32_t index);

    REFLECT_STRUCT(InputMapping, module, SERIALIZED(_moduleData), actionIndex)

private:
    engine::Ref<StateModuleData> _moduleData;
};

/// The character's action slots: mapping i is driven by action button i.
struct InputMapper {
    engine::Array<InputMapping> mappings;

    REFLECT_STRUCT(InputMapper, mappings)
};

/// A side camera can follow it: it frames the centre and knows whether the character stands.
class Character2D : public engine::Behaviour,
                    public IAnimationOwner,
                    public Platformer::ITargetCharacter {
public:
    using State = Character2DState;

    /// The active state module and where it came from.
    struct ActiveState {
        engine::Ref<IStateModule> stt;
        /// The action button that feeds the module.
        int32_t inputIndex = 0;
        /// The module belongs to one of the character's own mappings and is attached already.
        bool ownComponent = false;

        /// Interrupts the current state, then makes `module` active (attaching it unless it is
        /// the character's own).
        void SetModule(Character2D& character, const engine::Ref<IStateModule>& module,
                       int32_t index, bool own);
        /// The current state, if any, is told and released.
        void Interrupt(Character2D& character);
        /// No state is active; a borrowed module is detached.
        void Release(Character2D& character);
    };

    /// Fired with the character after every hit that leaves its health at zero, also on a
    /// character that was dead already.
    engine::Action<const engine::Ref<Character2D>&> OnDeath;
    /// Classifies the body's contacts; the shared default filter when unset.
    engine::Ref<SurfaceFilter> groundFilter;

    Character2D();

    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    /// Back to the start of a life under `gameSetup` in `team`: full health and poise, no
    /// state, no modifier, no timed action, no air jump until it stood on ground once.
    void Reset(const engine::Ref<::GameSetup>& gameSetup, int32_t team);
    /// Adds a timed property modifier under `description`.
    void AddPropertyModifier(IModifierDescription& description, const Modifier& modifier);

    // Modules and states.
    ModuleList<BaseMoveModule> MoveModules() const {
        return ModuleList<BaseMoveModule>(_moveModules);
    }
    ModuleList<BaseJumpModule> JumpModules() const {
        return ModuleList<BaseJumpModule>(_jumpModules);
    }
    ModuleList<IControlModule> ControlModules() const {
        return ModuleList<IControlModule>(_controlModules);
    }
    void SetControlModulesEnabled(bool enabled);
    int32_t CurrentMoveModuleIndex() const { return _currentMoveModule; }
    int32_t CurrentJumpModuleIndex() const { return _currentJumpModule; }
    const engine::Ref<DamageHandlerState>& DamageHandler() const { return _damageHandler; }
    InputMapper& States() { return _inputMapper; }
    /// Grows the mappings to hold index `index`.
    void EnsureActionIndex(int32_t index);
    void SetModuleData(int32_t index, const engine::Ref<StateModuleData>& data,
                       int32_t actionIndex);
    void SetModule(int32_t index, const engine::Ref<IStateModule>& state, int32_t actionIndex);
    const engine::Ref<IStateModule>& CurrentState() const { return _activeState.stt; }
    const State& BodyState() const { return _state; }
    void InterruptCurrentState() { _activeState.Interrupt(*this); }
    /// Makes the module of `moduleData` active when it accepts, fed by button `actionIndex`.
    [[nodiscard]] bool TrySetCurrentState(const engine::Ref<StateModuleData>& moduleData,
                                          int32_t actionIndex, engine::Ref<IStateModule>& module);
    [[nodiscard]] bool TrySetCurrentState(const engine::Ref<StateModuleData>& moduleData,
                                          int32_t actionIndex);
    /// As above with a module; false while a state is active unless `interruptCurrent`.
    [[nodiscard]] bool TrySetCurrentState(const engine::Ref<IStateModule>& module,
                                          int32_t actionIndex, bool interruptCurrent);
    /// Makes `state` active whatever it answers.
    void SetExternalState(const engine::Ref<IStateModule>& state, int32_t actionIndex);

    // Health, teams and damage.
    float MaxHealth() const { return _health.Max(); }
    void SetMaxHealth(float max) { _health.SetMax(max); }
    /// The current health.
    float Health() const { return _health.Current(); }
    bool Alive() const { return _health.Alive(); }
    float MaxPoise() const { return _poise.Max(); }
    void SetMaxPoise(float max) { _poise.SetMax(max); }
    const Poise& CurrentPoise() const { return _poise; }
    int32_t Team() const { return _team; }
    void SetTeam(int32_t team) { _team = team; }
    const engine::Ref<::GameSetup>& GameSetup() const { return _gameSetup; }
    float AttackMultiplayer() const { return _attackMultiplayer; }
    void SetAttackMultiplayer(float value) { _attackMultiplayer = value; }
    /// False for a dead one; otherwise as the team table of its setup says.
    bool IsEnemy(const Character2D& other) const;
    /// False under another setup or while this character is dead.
    bool IsEnemy(const engine::Ref<::GameSetup>& setup, int32_t team) const;
    void Attack(Character2D& target, const Platformer::DamageData& data) {
        target.TakeDamage(data);
    }
    /// Takes a hit: through the damage handler when there is one, else straight off health
    /// and poise; a hit that leaves health at zero fires OnDeath.
    void TakeDamage(Platformer::DamageData damage);

    // Input, ground and timing.
    CharacterInput& Input() { return _input; }
    const ::GroundContact& GroundContact() const { return _groundContact; }
    bool OnGround() const { return _groundContact.OnGround(); }
    /// On ground with a contact normal that counts as ground.
    bool OnGroundStanding() const override;
    int32_t CurrentAirJumpCount() const { return _airJumpCount; }
    float LastGroundTime() const { return _lastGroundTime; }
    /// Move modules pause for `airTime` seconds and the ground contact is dropped.
    void JumpStart(float airTime);
    bool IsWalkDisabled() const;
    ::ActionManager& ActionManager() { return *_actions; }

    // Body and transform.
    const engine::Ref<engine::Rigidbody2D>& Rigidbody() const { return _rigidbody; }
    const engine::Ref<engine::Collider2D>& BodyCollider() const { return _body; }
    /// ArgumentException unless the collider sits on the character's own object.
    void SetBodyCollider(const engine::Ref<engine::Collider2D>& collider);
    engine::Ref<AAnimation> Animation() const override { return _animation; }
    bool Active() const;
    void SetActive(bool active);
    float Mass() const { return _rigidbody->Mass(); }
    float GravityScale() const { return _rigidbody->GravityScale(); }
    void SetGravityScale(float scale) { _rigidbody->SetGravityScale(scale); }
    engine::Vector3 CurrentVelocity() const { return engine::Vector3(_rigidbody->Velocity()); }
    /// z is ignored.
    void SetCurrentVelocity(const engine::Vector3& velocity) {
        _rigidbody->SetVelocity({velocity.x, velocity.y});
    }
    float AngularVelocity() const { return _rigidbody->AngularVelocity(); }
    void SetAngularVelocity(float velocity) { _rigidbody->SetAngularVelocity(velocity); }
    float PhysicalRotation() const { return _rigidbody->Rotation(); }
    bool IsRigidbodySleeping() const { return _rigidbody->IsSleeping(); }
    engine::RigidbodyType2D RigidbodyType() const { return _rigidbody->BodyType(); }
    engine::Vector3 PhysicalPosition() const { return engine::Vector3(_rigidbody->Position()); }
    void SetPhysicalPosition(const engine::Vector3& position) {
        _rigidbody->SetPosition({position.x, position.y});
    }
    engine::Vector3 Position() const;
    /// Moves the transform and stops the body.
    void SetPosition(const engine::Vector3& position);
    engine::Bounds Bounds() const { return _body->Bounds(); }
    engine::Vector3 PhysicalCenter() const { return Bounds().center; }
    /// The body collider's authored size (a circle's is its diameter both ways).
    engine::Vector2 Size() const;
    engine::Vector3 LocalCenter() const { return {0.0f, Size().y / 2.0f, 0.0f}; }
    /// The middle of the body's height: (0, Size.y / 2, 0) in the character's space.
    engine::Vector3 Center() const override { return TransformPoint(LocalCenter()); }
    /// The signed x of the local scale: below 0 faces left.
    float Direction() const;
    /// Turns to face the sign of `direction`; 0 leaves the facing.
    void SetDirection(float direction);
    engine::Vector3 TransformPoint(const engine::Vector3& point) const;
    engine::Vector3 InverseTransformPoint(const engine::Vector3& point) const;
    void AddForce(const engine::Vector2& force,
                  engine::ForceMode2D mode = engine::ForceMode2D::Force) {
        _rigidbody->AddForce(force, mode);
    }
    void AddTorque(float torque, engine::ForceMode2D mode = engine::ForceMode2D::Force) {
        _rigidbody->AddTorque(torque, mode);
    }
    void WakeRigidbody() { _rigidbody->WakeUp(); }
    /// Adds or removes a listener of the animation's visibility.
    void AddVisibilityChanged(const engine::Action<bool>::Handler& handler);
    void RemoveVisibilityChanged(const engine::Action<bool>::Handler& handler);

    // Surface queries through the ground filter.
    ContactPoint2DList GetContacts(const engine::ContactFilter2D& filter) const {
        return ContactPoint2DList(_rigidbody, filter);
    }
    engine::Ref<engine::Rigidbody2D> FindGround(engine::Vector2& normal) const;
    engine::Ref<engine::Rigidbody2D> FindWallTop(engine::Vector2& point,
                                                 engine::Vector2& normal) const;
    engine::Ref<engine::Rigidbody2D> FindCeiling(engine::Vector2& point,
                                                 engine::Vector2& normal) const;
    engine::Ref<engine::Rigidbody2D> FindGroundOnDirection(const engine::Vector2& direction,
                                                           engine::Vector2& point,
                                                           engine::Vector2& normal) const;
    bool IsTouchingGround() const;
    bool IsTouchingLayers(int32_t layerMask = -1) const;
    /// The colliders in the ground layers overlapping the body's bounds moved to `point`.
    Collider2dList OverlapAreaForGround(const engine::Vector2& point) const;
    /// Whether the body, moved so that the character's origin sits at `position`, is free;
    /// `hit.distance` then says how far it may drop (the full `checkDistance` when nothing is
    /// below within it).
    [[nodiscard]] bool FindGroundAtPosition(const engine::Vector2& position, float checkDistance,
                                            engine::RaycastHit2D& hit) const;

    /// The character on the collider's body; none without a body.
    static engine::Ref<Character2D> FromCollider(const engine::Ref<engine::Collider2D>& collider);
    static engine::Ref<Character2D> FromRigidbody(const engine::Ref<engine::Rigidbody2D>& body);

    REFLECT_DERIVED(Character2D, engine::Behaviour, SERIALIZED(_body), SERIALIZED(_animation),
                    SERIALIZED(_moveModules), SERIALIZED(_jumpModules), SERIALIZED(_controlModules),
                    SERIALIZED(_damageHandler), SERIALIZED(_inputMapper), SERIALIZED(_health),
                    SERIALIZED(_poise), SERIALIZED(_attackMultiplayer), groundFilter)

private:
    void UpdateState();
    void UpdateMoveModules();
    void UpdateJumpModules();
    template <class T>
    void SetEnabledModule(const ModuleList<T>& list, int32_t& current, int32_t next);
    SurfaceFilter& Filter() const;

    engine::Ref<engine::Collider2D> _body;
    engine::Ref<AAnimation> _animation;
    engine::Array<engine::Ref<engine::Object>> _moveModules;
    engine::Array<engine::Ref<engine::Object>> _jumpModules;
    engine::Array<engine::Ref<engine::Object>> _controlModules;
    engine::Ref<DamageHandlerState> _damageHandler;
    InputMapper _inputMapper;
    ::Health _health;
    Poise _poise;
    float _attackMultiplayer = 1.0f;
    int32_t _team = 0;

    engine::Ref<engine::Rigidbody2D> _rigidbody;
    int32_t _currentMoveModule = -1;
    int32_t _currentJumpModule = -1;
    ::GroundContact _groundContact;
    int32_t _airJumpCount = 0;
    float _lastGroundTime = 0.0f;
    float _disableWalkTill = 0.0f;
    CharacterInput _input;
    ActiveState _activeState;
    State _state;
    engine::Ref<::GameSetup> _gameSetup;
    std::unique_ptr<::ActionManager> _actions;
    ModifierManager _modifiers;
};
