/*
 * Runs a character through its physics steps. Awake has to come first: it finds the rigidbody,
 * binds the input slots and calls Reset, which can be called again to begin a new life.
 * FixedUpdate then lets the control modules run, offers the buttons to the slots or the active
 * state, and has the move modules and then the jump modules compete for one enabled module per
 * list. State changes pass through ActiveState, which interrupts the old module before it takes
 * the new one and detaches only borrowed modules. Damage can end a state, and a lethal hit without
 * a handler also disables the behaviour until Reset.
 */
#include "modules/platformer/character2d.h"

#include <algorithm>
#include <limits>
#include <typeinfo>

#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

REFLECT_DEFINE(InputMapping)
REFLECT_DEFINE(InputMapper)
REFLECT_DEFINE(Character2D)

std::string InputMapping::ToString() const { return module ? module->ToString() : std::string(); }

void InputMapping::Initialize(Character2D& character) {
    if (_moduleData) {
        // Emptied first so that SetModule finds no current module and does not detach one that was
        // never attached to this character.
        module = nullptr;
        SetModuleData(character, _moduleData, 0);
    } else if (const engine::Ref<IStateModule> current = Module()) {
        current->Attached(character);
    }
}

// `data` must not be none. Initialize passes the slot's own `_moduleData`, so `data` may be the
// very field assigned here.
void InputMapping::SetModuleData(Character2D& character, const engine::Ref<StateModuleData>& data,
                                 int32_t index) {
    _moduleData = data;
    SetModule(character, data->GetModule(character), index);
}

// The old module is detached before the new one is attached, so setting the same module again
// detaches and reattaches it. A none `value` empties the slot.
void InputMapping::SetModule(Character2D& character, const engine::Ref<IStateModule>& value,
                             int32_t index) {
    if (const engine::Ref<IStateModule> current = Module()) current->Deattached();
    module = value ? value.AsObject() : engine::Ref<engine::Object>();
    actionIndex = index;
    if (value) value->Attached(character);
}

void Character2D::ActiveState::SetModule(Character2D& character,
                                         const engine::Ref<IStateModule>& module, int32_t index,
                                         bool own) {
    // Must precede the assignment: it tells and releases the old module under its own
    // `ownComponent` flag, and resets the walk mode before the new module is attached.
    Interrupt(character);
    stt = module;
    inputIndex = index;
    ownComponent = own;
    if (module && !own) module->Attached(character);
}

void Character2D::ActiveState::Interrupt(Character2D& character) {
    // Raw() is also set for a module object that was destroyed. Such a module skips the
    // Interrupted call below but is still released, so the walk mode is reset for it too.
    if (!stt.Raw()) return;
    if (const engine::Ref<IStateModule> current = stt) current->Interrupted(character);
    Release(character);
}

// A module of the character's own stays attached, ready for its next activation; only a borrowed
// one is detached, and only while its object still exists. The walk mode returns to Normal because
// the state that changed it has ended.
void Character2D::ActiveState::Release(Character2D& character) {
    if (!ownComponent && stt) stt->Deattached();
    character._state.walkMode = WalkMode::Normal;
    stt = nullptr;
}

Character2D::Character2D() : _actions(std::make_unique<::ActionManager>()) {}

void Character2D::Awake() {
    _rigidbody = GetComponent<engine::Rigidbody2D>();
    _input = CharacterInput();
    if (_animation) (void)_animation->EnsureInit();
    if (!groundFilter) groundFilter = SurfaceFilter::Default();
    // Only reports entries that do not implement the list's interface. They stay in the array, so
    // the indices of the others do not shift, and the loops over the lists test each entry for
    // none.
    const auto misplaced = [this](const engine::Array<engine::Ref<engine::Object>>& modules,
                                  auto list, const char* kind) {
        for (int32_t i = 0; i < list.Count(); ++i)
            if (!list[i])
                engine::Debug::LogError(Name() + ": " + kind + " module " + std::to_string(i) +
                                        " (" + (modules[i] ? modules[i]->ToString() : "none") +
                                        ") is not one; the character skips it");
    };
    misplaced(_moveModules, MoveModules(), "move");
    misplaced(_jumpModules, JumpModules(), "jump");
    misplaced(_controlModules, ControlModules(), "control");
    for (InputMapping& mapping : _inputMapper.mappings) mapping.Initialize(*this);
    // Comes last because Reset initializes the control modules, which may then use the body,
    // filter and slots prepared above.
    Reset(GameSetup::DefaultSetup(), 0);
}

