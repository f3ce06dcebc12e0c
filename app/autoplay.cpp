#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/text_format.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/selectable.h"
#include "foundation/containers/short_pair.h"
#include "foundation/serialization/base_game_progress.h"
#include "game/cargo/box_control_script.h"
#include "game/cargo/box_drop_zone.h"
#include "game/cargo/cargo_item.h"
#include "game/cargo/cargo_level.h"
#include "game/cargo/cargo_stack_component.h"
#include "game/director/camera_and_controls_manager.h"
#include "game/director/game_component_idle_shopping.h"
#include "game/director/home_exit_zone.h"
#include "game/dropzones/drop_zone_component.h"
#include "game/dropzones/item_drop_zone.h"
#include "game/guests/guest_manager_component.h"
#include "game/market/upgrade_market_menu.h"
#include "game/party/present_box_spawner_component.h"
#include "game/player/carry_manager.h"
#include "game/player/character_controller.h"
#include "game/player/prime_popup_manager.h"
#include "game/rooms/room_manager.h"
#include "game/rooms/room_script.h"
#include "game/street/game_component_neighbour.h"
#include "game/street/out_cash_point_component.h"
#include "game/street/out_cash_point_script.h"
#include "game/tutorials/item_upgrade_tutorial_component.h"
#include "idle/transfer/wallet_item_depositor.h"
#include "level/components/camera_components.h"
#include "level/runtime/level_player.h"
#include "shell/controls/joystick.h"
#include "shell/market/incremental_menu.h"
#include "shell/menus/ui_item.h"

namespace {

using Director = GameComponentIdleShopping::Data;
using Zone = DropZoneComponent::Data;
using Guest = GuestSpawnerComponent::Data;

/// The finger that holds the joystick and the one that taps buttons.
constexpr int32_t kStickFinger = 7;
constexpr int32_t kTapFinger = 8;
/// Where the joystick is pressed, in screen pixels (y up).
const engine::Vector2 kStickPress(540.0f, 600.0f);
/// The money one collection waits for at most: a stack may refill as fast as it is emptied.
constexpr int32_t kCollectAtMost = 100;
/// How near the middle of the house's exit the player comes on its way elsewhere, in metres.
constexpr float kExitClearance = 4.5f;

/// The house being played: its level player and director, once the director has the player.
struct AutoplayHouse {
    engine::Ref<LevelPlayer> player;
    std::shared_ptr<Director> director;
    engine::Ref<CharacterController> chr;

    [[nodiscard]] bool Ready() const {
        return player && director && chr && director->Controls() && chr->carryManager;
    }
};

AutoplayHouse FindAutoplayHouse() {
    AutoplayHouse house;
    for (const auto& player : engine::Object::FindObjectsOfType<LevelPlayer>()) {
        const auto director = GameComponentIdleShopping::Get(player);
        if (!director || !director->GetController()) continue;
        house.player = player;
        house.director = director;
        house.chr = director->GetController();
    }
    return house;
}

/// The street being played, once its root has the character and the joystick.
struct AutoplayStreet {
    engine::Ref<LevelPlayer> player;
    std::shared_ptr<GameComponentNeighbour::Data> root;
    engine::Ref<CharacterController> chr;

    [[nodiscard]] bool Ready() const { return player && root && chr && root->Controls(); }
};

AutoplayStreet FindAutoplayStreet() {
    AutoplayStreet street;
    for (const auto& player : engine::Object::FindObjectsOfType<LevelPlayer>()) {
        const auto root = GameComponentNeighbour::Get(player);
        if (!root || !root->Character()) continue;
        street.player = player;
        street.root = root;
        street.chr = root->Character();
    }
    return street;
}

/// The street's house that opens house level `level` of the first world.
std::shared_ptr<OutCashPointComponent::Data> AutoplayStreetHouse(const AutoplayStreet& street,
                                                                 int32_t level) {
    std::shared_ptr<OutCashPointComponent::Data> house;
    if (!street.player ||
        !OutCashPointComponent::Manager::Get(street.player)
             ->TryGetPoint(ALevelSet::ID::New(0, level), house) ||
        !house || !house->Script())
        return nullptr;
    return house;
}

/// The level's components of kind T (drop zones, the present box...), in their level order.
template <class T>
std::vector<std::shared_ptr<T>> AutoplayComponents(const LevelPlayer& player) {
    std::vector<std::shared_ptr<T>> found;
    if (!player.RootComponents) return found;
    for (const auto& entry : *player.RootComponents)
        if (auto component = std::dynamic_pointer_cast<T>(entry.value))
            found.push_back(std::move(component));
    return found;
}

int32_t PlacedPieces(const LevelPlayer& player, int32_t& total) {
    int32_t placed = 0;
    total = 0;
    for (const auto& zone : AutoplayComponents<Zone>(player))
        for (int32_t sub = -1; sub < zone->ChildItemCount(); ++sub) {
            ++total;
            placed += zone->IsUnlocked(sub) ? 1 : 0;
        }
    return placed;
}

int32_t MoneyOnStacks() {
    int32_t total = 0;
    for (const auto& depositor : engine::Object::FindObjectsOfType<WalletItemDepositor>())
        if (depositor->stack) total += depositor->stack->GetTotalMoney();
    return total;
}

/// The house's guests in their registration order; none without a guest manager.
std::vector<std::shared_ptr<Guest>> AutoplayGuests(const engine::Ref<LevelPlayer>& player) {
    const auto manager = GuestManagerComponent::Get(player);
    if (!manager || !manager->IsInitialized()) return {};
    std::vector<std::shared_ptr<Guest>> guests;
    for (const auto& guest : manager->Guests())
        if (guest->Guest && guest->Guest->Interactions()) guests.push_back(guest);
    return guests;
}

std::string GuestName(const Guest& guest) { return guest.Guest->Interactions()->displayName; }

/// The guest's popup while it is open for the player.
engine::Ref<GuestPopup> OpenGuestPopup(const Guest& guest) {
    const auto& opener = guest.Guest->menuOpener;
    if (!opener || !opener->Menu() || opener->Menu()->CurrentState() != BaseMenu::State::Open)
        return {};
    return opener->Menu();
}

std::string PieceName(const engine::Ref<CargoItem>& item) {
    if (!item) return "?";
    std::string name = item->GetGameObject()->Name();
    const size_t clone = name.find("(Clone)");
    if (clone != std::string::npos) name.erase(clone);
    return name;
}

engine::Vector3 Flat(engine::Vector3 v) {
    v.y = 0;
    return v;
}

/// The screen point at the centre of `rect`, as its canvas shows it.
engine::Vector2 ScreenCentre(const engine::RectTransform& rect) {
    const auto corners = rect.GetWorldCorners();
    const engine::Vector3 centre = (corners[0] + corners[2]) * 0.5f;
    const auto canvas = rect.GetComponentInParent<engine::Canvas>();
    engine::Ref<engine::Camera> camera;
    if (canvas &&
        canvas->RootCanvasRaw()->GetRenderMode() != engine::RenderMode::ScreenSpaceOverlay)
        camera = canvas->RootCanvasRaw()->WorldCamera() ? canvas->RootCanvasRaw()->WorldCamera()
                                                        : engine::Camera::Main();
    return engine::RectTransformUtility::WorldToScreenPoint(camera, centre);
}

}  // namespace

