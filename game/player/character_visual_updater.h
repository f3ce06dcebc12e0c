// CharacterVisualUpdater: shows the clothing items the player has equipped. Each item of a
// shell item set maps to scene objects that are switched on while that item is equipped (or
// previewed) and off otherwise; sets without references are left alone. The wardrobe's preview
// character (WardrobeVisualUpdater) uses the same updater, and a StaticWardrobe standing in a
// level opens the wardrobe when the player stands at it.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/dictionary.h"
#include "engine/core/transform.h"
#include "engine/reflect/reflect.h"
#include "game/dropzones/item_drop_zone.h"
#include "level/runtime/base_component.h"
#include "shell/economy/item_group_data.h"
#include "shell/economy/item_set.h"
#include "shell/market/market_item_preview.h"

namespace engine {
class Animator;
class Camera;
}  // namespace engine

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

/// The wardrobe's preview character: the player's clothes on a model that dances a random
/// wardrobe animation whenever the shown item changes.
class WardrobeVisualUpdater : public engine::Behaviour, public IMarketVisual {
public:
    /// The wardrobe animations of the preview's animator.
    class AnimationModule {
    public:
        engine::Ref<engine::Animator> animator;
        /// Animator states, one chosen at random each time.
        engine::Array<int32_t> wardrobeAnimations = nullptr;

        /// Cross-fades over 0.25 s to a state chosen uniformly from wardrobeAnimations;
        /// nothing without an animator or states.
        void Play();

        REFLECT(WardrobeVisualUpdater::AnimationModule, animator, wardrobeAnimations)
    };

    engine::Ref<CharacterVisualUpdater> updater;
    std::shared_ptr<AnimationModule> animationModule = std::make_shared<AnimationModule>();

    engine::Ref<engine::Camera> Camera() const override { return _previewCamera; }
    engine::Ref<engine::Transform> Visual() const override { return _visual; }
    /// Shows the player's clothes and has the preview camera order transparent objects
    /// orthographically.
    void Init(const engine::Ref<BaseLevelPlayer<void>>& player) override;
    /// Dances, then shows the saved clothes for a none set, else previews (set, id).
    void OnVisualUpdated(const engine::Ref<ItemSet>& set, int32_t id) override;
    /// Dances once when made.
    void Awake() override;

private:
    engine::Ref<engine::Camera> _previewCamera;
    engine::Ref<engine::Transform> _visual;

    REFLECT_DERIVED(WardrobeVisualUpdater, engine::Behaviour, updater, animationModule,
                    SERIALIZED(_previewCamera), SERIALIZED(_visual))
};

/// A wardrobe standing in a level (no furniture slot): it serves its item group from the
/// level's start, so standing at it opens the wardrobe.
class StaticWardrobe : public engine::Behaviour, public IComponentExtension {
public:
    std::shared_ptr<ItemDropZone::WardrobeOpenManager> wardropeOpenManager =
        std::make_shared<ItemDropZone::WardrobeOpenManager>();
    engine::Ref<ItemGroupData> itemGroup;

    /// Serves itemGroup as unlocked for the level.
    void Start(const BaseComponent::InitArgs& initData) override;
    using engine::Behaviour::Start;

    REFLECT_DERIVED(StaticWardrobe, engine::Behaviour, wardropeOpenManager, itemGroup)
};