void Character2D::OnDestroy() {
    for (InputMapping& mapping : _inputMapper.mappings)
        if (const engine::Ref<IStateModule> module = mapping.Module()) module->Deattached();
}

void Character2D::Reset(const engine::Ref<::GameSetup>& gameSetup, int32_t team) {
    _gameSetup = gameSetup ? gameSetup : ::GameSetup::DefaultSetup();
    // IsEnemy reads the team table without a check, so a setup that has none is set up before it
    // is used.
    if (!_gameSetup->Teams()) _gameSetup->EnsureSetup(true);
    _attackMultiplayer = 1.0f;
    _modifiers.Reset();
    _team = team;
    // Done before health and input are restored, so the interrupted module still sees the values
    // of the ended life.
    InterruptCurrentState();
    _health.SetCurrent(_health.Max());
    _input.Reset();
    _poise.Reset(_gameSetup->PoiseRecoverRate);
    _groundContact = {};
    _lastGroundTime = 0.0f;
    _disableWalkTill = 0.0f;
    // The largest count stands for air jumps already used up; UpdateMoveModules sets it to 0 at
    // the first ground contact.
    _airJumpCount = std::numeric_limits<int32_t>::max();
    // Undoes the disabling done by a lethal hit in TakeDamage.
    SetEnabled(true);
    _actions->StopAllActions();
    const ModuleList<IControlModule> controls = ControlModules();
    for (int32_t i = 0; i < controls.Count(); ++i)
        if (const engine::Ref<IControlModule> control = controls[i]) control->Initialize(*this);
}

void Character2D::AddPropertyModifier(IModifierDescription& description, const Modifier& modifier) {
    _modifiers.Ensure();
    _modifiers.AddModifier(engine::Ref<engine::Component>(this), description, modifier.duration,
                           modifier.amount);
}

void Character2D::FixedUpdate() {
    _modifiers.Update();
    const ModuleList<IControlModule> controls = ControlModules();
    for (int32_t i = 0; i < controls.Count(); ++i) {
        const engine::Ref<IControlModule> control = controls[i];
        if (control && control->Enabled()) control->UpdateModule(*this);
    }
    UpdateState();
    UpdateMoveModules();
    UpdateJumpModules();
    _actions->Update(engine::Time::FixedDeltaTime());
    // Last in the step, so that the states and modules above read the buttons as the control
    // modules left them.
    _input.Consumed();
}

void Character2D::UpdateState() {
    // A module object destroyed while active is let go.
    if (!_activeState.stt && _activeState.stt.Raw()) _activeState.Release(*this);
    // Slots are asked only while no state is active; a running state is not replaced by another
    // button here. A state accepted in this loop gets its first update in the same step.
    if (!_activeState.stt) {
        const engine::Array<InputMapping>& mappings = _inputMapper.mappings;
        // Every accepting slot takes over from the one before: the highest one stays active.
        for (int32_t i = 0; i < mappings.LengthOrZero(); ++i) {
            const CharacterInput::Button button = _input.Actions()[i];
            if (!button.Value()) continue;
            const engine::Ref<IStateModule> module = mappings[i].Module();
            if (module && module->TryEnable(*this, button, mappings[i].actionIndex))
                _activeState.SetModule(*this, module, i, true);
        }
        if (!_activeState.stt) return;
    }
    // The copy is compared after the update: a module may start another state from inside
    // UpdateModule, and its false answer must then not release that newer state.
    const engine::Ref<IStateModule> active = _activeState.stt;
    if (!active->UpdateModule(*this, _input.Actions()[_activeState.inputIndex], _state) &&
        _activeState.stt == active)
        _activeState.Release(*this);
}

template <class T>
void Character2D::SetEnabledModule(const ModuleList<T>& list, int32_t& current, int32_t next) {
    // An unchanged choice returns here, so modules hear SetEnabled only on a switch. Going from 2
    // to 0 disables module 2 and then enables module 0; a `next` of -1 only disables.
    if (next == current) return;
    if (current >= 0 && current < list.Count())
        if (const engine::Ref<T> old = list[current]) old->SetEnabled(*this, false);
    // Stored before the chosen module is enabled, so that it already finds its own index as the
    // current one.
    current = next;
    if (next >= 0)
        if (const engine::Ref<T> chosen = list[next]) chosen->SetEnabled(*this, true);
}