/// The steps of the route, each polled once a frame until it is done.
class Autoplay::Script {
public:
    Script() { BuildRoute(); }

    void BeforeFrame() {
        _house = FindAutoplayHouse();
        _street = _house.Ready() ? AutoplayStreet() : FindAutoplayStreet();
        _steer = {};
        _tapLifted = ReleaseTap();
        WatchGuests();
        while (_step < _route.size() && _route[_step].done()) {
            if (!_quiet) Milestone(_route[_step].name);
            _quiet = false;
            ++_step;
            _since = engine::Time::TimeSeconds();
        }
        CloseStrayGuestPopups();
        DriveStick();
    }
    [[nodiscard]] bool Finished() const { return _step >= _route.size(); }
    const std::string& LastMilestone() const { return _last; }

private:
    struct Step {
        std::string name;
        std::function<bool()> done;
    };

    void Milestone(const std::string& name) {
        if (name.empty()) return;
        _last = name;
        std::printf("[%.2f s] autoplay: %s\n", engine::Time::TimeSeconds(), name.c_str());
    }

    void BuildRoute() {
        _route.push_back({"street start", [this] { return StreetStarted(); }});
        _route.push_back({"bought house 0", [this] { return BuyHouse(); }});
        _route.push_back({"entered house 0", [this] { return EnterHouse(); }});
        _route.push_back({"house start", [this] { return HouseStarted(); }});
        _route.push_back(
            {"every piece the open rooms take is placed", [this] { return Furnish(); }});
        _route.push_back({"income collected", [this] { return CollectIncome(); }});
        _route.push_back({"upgrade bought", [this] { return BuyUpgrade(); }});
        _route.push_back({"", [this] { return UnlockRooms(); }});
        _route.push_back({"", [this] { return MeetGuests(); }});
        _route.push_back({"", [this] { return UpgradeRoom(); }});
        _route.push_back({"every piece is placed", [this] { return Furnish(); }});
        _route.push_back({"", [this] { return Furnish(CargoType::Prime); }});
        _route.push_back({"party", [this] { return Party(); }});
        _route.push_back({"", [this] { return CheckExitArrow(); }});
        _route.push_back({"at the exit", [this] { return WalkToExit(); }});
        _route.push_back({"back on the street", [this] { return BackOnStreet(); }});
        _route.push_back({"house 0 finished, the arrow points to house 1",
                          [this] { return CheckNextHouseArrow(); }});
        _route.push_back({"idle cash collected", [this] { return CollectIdleCash(); }});
    }

    // ---- steps

    /// The street is steerable; a run that goes on inside a house skips the street's steps.
    bool StreetStarted() {
        if (_house.Ready()) return _quiet = true;
        if (!_street.Ready()) return false;
        const auto house = AutoplayStreetHouse(_street, 0);
        if (!house || house->Script()->Level() < 0) return false;
        _rankAtStart = house->Rank();
        return true;
    }

    /// Stands still on house 0's purchase pad until the house is bought.
    bool BuyHouse() {
        if (_house.Ready()) return _quiet = true;
        if (!_street.Ready()) return false;
        const auto house = AutoplayStreetHouse(_street, 0);
        if (!house) return false;
        if (house->Rank() >= 1) return true;
        const auto& pad = house->Script()->buyHomeUpgrader;
        if (pad) WalkTowards(pad->GetTransform()->Position(), 0.3f);
        return false;
    }

