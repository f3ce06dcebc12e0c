// CharacterVisualUpdater: shows the clothing items the player has equipped. Each item of a
// shell item set maps to scene objects that are switched on while that item is equipped (or
// previewed) and off otherwise; sets without references are left alone.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/dictionary.h"
#include "engine/core/transform.h"
#include "engine/reflect/reflect.h"
#include "shell/economy/item_set.h"

class AGameContext;
template <class T>
class BaseLevelPlayer;

class CharacterVisualUpdater : public engine::Behaviour {
public:
    /// One item and the objects that show it.
    struct ItemReference {
        ItemSet::ItemPath item;
        engine::Array<engine::Ref<engine::Transform>> contents = nullptr;

        REFLECT_STRUCT(CharacterVisualUpdater::ItemReference, item, contents)
    };

    /// The references grouped by their item set.
    class ItemManager {
    public:
        engine::Array<ItemReference> ItemReferences = nullptr;

        /// Groups every reference under its set, in array order.
        void Init();
        /// For every set with references: shows the equipped item's objects, hides the others.
        void UpdateItems(const AGameContext& context);
        /// Hides every object of the set's references, then shows those of (set, id).
        /// KeyNotFoundException when no reference names (set, id).
        void UpdateItem(const engine::Ref<ItemSet>& set, int32_t id);
        /// The first reference of (set, id); KeyNotFoundException when there is none.
        const ItemReference& GetItemReference(const engine::Ref<ItemSet>& set, int32_t id) const;
        /// Hides every object of the set's references.
        void DisableCategoryItems(const engine::Ref<ItemSet>& set);
        /// Switches the reference's objects on or off; missing objects are skipped.
        static void SetEnable(const ItemReference& reference, bool enabled);

    private:
        struct Category {
            engine::Ref<ItemSet> set;
            std::vector<const ItemReference*> references;
        };
        Category* FindCategory(const engine::Ref<ItemSet>& set);

        std::vector<Category> _itemCategories;

        REFLECT(CharacterVisualUpdater::ItemManager, ItemReferences)
    };

    std::shared_ptr<ItemManager> itemManager = std::make_shared<ItemManager>();

    /// Keeps `player`, groups the references and shows the equipped items.
    void Init(const engine::Ref<BaseLevelPlayer<void>>& player);
    /// Shows the saved equipment of every set with references.
    void UpdateVisual();
    /// Previews (set, id) without equipping it; KeyNotFoundException without its reference.
    void UpdateVisual(const engine::Ref<ItemSet>& set, int32_t id);
    /// The player's game context; none before Init.
    engine::Ref<AGameContext> Context() const;

private:
    engine::Ref<BaseLevelPlayer<void>> _player;

    REFLECT_DERIVED(CharacterVisualUpdater, engine::Behaviour, itemManager, PRIVATE(_player))
};
