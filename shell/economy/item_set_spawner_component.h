// ItemSetSpawnerComponent: places the equipped item of an item set in a level. At start it
// copies the object template of the item the player has equipped (the first of the item's
// contents) under its parent node at its authored pose, its scale applied over the template's.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/reflect/reflect.h"
#include "level/runtime/prefab_spawner_component.h"
#include "shell/context/level_components.h"
#include "shell/economy/item_set.h"

class AGameContext;

class ItemSetSpawnerComponent : public ComponentDefinition<ItemSetSpawnerComponent> {
public:
    class Data : public PrefabSpawnerComponent::BaseData {
    public:
        /// The set whose equipped item is placed.
        engine::Ref<ItemSet> set;

        /// Places a copy of the equipped item's template under `initData.parentTr`: local
        /// position the component's position, local rotation its rotation, local scale the
        /// template's times its scale per axis. Fails (placing nothing) without an
        /// equipped item that has a template, or when the player is no shell level player.
        void Start(const InitArgs& initData) override;
        /// The template of the set's item equipped in `context`'s progress.
        /// NullReferenceException without a set or an equipped item.
        engine::Ref<engine::Transform> GetPrefab(const AGameContext& context) const;
        /// The transform of the item's first content: the object's own for a whole object, the
        /// component's for a component, none for anything else. NullReferenceException without
        /// an item or contents, IndexOutOfRangeException for empty contents.
        static engine::Ref<engine::Transform> GetPrefab(const std::shared_ptr<ItemSet::Item>& item);

        LEVEL_COMPONENT(ItemSetSpawnerComponent, PrefabSpawnerComponent::BaseData, set)

    private:
        LevelPlayerLink _player;
    };
};
