/*
 * Polls a running cargo house for changes and prints them, and prints its closing state on
 * request. The watcher's Update compares each director, guest and room stack with what it
 * remembered from an earlier frame and says a line when they differ. The cargo man's drops come
 * through an event instead, subscribed once per man. The memory is keyed by object address and
 * lives in the watcher. ReportCargoHouse shares the name helpers but not that memory: it reads the
 * level afresh, so it works without a watcher.
 */
#include "app/cargo_sample.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "app/sample_boot.h"
#include "engine/core/game_object.h"
#include "engine/core/text_format.h"
#include "engine/core/transform.h"
#include "game/cargo/box_drop_zone.h"
#include "game/cargo/cargo_man.h"
#include "game/director/camera_and_controls_manager.h"
#include "game/director/home_exit_zone.h"
#include "game/guests/guest_manager_component.h"
#include "game/party/present_box_spawner_component.h"
#include "game/player/character_controller.h"
#include "game/rooms/room_script.h"

REFLECT_DEFINE(CargoHouseWatcher)

namespace {

/// The level players' rooms that carry a room behaviour.
template <class F>
void ForEachRoom(const LevelPlayer& player, F&& f) {
    // Rooms without a behaviour are passed over here, so the callbacks may use Room() without
    // testing it.
    auto rooms = player.AllComponentsOfType<RoomSpawnerComponent::Data>();
    while (rooms.MoveNext())
        if (rooms.Current()->Room()) f(*rooms.Current());
}

/// Boxes lying still within the area's floor, seen from above.
int32_t BoxesAtRest(const BoxDropZone& area) {
    const auto& floor = area.Floor();
    int32_t still = 0;
    for (const auto& box : area.Boxes()) {
        if (!box || !floor) continue;
        // The position is taken into the floor's own space, so a rotated or scaled floor still
        // compares with its plain Size. Subtracting Center makes the range symmetric: with
        // Size().x of 4, a local x from -2 to 2 counts, edges included. Height is left out, so
        // boxes piled on others count too.
        const engine::Vector3 local =
            floor->GetTransform()->InverseTransformPoint(box->GetTransform()->Position()) -
            floor->Center();
        const bool inside = std::abs(local.x) <= floor->Size().x * 0.5f &&
                            std::abs(local.z) <= floor->Size().z * 0.5f;
        // A box without a body does not count. The threshold lets slight physics jitter pass as
        // still: a speed of 0.04 rests, 0.06 does not.
        const bool resting = box->Body() && box->Body()->Velocity().Magnitude() < 0.05f;
        still += inside && resting ? 1 : 0;
    }
    return still;
}

const char* DirectorPhaseName(
    GameComponentIdleShopping::Data::CameraAndControlsManager::Phase phase) {
    using Phase = GameComponentIdleShopping::Data::CameraAndControlsManager::Phase;
    switch (phase) {
        case Phase::Opening:
            return "opening";
        case Phase::CargoManWatch:
            return "watches the cargo man";
        case Phase::RoomShow:
            return "shows the room of the opened item";
        case Phase::Standard:
            return "follows the player, the joystick steers";
    }
    return "?";
}

// Indexes the names by state number, so their order must match the numbering of the tutorial's
// states. SayDirector passes 5 for a finished tutorial, which lies past the table.
const char* DirectorArrowName(int32_t state) {
    static const char* const names[] = {"none", "points at the box area", "points at the drop zone",
                                        "waits for the placement", "points at the room's money"};
    return state >= 0 && state < 5 ? names[state] : "finished";
}

/// Says each change of the director's camera routine, arrow tutorial and exit pointing.
void SayDirector(const GameComponentIdleShopping::Data& director, std::array<int32_t, 3>& said) {
    const auto& cameras = director.CameraAndControls();
    const auto& character = director.GetController();
    // The slots of `said` hold the last phase, the last arrow state and whether the exit pointing
    // is on. Until both objects exist nothing is stored, so the first phase is still said later.
    if (!cameras || !character) return;
    const auto phase = static_cast<int32_t>(cameras->CurrentPhase());
    if (phase != said[0]) {
        said[0] = phase;
        Say(std::string("director: the camera ") + DirectorPhaseName(cameras->CurrentPhase()));
    }
    const auto& arrow = cameras->ArrowTutorial();
    // Folds a missing tutorial (-1), a finished one (5) and the running states into one number, so
    // that a single comparison spots a change.
    const int32_t state = !arrow                ? -1
                          : arrow->IsFinished() ? 5
                                                : static_cast<int32_t>(arrow->CurrentState());
    // States of 0 and below are neither said nor stored. A tutorial going 2, 0, 2 says its line
    // once, since said[1] still holds 2.
    if (state != said[1] && state > 0) {
        said[1] = state;
        Say(std::string("director: the arrow tutorial ") + DirectorArrowName(state));
    }
    const auto exit = HomeExitZone::HomeManager::Get(director.Player())->homeExitZone;
    const bool toExit = exit && character->arrowModule->Active() &&
                        character->arrowModule->TargetPos() == exit->GetTransform()->Position();
    if (toExit != (said[2] == 1)) {
        // Switching off is stored without a line, so that a later return to the exit is announced
        // again.
        said[2] = toExit ? 1 : 0;
        if (toExit) Say("director: all basic furniture placed, the arrow points to the exit");
    }
}

const char* GuestStateName(GuestSpawnerComponent::Data::State state) {
    using State = GuestSpawnerComponent::Data::State;
    switch (state) {
        case State::NotEntered:
            return "not come yet";
        case State::WaitingForCargoCount:
            return "waits at the waiting point";
        case State::WaitingToEnter:
            return "walks to the home entry";
        case State::Entered:
            return "lives in the house";
    }
    return "?";
}

std::string GuestName(const GuestSpawnerComponent::Data& guest) {
    return guest.Guest && guest.Guest->Interactions() ? guest.Guest->Interactions()->displayName
                                                      : std::string("?");
}

/// Says each change of a guest's state, with the waiting point's label while it waits there.
void SayGuests(const GuestManagerComponent::Data& manager, std::map<const void*, int32_t>& said) {
    for (const auto& guest : manager.Guests()) {
        const auto state = static_cast<int32_t>(guest->CurrentState());
        // emplace leaves an existing entry alone. `added` is needed because a new guest's stored
        // state already equals the current one, yet its first state must be said.
        const auto [seen, added] = said.emplace(guest.get(), state);
        if (!added && seen->second == state) continue;
        seen->second = state;
        std::string line =
            "guest '" + GuestName(*guest) + "': " + GuestStateName(guest->CurrentState());
        const auto point = manager.GuestWaitingPoint();
        if (guest->CurrentState() == GuestSpawnerComponent::Data::State::WaitingForCargoCount &&
            point && point->IsLabelShown())
            line += ", its label reads " + point->LabelText();
        Say(line);
    }
}

}  // namespace

