/*
 * Carries the furniture economy of a level from the choice of a piece to its instance, its
 * placement and the saved house progress. Start registers the component, then creates the tracker,
 * the furniture cache and the box spawner; one physics step later the cargo man is looked up and a
 * routine keeps starting him until he stands on the mesh. Placements and upgrades come back
 * through CargoPlaced and CargoUpgraded, which update the tracker first, because progress, advert
 * and finale all depend on its counts. Furniture comes from a private cache keyed by template,
 * boxes from the level's item pool.
 */
#include "game/cargo/cargo_stack_component.h"

#include "engine/assets/instantiate.h"
#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "game/cargo/box_drop_zone.h"
#include "game/cargo/cargo_level.h"
#include "game/cargo/cargo_man.h"
#include "game/director/game_component_idle_shopping.h"
#include "game/house/house_progress.h"
#include "services/analytics/game_context_with_analytics.h"
#include "shell/context/base_level_player.h"
#include "shell/economy/ui_money_extension.h"

LEVEL_COMPONENT_DEFINE(CargoStackComponent)
REFLECT_DEFINE(CargoStackComponent::BoxSpawner)

std::shared_ptr<CargoStackComponent::Data> CargoStackComponent::Get(
    const engine::Ref<LevelPlayer>& player) {
    // A null player gives null rather than an error.
    std::shared_ptr<Data> data;
    if (player) (void)player->TryGetExtra(engine::Any(std::string(c_key)), data);
    return data;
}

// ---- boxes ------------------------------------------------------------------------------------

void CargoStackComponent::BoxSpawner::Initialize(const engine::Ref<LevelPlayer>& player) {
    // Has to run before the first SpawnBox, which throws while there is no pool.
    _pool = ItemPool::Get(player);
}

engine::Ref<BoxControlScript> CargoStackComponent::BoxSpawner::SpawnBox(
    CargoType type, const engine::Ref<engine::Transform>& parent,
    const engine::Vector3& localPosition) const {
    const auto index = static_cast<int32_t>(type);
    // The cargo type is the index into boxRes. LengthOrZero lets an unset array fail the range
    // test, so a missing array, entry or item ends in the exception below before anything is taken
    // from the pool.
    if (!_pool || index >= boxRes.LengthOrZero() || !boxRes[index] || !boxRes[index]->item)
        throw engine::InvalidOperationException(std::string("There is no box template for ") +
                                                CargoTypeName(type) + " cargo.");
    const engine::Ref<Item> item = _pool->SpawnItem(boxRes[index]->item, parent, localPosition);
    item->GetGameObject()->SetActive(true);
    const engine::Ref<BoxControlScript> box = item->GetComponent<BoxControlScript>();
    // Written on every spawn, whatever the pooled object carried before; RecycleBox later reads it
    // to tell the cargo man which kind of piece to bring again.
    box->SetType(type);
    return box;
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
    // Searches from the back and fills the gap with the last entry, so removal moves no other
    // entries but does not keep the cache's order. The instance is copied out first, because the
    // next assignment overwrites its slot.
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
    // Only deactivates and records the instance; the caller must already have put it under the
    // cache object, as Spawn does.
    instance->GetGameObject()->SetActive(false);
    _cargoCache.emplace_back(res, instance);
}

// Looks for a cached instance of the wanted template first. On a miss it instantiates the whole
// root, caches every piece separately and then takes out the wanted one. With sub-items 0 and 1
// and an empty cache, asking for sub-item 1 stores child 0, child 1 and the root, removes child 1
// and leaves two entries, so a later request for the root or child 0 needs no new instance.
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
            // The key is the template's child at the same index, so the instance must list its
            // children in the template's order.
            AddToCache(rootRes->children[n], child);
        }
        AddToCache(rootRes, root);
        // Fails when the wanted template is neither the zone's root nor one of its direct
        // children, since nothing else was cached above.
        if (!TryRemove(wanted, instance)) engine::ThrowNullReference();
    }
    instance->SetPrefabReference(wanted);
    return instance;
}

// ---- supply -----------------------------------------------------------------------------------

