// CargoItem: the behaviour on every furniture template and instance. It gives the piece's
// footprint, income, sub-items (nested CargoItems in sub-item order), money upgrades and
// customisation variants, switches the parts and materials of upgrades and variants on and off,
// and plays its placed look when the piece is placed.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "game/cargo/cargo_type.h"

class LevelPlayer;

class CargoItem : public engine::Behaviour {
public:
    /// The materials scratch list shared by every item.
    using MaterialList = std::vector<engine::Ref<engine::Material>>;

    /// One material slot of some renderers, swapped while an upgrade or variant is on.
    struct MaterialPath {
        engine::Array<engine::Ref<engine::Renderer>> renderers = nullptr;
        int32_t materialIndex = 0;
        engine::Ref<engine::Material> defaultMaterial;
        engine::Ref<engine::Material> material;

        /// Each renderer gets `material` (on) or `defaultMaterial` (off): as its one shared
        /// material when it has exactly one, else in slot `materialIndex` (a slot it lacks is
        /// left alone).
        void SetActive(MaterialList& materials, bool active) const;

        REFLECT_STRUCT(CargoItem::MaterialPath, renderers, materialIndex, defaultMaterial, material)
    };

    /// One money upgrade, or one customisation variant.
    struct Upgrade {
        std::string name;
        engine::Ref<engine::Sprite> icon;
        /// Price before scaling; 0 offers the upgrade for a rewarded advert.
        int32_t cost = 0;
        /// Income added before scaling.
        int32_t income = 0;
        engine::Ref<engine::Transform> objectToDisable;
        engine::Ref<engine::Transform> objectToEnable;
        engine::Array<MaterialPath> materials = nullptr;

        /// Shows `objectToEnable` and hides `objectToDisable` while on (the reverse while off),
        /// and switches every material path.
        void SetActive(MaterialList& materials, bool active) const;

        REFLECT_STRUCT(CargoItem::Upgrade, name, icon, cost, income, objectToDisable,
                       objectToEnable, materials)
    };

    /// One customisation category: its variants, of which one is on.
    struct CustomUpgrades {
        std::string categoryName;
        engine::Array<Upgrade> upgrades = nullptr;

        int32_t ActiveItemIndex() const { return _lastActiveIndex; }
        int32_t VariantCount() const { return upgrades.LengthOrZero(); }
        /// Every variant off; variant 0 counts as the active one.
        void Init(MaterialList& materials);
        /// Variant ActiveItemIndex off, variant `index` on. False, changing nothing, for an
        /// index the category does not have.
        bool SetActive(MaterialList& materials, int32_t index);

        REFLECT_STRUCT(CargoItem::CustomUpgrades, categoryName, upgrades, PRIVATE(_lastActiveIndex))

    private:
        int32_t _lastActiveIndex = 0;
    };

    /// The placed look: closed parts hidden, open parts shown, the placed animation played.
    class AnimationModule {
    public:
        engine::Ref<engine::Animator> animator;
        int32_t placedAnimation = 0;
        engine::Array<engine::Ref<engine::GameObject>> closeObjects = nullptr;
        engine::Array<engine::Ref<engine::GameObject>> openObjects = nullptr;

        void OnPlaced();
        /// Plays `state` when there is an animator.
        void Play(int32_t state);

        REFLECT(CargoItem::AnimationModule, animator, placedAnimation, closeObjects, openObjects)
    };

    /// Footprint in metres along x and z.
    engine::Vector2 area;
    /// Local offset of the piece while carried.
    engine::Vector3 moveAmount;
    /// Scale factor of the piece while carried.
    float sizeMultiplier = 1.0f;
    /// Parent of the parts placed one by one.
    engine::Ref<engine::Transform> animationParent;
    /// The sub-items, in sub-item order.
    engine::Array<engine::Ref<CargoItem>> children = nullptr;
    bool isPrime = false;
    /// The slot's navigation obstacle stays on under the placed piece.
    bool hasNavMeshObstacle = true;
    /// Income before scaling.
    int32_t income = 100;
    /// Raised with the item when it is placed.
    engine::Action<engine::Ref<CargoItem>> onPlaced;
    engine::Array<Upgrade> upgrades = nullptr;
    engine::Array<CustomUpgrades> customUpgrades = nullptr;
    /// Shown by the carry prompt while the piece is carried.
    std::string optionalTutorialName;
    std::shared_ptr<AnimationModule> placeStateHandler = std::make_shared<AnimationModule>();

    CargoType Type() const { return isPrime ? CargoType::Prime : CargoType::Normal; }
    bool HasCustomUpgrades() const { return customUpgrades.LengthOrZero() > 0; }
    int32_t ChildCount() const { return children.LengthOrZero(); }
    int32_t UpgradeCount() const { return upgrades.LengthOrZero(); }
    int32_t CustomUpgradeCount() const { return customUpgrades.LengthOrZero(); }
    engine::Vector3 Area3D() const { return {area.x, 0.0f, area.y}; }
    /// The template this instance was made from; none for a template.
    const engine::Ref<CargoItem>& PrefabReference() const { return _prefabReference; }
    void SetPrefabReference(const engine::Ref<CargoItem>& reference) {
        _prefabReference = reference;
    }

    /// Raises onPlaced, then plays the placed look.
    virtual void OnPlaced(const engine::Ref<LevelPlayer>& player);
    /// Switches upgrade `index` on or off; nothing for an index the item does not have.
    void SetUpgradeActive(int32_t index, bool active);
    /// Switches variant `index` of `category` on (and the one on before off); false, changing
    /// nothing, for a category or variant the item does not have.
    bool SetCustomUpgradeActive(int32_t category, int32_t index, bool active);
    /// Every money upgrade off.
    void DisableAllUpgrades();
    /// Every variant of every category off.
    void InitCustomUpgrades();

    /// Every variant starts off.
    void Awake() override;

    static MaterialList& Materials() { return s_materials; }

private:
    static inline MaterialList s_materials;
    engine::Ref<CargoItem> _prefabReference;

    REFLECT_DERIVED(CargoItem, engine::Behaviour, area, moveAmount, sizeMultiplier, animationParent,
                    children, isPrime, hasNavMeshObstacle, income, upgrades, customUpgrades,
                    optionalTutorialName, placeStateHandler, PRIVATE(_prefabReference))
};
