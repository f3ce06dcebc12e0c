// PresentBoxSpawnerComponent: the finale of a house. It places the present box, shows it once
// enough normal furniture is placed, makes it openable when the last normal piece is in and,
// when the player opens it, gathers the player and every guest in the house around it to dance.
// Once everyone dances, the interaction camera frames the box for the party's length; then the
// house counts as finished (the director points at the exit and reports success). The opening
// is saved per house, so the party happens once.
//
// The party never holds the house back: a dancer whose dance never starts (cleared before it
// began) counts as started, a guest that cannot reach its place dances where its walk ended,
// and after the box's gather time limit the party starts without whoever is still missing.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/reflect/reflect.h"
#include "foundation/timing/routine_manager.h"
#include "game/guests/guest_manager_component.h"
#include "game/party/ending_manager.h"
#include "game/party/present_box.h"
#include "level/components/component_support.h"
#include "level/runtime/prefab_spawner_component.h"

class CargoTracker;

class PresentBoxSpawnerComponent : public ComponentDefinition<PresentBoxSpawnerComponent> {
public:
    class Data : public PrefabSpawnerComponent::Data {
    public:
        /// The finale's progress.
        enum class State : int32_t {
            Invisible = 0,
            Visible = 1,
            PartyReady = 2,
            Gathering = 3,
            Partying = 4,
            Ended = 5,
        };

        /// The saved flag's key without the level: "present_box" + the level identifier.
        static constexpr const char* c_saveKeyPrefix = "present_box";

        /// Placed normal pieces needed before the box shows.
        GuestSpawnerComponent::Data::ActionTime spawnTime;

        std::shared_ptr<LogicConnections> Connections() const override { return _connections; }
        void SetConnections(std::shared_ptr<LogicConnections> connections) override {
            _connections = std::move(connections);
        }

        /// Places the box hidden and listens to its opening; the supply's tracker, the
        /// registration with the supply and the guests are taken at the next frame.
        /// InvalidOperationException when the template carries no present box.
        void Start(const InitArgs& initData) override;
        /// Keeps `tracker`, updates the box and follows the tracker's counts.
        void Initialize(CargoTracker* tracker);
        /// Moves the finale on as far as the placed furniture allows.
        void UpdatePresentBox();
        /// The placed normal pieces; 0 before the tracker is known.
        int32_t GetPlacedCargoCount() const;
        /// Shows or hides the box.
        void SetVisible(bool visible);
        /// Whether this house's box was opened and its party ended (the saved flag).
        bool PresentBoxOpenedBefore() const;
        /// Writes the saved flag and asks for a save.
        void SetPresentBoxOpenedBefore(bool opened);

        void OnGuestEntered();
        void LeftCargoCountChanged(CargoTracker* tracker);
        /// The party starts when the box was ready; any other opening is ignored.
        void OnPresentBoxOpened(engine::Ref<CharacterController> character);
        /// Every dancer started: the party runs for the box's party duration.
        void EveryOneStartedDancing();
        /// The end of the party: the dances end, the box closes and hides, the flag is saved
        /// and the director finishes the house.
        void PartyEnded(bool complete, engine::Any data);

        State CurrentState() const { return _currentState; }
        const std::string& SaveKey() const { return _saveKey; }
        const engine::Ref<PresentBox>& Box() const { return _presentBox; }
        const std::shared_ptr<EndingManager>& Ending() const { return _endingManager; }

        LEVEL_COMPONENT(PresentBoxSpawnerComponent, PrefabSpawnerComponent::Data, spawnTime,
                        SERIALIZED(_connections))

    private:
        void DelayedStart(bool complete, engine::Any data);
        void GatherTimeUp(bool complete, engine::Any data);
        /// Queues the party of one guest; false when the guest is not in the house.
        bool InviteGuest(const std::shared_ptr<IPartyGuest>& guest);
        void RefreshGuestCounter();
        /// The level's guest manager, looked up until there is one.
        IPartyGuestManager* GuestManager();
        void StopListening();
        engine::Vector3 BoxPosition() const;

        std::shared_ptr<LogicConnections> _connections = std::make_shared<LogicConnections>();
        engine::Ref<BaseLevelPlayer<void>> _player;
        std::shared_ptr<ComponentDictionary> _components;
        engine::Ref<PresentBox> _presentBox;
        std::shared_ptr<CargoTracker> _cargoTracker;
        std::shared_ptr<IPartyGuestManager> _guestManager;
        std::string _saveKey;
        State _currentState = State::Invisible;
        std::shared_ptr<EndingManager> _endingManager;
        bool _listensToTracker = false;
        bool _listensToGuests = false;
        RoutineManager::Routine _gatherLimit;
        int32_t _startKey = 0;
    };
};

REFLECT_ENUM(PresentBoxSpawnerComponent::Data::State, Invisible, Visible, PartyReady, Gathering,
             Partying, Ended)