    /// Walks into house 0's entry until the house is being played.
    bool EnterHouse() {
        if (_house.Ready()) return true;
        if (!_street.Ready()) return false;
        const auto house = AutoplayStreetHouse(_street, 0);
        if (house && house->Script()->homeEntry)
            WalkTowards(house->Script()->homeEntry->GetTransform()->Position(), 0.0f);
        return false;
    }

    /// The exit has opened the street and the character can be steered there.
    bool BackOnStreet() {
        if (!_street.Ready() || engine::Time::TimeSeconds() - _since < 1.0f) return false;
        const auto house = AutoplayStreetHouse(_street, 0);
        return house && house->Script()->Level() >= 0 && !_street.chr->IsWalking();
    }

    /// House 0 is finished (rank 2) and the guide arrow points at house 1. The street points
    /// out the next house only on the first visit after the finish: a game finished on an
    /// earlier run is only checked for the rank.
    bool CheckNextHouseArrow() {
        if (!_street.Ready()) return false;
        const auto house = AutoplayStreetHouse(_street, 0);
        const auto next = AutoplayStreetHouse(_street, 1);
        if (!house || !next || house->Rank() != 2) return false;
        if (_rankAtStart == 2) {
            std::printf(
                "autoplay: house 0 was finished and house 1 pointed out on an earlier run\n");
            return _quiet = true;
        }
        const auto& arrow = _street.chr->arrowModule;
        return arrow && arrow->Active() &&
               arrow->TargetPos() == next->Script()->GetTransform()->Position();
    }

    /// Waits for house 0's idle cash and stands at its stack until it is in the wallet.
    bool CollectIdleCash() {
        if (!_street.Ready() || !_street.chr->wallet) return false;
        const auto house = AutoplayStreetHouse(_street, 0);
        const auto& income = house ? house->Script()->incomeUpdater : engine::Ref<IncomeUpdater>();
        if (!income || !income->stack) return false;
        const int32_t cash = _street.chr->wallet->GetAmount(0);
        if (_idleCashFrom < 0) {
            if (income->stack->GetTotalMoney() == 0) return false;
            _idleCashFrom = cash;
        }
        if (cash > _idleCashFrom) {
            std::printf("autoplay: %d idle cash collected, wallet %d\n", cash - _idleCashFrom,
                        cash);
            return true;
        }
        WalkTowards(income->GetTransform()->Position(), 0.3f);
        return false;
    }

    bool HouseStarted() {
        if (!_house.Ready()) return false;
        const auto& cameras = _house.director->CameraAndControls();
        if (!cameras ||
            cameras->CurrentPhase() != Director::CameraAndControlsManager::Phase::Standard)
            return false;
        int32_t total = 0;
        const int32_t placed = PlacedPieces(*_house.player, total);
        std::printf("autoplay: found %d of %d pieces placed, wallet %d, %d money on the stacks\n",
                    placed, total, _house.chr->wallet ? _house.chr->wallet->GetAmount(0) : 0,
                    MoneyOnStacks());
        return true;
    }

    /// Takes a box of `type`, carries it home where it opens, and places the piece, until no
    /// open room needs another. A prime box is kept by watching its advert in the popup that
    /// offers it.
    bool Furnish(CargoType type = CargoType::Normal) {
        if (!_house.Ready()) return false;
        const auto& carry = _house.chr->carryManager;
        const auto& prime = _house.chr->primePopupManager;
        if (prime && prime->IsOpen() && !prime->IsAdRequested() && TapButton(prime->showAd))
            Milestone("asked for the prime box's advert");
        if (_house.chr->IsBusy()) return false;  // a take or a placing runs
        if (const auto item = carry->CurrentItem()) {
            if (item != _opened) {
                _opened = item;
                Milestone("opened the box: " + PieceName(item));
            }
            const auto zone = Accepting(item);
            if (zone && zone->DropZoneInstance())
                WalkTowards(zone->DropZoneInstance()->GetTransform()->Position(), 0.0f);
            return false;
        }
        if (_opened) {
            Milestone("placed " + PieceName(_opened));
            _opened = {};
        }
        if (carry->Box()) {
            if (!_carrying) Milestone("took a box");
            _carrying = true;
            WalkTowards(HomePoint(), 0.0f);
            return false;
        }
        _carrying = false;
        const auto supply = CargoStackComponent::Get(_house.player);
        if (!supply || !supply->HasAvailableSpace(type)) return true;
        const auto area = BoxDropZone::Manager::Get(_house.player)->GetDropArea(type);
        if (!area) return false;
        if (area->Boxes().empty()) {
            WalkTowards(area->GetTransform()->Position(), 1.5f);
            return false;
        }
        WalkTowards(area->Boxes().front()->GetTransform()->Position(), 1.0f);
        return false;
    }

    /// Stands at the fullest money stack until its money is in the wallet.
    bool CollectIncome() {
        if (!_house.Ready() || !_house.chr->wallet) return false;
        const int32_t cash = _house.chr->wallet->GetAmount(0);
        if (_collectFrom && cash > _walletBefore &&
            (cash - _walletBefore >= _collectTarget || _collectFrom->stack->GetTotalMoney() == 0)) {
            std::printf("autoplay: %d money collected, wallet %d\n", cash - _walletBefore, cash);
            _collectFrom = {};
            return true;
        }
        if (!_collectFrom) {
            for (const auto& depositor : engine::Object::FindObjectsOfType<WalletItemDepositor>())
                if (depositor->stack && depositor->stack->GetTotalMoney() > 0 &&
                    (!_collectFrom ||
                     depositor->stack->GetTotalMoney() > _collectFrom->stack->GetTotalMoney()))
                    _collectFrom = depositor;
            _walletBefore = cash;
            if (!_collectFrom) return false;  // the rooms have not paid yet
            _collectTarget = std::min(_collectFrom->stack->GetTotalMoney(), kCollectAtMost);
        }
        WalkTowards(_collectFrom->GetTransform()->Position(), 0.3f);
        return false;
    }

