// A page of the customisation tabs: one cell per variant of one category of a slot's placed
// item. While the slot's customisation is unlocked a click switches the variant on for the
// slot's group; while it is locked a click only tells the page's owner.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"
#include "game/cargo/cargo_item.h"
#include "game/dropzones/drop_zone_component.h"
#include "shell/menus/ui_collection.h"
#include "shell/menus/ui_item.h"

class CustomUpgradePage : public engine::Behaviour {
public:
    using ItemClicked = engine::Action<>;

    /// One cell per variant: state 1 the active one, 0 the others.
    UICollection<UIItem> items;

    /// Fills the page with the variants of `categoryId` of the slot's placed item.
    /// NullReferenceException without a zone or a placed item.
    void Prepare(const std::shared_ptr<DropZoneComponent::Data>& zone, int32_t categoryId,
                 int32_t activeIndex, bool customizationUnlocked, ItemClicked onItemClicked);
    /// Unlocked: switches the cell's variant on for the slot's group and marks it active.
    /// Locked: runs the page's callback only.
    void OnItemClick(engine::Ref<UIItem> ui, int32_t button);

    int32_t CategoryId() const { return _categoryId; }
    int32_t LastActiveItem() const { return _lastActiveItem; }

private:
    static inline CargoItem::MaterialList s_materials;

    engine::Array<CargoItem::Upgrade> _upgrades = nullptr;
    int32_t _categoryId = 0;
    std::shared_ptr<DropZoneComponent::Data> _zone;
    int32_t _lastActiveItem = 0;
    bool _unlocked = false;
    ItemClicked _onItemClicked;

    REFLECT_DERIVED(CustomUpgradePage, engine::Behaviour, items)
};
