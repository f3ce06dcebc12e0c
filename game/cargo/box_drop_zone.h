// BoxDropZone: a box area of one cargo type, where the cargo man throws the boxes and the
// player picks them up. It is placed by a level component (it starts as the template's
// extension) and registers with the level's area manager.
#pragma once
#include <memory>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"
#include "foundation/pools/reusable_item.h"
#include "game/cargo/box_control_script.h"
#include "game/cargo/cargo_type.h"
#include "level/runtime/base_component.h"

class BoxDropZone : public engine::Behaviour, public IComponentExtension {
public:
    static constexpr const char* c_tag = "CargoArea";
    /// The level-player extra of the area manager.
    static constexpr const char* cargo_key = "cDrop_man";

    /// The level's box areas in registration order.
    class Manager {
    public:
        static std::shared_ptr<Manager> Get(const engine::Ref<LevelPlayer>& player);
        void Register(const engine::Ref<BoxDropZone>& area);
        /// The first area of `type`, else the first area; none without areas.
        engine::Ref<BoxDropZone> GetDropArea(CargoType type) const;
        int32_t Count() const { return static_cast<int32_t>(_dropAreas.size()); }
        const std::vector<engine::Ref<BoxDropZone>>& Areas() const { return _dropAreas; }

    private:
        std::vector<engine::Ref<BoxDropZone>> _dropAreas;
    };

    CargoType cargoType = CargoType::Normal;
    /// Optional highlight shown by tutorials.
    engine::Ref<AReusableItem> tutorialEffect;

    /// The area of a collider tagged "CargoArea" (on its object or above).
    [[nodiscard]] static bool TryGet(const engine::Ref<engine::Collider>& collider,
                                     engine::Ref<BoxDropZone>& zone);

    int32_t BoxCount() const { return static_cast<int32_t>(_boxes.size()); }
    const std::vector<engine::Ref<BoxControlScript>>& Boxes() const { return _boxes; }
    void AddBox(const engine::Ref<BoxControlScript>& box);
    [[nodiscard]] bool TryRemoveBox(const engine::Ref<BoxControlScript>& box);
    /// The box nearest to `position` seen from above (the earlier one on a tie), when nearer
    /// than `radius`.
    [[nodiscard]] bool TryFindNearestBox(const engine::Vector3& position, float radius,
                                         engine::Ref<BoxControlScript>& box) const;
    /// A random point of the floor within 0.35 of its size from its centre.
    engine::Vector3 GetRandomBoxPosition() const;
    void SetCargoAreaTutorialActive(bool active);
    const engine::Ref<engine::BoxCollider>& Floor() const { return _boxCollider; }

    /// Tags the area and its floor, and registers with the area manager.
    void Start(const BaseComponent::InitArgs& initData) override;
    using engine::Behaviour::Start;

private:
    engine::Ref<engine::BoxCollider> _boxCollider;
    std::vector<engine::Ref<BoxControlScript>> _boxes;

    REFLECT_DERIVED(BoxDropZone, engine::Behaviour, cargoType, tutorialEffect)
};

/// A marker that registers under "spawner_key" when its template is spawned.
class SpawnerZoneScript : public engine::Behaviour, public IComponentExtension {
public:
    class SpawnerManager {
    public:
        engine::Ref<SpawnerZoneScript> spawnerZoneScript;
        REFLECT(SpawnerZoneScript::SpawnerManager, spawnerZoneScript)
    };
    static constexpr const char* c_key = "spawner_key";

    void Start(const BaseComponent::InitArgs& initData) override;
    using engine::Behaviour::Start;

    REFLECT_DERIVED(SpawnerZoneScript, engine::Behaviour)
};

/// An authoring aid that outlines a box collider.
class BoxColliderGizmos : public engine::Behaviour {
public:
    engine::Ref<engine::BoxCollider> collider;
    engine::Color color = engine::Color::Black;

    REFLECT_DERIVED(BoxColliderGizmos, engine::Behaviour, collider, color)
};
