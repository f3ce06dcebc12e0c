// The cargo supply: the level component that runs the furniture economy of a house. It makes
// the furniture instances (from a cache of detached template instances) and hears of every
// placement and bought upgrade.
#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/transform.h"
#include "engine/reflect/reflect.h"
#include "game/cargo/cargo_item.h"
#include "game/cargo/cargo_tracker.h"
#include "game/dropzones/drop_zone_component.h"
#include "level/components/component_support.h"

class HouseProgress;

class CargoStackComponent : public ComponentDefinition<CargoStackComponent> {
public:
    /// The level-player extra of the running supply.
    static constexpr const char* c_key = "crg_stack";

    /// The furniture instance cache: instances of template pieces, detached from their root
    /// and inactive until asked for. It grows and never shrinks.
    class CargoSpawner {
    public:
        /// An empty cache under a new object "cargo cache" of the level player.
        void Initialize(const engine::Ref<LevelPlayer>& player);
        /// An active instance of the zone's root item (negative `subItemIndex`) or of its
        /// sub-item; a miss makes a whole root instance whose other pieces wait in the cache.
        engine::Ref<CargoItem> Spawn(const DropZoneComponent::Data& zone, int32_t subItemIndex);
        engine::Ref<CargoItem> Spawn(const CargoTracker::Item& piece) {
            return Spawn(*piece.item, piece.subItemIndex);
        }
        /// Takes the last cached instance of `res` out (activated).
        [[nodiscard]] bool TryRemove(const engine::Ref<CargoItem>& res,
                                     engine::Ref<CargoItem>& instance);
        /// Keeps `instance` (deactivated, under the cache object) for `res`.
        void AddToCache(const engine::Ref<CargoItem>& res, const engine::Ref<CargoItem>& instance);
        int32_t CachedCount() const { return static_cast<int32_t>(_cargoCache.size()); }

    private:
        std::vector<std::pair<engine::Ref<CargoItem>, engine::Ref<CargoItem>>> _cargoCache;
        engine::Ref<engine::Transform> _cacheParent;
    };

    class Data : public LinkedComponent {
    public:
        using TrackerListener = engine::Action<CargoTracker*>;

        /// Computes and saves the house progress.
        engine::Ref<HouseProgress> houseProgress;

        /// Registers in the level's extras, makes the tracker and the furniture cache.
        void Start(const InitArgs& initData) override;

        /// Calls back at once when the tracker is ready, else once it is.
        void FetchCargoTracker(TrackerListener::Handler callback);
        /// The tracker's choice at look-ahead 0.
        [[nodiscard]] bool TrySelectNextItem(CargoType type, bool& root, CargoTracker::Item& item);
        /// An instance of the tracker's choice at look-ahead `index` under `parent`, every
        /// upgrade off; none when there is no piece to make.
        engine::Ref<CargoItem> InstantiateNextItem(CargoType type,
                                                   const engine::Ref<engine::Transform>& parent,
                                                   bool& root, int32_t index);
        bool HasAvailableSpace(CargoType type) const;
        /// The tracker's first-play flag.
        bool FirstTimePlay() const;
        const std::shared_ptr<CargoTracker>& Tracker() const { return _cargoTracker; }
        /// Saves the house progress from the tracker's counts and keeps it as Progress.
        void RefreshProgress(const CargoTracker& tracker);
        /// The house progress last computed.
        float Progress() const { return _progress; }

        /// An instance of the zone's root item (negative `subItem`) or sub-item under the level
        /// player, after its placed behaviour ran.
        engine::Ref<CargoItem> InstantiateCargo(const DropZoneComponent::Data& zone,
                                                int32_t subItem);
        /// A placement the zone has saved.
        void CargoPlaced(DropZoneComponent::Data& zone, int32_t subItemIndex);
        /// A bought upgrade the zone has saved.
        void CargoUpgraded(DropZoneComponent::Data& zone, int32_t upgradeIndex);

        const CargoSpawner& Spawner() const { return _cargoSpawner; }

        LEVEL_COMPONENT(CargoStackComponent, BaseComponent, houseProgress, SERIALIZED(_connections))

    private:
        void OnDataReady(CargoTracker* tracker);

        engine::Ref<BaseLevelPlayer<void>> _player;
        std::shared_ptr<CargoTracker> _cargoTracker;
        CargoSpawner _cargoSpawner;
        TrackerListener _dataReadyListeners;
        float _progress = 0.0f;
    };

    /// The level's supply; none when the level has none.
    static std::shared_ptr<Data> Get(const engine::Ref<LevelPlayer>& player);
};