    /// Stands still at a placed piece whose next upgrade the wallet pays, and taps the market's
    /// buy button; collects income while no upgrade is affordable.
    bool BuyUpgrade() {
        if (!_house.Ready() || !_house.chr->wallet) return false;
        if (_upgradeZone && _upgradeZone->IsUpgradeUnlocked(_upgradeIndex)) {
            // The market stays open while the piece has upgrades left: close it.
            const auto& menu = _upgradeZone->DropZoneInstance()->upgradeManager->Menu();
            if (menu && menu->CurrentState() == BaseMenu::State::Open) {
                (void)TapButton(menu->closeButton);
                return false;
            }
            if (menu && menu->CurrentState() != BaseMenu::State::Closed) return false;
            std::printf("autoplay: %s upgrade %d of %s, wallet %d\n",
                        _upgradeByTutorial ? "the tutorial gave" : "bought", _upgradeIndex,
                        PieceName(_upgradeZone->PlacedItem()).c_str(),
                        _house.chr->wallet->GetAmount(0));
            _upgradeZone = nullptr;
            return true;
        }
        if (!_upgradeZone && UpgradeBoughtBefore()) {
            std::printf("autoplay: an upgrade was bought on an earlier run\n");
            return _quiet = true;
        }
        if (!_upgradeZone) ChooseUpgrade();
        if (!_upgradeZone) {
            if (_collectFrom || MoneyOnStacks() > 0) CollectIncome();
            return false;
        }
        const auto& opener = _upgradeZone->DropZoneInstance()->upgradeManager;
        const auto& menu = opener->Menu();
        if (menu && menu->CurrentState() == BaseMenu::State::Open) {
            // The item-upgrade tutorial lays its overlay over the first option: its button
            // gives that upgrade.
            const auto& tutorial = menu->tutorialMenu;
            if (tutorial && tutorial->Enabled())
                _upgradeByTutorial = TapButton(tutorial->button) || _upgradeByTutorial;
            else
                (void)TapCell(menu->options, _upgradeIndex);
            return false;
        }
        // Into the opener's trigger, then still until the menu opens.
        if (opener->popupDelayer->CurrentCharacter() == _house.chr) return false;
        WalkTowards(_upgradeZone->DropZoneInstance()->GetTransform()->Position(), 0.0f);
        return false;
    }

    /// Collects income until the wallet holds the unlock price of the next locked room, then
    /// stands on its unlock pad until the room opens; done when no room is locked.
    bool UnlockRooms() {
        if (!_house.Ready() || !_house.chr->wallet) return false;
        std::shared_ptr<RoomSpawnerComponent::Data> locked;
        for (const auto& content : RoomManager::Get(_house.player)->Rooms())
            if (content.room.value && !content.room.value->IsUnlocked() &&
                content.room.value->Room()) {
                locked = content.room.value;
                break;
            }
        if (_unlocking && _unlocking != locked) {
            Milestone("unlocked the " + _unlocking->name);
            _unlocking = nullptr;
        }
        if (!locked) return true;
        const auto cost = locked->GetUpgradeCost();
        const int32_t price = cost ? cost->GetCount(0) : 0;
        const int32_t cash = _house.chr->wallet->GetAmount(0);
        if (!_unlocking && cash < price) {
            if (_collectFrom || MoneyOnStacks() > 0) CollectIncome();
            return false;
        }
        _unlocking = locked;
        const auto& pad = locked->Room()->roomUnlockRoot;
        if (pad) WalkTowards(pad->Position(), 0.3f);
        return false;
    }

    /// Stands on the first open room's upgrade panel until the room's upgrade menu opens, taps
    /// its first cell (paid, or granted for a rewarded advert when the wallet is short), and
    /// closes the menu. A room upgraded on an earlier run is left alone.
    bool UpgradeRoom() {
        if (!_house.Ready()) return false;
        engine::Ref<RoomScript> room;
        for (const auto& content : RoomManager::Get(_house.player)->Rooms()) {
            const auto& value = content.room.value;
            if (value && value->IsUnlocked() && value->Room() && value->Room()->upgradeModule &&
                value->Room()->upgradeModule->Menu() &&
                value->Room()->upgradeModule->upgradeMenuTrigger) {
                room = value->Room();
                break;
            }
        }
        const auto context = CargoLevel::Context(*_house.player);
        if (!room || !context || !room->upgradeModule->ReelItemSet()) return true;
        const auto& module = *room->upgradeModule;
        const ItemSet::ItemPath income(module.ReelItemSet(), 0);
        const int32_t level = IncrementalMenu::GetIncrementalLevel(*context, income);
        const auto& menu = module.Menu();
        const bool open = menu->CurrentState() == BaseMenu::State::Open;
        if (_roomLevelBefore < 0) {
            if (level > 0) {
                std::printf("autoplay: the %s was upgraded on an earlier run\n",
                            room->Title().c_str());
                return _quiet = true;
            }
            _roomLevelBefore = level;
        }
        if (level > _roomLevelBefore) {
            if (open) {
                (void)TapButton(menu->closeButton);
                return false;
            }
            if (menu->CurrentState() != BaseMenu::State::Closed) return false;
            Milestone(engine::Format("the {0}'s {1} upgraded to level {2}{3}", room->Title(),
                                     income.Item()->name, level + 1, _roomUpgradeHow));
            return true;
        }
        if (open) {
            if (!menu->Interactable() || menu->buttons.Count() == 0) return false;
            const int32_t state = menu->buttons[0]->CurrentState();
            if (TapCell(menu->buttons, 0))
                _roomUpgradeHow =
                    state == IncrementalMenu::kOfferAdvert ? " through an advert" : ", paid";
            return false;
        }
        const auto box = module.upgradeMenuTrigger.As<engine::BoxCollider>();
        const engine::Vector3 panel = box ? box->GetTransform()->TransformPoint(box->Center())
                                          : module.upgradeMenuTrigger->GetTransform()->Position();
        WalkTowards(panel, 0.3f);
        return false;
    }

