/*
 * Flies pooled projectiles and resolves what they hit. OnPlay wakes one, Initialize gives it
 * shooter, velocity and damage, and FixedUpdate turns it along its path until its time is up. The
 * body's simulated flag doubles as the flight state: a hit clears it, which stops further contacts
 * and turning and switches to the after-hit lifetime. A plain projectile then sticks to what it
 * hit, while a bomb waits or explodes; Stop readies either for its next use.
 */
#include "modules/platformer/projectiles.h"

#include <memory>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/physics2d/physics2d.h"
#include "foundation/relays/collider2d_list.h"
#include "modules/platformer/character2d.h"

REFLECT_DEFINE(Projectile)
REFLECT_DEFINE(BombProjectile)

void Projectile::Awake() {
    // Kept because sticking to a host can change the local scale; OnPlay puts this one back for
    // the next flight.
    _scale = GetTransform()->LocalScale();
    GetGameObject()->SetActive(false);
}

void Projectile::OnPlay() {
    LeaveHost();
    // Relies on Stop having moved a stuck projectile back first; read while still under a host,
    // the host would be taken for its home.
    _home = GetTransform()->Parent();
    GetGameObject()->SetActive(true);
    SetEnabled(true);
    _birth = engine::Time::FixedTime();
    _rb->SetSimulated(true);
    GetTransform()->SetLocalScale(_scale);
}

void Projectile::Initialize(const engine::Ref<Character2D>& chr, const engine::Vector3& velocity,
                            float gravity, float damage) {
    _character = chr;
    _damage = damage;
    _rb->SetVelocity({velocity.x, velocity.y});
    const float world = engine::Physics2D::Gravity().y;
    // The scale is relative to world gravity: a wanted -5 in a world of -10 gives 0.5. Without
    // world gravity no scale can produce the wanted pull, so it is left alone.
    if (world != 0.0f) _rb->SetGravityScale(gravity / world);
}

float Projectile::Age() const { return engine::Time::FixedTime() - _birth; }

void Projectile::SetAge(float age) { _birth = engine::Time::FixedTime() - age; }

bool Projectile::IsActive() const {
    // With life 5 and afterHitLife 1, a projectile that hits after 3 seconds lasts until second 4,
    // since the hit resets its age.
    return Age() <= (_rb && _rb->Simulated() ? life : afterHitLife);
}

void Projectile::FixedUpdate() {
    if (!IsActive()) {
        Expire();
        return;
    }
    TurnAlongFlight();
}

void Projectile::TurnAlongFlight() {
    if (!_rb->Simulated()) return;
    const engine::Vector2 v = _rb->Velocity();
    const float heading = engine::Mathf::Atan2(v.y, v.x) * engine::Mathf::Rad2Deg;
    // The speed that closes the gap in one physics step: heading 30, rotation 20 and a step of
    // 0.02 seconds give 500 degrees per second.
    _rb->SetAngularVelocity((heading - _rb->Rotation()) / engine::Time::FixedDeltaTime());
}

void Projectile::OnContact(const engine::Ref<engine::Collider2D>& other) {
    if (!other || other->IsTrigger() || !_rb->Simulated()) return;
    if (const engine::Ref<Character2D> target = Character2D::FromCollider(other)) {
        if (!_character || !_character->IsEnemy(*target)) return;  // flies on
        Platformer::DamageData data(_damage, engine::Vector3(_rb->Position()));
        damageEffect.ApplyEffect(*_character, *target, data);
        _character->Attack(*target, data);
    }
    StickTo(other);
}

void Projectile::StickTo(const engine::Ref<engine::Collider2D>& other) {
    // Drops the subscription to an earlier host before _host is overwritten; afterwards it could
    // no longer be found for removal.
    LeaveHost();
    _host = other->GetGameObject();
    // Bound weakly, so that the host's event does not keep the projectile alive.
    _host->Destroying += engine::Action<const engine::Ref<engine::GameObject>&>::Handler::BindWeak(
        std::static_pointer_cast<Projectile>(shared_from_this()), &Projectile::OnHostDestroying);
    GetTransform()->SetParent(other->GetTransform(), true);
    SetAge(0.0f);
    _rb->SetSimulated(false);
}

void Projectile::LeaveHost() {
    if (_host)
        _host->Destroying -= engine::Action<const engine::Ref<engine::GameObject>&>::Handler::Bind(
            this, &Projectile::OnHostDestroying);
    _host = nullptr;
}

void Projectile::OnHostDestroying(const engine::Ref<engine::GameObject>& host) {
    _host = nullptr;
    // Moves back home while the host is still going down, so that the projectile is not destroyed
    // as its child.
    if (!IsDestroyed()) GetTransform()->SetParent(_home, true);
}

void Projectile::Stop() {
    // An ended projectile leaves its host, so that the host's end cannot take it along.
    if (_host) {
        LeaveHost();
        GetTransform()->SetParent(_home, true);
    }
    GetGameObject()->SetActive(false);
    _character = nullptr;
    damageEffect = {};
}

void Projectile::OnDestroy() { LeaveHost(); }

void BombProjectile::OnContact(const engine::Ref<engine::Collider2D>& other) {
    if (!other || other->IsTrigger() || !_rb->Simulated()) return;
    if (const engine::Ref<Character2D> target = Character2D::FromCollider(other)) {
        // ExplodeOnCharacter takes any living character, the shooter included; ExplodeOnEnemy
        // needs a shooter to tell who is an enemy. Other characters are passed through, while a
        // solid collider without a character sets the bomb off in either mode.
        const bool counts =
            (mode == Mode::ExplodeOnCharacter && target->Alive()) ||
            (mode == Mode::ExplodeOnEnemy && _character && _character->IsEnemy(*target));
        if (!counts) return;
    }
    _rb->SetSimulated(false);
    if (afterHitLife != 0.0f)
        SetAge(0.0f);
    else
        Explode();
}

void BombProjectile::Explode() {
    const engine::Vector3 centre = GetTransform()->Position();
    const int32_t layer = GetGameObject()->Layer();
    int32_t mask = 0;
    // The blast searches just the layers the bomb's own layer can collide with; layers 0 and 8,
    // for example, give the mask 257.
    for (int32_t other = 0; other < 32; ++other)
        if (!engine::Physics2D::GetIgnoreLayerCollision(layer, other)) mask |= 1 << other;
    // The hits may query the world again, so the overlap is copied out first.
    static std::vector<engine::Ref<engine::Collider2D>> s_bombScratch;
    s_bombScratch.clear();
    const Collider2dList found =
        Collider2dList::OverlapCircle(engine::Vector2(centre), effectRadius, mask);
    for (int32_t i = 0; i < found.Count(); ++i) s_bombScratch.push_back(found[i]);
    for (const engine::Ref<engine::Collider2D>& collider : s_bombScratch) {
        if (!collider || collider->IsTrigger() || !_character) continue;
        const engine::Ref<Character2D> target = Character2D::FromCollider(collider);
        if (!target || !_character->IsEnemy(*target)) continue;
        Platformer::DamageData data(_damage, centre);
        damageEffect.ApplyEffect(*_character, *target, data);
        _character->Attack(*target, data);
    }
    const engine::Ref<AReusableItem> shown = effect.SpawnItem(centre);
    // The radius is used directly as the scale, so an effect meant for this should be authored at
    // radius 1.
    if (shown && scaleEffectWithRadius)
        shown->GetTransform()->SetLocalScale({effectRadius, effectRadius, effectRadius});
    // Has to stay last: it clears the shooter and the damage effect that the loop above uses.
    Stop();
}