void CargoHouseWatcher::Update() {
    for (const auto& man : engine::Object::FindObjectsOfType<CargoMan>()) {
        // Without this test the handler would be added again on each frame and one drop would
        // print many times.
        if (!_men.insert(man.Get()).second) continue;
        man->onBoxesDropped += [](engine::Ref<CargoMan> dropped) {
            Say(engine::Format("cargo man: trip {0} dropped {1} boxes", dropped->TripCount(),
                               dropped->LastLoad()));
        };
    }
    for (const auto& player : engine::Object::FindObjectsOfType<LevelPlayer>()) {
        // The start values apply only to a new director: -1 stands for nothing said yet, 0 for an
        // arrow not pointing to the exit.
        if (const auto director = GameComponentIdleShopping::Get(player))
            SayDirector(*director,
                        _directors.try_emplace(director.get(), std::array<int32_t, 3>{-1, -1, 0})
                            .first->second);
        if (const auto guests = GuestManagerComponent::Get(player))
            if (guests->IsInitialized()) SayGuests(*guests, _guests);
        ForEachRoom(*player, [&](const RoomSpawnerComponent::Data& room) {
            const auto& updater = room.Room()->upgradeModule->incomeUpdater;
            if (!updater || !updater->stack) return;
            const int32_t total = updater->stack->GetTotalMoney();
            // The first sight of a stack is only a baseline: money already on it is told as kept,
            // not as income. Later a rise is the income, so going from 20 to 35 says 15 paid.
            const auto [seen, added] = _stacks.emplace(updater.Get(), total);
            int32_t& last = seen->second;
            if (added && total > 0)
                Say(engine::Format("room '{0}': {1} money kept on its stack", room.name, total));
            else if (total > last)
                Say(engine::Format("room '{0}': income of {1} paid, its stack holds {2}", room.name,
                                   total - last, total));
            // Stored after a fall too. When a stack of 35 is emptied, `last` drops to 0 without a
            // line, and the next 15 is then said as income instead of staying hidden below the old
            // mark.
            last = total;
        });
    }
}

