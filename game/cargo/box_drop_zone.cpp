/*
 * Tracks the boxes lying in each cargo area of a level and finds areas by cargo type or collider,
 * and boxes by distance. When an area starts, it tags itself and its floor, empties its box list
 * and joins a manager shared through the level player's extras, so a lookup sees just the areas
 * that have started by then. Boxes enter and leave the list through AddBox and TryRemoveBox, and
 * the box count is the length of that list. A second behaviour publishes itself through the same
 * extras.
 */
#include "game/cargo/box_drop_zone.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "game/cargo/cargo_level.h"

REFLECT_DEFINE(BoxDropZone)
REFLECT_DEFINE(SpawnerZoneScript)
REFLECT_DEFINE(SpawnerZoneScript::SpawnerManager)
REFLECT_DEFINE(BoxColliderGizmos)

std::shared_ptr<BoxDropZone::Manager> BoxDropZone::Manager::Get(
    const engine::Ref<LevelPlayer>& player) {
    return CargoLevel::SharedExtra<Manager>(player, cargo_key,
                                            [] { return std::make_shared<Manager>(); });
}

void BoxDropZone::Manager::Register(const engine::Ref<BoxDropZone>& area) {
    _dropAreas.push_back(area);
}

// The second pass ignores the type: in a level with just a Normal area, Prime boxes land there
// too. References that have become empty are skipped in both passes.
engine::Ref<BoxDropZone> BoxDropZone::Manager::GetDropArea(CargoType type) const {
    for (const auto& area : _dropAreas)
        if (area && area->cargoType == type) return area;
    for (const auto& area : _dropAreas)
        if (area) return area;
    return {};
}

bool BoxDropZone::TryGet(const engine::Ref<engine::Collider>& collider,
                         engine::Ref<BoxDropZone>& zone) {
    zone = {};
    if (!collider || !collider->GetGameObject()->CompareTag(c_tag)) return false;
    zone = collider->GetComponentInParent<BoxDropZone>();
    return static_cast<bool>(zone);
}

void BoxDropZone::AddBox(const engine::Ref<BoxControlScript>& box) { _boxes.push_back(box); }

bool BoxDropZone::TryRemoveBox(const engine::Ref<BoxControlScript>& box) {
    const auto it = std::find(_boxes.begin(), _boxes.end(), box);
    if (it == _boxes.end()) return false;
    _boxes.erase(it);
    return true;
}

bool BoxDropZone::TryFindNearestBox(const engine::Vector3& position, float radius,
                                    engine::Ref<BoxControlScript>& box) const {
    box = {};
    // Starting from the radius makes one strict comparison do both jobs: a box exactly at the
    // radius is not found, and a later box at an equal distance does not replace an earlier one.
    float best = radius;
    for (const auto& candidate : _boxes) {
        if (!candidate) continue;
        const engine::Vector3 at = candidate->GetTransform()->Position();
        const float dx = at.x - position.x, dz = at.z - position.z;
        const float distance = std::sqrt(dx * dx + dz * dz);
        if (distance < best) {
            best = distance;
            box = candidate;
        }
    }
    return static_cast<bool>(box);
}

engine::Vector3 BoxDropZone::GetRandomBoxPosition() const {
    if (!_boxCollider) return GetTransform()->Position();
    const engine::Vector3 size = _boxCollider->Size();
    // The offset is in the collider's local space, so a size of 4 gives -1.4 to 1.4 around the
    // centre, and TransformPoint then applies the floor's own placement.
    const float x = engine::Random::Range(-0.35f * size.x, 0.35f * size.x);
    const float z = engine::Random::Range(-0.35f * size.z, 0.35f * size.z);
    return _boxCollider->GetTransform()->TransformPoint(_boxCollider->Center() +
                                                        engine::Vector3(x, 0.0f, z));
}

void BoxDropZone::SetCargoAreaTutorialActive(bool active) {
    if (!tutorialEffect) return;
    if (active)
        (void)tutorialEffect->Play();
    else
        tutorialEffect->Stop();
}

void BoxDropZone::Start(const BaseComponent::InitArgs& initData) {
    GetGameObject()->SetTag(c_tag);
    _boxCollider = GetGameObject()->GetComponentInChildren<engine::BoxCollider>(true);
    // TryGet tests the tag of the collider's own object, so a floor on a child object needs the
    // tag as well.
    if (_boxCollider) _boxCollider->GetGameObject()->SetTag(c_tag);
    _boxes.clear();
    Manager::Get(initData.player)->Register(engine::Ref<BoxDropZone>(this));
}

void SpawnerZoneScript::Start(const BaseComponent::InitArgs& initData) {
    auto manager = std::make_shared<SpawnerManager>();
    manager->spawnerZoneScript = engine::Ref<SpawnerZoneScript>(this);
    initData.player->SetExtra(engine::Any(std::string(c_key)), engine::Any(manager));
}