void Character2D::UpdateMoveModules() {
    const ModuleList<BaseMoveModule> modules = MoveModules();
    int32_t next = -1;
    // During a jump's pause no move module is asked, so `next` stays -1 and the current one is
    // disabled.
    if (!IsWalkDisabled()) {
        // The highest index wins: with three modules, if 2 refuses and 1 accepts, 0 is not asked
        // in this step.
        for (int32_t i = modules.Count() - 1; i >= 0; --i) {
            const engine::Ref<BaseMoveModule> module = modules[i];
            if (module && module->UpdateModule(*this, _groundContact, _state.walkMode)) {
                next = i;
                break;
            }
        }
    }
    // Read after the modules have run, so a landing in this step already allows air jumps to the
    // jump modules that follow.
    if (_groundContact.OnGround()) {
        _lastGroundTime = engine::Time::FixedTime();
        _airJumpCount = 0;
    }
    SetEnabledModule(modules, _currentMoveModule, next);
}

void Character2D::UpdateJumpModules() {
    const ModuleList<BaseJumpModule> modules = JumpModules();
    int32_t next = -1;
    // The lowest index wins here, the reverse of the move modules; those after the accepting one
    // are not updated in this step.
    for (int32_t i = 0; i < modules.Count(); ++i) {
        const engine::Ref<BaseJumpModule> module = modules[i];
        if (module && module->UpdateModule(*this, _airJumpCount, _state.walkMode)) {
            next = i;
            break;
        }
    }
    SetEnabledModule(modules, _currentJumpModule, next);
}

void Character2D::SetControlModulesEnabled(bool enabled) {
    const ModuleList<IControlModule> controls = ControlModules();
    for (int32_t i = 0; i < controls.Count(); ++i)
        if (const engine::Ref<IControlModule> control = controls[i]) control->SetEnabled(enabled);
}

void Character2D::EnsureActionIndex(int32_t index) {
    // Index 3 with two mappings gives 2 < 4 and grows the array to 4. It never shrinks, and a
    // missing array counts as length 0.
    if (_inputMapper.mappings.LengthOrZero() < index + 1)
        _inputMapper.mappings = _inputMapper.mappings.Resized(index + 1);
}

void Character2D::SetModuleData(int32_t index, const engine::Ref<StateModuleData>& data,
                                int32_t actionIndex) {
    EnsureActionIndex(index);
    _inputMapper.mappings[index].SetModuleData(*this, data, actionIndex);
}

void Character2D::SetModule(int32_t index, const engine::Ref<IStateModule>& state,
                            int32_t actionIndex) {
    EnsureActionIndex(index);
    _inputMapper.mappings[index].SetModule(*this, state, actionIndex);
}

// The module is asked with an empty button and index 0; `actionIndex` only picks the button for
// later updates, so 2 feeds it Actions()[2]. An accepted module replaces a running state without
// asking it. `module` is filled in even when the answer is false.
bool Character2D::TrySetCurrentState(const engine::Ref<StateModuleData>& moduleData,
                                     int32_t actionIndex, engine::Ref<IStateModule>& module) {
    module = moduleData->GetModule(*this);
    if (!module || !module->TryEnable(*this, CharacterInput::Button(), 0)) return false;
    _activeState.SetModule(*this, module, actionIndex, false);
    return true;
}

bool Character2D::TrySetCurrentState(const engine::Ref<StateModuleData>& moduleData,
                                     int32_t actionIndex) {
    engine::Ref<IStateModule> module;
    return TrySetCurrentState(moduleData, actionIndex, module);
}

bool Character2D::TrySetCurrentState(const engine::Ref<IStateModule>& module, int32_t actionIndex,
                                     bool interruptCurrent) {
    // Tested before TryEnable, so a module that could not take over is not asked at all.
    if (_activeState.stt && !interruptCurrent) return false;
    if (!module || !module->TryEnable(*this, CharacterInput::Button(), 0)) return false;
    _activeState.SetModule(*this, module, actionIndex, false);
    return true;
}

// With a none `state` this just interrupts the current state and leaves the character without one.
void Character2D::SetExternalState(const engine::Ref<IStateModule>& state, int32_t actionIndex) {
    _activeState.SetModule(*this, state, actionIndex, false);
}

bool Character2D::IsEnemy(const Character2D& other) const {
    if (!other.Alive()) return false;
    return IsEnemy(other.GameSetup(), other.Team());
}

