/*
 * Spawns a template instance under a parent node and keeps its transform, through which later
 * inputs fetch its bodies or switch it on and off. Start must run before those inputs, since it is
 * what sets the stored transform.
 */
#include "level/runtime/prefab_spawner_component.h"

#include "engine/assets/instantiate.h"
#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics2d/rigidbody2d.h"
#include "level/runtime/component_extension_group.h"

REFLECT_DEFINE(PrefabSpawnerComponent::BaseData)
LEVEL_COMPONENT_DEFINE(PrefabSpawnerComponent)

engine::Any PrefabSpawnerComponent::BaseData::HandleInput(ILogicComponent* sender, int32_t index,
                                                          const engine::Any& input) {
    switch (index) {
        case 1:
            return _instance->GetComponent<engine::Rigidbody>();
        case 2:
            _instance->GetGameObject()->SetActive(true);
            return {};
        case 3:
            _instance->GetGameObject()->SetActive(false);
            return {};
        case 4:
            return _instance->GetComponent<engine::Rigidbody2D>();
        default:
            return _instance;
    }
}

engine::Ref<engine::Transform> PrefabSpawnerComponent::Data::PrefabReference() const {
    // The test is on the runtime class of the template component itself, not on other components
    // beside it.
    if (!res || dynamic_cast<HiddenOnEditorAttribute*>(res.Get())) return {};
    return res->GetTransform();
}

void PrefabSpawnerComponent::Data::Start(const InitArgs& initData) {
    const engine::Ref<engine::Component> instance =
        engine::Instantiate(res, initData.parentTr, false);
    _instance = instance->GetTransform();
    engine::Ref<engine::GameObject> object = _instance->GetGameObject();
    // Kept inactive while the pose is set, so that it is activated at its final place.
    object->SetActive(false);
    const engine::Vector3 parentScale = initData.parentTr->LocalScale();
    // Dividing by the parent's local scale cancels that scale: x = 6 under a parent scaled by 2 is
    // stored as 3 and lands 6 units along the parent's axis. Each axis of the parent's scale must
    // be non-zero.
    _instance->SetLocalPosition(Divide(position, parentScale));
    _instance->SetLocalRotation(_rotation);
    _instance->SetLocalScale(Divide(_scale, parentScale));
    object->SetActive(true);
    // Comes last, so the extension starts on an instance that is already placed and active; a
    // template without one needs nothing more.
    if (engine::Ref<IComponentExtension> extension = object->GetComponent<IComponentExtension>())
        extension->Start(initData);
}
