// The cargo supply: the level component that runs the furniture economy of a house. It owns the
// cargo tracker, makes the furniture instances (from a cache of detached template instances)
// and the cargo boxes (from the level's item pool), starts the cargo man (output 0) once he
// stands on the navigation mesh with the truck position of output 1, reacts to every placement
// and bought upgrade (tracker, house progress, interstitial advert) and drives the upgrade
// notifier icons of the furniture slots.
#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/transform.h"
#include "engine/reflect/reflect.h"
#include "game/cargo/box_control_script.h"
#include "game/cargo/cargo_item.h"
#include "game/cargo/cargo_tracker.h"
#include "game/dropzones/drop_zone_component.h"
#include "game/dropzones/item_drop_zone.h"
#include "idle/items/item_pool.h"
#include "level/components/component_support.h"
#include "shell/economy/wallet_component.h"

class CargoMan;
class HouseProgress;

class CargoStackComponent : public ComponentDefinition<CargoStackComponent> {
public:
    /// The level-player extra of the running supply.
    static constexpr const char* c_key = "crg_stack";

    /// The box templates, by cargo type, and the level's item pool they come from.
    struct BoxSpawner {
        engine::Array<engine::Ref<BoxControlScript>> boxRes = nullptr;

        /// Takes the level's item pool.
        void Initialize(const engine::Ref<LevelPlayer>& player);
        /// A box of `type` from the pool under `parent` at `localPosition`.
        engine::Ref<BoxControlScript> SpawnBox(CargoType type,
                                               const engine::Ref<engine::Transform>& parent,
                                               const engine::Vector3& localPosition) const;
        const engine::Ref<ItemPool>& Pool() const { return _pool; }

        REFLECT_STRUCT(CargoStackComponent::BoxSpawner, boxRes)

    private:
        engine::Ref<ItemPool> _pool;
    };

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

        /// Advert placement shown after a placement.
        static constexpr const char* c_placedPlacement = "cargo_placed";

        BoxSpawner boxSpawner;
        /// Computes and saves the house progress.
        engine::Ref<HouseProgress> houseProgress;
        /// Seconds after the last bought upgrade before upgrade notifiers show again.
        float itemUpgradeNotifierTime = 180.0f;
        /// Raised once the last normal piece is placed in a level without a finale, when the
        /// level's director is told as well.
        engine::Action<> allBasicCargosPlaced;

        /// Checks its links and box templates, registers in the level's extras, makes the
        /// tracker, the furniture cache and the box spawner, and starts the cargo man's loop
        /// one physics step later.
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
        const engine::Ref<CargoMan>& GetCargoMan() const { return _cargoMan; }
        /// Whether the notifier icons may show: the last upgrade lies long enough back.
        bool UpgradeNotifiersEnabled() const;
        /// Takes an unopened box out of its area and back into the pool; the cargo man brings
        /// its piece again.
        void RecycleBox(const engine::Ref<BoxControlScript>& box);
        /// Hands the end of the normal furniture to the level's finale while `presentBox` lives.
        void Register(const std::shared_ptr<BaseComponent>& presentBox) {
            _presentBox = presentBox;
        }
        /// Whether a living finale takes over after the last normal piece.
        bool HasPresentBox() const { return !_presentBox.expired(); }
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

        LEVEL_COMPONENT(CargoStackComponent, BaseComponent, boxSpawner, houseProgress,
                        itemUpgradeNotifierTime, SERIALIZED(_connections))

    private:
        void OnDataReady(CargoTracker* tracker);
        void CheckData(const InitArgs& initData) const;
        void DelayedStart(bool complete, engine::Any data);
        void StartAIWhenReady(float elapsed, const engine::Any& data);
        void Update(float elapsed, const engine::Any& data);
        void ShowPlacedAdvert();

        engine::Ref<BaseLevelPlayer<void>> _player;
        std::shared_ptr<CargoTracker> _cargoTracker;
        CargoSpawner _cargoSpawner;
        TrackerListener _dataReadyListeners;
        float _progress = 0.0f;
        engine::Ref<CargoMan> _cargoMan;
        RoutineManager::Routine _currentRoutine;
        RoutineManager::Routine _updateRoutine;
        float _lastUpgradeTime = 0.0f;
        std::shared_ptr<ItemDropZone::Manager> _dropZoneManager;
        engine::Ref<WalletComponent> _mainWallet;
        std::weak_ptr<BaseComponent> _presentBox;
        int32_t _startKey = 0;
    };

    /// The level's supply; none when the level has none.
    static std::shared_ptr<Data> Get(const engine::Ref<LevelPlayer>& player);
};
