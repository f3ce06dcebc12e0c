/*
 * Shows the objects that belong to equipped items and hides the rest of each item set. ItemManager
 * groups the configured references by set once in Init; later updates walk those groups. A full
 * update reads the equipped ids from the game progress, while the update for one set and id shows
 * that item without consulting the progress, which lets the wardrobe preview it.
 * WardrobeVisualUpdater forwards to an inner updater and plays a random animation with each
 * change. StaticWardrobe only refreshes its menu at the start.
 */
#include "game/player/character_visual_updater.h"

#include "engine/anim/animator.h"
#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "game/cargo/cargo_level.h"
#include "shell/context/base_level_player.h"
#include "shell/context/game_context.h"

REFLECT_DEFINE(CharacterVisualUpdater)
REFLECT_DEFINE(CharacterVisualUpdater::ItemReference)
REFLECT_DEFINE(CharacterVisualUpdater::ItemManager)
REFLECT_DEFINE(WardrobeVisualUpdater)
REFLECT_DEFINE(WardrobeVisualUpdater::AnimationModule)
REFLECT_DEFINE(StaticWardrobe)

// ---- the item manager -------------------------------------------------------------------------

void CharacterVisualUpdater::ItemManager::Init() {
    // Starting from empty lets Init run again without listing references twice.
    _itemCategories.clear();
    if (ItemReferences.IsNull()) return;
    for (const ItemReference& reference : ItemReferences) {
        // Looked up anew for each reference, because adding a category may move the ones already
        // stored.
        Category* category = FindCategory(reference.item.set);
        if (!category) {
            _itemCategories.push_back({reference.item.set, {}});
            category = &_itemCategories.back();
        }
        // Stores a pointer to the array's own element, not a copy. If the elements of
        // ItemReferences are replaced, Init must run again before the next update.
        category->references.push_back(&reference);
    }
}

CharacterVisualUpdater::ItemManager::Category* CharacterVisualUpdater::ItemManager::FindCategory(
    const engine::Ref<ItemSet>& set) {
    for (Category& category : _itemCategories)
        if (category.set == set) return &category;
    return nullptr;
}

void CharacterVisualUpdater::ItemManager::UpdateItems(const AGameContext& context) {
    const auto progress = context.GameProgressValue();
    // Progress is required even when there are no categories to update.
    if (!progress) engine::ThrowNullReference();
    for (const Category& category : _itemCategories) {
        if (!category.set) continue;
        const int32_t equipped = progress->GetItemSet(*category.set)->EquippedItem();
        // Every reference is set one way or the other. With item 3 equipped, references with ids
        // 1, 3 and 5 become hidden, shown and hidden; if no id matches, the whole set is hidden.
        for (const ItemReference* reference : category.references)
            SetEnable(*reference, reference->item.id == equipped);
    }
}

const CharacterVisualUpdater::ItemReference& CharacterVisualUpdater::ItemManager::GetItemReference(
    const engine::Ref<ItemSet>& set, int32_t id) const {
    for (const Category& category : _itemCategories) {
        if (category.set != set) continue;
        // References keep their configured order, so if two share a set and id, the first one is
        // returned. UpdateItems, by contrast, shows both.
        for (const ItemReference* reference : category.references)
            if (reference->item.id == id) return *reference;
    }
    throw engine::KeyNotFoundException("The given key was not present in the dictionary.");
}

void CharacterVisualUpdater::ItemManager::UpdateItem(const engine::Ref<ItemSet>& set, int32_t id) {
    // Found before anything is hidden: an unknown set or id throws here and leaves the current
    // look untouched.
    const ItemReference& reference = GetItemReference(set, id);
    DisableCategoryItems(set);
    SetEnable(reference, true);
}

void CharacterVisualUpdater::ItemManager::DisableCategoryItems(const engine::Ref<ItemSet>& set) {
    if (Category* category = FindCategory(set))
        for (const ItemReference* reference : category->references) SetEnable(*reference, false);
}

void CharacterVisualUpdater::ItemManager::SetEnable(const ItemReference& reference, bool enabled) {
    // A reference may have no contents, or empty entries among them; both are skipped, so an item
    // without objects is valid.
    if (reference.contents.IsNull()) return;
    for (const engine::Ref<engine::Transform>& content : reference.contents)
        if (content) content->GetGameObject()->SetActive(enabled);
}

// ---- the updater ------------------------------------------------------------------------------

void CharacterVisualUpdater::Init(const engine::Ref<BaseLevelPlayer<void>>& player) {
    _player = player;
    // The groups must exist before UpdateVisual, which would otherwise have nothing to walk, and
    // the player must be set because the context comes from it.
    itemManager->Init();
    UpdateVisual();
}

void CharacterVisualUpdater::UpdateVisual() {
    const engine::Ref<AGameContext> context = Context();
    if (!context) engine::ThrowNullReference();
    itemManager->UpdateItems(*context);
}

void CharacterVisualUpdater::UpdateVisual(const engine::Ref<ItemSet>& set, int32_t id) {
    itemManager->UpdateItem(set, id);
}

engine::Ref<AGameContext> CharacterVisualUpdater::Context() const {
    return _player ? _player->Context() : engine::Ref<AGameContext>();
}

// ---- the wardrobe's preview -------------------------------------------------------------------

void WardrobeVisualUpdater::AnimationModule::Play() {
    // An empty or null list returns before the random pick, since no index would be valid.
    if (!animator || wardrobeAnimations.LengthOrZero() == 0) return;
    const int32_t pick = engine::Random::Range(0, wardrobeAnimations.LengthOrZero());
    animator->CrossFadeInFixedTime(wardrobeAnimations[pick], 0.25f);
}

void WardrobeVisualUpdater::Awake() { animationModule->Play(); }

void WardrobeVisualUpdater::Init(const engine::Ref<BaseLevelPlayer<void>>& player) {
    if (updater) updater->Init(player);
    if (_previewCamera) _previewCamera->SetSortMode(engine::TransparencySortMode::Orthographic);
}

void WardrobeVisualUpdater::OnVisualUpdated(const engine::Ref<ItemSet>& set, int32_t id) {
    // Played before the updater check, so the preview animates even when no updater is assigned.
    animationModule->Play();
    if (!updater) return;
    // No set means a full refresh, which returns each set to its equipped item and so drops a
    // previewed one.
    if (!set)
        updater->UpdateVisual();
    else
        updater->UpdateVisual(set, id);
}

// ---- the standing wardrobe --------------------------------------------------------------------

void StaticWardrobe::Start(const BaseComponent::InitArgs& initData) {
    // Needs wardropeOpenManager to be assigned by the time the component starts.
    wardropeOpenManager->RefreshWardrobeMenu(CargoLevel::ShellPlayer(initData.player), itemGroup,
                                             true);
}