    /// Says when the player has welcomed a guest it saw waiting.
    void WatchGuests() {
        if (!_house.Ready()) return;
        for (const auto& guest : AutoplayGuests(_house.player)) {
            const bool entered = guest->CurrentState() == Guest::State::Entered;
            const auto seen = _guestEntered.try_emplace(GuestName(*guest), entered);
            if (!seen.second && entered && !seen.first->second)
                Milestone("welcomed " + GuestName(*guest));
            seen.first->second = entered;
        }
    }

    /// Meets every guest that lives in the house: stands in its talk area until its popup
    /// opens, takes the first guest's premium option (through a rewarded advert) and the
    /// others' first standard option, and waits out the interaction. A guest still at the home
    /// entry is welcomed first; one met on an earlier run is left alone.
    bool MeetGuests() {
        if (!_house.Ready()) return false;
        const auto guests = AutoplayGuests(_house.player);
        if (!_meetingGuest) {
            for (size_t i = 0; i < guests.size() && !_meetingGuest; ++i) {
                const auto& guest = guests[i];
                const std::string name = GuestName(*guest);
                if (_met.count(name) || guest->CurrentState() == Guest::State::NotEntered ||
                    guest->CurrentState() == Guest::State::WaitingForCargoCount)
                    continue;
                if (guest->DoneInteractionCount() > 0) {
                    std::printf("autoplay: %s was met on an earlier run\n", name.c_str());
                    _met.insert(name);
                    continue;
                }
                _meetingGuest = guest;
                _meetPremium = i == 0;
                _doneBefore = guest->DoneInteractionCount();
                _chosen.clear();
                _offered = false;
            }
            if (!_meetingGuest) return true;
        }
        const auto& guest = *_meetingGuest;
        const auto& ai = guest.Guest;
        const std::string name = GuestName(guest);
        if (guest.CurrentState() == Guest::State::WaitingToEnter) {
            Welcome();
            return false;
        }
        const bool busy = ai->interactionHandler && ai->interactionHandler->IsBusy();
        if (guest.DoneInteractionCount() > _doneBefore && !busy) {
            const auto progress = CargoLevel::Progress(*_house.player);
            const ShortPair saved(progress ? progress->GetInt(guest.SavedInteraction().SaveKey(), 0)
                                           : 0);
            Milestone(engine::Format("{0}: {1} done{2}, level {3} saved", name, _chosen,
                                     _chosenPremium ? " (premium)" : "", saved.value1 + 1));
            _met.insert(name);
            _meetingGuest = nullptr;
            return false;
        }
        if (busy) return false;
        if (const auto popup = OpenGuestPopup(guest)) {
            const auto& offered = popup->ShownVariants();
            if (!_offered) {
                std::string titles;
                for (const auto& variant : offered)
                    titles += (titles.empty() ? "" : ", ") + variant.title;
                Milestone(name + " offers " + titles);
                _offered = true;
            }
            const auto& levels = ai->Interactions()->interactionLevels;
            const int32_t level = ai->InteractionLevel();
            if (level < 0 || level >= levels.LengthOrZero() || !popup->Interactable()) return false;
            const auto& options = levels[level].options;
            int32_t choice = -1;
            for (int32_t i = 0; i < options.LengthOrZero() && choice < 0; ++i)
                if (options[i].premium == _meetPremium) choice = i;
            if (choice < 0) choice = 0;
            if (choice < static_cast<int32_t>(offered.size()) && TapCell(popup->options, choice)) {
                _chosen = offered[static_cast<size_t>(choice)].title;
                _chosenPremium = options[choice].premium;
            }
            return false;
        }
        if (!_chosen.empty()) return false;  // the choice is made: the interaction starts
        if (!ai->menuOpener || !ai->menuOpener->Enabled()) {
            if (ai->ReadyToDoInteraction() && !ai->HasCharaacterInteractionToDo()) {
                std::printf("autoplay: %s has nothing to offer\n", name.c_str());
                _met.insert(name);
                _meetingGuest = nullptr;
            }
            return false;  // the guest walks to its place or waits out its cooldown
        }
        WalkTowards(TalkPoint(*ai), 0.3f);
        return false;
    }

    /// The middle of the guest's talk area, where standing still opens its popup.
    static engine::Vector3 TalkPoint(const GuestAI& ai) {
        const auto box = ai.characterTrigger ? ai.characterTrigger.As<engine::BoxCollider>()
                                             : engine::Ref<engine::BoxCollider>();
        if (!box) return ai.GetTransform()->Position();
        return box->GetTransform()->TransformPoint(box->Center());
    }