// Teams are comparable only within one setup, so the same object is required. Together with the
// overload above, a dead character on either side gives false.
bool Character2D::IsEnemy(const engine::Ref<::GameSetup>& setup, int32_t team) const {
    if (!(setup == _gameSetup) || !Alive()) return false;
    return setup->Teams()->IsEnemy(_team, team);
}

void Character2D::TakeDamage(Platformer::DamageData damage) {
    if (!_damageHandler) {
        _health.SetCurrent(_health.Current() - damage.damage);
        if (!_health.Alive()) {
            // Interrupted before disabling, since a disabled behaviour gets no further FixedUpdate
            // in which the state could end.
            InterruptCurrentState();
            SetEnabled(false);
        } else if (_poise.DecreasePoise(damage.damage)) {
            // This path reads the raw damage: the hit's poise multiplier plays no part.
            InterruptCurrentState();
        }
    } else if (_damageHandler->HandleDamage(*this, _health, _poise, damage)) {
        // The handler becomes the active state, fed by button 0. It is passed as the character's
        // own, so ActiveState neither attaches nor detaches it.
        _activeState.SetModule(*this, _damageHandler, 0, true);
    }
    if (!_health.Alive()) OnDeath.Invoke(engine::Ref<Character2D>(this));
}

bool Character2D::OnGroundStanding() const {
    return OnGround() && Filter().IsGroundNormal(_groundContact.normal);
}

void Character2D::JumpStart(float airTime) {
    // With a fixed time of 10.0 and an `airTime` of 0.2, walking is disabled while the time is
    // below 10.2 and resumes at 10.2.
    _disableWalkTill = engine::Time::FixedTime() + airTime;
    // Without this the old contact would last through the pause, and UpdateMoveModules would keep
    // setting the air jump count back to 0.
    _groundContact = {};
}

bool Character2D::IsWalkDisabled() const { return _disableWalkTill > engine::Time::FixedTime(); }

void Character2D::SetBodyCollider(const engine::Ref<engine::Collider2D>& collider) {
    // None is accepted and clears the body. A collider on a child object is refused.
    if (collider && !(collider->GetGameObject() == GetGameObject())) {
        const engine::Type* type = engine::Type::FindClass(typeid(*this));
        throw engine::ArgumentException(
            "BodyCollider property has to be a collider that is attached to the root game object "
            "of the " +
            (type ? type->Name() : std::string("Character2D")));
    }
    _body = collider;
}

bool Character2D::Active() const { return GetGameObject()->ActiveSelf(); }

void Character2D::SetActive(bool active) { GetGameObject()->SetActive(active); }

engine::Vector3 Character2D::Position() const { return GetTransform()->Position(); }

void Character2D::SetPosition(const engine::Vector3& position) {
    GetTransform()->SetPosition(position);
    // Clears only the linear velocity; the angular velocity is kept.
    _rigidbody->SetVelocity(engine::Vector2::Zero);
}

// Taken from the collider without the transform's scale: a circle of radius 0.5 gives (1, 1).
// Other shapes, or no body, give zero.
engine::Vector2 Character2D::Size() const {
    if (const auto capsule = _body.As<engine::CapsuleCollider2D>()) return capsule->Size();
    if (const auto box = _body.As<engine::BoxCollider2D>()) return box->Size();
    if (const auto circle = _body.As<engine::CircleCollider2D>())
        return {2.0f * circle->Radius(), 2.0f * circle->Radius()};
    return engine::Vector2::Zero;
}

float Character2D::Direction() const { return GetTransform()->LocalScale().x; }

void Character2D::SetDirection(float direction) {
    if (direction == 0.0f) return;
    engine::Vector3 scale = GetTransform()->LocalScale();
    // Only the sign of x changes, never its size: a scale of -1.5 with direction 0.3 becomes 1.5,
    // and with direction -0.3 it stays.
    if ((direction < 0.0f) == (scale.x < 0.0f)) return;
    scale.x = -scale.x;
    GetTransform()->SetLocalScale(scale);
}

engine::Vector3 Character2D::TransformPoint(const engine::Vector3& point) const {
    return GetTransform()->TransformPoint(point);
}

engine::Vector3 Character2D::InverseTransformPoint(const engine::Vector3& point) const {
    return GetTransform()->InverseTransformPoint(point);
}

// Needs an animation, which is otherwise optional: Awake accepts a character without one.
void Character2D::AddVisibilityChanged(const engine::Action<bool>::Handler& handler) {
    _animation->VisibilityChanged += handler;
}

