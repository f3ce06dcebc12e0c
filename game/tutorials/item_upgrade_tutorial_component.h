// ItemUpgradeTutorialComponent: the house tutorial that teaches the furniture upgrade. Once the
// first-play arrow tutorial is over and the taught drop zone's root piece is placed, while no
// upgrade has been bought in the house and more than one normal piece is still to come, a
// marker effect and the guide arrow show the zone's upgrade opener whenever the player stands
// elsewhere empty-handed; opening that zone's upgrade menu then shows its overlay that gives
// the first upgrade free. When the condition fails the tutorial ends for good in this save.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/reflect/reflect.h"
#include "foundation/pools/reusable_item.h"
#include "foundation/timing/routine_manager.h"
#include "game/director/game_component_idle_shopping.h"
#include "game/dropzones/drop_zone_component.h"
#include "level/components/component_support.h"

class CargoTracker;
class CharacterController;
class ItemDropZone;
class UpgradeMarketMenu;
class BaseMenu;

class ItemUpgradeTutorialComponent : public ComponentDefinition<ItemUpgradeTutorialComponent> {
public:
    /// The progress flag: the tutorial may still run (true when absent).
    static constexpr const char* c_saveKey = "itUpTtC";

    class Data : public LinkedComponent, public GameComponentIdleShopping::Data::ITutorial {
    public:
        enum class State : int32_t { NotStarted = 0, Started = 1, Finished = 2 };

        /// The marker played at the component's position.
        engine::Ref<AReusableItem> effectRes;
        /// Not read by the tutorial.
        float radius = 0.5f;

        /// Nothing when the tutorial is over in this save; else the marker and the registration
        /// with the director follow at the next physics step.
        void Start(const InitArgs& initData) override;
        /// The marker's template transform; none without one.
        engine::Ref<engine::Transform> PrefabReference() const override;

        /// Asks the cargo supply for its tracker.
        void GameStarted(const engine::Ref<CharacterController>& mainCharacter) override;
        /// When the tutorial is needed, takes the taught zone (output 0) and starts following.
        /// InvalidOperationException when output 0 leads to no drop zone.
        void TrackerFetched(CargoTracker* tracker);
        void DropZoneMenuOpened(engine::Ref<ItemDropZone> zone,
                                engine::Ref<UpgradeMarketMenu> menu);
        void Menu_onOpen(engine::Ref<BaseMenu> openedMenu);
        /// The tutorial's frame step.
        void Update(float time, const engine::Any& data);
        /// Ends the tutorial for every house of this save.
        void RemovePermanent();

        /// No upgrade bought in the house and more than one normal piece left.
        bool IsRequired() const;
        /// The player is not at the taught zone's menu opener and carries nothing.
        bool ShouldBeVisible() const;
        State CurrentState() const { return _state; }
        const engine::Ref<AReusableItem>& Effect() const { return _effect; }
        const std::shared_ptr<DropZoneComponent::Data>& DropZone() const { return _dropZone; }

        LEVEL_COMPONENT(ItemUpgradeTutorialComponent, BaseComponent, effectRes, radius,
                        SERIALIZED(_connections))

    private:
        void DelayedStart(bool complete, engine::Any data);
        void Finish();
        void SetMarkerShown(bool shown);

        engine::Ref<BaseLevelPlayer<void>> _player;
        engine::Ref<AReusableItem> _effect;
        /// Weak: the director keeps its tutorials.
        std::weak_ptr<GameComponentIdleShopping::Data> _game;
        std::shared_ptr<CargoTracker> _cargoTracker;
        RoutineManager::Routine _routine;
        State _state = State::NotStarted;
        std::shared_ptr<DropZoneComponent::Data> _dropZone;
        engine::Ref<ItemDropZone> _zoneInstance;
        engine::Ref<UpgradeMarketMenu> _menu;
        engine::Ref<CharacterController> _mainCharacter;
        bool _enabled = false;
        bool _markerShown = false;
        int32_t _startKey = 0;
    };
};

REFLECT_ENUM(ItemUpgradeTutorialComponent::Data::State, NotStarted, Started, Finished)