    /// Steps beside the home entry, then onto it: entering the home area empty-handed welcomes
    /// the guest waiting there.
    void Welcome() {
        const auto manager = GuestManagerComponent::Get(_house.player);
        if (!manager) return;
        const engine::Vector3 entry = manager->HomeEnterPose().position;
        const engine::Vector3 beside = entry + engine::Vector3(3.0f, 0.0f, 0.0f);
        const engine::Vector3 target = _welcomeOutside ? entry : beside;
        const engine::Vector3 at = _house.chr->GetTransform()->Position();
        if ((Flat(target) - Flat(at)).Magnitude() <= 0.3f) _welcomeOutside = !_welcomeOutside;
        WalkTowards(target, 0.0f);
    }

    /// Closes the guest popup when it opened by itself (the player stood still in a guest's
    /// talk area on its way elsewhere).
    void CloseStrayGuestPopups() {
        if (!_house.Ready() || _meetingGuest) return;
        for (const auto& guest : AutoplayGuests(_house.player))
            if (const auto popup = OpenGuestPopup(*guest)) {
                if (TapButton(popup->closeButton))
                    std::printf("autoplay: closed %s's popup\n", GuestName(*guest).c_str());
                return;
            }
    }

    /// Stands still at the present box once it can be opened, then waits out the party; done
    /// when the party has ended (or the house has no box).
    bool Party() {
        if (!_house.Ready()) return false;
        using Present = PresentBoxSpawnerComponent::Data;
        const auto presents = AutoplayComponents<Present>(*_house.player);
        const std::shared_ptr<Present> present = presents.empty() ? nullptr : presents.back();
        if (!present || present->CurrentState() == Present::State::Ended ||
            present->PresentBoxOpenedBefore())
            return true;
        if (present->CurrentState() == Present::State::PartyReady && present->Box())
            WalkTowards(present->Box()->GetTransform()->Position(), 0.8f);
        return false;
    }

    /// Says whether the guide arrow points at the exit: all basic furniture is placed, or
    /// pieces wait for rooms that are still locked.
    bool CheckExitArrow() {
        if (!_house.Ready()) return false;
        const auto exit = HomeExitZone::HomeManager::Get(_house.player)->homeExitZone;
        const auto& arrow = _house.chr->arrowModule;
        const bool toExit =
            exit && arrow->Active() && arrow->TargetPos() == exit->GetTransform()->Position();
        if (toExit) {
            Milestone("all basic furniture placed, the arrow points to the exit");
            return true;
        }
        if (engine::Time::TimeSeconds() - _since < 1.0f) return false;
        int32_t total = 0;
        const int32_t placed = PlacedPieces(*_house.player, total);
        Milestone(engine::Format("{0} of {1} pieces placed, the others wait for locked rooms",
                                 placed, total));
        return true;
    }

    /// Walks into the exit zone; the house sends the player on from there (back to the house
    /// start while the street is not in the catalogue), so the entry shows as a jump away
    /// from the zone.
    bool WalkToExit() {
        if (_street.Ready()) return true;
        if (!_house.Ready()) return false;
        const auto exit = HomeExitZone::HomeManager::Get(_house.player)->homeExitZone;
        if (!exit) return false;
        const engine::Vector3 target = exit->GetTransform()->Position();
        const engine::Vector3 at = Flat(_house.chr->GetTransform()->Position());
        const bool jumped = _exitDistance < 2.5f && (at - _lastAt).Magnitude() > 1.0f;
        _exitDistance = (Flat(target) - at).Magnitude();
        _lastAt = at;
        if (jumped || _exitDistance < 0.5f) return true;
        WalkTowards(target, 0.0f);
        return false;
    }

    // ---- route finding

    std::shared_ptr<Zone> Accepting(const engine::Ref<CargoItem>& item) const {
        for (const auto& zone : AutoplayComponents<Zone>(*_house.player))
            if (zone->CanTakeCargo(item)) return zone;
        return nullptr;
    }

    /// The nearest point of the home area, a little inside it.
    engine::Vector3 HomePoint() const {
        const engine::Vector3 at = _house.chr->GetTransform()->Position();
        engine::Vector3 best = at;
        float nearest = INFINITY;
        for (const auto& home :
             engine::GameObject::FindGameObjectsWithTag(CharacterController::HomeAreaTag)) {
            const auto box = home->GetComponent<engine::BoxCollider>();
            if (!box || !home->ActiveInHierarchy()) continue;
            const auto t = home->GetTransform();
            engine::Vector3 local = t->InverseTransformPoint(at) - box->Center();
            const engine::Vector3 half = box->Size() * 0.4f;
            local.x = std::clamp(local.x, -half.x, half.x);
            local.z = std::clamp(local.z, -half.z, half.z);
            const engine::Vector3 point = t->TransformPoint(local + box->Center());
            const float d = (Flat(point) - Flat(at)).Magnitude();
            if (d < nearest) {
                nearest = d;
                best = point;
            }
        }
        return best;
    }

    /// Whether a placed piece of the house already has an upgrade (a run that goes on).
    bool UpgradeBoughtBefore() const {
        for (const auto& zone : AutoplayComponents<Zone>(*_house.player))
            for (int32_t i = 0; i < zone->UpgradeCount(); ++i)
                if (zone->IsUpgradeUnlocked(i)) return true;
        return false;
    }