void Character2D::RemoveVisibilityChanged(const engine::Action<bool>::Handler& handler) {
    _animation->VisibilityChanged -= handler;
}

// The shared default also serves calls made before Awake has filled in `groundFilter`, or after it
// was cleared.
SurfaceFilter& Character2D::Filter() const {
    return groundFilter ? *groundFilter : *SurfaceFilter::Default();
}

engine::Ref<engine::Rigidbody2D> Character2D::FindGround(engine::Vector2& normal) const {
    return Filter().FindGround(_rigidbody, normal);
}

engine::Ref<engine::Rigidbody2D> Character2D::FindWallTop(engine::Vector2& point,
                                                          engine::Vector2& normal) const {
    return Filter().FindWallTop(_rigidbody, point, normal);
}

engine::Ref<engine::Rigidbody2D> Character2D::FindCeiling(engine::Vector2& point,
                                                          engine::Vector2& normal) const {
    return Filter().FindCeiling(_rigidbody, point, normal);
}

engine::Ref<engine::Rigidbody2D> Character2D::FindGroundOnDirection(
    const engine::Vector2& direction, engine::Vector2& point, engine::Vector2& normal) const {
    return Filter().FindGroundOnDirection(_rigidbody, direction, point, normal);
}

bool Character2D::IsTouchingGround() const { return Filter().IsTouchingGround(_rigidbody); }

bool Character2D::IsTouchingLayers(int32_t layerMask) const {
    return Filter().IsTouchingLayers(_rigidbody, layerMask);
}

Collider2dList Character2D::OverlapAreaForGround(const engine::Vector2& point) const {
    // The query takes an offset, not a place: a body at (2, 1) asked about (5, 1) is tested with
    // (3, 0).
    return Filter().OverlapBoundsWithOffset(_body, point - engine::Vector2(PhysicalPosition()));
}

// Sweeps the body's upper end circle down through its whole height and on by `checkDistance`. At
// scale 1, size (1, 2) gives radius 0.5, half 0.5 and length 1, so a `checkDistance` of 0.5 casts
// 1.5 far.
bool Character2D::FindGroundAtPosition(const engine::Vector2& position, float checkDistance,
                                       engine::RaycastHit2D& hit) const {
    const engine::Vector2 size = Size();
    const engine::Vector2 offset = _body->Offset();
    const float radius = size.x / 2.0f;
    // The straight part between the two end circles; a circle or a square body (or a wider
    // one) is a single circle of the radius.
    const float half = std::max(size.y / 2.0f - size.x / 2.0f, 0.0f);
    const engine::Vector3 centre = TransformPoint({offset.x, offset.y, 0.0f});
    // One local unit of height in world space, so its length carries the vertical scale into the
    // cast length and the radius.
    const engine::Vector2 up(TransformPoint({offset.x, offset.y + 1.0f, 0.0f}) - centre);
    const engine::Vector2 top(TransformPoint({offset.x, offset.y + half, 0.0f}));
    const float length = 2.0f * half * up.Magnitude();
    // Shifts the start by the way from the present position to the asked one; the character itself
    // is not moved.
    const engine::Vector2 start = top + (position - engine::Vector2(Position()));
    hit = Filter().CircleCast(start, -up.Normalized(), radius * engine::Mathf::Abs(up.y),
                              length + checkDistance);
    if (hit) {
        // Measures from the lower circle instead of the upper. With length 1, a hit at 1.2 leaves
        // 0.2 to drop and gives true; a hit at 0.8 gives -0.2, inside the body's space, and false.
        // Exactly 0 counts as blocked.
        hit.distance -= length;
        return hit.distance > 0.0f;
    }
    hit.distance = checkDistance;
    return true;
}

engine::Ref<Character2D> Character2D::FromCollider(
    const engine::Ref<engine::Collider2D>& collider) {
    if (!collider) return {};
    // Goes through the attached body rather than the collider's own object, so any collider
    // attached to the character's body leads to it.
    const engine::Ref<engine::Rigidbody2D> body = collider->AttachedRigidbody();
    return body ? body->GetComponent<Character2D>() : engine::Ref<Character2D>();
}

engine::Ref<Character2D> Character2D::FromRigidbody(const engine::Ref<engine::Rigidbody2D>& body) {
    return body ? body->GetComponent<Character2D>() : engine::Ref<Character2D>();
}
