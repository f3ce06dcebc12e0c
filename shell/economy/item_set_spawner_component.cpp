/*
 * Resolves the equipped item to a template transform and places a copy of it. Start sets up the
 * player link first, because the context is reached through it. The template is looked up before
 * anything is instantiated, so a missing set or item throws with nothing placed.
 */
#include "shell/economy/item_set_spawner_component.h"

#include "engine/assets/instantiate.h"
#include "engine/base/errors.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "shell/context/game_context.h"

LEVEL_COMPONENT_DEFINE(ItemSetSpawnerComponent)

void ItemSetSpawnerComponent::Data::Start(const InitArgs& initData) {
    _player.Start(initData);
    const engine::Ref<AGameContext>& context = _player.Get("ItemSetSpawnerComponent").Context();
    if (!context) engine::ThrowNullReference();
    const engine::Ref<engine::Transform> prefab = GetPrefab(*context);
    const engine::Ref<engine::Transform> instance =
        engine::Instantiate(prefab, initData.parentTr, false);
    instance->SetLocalPosition(position);
    instance->SetLocalRotation(_rotation);
    // Scales multiply per axis: a template scale of (2, 2, 2) with an authored (1.5, 1, 1) gives
    // (3, 2, 2).
    instance->SetLocalScale(engine::Vector3::Scale(prefab->LocalScale(), _scale));
    _instance = instance;
}

engine::Ref<engine::Transform> ItemSetSpawnerComponent::Data::GetPrefab(
    const AGameContext& context) const {
    if (!set) engine::ThrowNullReference();
    int32_t equipped = -1;
    return GetPrefab(set->GetEquippedItem(context, equipped));
}

engine::Ref<engine::Transform> ItemSetSpawnerComponent::Data::GetPrefab(
    const std::shared_ptr<ItemSet::Item>& item) {
    if (!item) engine::ThrowNullReference();
    const engine::Ref<engine::Object>& content = item->contents[0];
    // A failed cast gives a null reference, so the content's kinds are tried in turn.
    if (const auto object = content.As<engine::GameObject>()) return object->GetTransform();
    if (const auto component = content.As<engine::Component>()) return component->GetTransform();
    return {};
}
