/*
 * Guards the single ownership of an item and links a level-placed item to its template. The
 * container and the key change together, and an item has to be released before it can be claimed
 * again.
 */
#include "idle/items/item.h"

#include <string>

#include "engine/base/errors.h"
#include "engine/core/transform.h"
#include "level/runtime/level_player.h"

REFLECT_DEFINE(Item)

void Item::SetOwner(Item& item, const engine::Ref<engine::Object>& container, int32_t id) {
    // Even the current container cannot change the key without a release first.
    if (item._container)
        throw engine::InvalidOperationException("Cannot set owner of an " +
                                                engine::TypeOf<Item>().Name() +
                                                " which already has an owner");
    item._container = container;
    item._idInContainer = id;
}

void Item::ReleaseOwner(Item& item, const engine::Ref<engine::Object>& container) {
    if (!(item._container == container))
        throw engine::InvalidOperationException("Cannot release an " +
                                                engine::TypeOf<Item>().Name() +
                                                " without specifiying its container.");
    item._container = nullptr;
    item._idInContainer = -1;
}

void Item::Start(const BaseComponent::InitArgs& initData) {
    if (!initData.player) return;
    const auto& components = initData.player->AllComponents();
    // The id indexes the player's component list; an id outside it or an empty slot leaves the
    // earlier template reference as it was.
    if (initData.id < 0 || initData.id >= components.Count()) return;
    const std::shared_ptr<BaseComponent>& placing = components[initData.id];
    if (!placing) return;
    const engine::Ref<engine::Transform> prefab = placing->PrefabReference();
    if (prefab) _prefabReference = prefab->GetComponent<Item>();
}