    /// The first upgrade the wallet pays, of a placed piece other than the one the item-upgrade
    /// tutorial still teaches (its market gives that upgrade away).
    void ChooseUpgrade() {
        using Tutorial = ItemUpgradeTutorialComponent::Data;
        std::shared_ptr<Zone> taught;
        for (const auto& tutorial : AutoplayComponents<Tutorial>(*_house.player))
            if (tutorial->CurrentState() != Tutorial::State::Finished)
                taught = tutorial->DropZone();
        const int32_t cash = _house.chr->wallet->GetAmount(0);
        for (const auto& zone : AutoplayComponents<Zone>(*_house.player)) {
            if (!zone->IsUnlocked(-1) || !zone->DropZoneInstance() || zone == taught) continue;
            for (int32_t i = 0; i < zone->UpgradeCount(); ++i) {
                if (zone->IsUpgradeUnlocked(i)) continue;
                int32_t cost = 0, income = 0;
                zone->GetUpgradeMoney(i, cost, income);
                if (cost > 0 && cost <= cash) {
                    _upgradeZone = zone;
                    _upgradeIndex = i;
                    return;
                }
            }
        }
    }

    // ---- the fingers

    /// Steers towards `target` along the navigation mesh until within `near`.
    void WalkTowards(const engine::Vector3& target, float near) {
        const engine::Ref<CharacterController> chr = _house.Ready() ? _house.chr : _street.chr;
        if (!chr) return;
        const engine::Vector3 at = chr->GetTransform()->Position();
        if ((Flat(target) - Flat(at)).Magnitude() <= near) return;
        engine::Vector3 next = target;
        if (engine::NavMesh::CalculatePath(at, target, -1, _path) && _path.Corners().size() >= 2) {
            for (size_t i = 1; i < _path.Corners().size(); ++i) {
                next = _path.Corners()[i];
                if ((Flat(next) - Flat(at)).Magnitude() > 0.05f) break;
            }
        }
        engine::Vector3 direction = Flat(next - at);
        if (direction.Magnitude() < 1e-4f) return;
        direction = direction.Normalized();
        // Walking into the house's exit leaves the house: keep clear of it unless it is the goal.
        const auto exit = _house.Ready()
                              ? HomeExitZone::HomeManager::Get(_house.player)->homeExitZone
                              : engine::Ref<HomeExitZone>();
        if (exit && (Flat(exit->GetTransform()->Position()) - Flat(target)).Magnitude() > 0.5f) {
            const engine::Vector3 away = Flat(at - exit->GetTransform()->Position());
            const float clear = kExitClearance - away.Magnitude();
            if (clear > 0.0f && away.Magnitude() > 1e-4f)
                direction =
                    (direction + away.Normalized() * std::min(clear * 2.0f, 3.0f)).Normalized();
        }
        _steer = direction;
    }

    /// Presses, drags or lets go of the joystick so that the player walks along `_steer`,
    /// turned from the world into the house camera's view.
    void DriveStick() {
        const engine::Ref<Joystick> stick = _house.Ready()    ? _house.director->Controls()
                                            : _street.Ready() ? _street.root->Controls()
                                                              : nullptr;
        if (!stick || _steer.Magnitude() < 1e-4f) {
            if (_stickDown) engine::InputInjector::TouchUp(kStickFinger);
            _stickDown = false;
            return;
        }
        if (!_stickDown) {
            engine::InputInjector::TouchDown(kStickFinger, kStickPress);
            _stickDown = true;
            return;
        }
        if (!stick->Pressed()) {  // the press fell where the stick was not: try again
            engine::InputInjector::TouchUp(kStickFinger);
            _stickDown = false;
            return;
        }
        const engine::Ref<engine::Camera> seen =
            _house.Ready()
                ? (_house.director->Camera() ? _house.director->Camera()->CameraToUpdate()
                                             : engine::Ref<engine::Camera>())
                : (_street.root->Camera() ? _street.root->Camera()->CameraToUpdate()
                                          : engine::Ref<engine::Camera>());
        const auto view = seen ? seen->GetTransform() : engine::Ref<engine::Transform>();
        const engine::Quaternion flat = ACameraComponentData::FlattenRotation(
            view ? view->Rotation() : engine::Quaternion::Identity);
        const engine::Vector3 local = engine::Quaternion::Inverse(flat) * _steer;
        const auto canvas = stick->Canvas();
        const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
        const engine::Vector2 offset =
            engine::Vector2(local.x, local.z).Normalized() * stick->radius * scale;
        engine::InputInjector::TouchMove(kStickFinger, kStickPress + offset);
    }