void CargoStackComponent::Data::CheckData(const InitArgs& initData) const {
    // Tests the two links and the box templates before Start registers or creates anything. The
    // template condition is the one SpawnBox throws on, so a gap shows at level start instead of
    // at the first delivery.
    const char* kName = "CargoStackComponent";
    if (LinkCount(0) == 0)
        CargoLevel::Fail(*initData.player, kName, initData.componentId,
                         "output 0 must lead to the cargo man");
    if (LinkCount(1) == 0)
        CargoLevel::Fail(*initData.player, kName, initData.componentId,
                         "output 1 must answer the truck position");
    for (const CargoType type : {CargoType::Normal, CargoType::Prime}) {
        const auto index = static_cast<int32_t>(type);
        if (index >= boxSpawner.boxRes.LengthOrZero() || !boxSpawner.boxRes[index] ||
            !boxSpawner.boxRes[index]->item)
            CargoLevel::Fail(*initData.player, kName, initData.componentId,
                             std::string("no box template (with its item) for ") +
                                 CargoTypeName(type) + " cargo");
    }
}

void CargoStackComponent::Data::Start(const InitArgs& initData) {
    _player = CargoLevel::ShellPlayer(initData.player);
    _components = initData.components;
    _startKey = initData.componentId;
    CheckData(initData);
    // Stored as a shared pointer to Data, the type that Get asks for under the same key.
    _player->SetExtra(engine::Any(std::string(c_key)),
                      engine::Any(std::static_pointer_cast<Data>(shared_from_this())));
    // Create only schedules the tracker's build, so the tracker is assigned here before
    // OnDataReady is called with its counts.
    _cargoTracker = CargoTracker::Create(
        _player, BindComponent<TrackerListener::Handler>(this, &Data::OnDataReady));
    _cargoSpawner.Initialize(_player);
    boxSpawner.Initialize(_player);
    _dropZoneManager = ItemDropZone::Manager::Get(_player);
    // Start counts like an upgrade, so the notifier icons also stay off for the first
    // itemUpgradeNotifierTime seconds of the level.
    _lastUpgradeTime = engine::Time::TimeSeconds();
    _player->FixedRoutineManager().DoAction(
        BindComponent<RoutineManager::RoutineFinish>(this, &Data::DelayedStart));
}

void CargoStackComponent::Data::DelayedStart(bool complete, engine::Any) {
    // A routine that was cut short looks up no man and starts neither of the two routines below.
    if (!complete) return;
    _cargoMan = CargoLevel::ComponentIn<CargoMan>(Fire(0));
    if (!_cargoMan)
        CargoLevel::Fail(*_player, "CargoStackComponent", _startKey,
                         "output 0 leads to no object with a cargo man");
    if (BoxDropZone::Manager::Get(_player)->Count() == 0)
        CargoLevel::Fail(*_player, "CargoStackComponent", _startKey, "the level has no box area");
    _currentRoutine = _player->FixedRoutineManager().DoRoutine(
        BindComponent<RoutineManager::RoutineUpdate>(this, &Data::StartAIWhenReady), -1.0f);
    _updateRoutine = _player->RoutineManager().DoRoutine(
        BindComponent<RoutineManager::RoutineUpdate>(this, &Data::Update), -1.0f);
}

// Runs repeatedly and calls StartCarryLoop even while the man is off the mesh, which relies on
// repeated starts only renewing the positions. The routine ends after the first call made with him
// on the mesh, so the waiting position he keeps is the one he has there. A man who no longer
// exists ends it too.
void CargoStackComponent::Data::StartAIWhenReady(float, const engine::Any&) {
    if (!_cargoMan) {
        _currentRoutine.Stop();
        return;
    }
    const bool onMesh = _cargoMan->moveModule && _cargoMan->moveModule->IsOnNavMesh();
    engine::Vector3 truck;
    if (!Fire(1).TryGet(truck))
        CargoLevel::Fail(*_player, "CargoStackComponent", _startKey,
                         "output 1 answers no position");
    _cargoMan->StartCarryLoop(boxSpawner, _cargoTracker, BoxDropZone::Manager::Get(_player),
                              _cargoMan->GetTransform()->Position(), truck);
    if (onMesh) _currentRoutine.Stop();
}

void CargoStackComponent::Data::Update(float, const engine::Any&) {
    // The wallet is looked up until it is found and then kept. Icons are not touched until it is
    // initialized, because they are judged against its amount.
    if (!_mainWallet && !UIMoneyExtension::TryGetMainWallet(_player, _mainWallet)) return;
    if (!_mainWallet || !_mainWallet->Initialized()) return;
    _dropZoneManager->UpdateNotifierIcons(UpgradeNotifiersEnabled(), _mainWallet->GetAmount(0));
}

