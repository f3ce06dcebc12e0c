#include "game/cargo/cargo_stack_component.h"

#include "engine/assets/instantiate.h"
#include "engine/core/game_object.h"
#include "game/cargo/cargo_level.h"
#include "game/house/house_progress.h"
#include "services/analytics/game_context_with_analytics.h"
#include "shell/context/base_level_player.h"

LEVEL_COMPONENT_DEFINE(CargoStackComponent)

std::shared_ptr<CargoStackComponent::Data> CargoStackComponent::Get(
    const engine::Ref<LevelPlayer>& player) {
    std::shared_ptr<Data> data;
    if (player) (void)player->TryGetExtra(engine::Any(std::string(c_key)), data);
    return data;
}

// ---- furniture cache --------------------------------------------------------------------------

void CargoStackComponent::CargoSpawner::Initialize(const engine::Ref<LevelPlayer>& player) {
    _cargoCache.clear();
    const auto cache = engine::GameObject::Create("cargo cache");
    cache->GetTransform()->SetParent(player->GetTransform(), false);
    _cacheParent = cache->GetTransform();
}

bool CargoStackComponent::CargoSpawner::TryRemove(const engine::Ref<CargoItem>& res,
                                                  engine::Ref<CargoItem>& instance) {
    for (size_t i = _cargoCache.size(); i-- > 0;) {
        if (_cargoCache[i].first != res) continue;
        instance = _cargoCache[i].second;
        _cargoCache[i] = _cargoCache.back();
        _cargoCache.pop_back();
        instance->GetGameObject()->SetActive(true);
        return true;
    }
    instance = {};
    return false;
}

void CargoStackComponent::CargoSpawner::AddToCache(const engine::Ref<CargoItem>& res,
                                                   const engine::Ref<CargoItem>& instance) {
    instance->GetGameObject()->SetActive(false);
    _cargoCache.emplace_back(res, instance);
}

engine::Ref<CargoItem> CargoStackComponent::CargoSpawner::Spawn(const DropZoneComponent::Data& zone,
                                                                int32_t subItemIndex) {
    const engine::Ref<CargoItem> wanted = zone.GetCargoRes(subItemIndex);
    if (!wanted) engine::ThrowNullReference();
    engine::Ref<CargoItem> instance;
    if (!TryRemove(wanted, instance)) {
        const engine::Ref<CargoItem>& rootRes = zone.requiredItem;
        const engine::Ref<CargoItem> root = engine::Instantiate(rootRes, _cacheParent, false);
        // The children are taken out of the root before it is cached, so that each piece is an
        // instance of its own.
        for (int32_t n = 0; n < root->ChildCount(); ++n) {
            const engine::Ref<CargoItem> child = root->children[n];
            if (!child) continue;
            child->GetTransform()->SetParent(_cacheParent, false);
            AddToCache(rootRes->children[n], child);
        }
        AddToCache(rootRes, root);
        if (!TryRemove(wanted, instance)) engine::ThrowNullReference();
    }
    instance->SetPrefabReference(wanted);
    return instance;
}

// ---- supply -----------------------------------------------------------------------------------

void CargoStackComponent::Data::Start(const InitArgs& initData) {
    _player = CargoLevel::ShellPlayer(initData.player);
    _components = initData.components;
    _player->SetExtra(engine::Any(std::string(c_key)),
                      engine::Any(std::static_pointer_cast<Data>(shared_from_this())));
    _cargoTracker = CargoTracker::Create(
        _player, BindComponent<TrackerListener::Handler>(this, &Data::OnDataReady));
    _cargoSpawner.Initialize(_player);
}

void CargoStackComponent::Data::OnDataReady(CargoTracker* tracker) {
    RefreshProgress(*tracker);
    const TrackerListener listeners = std::exchange(_dataReadyListeners, {});
    listeners.Invoke(tracker);
}

void CargoStackComponent::Data::FetchCargoTracker(TrackerListener::Handler callback) {
    if (_cargoTracker && _cargoTracker->IsDataReady()) {
        callback(_cargoTracker.get());
        return;
    }
    _dataReadyListeners += std::move(callback);
}

bool CargoStackComponent::Data::TrySelectNextItem(CargoType type, bool& root,
                                                  CargoTracker::Item& item) {
    return _cargoTracker->TrySelectNextItem(type, root, item, 0);
}

engine::Ref<CargoItem> CargoStackComponent::Data::InstantiateNextItem(
    CargoType type, const engine::Ref<engine::Transform>& parent, bool& root, int32_t index) {
    CargoTracker::Item piece;
    if (!_cargoTracker->TrySelectNextItem(type, root, piece, index)) return {};
    const engine::Ref<CargoItem> item = _cargoSpawner.Spawn(piece);
    item->GetTransform()->SetParent(parent, false);
    item->DisableAllUpgrades();
    return item;
}

bool CargoStackComponent::Data::HasAvailableSpace(CargoType type) const {
    return _cargoTracker->HasAvailableSpace(type);
}

bool CargoStackComponent::Data::FirstTimePlay() const { return _cargoTracker->FirstTimePlay(); }

engine::Ref<CargoItem> CargoStackComponent::Data::InstantiateCargo(
    const DropZoneComponent::Data& zone, int32_t subItem) {
    const engine::Ref<CargoItem> item = _cargoSpawner.Spawn(zone, subItem);
    item->GetTransform()->SetParent(_player->GetTransform(), false);
    item->OnPlaced(_player);
    return item;
}

void CargoStackComponent::Data::CargoPlaced(DropZoneComponent::Data& zone, int32_t subItemIndex) {
    _cargoTracker->CargoPlaced(zone, subItemIndex);
    RefreshProgress(*_cargoTracker);
}

void CargoStackComponent::Data::CargoUpgraded(DropZoneComponent::Data& zone, int32_t upgradeIndex) {
    _cargoTracker->CargoUpgraded(zone, upgradeIndex);
    RefreshProgress(*_cargoTracker);
}

void CargoStackComponent::Data::RefreshProgress(const CargoTracker& tracker) {
    HouseProgress::HouseData data;
    data.totalCargo = tracker.GetTotalCargoCount(CargoType::Normal);
    data.currentCargo = data.totalCargo - tracker.GetLeftCargoCount(CargoType::Normal);
    data.totalPrimeCargo = tracker.GetTotalCargoCount(CargoType::Prime);
    data.currentPrimeCargo = data.totalPrimeCargo - tracker.GetLeftCargoCount(CargoType::Prime);
    data.currentUpgradeCount = tracker.CurrentUpgradeCount();
    data.totalUpgradeCount = tracker.TotalUpgradeCount();
    tracker.CalculateCashProgress(data.totalCash, data.cashPerSecond);
    const auto context = _player->Context();
    if (!houseProgress || !context) return;
    houseProgress->SaveProgress(*context, GameContextWithAnalytics::LastOpenedId(*context), data,
                                _progress);
}