    /// Taps the button of cell `index` of `cells` (a menu's options); true when the finger
    /// went down on it.
    bool TapCell(const UICollection<UIItem>& cells, int32_t index) {
        if (index < 0 || index >= cells.Count()) return false;
        const auto cell = cells[index];
        if (!cell || cell->buttons.LengthOrZero() == 0 || !cell->buttons[0]) return false;
        return TapButton(cell->buttons[0]->button);
    }
    /// Taps `button` where it shows, when it is interactable and nothing lies above it; true
    /// when the finger went down on it.
    bool TapButton(const engine::Ref<engine::Button>& button) {
        if (_stickDown || _tapLifted) return false;  // the stick lets go first; one tap a frame
        if (!button || !button->IsInteractable()) return false;
        const auto rect = button->GetComponent<engine::RectTransform>();
        if (!rect) return false;
        const engine::Vector2 point = ScreenCentre(*rect);
        if (!TopHitIsWithin(point, *button->GetTransform())) return false;
        engine::InputInjector::TouchDown(kTapFinger, point);
        _tapDown = true;
        return true;
    }
    /// Whether the first object under `point` is `target` or lies within it.
    bool TopHitIsWithin(const engine::Vector2& point, const engine::Transform& target) {
        const auto events = engine::EventSystem::Current();
        if (!events) return false;
        engine::PointerEventData data;
        data.position = point;
        _hits.clear();
        events->RaycastAll(data, _hits);
        if (_hits.empty() || !_hits.front().gameObject) return false;
        for (auto t = _hits.front().gameObject->GetTransform(); t; t = t->Parent())
            if (t.Get() == &target) return true;
        return false;
    }
    /// Lifts the tapping finger; false when it was not down.
    bool ReleaseTap() {
        if (!_tapDown) return false;
        engine::InputInjector::TouchUp(kTapFinger);
        _tapDown = false;
        return true;
    }

    std::vector<Step> _route;
    size_t _step = 0;
    std::string _last;
    float _since = 0.0f;
    AutoplayHouse _house;
    AutoplayStreet _street;
    bool _quiet = false;
    int32_t _idleCashFrom = -1;
    /// House 0's rank when the street was first seen; -1 before.
    int32_t _rankAtStart = -1;
    engine::Vector3 _steer;
    bool _stickDown = false;
    bool _tapDown = false;
    bool _tapLifted = false;
    engine::NavMeshPath _path;
    std::vector<engine::RaycastResult> _hits;
    float _exitDistance = INFINITY;
    engine::Vector3 _lastAt;
    engine::Ref<CargoItem> _opened;
    bool _carrying = false;
    engine::Ref<WalletItemDepositor> _collectFrom;
    int32_t _walletBefore = 0;
    int32_t _collectTarget = 0;
    std::shared_ptr<Zone> _upgradeZone;
    std::shared_ptr<RoomSpawnerComponent::Data> _unlocking;
    int32_t _upgradeIndex = 0;
    bool _upgradeByTutorial = false;
    std::map<std::string, bool> _guestEntered;
    std::set<std::string> _met;
    /// The guest being met; none outside the meeting.
    std::shared_ptr<Guest> _meetingGuest;
    bool _meetPremium = false;
    int32_t _doneBefore = 0;
    std::string _chosen;
    bool _chosenPremium = false;
    bool _offered = false;
    bool _welcomeOutside = false;
    int32_t _roomLevelBefore = -1;
    std::string _roomUpgradeHow;
};

Autoplay::Autoplay() : _script(std::make_unique<Script>()) {}
Autoplay::~Autoplay() = default;

void Autoplay::BeforeFrame() { _script->BeforeFrame(); }
bool Autoplay::Finished() const { return _script->Finished(); }
const std::string& Autoplay::LastMilestone() const { return _script->LastMilestone(); }

std::string Autoplay::StateDump() {
    std::string dump;
    const auto centimetres = [](float v) { return std::to_string(std::lround(v * 100.0f)); };
    const AutoplayHouse house = FindAutoplayHouse();
    const AutoplayStreet street = house.chr ? AutoplayStreet() : FindAutoplayStreet();
    const engine::Ref<CharacterController> chr = house.chr ? house.chr : street.chr;
    if (chr) {
        const engine::Vector3 at = chr->GetTransform()->Position();
        dump += "player " + centimetres(at.x) + " " + centimetres(at.y) + " " + centimetres(at.z) +
                "\n";
        if (chr->wallet) dump += "wallet " + std::to_string(chr->wallet->GetAmount(0)) + "\n";
    }
    if (house.player) {
        for (const auto& zone : AutoplayComponents<Zone>(*house.player))
            dump +=
                "zone " + zone->SaveKey() + " " + std::to_string(zone->Mask().SaveValue()) + "\n";
        if (const auto progress = CargoLevel::Progress(*house.player))
            for (const auto& line : progress->SortedRecordLines()) dump += line + "\n";
    } else if (street.player) {
        for (const auto& point : OutCashPointComponent::Manager::Get(street.player)->Points())
            dump += "house " + std::to_string(point.value->levelID.Level()) + " rank " +
                    std::to_string(point.value->Rank()) + "\n";
        if (const auto progress = CargoLevel::Progress(*street.player))
            for (const auto& line : progress->SortedRecordLines()) dump += line + "\n";
    }
    dump += "stacks " + std::to_string(MoneyOnStacks()) + "\n";
    return dump;
}

uint64_t Autoplay::Hash(const std::string& text) {
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

void Autoplay::Report() const {
    const AutoplayHouse house = FindAutoplayHouse();
    const AutoplayStreet street = house.chr ? AutoplayStreet() : FindAutoplayStreet();
    const engine::Ref<CharacterController> chr = house.chr ? house.chr : street.chr;
    int32_t total = 0;
    const int32_t placed = house.player ? PlacedPieces(*house.player, total) : 0;
    std::printf(
        "autoplay: %s after '%s': %d of %d pieces placed, wallet %d, %d money on the stacks\n",
        Finished() ? "finished" : "stopped",
        LastMilestone().empty() ? "(none)" : LastMilestone().c_str(), placed, total,
        chr && chr->wallet ? chr->wallet->GetAmount(0) : 0, MoneyOnStacks());
    std::printf("autoplay: state hash %016llx\n",
                static_cast<unsigned long long>(Hash(StateDump())));
}
