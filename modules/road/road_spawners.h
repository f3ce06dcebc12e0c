// What level components place on a road: one object template at one road address (handing it
// its tracker when it is a road element), several objects along one piece (optionally handed as
// 2D bodies to a movement module), and a tester that drives a marker along the road.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/array.h"
#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "foundation/timing/routine_manager.h"
#include "level/components/component_support.h"
#include "level/components/movement_components.h"
#include "level/runtime/prefab_spawner_component.h"
#include "modules/road/road_generator.h"
#include "modules/road/road_tracker.h"

/// Places its template at an authored road address, offset by its own pose; the instance's
/// road element learns its tracker. It starts after its generator.
class RoadElementPrefabSpawnerComponent
    : public ComponentDefinition<RoadElementPrefabSpawnerComponent> {
public:
    class Data : public PrefabSpawnerComponent::Data {
    public:
        RoadElementData roadElementData;

        /// The generator: the level starts it first.
        ElementReference Parent() const override { return roadElementData.roadGenerator; }
        /// The road pose at the authored address.
        engine::Pose CalculateAnchorPose(const InitArgs& initArgs) const;
        /// Places the instance on the road, activates it, hands a road element its tracker and
        /// starts the instance's extension behaviour.
        void Start(const InitArgs& initData) override;

        LEVEL_COMPONENT(RoadElementPrefabSpawnerComponent, PrefabSpawnerComponent::Data,
                        roadElementData)
    };
};

/// What the components placed along a road piece share.
class BaseRoadElementComponent : public ComponentDefinition<BaseRoadElementComponent> {
public:
    class Data : public LinkedComponent, public IRotationOwner {
    public:
        engine::Quaternion rotation = engine::Quaternion::Identity;
        /// The road item under which the placed objects end up.
        int32_t parentIndex = 0;
        ElementReference roadGenerator;

        void Start(const InitArgs& initData) override {}
        engine::Quaternion Rotation() const override { return rotation; }
        void SetRotation(const engine::Quaternion& value) override { rotation = value; }

        LEVEL_COMPONENT(BaseRoadElementComponent, BaseComponent, rotation, parentIndex,
                        roadGenerator)
    };
};

/// Places an instance of a template for each of its objects, hidden until spawned (at once, one
/// by one after a cooldown, or on input), and moves them under their road piece one physics
/// step after the start. With a movement module (the answer of output 0) each spawned body joins
/// it at a spread time. Connection maps give the instances' outputs to the spawner's targets, or
/// gather them: an input n mapped with `all` fires the spawner's own output n once every wired
/// object has reported.
class RoadPieceMultiplePrefabSpawnerComponent
    : public ComponentDefinition<RoadPieceMultiplePrefabSpawnerComponent> {
public:
    using ObjectReference = MultiplePrefabSpawnerComponent::ObjectReference;
    using SpawnModule = MultiplePrefabSpawnerComponent::SpawnModule;
    using ConnectionMap = MultiplePrefabSpawnerComponent::ConnectionMap;

    class Data : public BaseRoadElementComponent::Data {
    public:
        engine::Array<ObjectReference> objects;
        engine::Array<engine::Ref<engine::Component>> prefabReferences;
        bool autoSpawn = true;
        SpawnModule spawnModule;
        float autoMovementOffsetTime = 1.0f;
        bool movementTimesRelativeToTheFirst = true;
        engine::Array<ConnectionMap> componentConnections;

        void Start(const InitArgs& initData) override;
        /// Instantiates object `index`, hidden, and wires its outputs.
        void Init(int32_t index);
        /// Starts spawning (once).
        void StartSpawnRoutine();
        /// Spawns object `index` (once).
        void Spawn(int32_t index);
        /// 0 starts spawning; 1 spawns the float's object (another type is refused with a logged
        /// error); n of 2 or more is one report on slot n (ignored while nothing was wired with
        /// `all`). Answers 0.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
        /// The first map whose slot is `output`; -1 for none.
        int32_t IndexOfComponentConnection(int32_t output) const;
        const std::shared_ptr<IMovementModule>& MovementModule() const { return _movementModule; }

        LEVEL_COMPONENT(RoadPieceMultiplePrefabSpawnerComponent, BaseRoadElementComponent::Data,
                        SERIALIZED(_connections), objects, prefabReferences, autoSpawn, spawnModule,
                        autoMovementOffsetTime, movementTimesRelativeToTheFirst,
                        componentConnections)

    private:
        void WireOutputs(int32_t picked, ILogicComponent& instance);
        void SpawnUpdate(float time, const engine::Any& data);
        void DelayedStart(bool complete, engine::Any data);
        void Report(int32_t slot, const engine::Any& parameter);

        bool _spawnStarted = false;
        InitArgs _initArgs;
        std::shared_ptr<IMovementModule> _movementModule;
        RoutineManager::Routine _spawnRoutine;
        int32_t _elementToSpawn = 0;
        int32_t _object0Id = 0;
        engine::Array<int32_t> _eventCounts = nullptr;
    };
};

/// A test component: takes a tracker from output 0 (a generator's input 1) and drives a marker
/// object 5 above it, 10 units a second and 10 more at each press of the first pointer button.
class TrackerTesterComponent : public ComponentDefinition<TrackerTesterComponent> {
public:
    class Data : public LinkedComponent {
    public:
        void Start(const InitArgs& initData) override;
        const RoadTracker& Tracker() const { return _tracker; }
        const engine::Ref<engine::Transform>& Marker() const { return _test; }

        LEVEL_COMPONENT(TrackerTesterComponent, BaseComponent, SERIALIZED(_connections))

    private:
        void Step(float time, const engine::Any& data);

        engine::Ref<LevelPlayer> _player;
        RoadTracker _tracker;
        engine::Ref<engine::Transform> _test;
    };
};
