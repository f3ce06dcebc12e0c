// Item: a physical thing of the idle economy (a box, a bill, a good). It belongs to at most one
// container at a time under a key of that container, and remembers the object template it was
// made from so that it can go back to the level's item pool.
#pragma once
#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "idle/items/item_class.h"
#include "level/runtime/base_component.h"

class Item : public engine::Behaviour, public IComponentExtension {
public:
    const engine::Ref<ItemClass>& Class() const { return _class; }
    void SetClass(const engine::Ref<ItemClass>& itemClass) { _class = itemClass; }

    /// The owning container; none while the item is free.
    const engine::Ref<engine::Object>& Container() const { return _container; }
    /// The item's key inside its container; -1 while free.
    int32_t IdInContainer() const { return _idInContainer; }
    /// The template (its Item) this instance was made from; none when not known.
    const engine::Ref<Item>& PrefabReference() const { return _prefabReference; }
    void SetPrefabReference(const engine::Ref<Item>& reference) { _prefabReference = reference; }

    /// Makes `container` the owner of `item` under `id`; InvalidOperationException when the item
    /// already has an owner (nothing changes).
    static void SetOwner(Item& item, const engine::Ref<engine::Object>& container, int32_t id);
    /// Frees `item` from `container`; InvalidOperationException when `container` is not its
    /// owner (nothing changes).
    static void ReleaseOwner(Item& item, const engine::Ref<engine::Object>& container);

    /// When a level component placed this object, the template becomes that component's object
    /// template.
    void Start(const BaseComponent::InitArgs& initData) override;
    using engine::Behaviour::Start;

private:
    engine::Ref<ItemClass> _class;
    engine::Ref<engine::Object> _container;
    int32_t _idInContainer = -1;
    engine::Ref<Item> _prefabReference;

    REFLECT_DERIVED(Item, engine::Behaviour, SERIALIZED(_class))
};