bool CargoStackComponent::Data::UpgradeNotifiersEnabled() const {
    // The comparison is strict: with an upgrade at second 100 and a wait of 180, icons are still
    // off at 280 and on just after it.
    return _lastUpgradeTime + itemUpgradeNotifierTime < engine::Time::TimeSeconds();
}

void CargoStackComponent::Data::RecycleBox(const engine::Ref<BoxControlScript>& box) {
    if (!box) return;
    // The search stops at the first area that gives the box up. A box lying in no area is still
    // recycled and reported to the man.
    for (const auto& area : BoxDropZone::Manager::Get(_player)->Areas())
        if (area && area->TryRemoveBox(box)) break;
    ItemPool::Get(_player)->Recycle(box->item);
    if (_cargoMan) _cargoMan->ReturnUndelivered(box->Type());
}

void CargoStackComponent::Data::ShowPlacedAdvert() {
    if (const auto context = _player->Context()) context->ShowInterstitial(c_placedPlacement);
}

void CargoStackComponent::Data::OnDataReady(CargoTracker* tracker) {
    RefreshProgress(*tracker);
    // The list is emptied before it is invoked, so each listener is called once. Progress is
    // refreshed before that, so listeners can already read it.
    const TrackerListener listeners = std::exchange(_dataReadyListeners, {});
    listeners.Invoke(tracker);
}

void CargoStackComponent::Data::FetchCargoTracker(TrackerListener::Handler callback) {
    // Covers callers that come before the tracker exists as well as those that come before it is
    // built; both wait in the list.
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
    // Choosing a piece does not mark it as placed, so the same piece can be chosen again until its
    // zone has unlocked it.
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
    // Must come first: the progress and the count tested below have to include this placement.
    _cargoTracker->CargoPlaced(zone, subItemIndex);
    RefreshProgress(*_cargoTracker);
    const engine::Ref<CargoItem> placed = zone.GetCargoRes(subItemIndex);
    // A prime piece returns here, so it never triggers the end of the normal furniture, even when
    // no normal piece is left.
    if (placed && placed->Type() == CargoType::Prime) {
        ShowPlacedAdvert();
        return;
    }
    // With two normal pieces left, placing one leaves 1 and shows the advert; placing the other
    // leaves 0 and goes on to the finale without one.
    if (_cargoTracker->GetLeftCargoCount(CargoType::Normal) > 0) {
        ShowPlacedAdvert();
        return;
    }
    if (HasPresentBox()) return;
    allBasicCargosPlaced.Invoke();
    if (const auto director = GameComponentIdleShopping::Get(_player))
        director->AllBasicCargosPlaced();
}

void CargoStackComponent::Data::CargoUpgraded(DropZoneComponent::Data& zone, int32_t upgradeIndex) {
    _cargoTracker->CargoUpgraded(zone, upgradeIndex);
    // Restarts the quiet time, so the notifier icons go off again after each purchase.
    _lastUpgradeTime = engine::Time::TimeSeconds();
    RefreshProgress(*_cargoTracker);
}

void CargoStackComponent::Data::RefreshProgress(const CargoTracker& tracker) {
    HouseProgress::HouseData data;
    data.totalCargo = tracker.GetTotalCargoCount(CargoType::Normal);
    // The tracker keeps what is left, while the progress wants what is done: 12 pieces with 5 left
    // give 7. Prime pieces are counted apart in the same way.
    data.currentCargo = data.totalCargo - tracker.GetLeftCargoCount(CargoType::Normal);
    data.totalPrimeCargo = tracker.GetTotalCargoCount(CargoType::Prime);
    data.currentPrimeCargo = data.totalPrimeCargo - tracker.GetLeftCargoCount(CargoType::Prime);
    data.currentUpgradeCount = tracker.CurrentUpgradeCount();
    data.totalUpgradeCount = tracker.TotalUpgradeCount();
    tracker.CalculateCashProgress(data.totalCash, data.cashPerSecond);
    const auto context = _player->Context();
    // Without a progress object or context nothing is saved and Progress keeps its last value.
    if (!houseProgress || !context) return;
    houseProgress->SaveProgress(*context, GameContextWithAnalytics::LastOpenedId(*context), data,
                                _progress);
}