// Each call makes a separate watcher with its own memory, so a second call would print the changes
// twice.
void WatchCargoHouses() {
    engine::GameObject::Create("cargo house watcher")->AddComponent<CargoHouseWatcher>();
}

void ReportCargoHouse(LevelPlayer& player) {
    const auto areas = BoxDropZone::Manager::Get(engine::Ref<LevelPlayer>(&player));
    for (const auto& area : areas->Areas()) {
        if (!area) continue;
        std::printf("box area '%s' (%s): %d boxes, %d at rest inside it\n",
                    area->GetGameObject()->Name().c_str(), CargoTypeName(area->cargoType),
                    area->BoxCount(), BoxesAtRest(*area));
    }
    ForEachRoom(player, [](const RoomSpawnerComponent::Data& room) {
        const auto& updater = room.Room()->upgradeModule->incomeUpdater;
        // The texts made by Format are temporaries that live until printf returns, long enough for
        // their c_str(). A room without an income updater prints 0 and a dash.
        std::printf("room '%s': %s, %d money every %s s, %d on its stack\n", room.name.c_str(),
                    room.IsUnlocked() ? "unlocked" : "locked", updater ? updater->IncomeAmount : 0,
                    updater ? engine::Format("{0}", updater->IncomeCooldown()).c_str() : "-",
                    updater && updater->stack ? updater->stack->GetTotalMoney() : 0);
    });
    if (const auto guests = GuestManagerComponent::Get(engine::Ref<LevelPlayer>(&player))) {
        for (const auto& guest : guests->Guests()) {
            const auto& ai = guest->Guest;
            std::printf("guest '%s': %s, interaction level %d, %d interactions done, offers %s\n",
                        GuestName(*guest).c_str(), GuestStateName(guest->CurrentState()),
                        guest->InteractionLevel(), guest->DoneInteractionCount(),
                        ai && ai->HasCharaacterInteractionToDo()
                            ? engine::Format("level {0}", ai->InteractionLevel()).c_str()
                            : "nothing");
        }
        std::printf("guests: %d of %d welcomed\n", guests->InvitedGuestCount(),
                    static_cast<int32_t>(guests->Guests().size()));
    }
    auto boxes = player.AllComponentsOfType<PresentBoxSpawnerComponent::Data>();
    while (boxes.MoveNext()) {
        const auto& box = *boxes.Current();
        const auto& counter = box.Box() ? box.Box()->uiManager->cargoCountText : nullptr;
        // A present box that has no instance prints as hidden, and one without a counter or with
        // an empty text gets a dash.
        std::printf(
            "present box: %s, %s, furniture counter %s\n",
            std::string(engine::TypeOf<PresentBoxSpawnerComponent::Data::State>().EnumName(
                            static_cast<int64_t>(box.CurrentState())))
                .c_str(),
            box.Instance() && box.Instance()->GetGameObject()->ActiveSelf() ? "shown" : "hidden",
            counter && !counter->GetText().empty() ? counter->GetText().c_str() : "-");
    }
    const auto director = GameComponentIdleShopping::Get(engine::Ref<LevelPlayer>(&player));
    // This part stands last because it may end the report: without a director or controller there
    // is no player position to read, and the parts above are already printed.
    if (!director || !director->GetController()) return;
    const engine::Vector3 at = director->GetController()->GetTransform()->Position();
    const auto& cargo = director->CargoEvents();
    std::printf("director: player at (%s, %s, %s), %d furniture placed in all, arrow tutorial %s\n",
                engine::Format("{0}", at.x).c_str(), engine::Format("{0}", at.y).c_str(),
                engine::Format("{0}", at.z).c_str(), cargo ? cargo->Count() : 0,
                director->IsArrowTutorialFinished() ? "finished" : "running");
}
