/*
 * Puts objects on a road and brings them to life. One spawner places a single prefab at a pose
 * found by a road tracker and hands that tracker to the prefab if it is a road element. The other
 * creates its whole set of objects inactive at Start, hangs them under one road piece in a later
 * routine step, and activates them on a timer or on request. It can also gather the outputs of its
 * objects into one event of its own. The last component moves a test cube along a tracker.
 */
#include "modules/road/road_spawners.h"

#include <string>

#include "engine/assets/instantiate.h"
#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/physics2d/rigidbody2d.h"

LEVEL_COMPONENT_DEFINE(RoadElementPrefabSpawnerComponent)
LEVEL_COMPONENT_DEFINE(BaseRoadElementComponent)
LEVEL_COMPONENT_DEFINE(RoadPieceMultiplePrefabSpawnerComponent)
LEVEL_COMPONENT_DEFINE(TrackerTesterComponent)

using engine::Pose;
using engine::Ref;
using engine::Vector3;

namespace {

/// The tracker that every road-element spawner uses to find its anchor.
RoadTracker& RoadAnchorScratch() {
    // Shared to avoid a new tracker for each static prefab. Its state lasts only until the next
    // use, so callers take the pose out at once and keep no reference.
    static RoadTracker tracker;
    return tracker;
}

}  // namespace

// ---- RoadElementPrefabSpawnerComponent ---------------------------------------------------------

Pose RoadElementPrefabSpawnerComponent::Data::CalculateAnchorPose(const InitArgs& initArgs) const {
    RoadTracker& tracker = RoadAnchorScratch();
    // Sets the shared tracker for this spawner's road data, whatever the last user left in it.
    roadElementData.UpdateTracker(initArgs, tracker);
    return tracker.Current();
}

void RoadElementPrefabSpawnerComponent::Data::Start(const InitArgs& initData) {
    const Ref<engine::Transform> parent = initData.player->GetTransform();
    const Ref<engine::Component> instance =
        engine::Instantiate(res, parent, false).As<engine::Component>();
    const Ref<engine::GameObject> object = instance->GetGameObject();
    // The object stays off while it is placed, so that its behaviours are enabled with the final
    // transform.
    object->SetActive(false);
    _instance = instance->GetTransform();
    const Ref<IRoadElement> element = object->GetComponent<IRoadElement>();
    RoadTracker tracker;
    Pose anchor;
    if (element) {
        // A road element is handed its tracker, so it gets one made for it; the shared one would
        // be moved by the next spawner. Other prefabs need just the pose.
        tracker = roadElementData.CreateTracker(initData);
        anchor = tracker.Current();
    } else {
        anchor = CalculateAnchorPose(initData);
    }
    const Pose offset(position, _rotation);
    // The offset is read in the anchor's frame: (0, 2, 0) on an unrotated anchor at (0, 0, 10)
    // gives (0, 2, 10), and on a tilted road it follows the tilt.
    const Pose placed = offset.GetTransformedBy(anchor);
    _instance->SetLocalPosition(placed.position);
    _instance->SetLocalRotation(placed.rotation);
    _instance->SetLocalScale(_scale);
    object->SetActive(true);
    // The element gets the bare offset, not the placed pose, because the tracker already carries
    // the anchor. The extension starts last and so finds the tracker set.
    if (element) element->SetTracker(initData.player, tracker, offset);
    if (auto extension = object->GetComponent<IComponentExtension>()) extension->Start(initData);
}

// ---- RoadPieceMultiplePrefabSpawnerComponent ---------------------------------------------------

void RoadPieceMultiplePrefabSpawnerComponent::Data::Start(const InitArgs& initData) {
    BaseRoadElementComponent::Data::Start(initData);
    _initArgs = initData;
    // The move under the road piece is put off to a routine action, as the piece instances exist
    // only once the road is built. DelayedStart also reads `_components`, set just below, so the
    // action must not run inside this call.
    initData.player->FixedRoutineManager().DoAction(
        BindComponent<RoutineManager::RoutineFinish>(this, &Data::DelayedStart));
    _components = initData.components;
    if (_connections) {
        std::shared_ptr<IMovementModule> module;
        // Output 0 asks for a movement module. Without an answer the objects are activated but not
        // moved by this spawner.
        if (Fire(0).TryGet(module)) _movementModule = module;
    }
    // The instances must exist before the spawn routine starts, because Spawn uses them without a
    // check.
    for (int32_t i = 0; i < objects.LengthOrZero(); ++i) Init(i);
    if (autoSpawn) StartSpawnRoutine();
}

void RoadPieceMultiplePrefabSpawnerComponent::Data::Init(int32_t index) {
    ObjectReference& object = objects[index];
    const Pose placed =
        Pose(object.position, object.rotation).GetTransformedBy({position, rotation});
    int32_t picked = 0;
    // `picked` is the index of the chosen prefab; WireOutputs uses it to select the connection
    // maps meant for that prefab.
    const Ref<engine::Component> source = object.PickComponent(prefabReferences, picked);
    const Ref<engine::Component> instance =
        engine::Instantiate(source, _initArgs.parentTr, false).As<engine::Component>();
    const Ref<engine::Transform> transform = instance->GetTransform();
    // Dividing cancels the parent's scale: a placed x of 4 under a parent scaled by 2 is stored as
    // 2 and shows as 4 again.
    transform->SetLocalPosition(PrefabSpawnerComponent::BaseData::Divide(
        placed.position, _initArgs.parentTr->LocalScale()));
    transform->SetLocalRotation(placed.rotation);
    instance->GetGameObject()->SetActive(false);
    object.instance = instance;
    if (auto* extension = dynamic_cast<IComponentExtension*>(instance.Get()))
        extension->Start(_initArgs);
    if (auto* logic = dynamic_cast<ILogicComponent*>(instance.Get()))
        if (_connections && componentConnections.LengthOrZero() > 0) WireOutputs(picked, *logic);
}

void RoadPieceMultiplePrefabSpawnerComponent::Data::WireOutputs(int32_t picked,
                                                                ILogicComponent& instance) {
    for (int32_t m = 0; m < componentConnections.Length(); ++m) {
        const ConnectionMap& map = componentConnections[m];
        // A map applies only to instances of its own prefab, and only if something is linked to
        // the spawner's slot.
        if (map.componentIndex != picked || LinkCount(map.slotId) == 0) continue;
        if (!instance.Connections()) instance.SetConnections(std::make_shared<LogicConnections>());
        const std::shared_ptr<LogicConnections> links = instance.Connections();
        if (map.all) {
            // Created with the first gathered connection, so a null array tells Report that
            // nothing was wired.
            if (_eventCounts.IsNull())
                _eventCounts = engine::Array<int32_t>(componentConnections.Length());
            // The instance's output is led back to this spawner's input `slotId`, which
            // HandleInput passes to Report. That works for slots from 2 up, since inputs 0 and 1
            // are spawn commands.
            ++_eventCounts[m];
            (void)links->AddConnection(
                {map.slotId, map.componentOutputId, ElementReference{_initArgs.componentId}});
        } else {
            // Without gathering, the instance is linked straight to each target of the spawner's
            // slot, so every object raises the event by itself and the spawner takes no part.
            for (auto spawnerLinks = _connections->GetConnections(map.slotId);
                 spawnerLinks.MoveNext();) {
                const LogicConnection& link = spawnerLinks.Current();
                (void)links->AddConnection({link.input, map.componentOutputId, link.target});
            }
        }
    }
}

void RoadPieceMultiplePrefabSpawnerComponent::Data::DelayedStart(bool complete, engine::Any) {
    // A routine that was cut short leaves the objects under their first parent.
    if (!complete) return;
    const auto generator =
        std::dynamic_pointer_cast<RoadGeneratorComponent::Data>(_components->At(roadGenerator));
    if (!generator)
        throw engine::InvalidCastException("The component " + std::to_string(roadGenerator.id) +
                                           " is not a road generator.");
    if (parentIndex < 0 || parentIndex >= generator->items.LengthOrZero())
        throw engine::ArgumentOutOfRangeException(
            "There is no road piece " + std::to_string(parentIndex) + " to place objects on.");
    // The piece instance is filled in by EnsureRoad, so the generator must have built its road by
    // now.
    const Ref<engine::Transform> piece = generator->items[parentIndex].instance->GetTransform();
    // `false` keeps the local position and rotation, so what was measured from the first parent is
    // now measured from the piece.
    for (int32_t i = 0; i < objects.LengthOrZero(); ++i)
        if (objects[i].instance) objects[i].instance->GetTransform()->SetParent(piece, false);
}

void RoadPieceMultiplePrefabSpawnerComponent::Data::StartSpawnRoutine() {
    // Both `autoSpawn` and input 0 lead here. The flag is never cleared, so a second request does
    // nothing, even after the routine has ended.
    if (_spawnStarted) return;
    _spawnStarted = true;
    if (!_spawnRoutine.IsFinished()) return;
    _spawnRoutine = _initArgs.player->FixedRoutineManager().DoRoutine(
        BindComponent<RoutineManager::RoutineUpdate>(this, &Data::SpawnUpdate), -1.0f);
}

void RoadPieceMultiplePrefabSpawnerComponent::Data::SpawnUpdate(float time, const engine::Any&) {
    const int32_t count = objects.LengthOrZero();
    // Without a cooldown the whole set appears in the first update.
    if (spawnModule.spawnCooldown <= 0.0f) {
        for (int32_t i = 0; i < count; ++i) Spawn(i);
        _spawnRoutine.Stop();
        return;
    }
    // With a cooldown of 0.5, object 0 is due at 0, object 1 at 0.5 and object 2 at 1. At most one
    // is spawned per update, so after a long step the late ones follow in the next updates.
    if (_elementToSpawn < count && time >= spawnModule.spawnCooldown * _elementToSpawn)
        Spawn(_elementToSpawn++);
    if (_elementToSpawn >= count) _spawnRoutine.Stop();
}

void RoadPieceMultiplePrefabSpawnerComponent::Data::Spawn(int32_t index) {
    ObjectReference& object = objects[index];
    // An object may be requested through input 1 before the routine reaches it. The flag keeps it
    // from being added to the movement module twice.
    if (object.spawned) return;
    object.spawned = true;
    object.instance->GetGameObject()->SetActive(true);
    if (!_movementModule) return;
    const int32_t count = objects.Length();
    // The automatic offset spreads the set evenly: with a time of 1 and 4 objects, index 1 gets
    // 0.25 on top of its own offset. The casts keep the division from being cut to whole numbers.
    float t = object.movementOffset +
              autoMovementOffsetTime * static_cast<float>(index) / static_cast<float>(count);
    // Adds how far the first object has moved by now, so the spacing holds for objects spawned
    // later. It relies on `_object0Id`, so object 0 has to be spawned before the others.
    if (index != 0 && movementTimesRelativeToTheFirst)
        t += _movementModule->GetNormalizedTime(_object0Id);
    // Repeat wraps the sum into one cycle: 0.9 from the first object plus 0.25 is 1.15, which
    // becomes 0.15.
    const int32_t id = _movementModule->AddBody(
        object.instance->GetComponent<engine::Rigidbody2D>(), engine::Mathf::Repeat(t, 1.0f));
    if (index == 0) _object0Id = id;
    _movementModule->SetSpeed(id, 1.0f);
}

int32_t RoadPieceMultiplePrefabSpawnerComponent::Data::IndexOfComponentConnection(
    int32_t output) const {
    for (int32_t m = 0; m < componentConnections.LengthOrZero(); ++m)
        if (componentConnections[m].slotId == output) return m;
    return -1;
}

void RoadPieceMultiplePrefabSpawnerComponent::Data::Report(int32_t slot,
                                                           const engine::Any& parameter) {
    const int32_t map = IndexOfComponentConnection(slot);
    // Reports before anything was wired to gather, or on a slot no map names, count for nothing.
    if (map < 0 || _eventCounts.IsNull()) return;
    // With three objects wired to one map the count starts at 3 and the third report fires the
    // slot, passing on that report's parameter. Further reports take the count below zero and do
    // not fire again.
    if (--_eventCounts[map] == 0) Fire(slot, parameter);
}

engine::Any RoadPieceMultiplePrefabSpawnerComponent::Data::HandleInput(ILogicComponent* sender,
                                                                       int32_t index,
                                                                       const engine::Any& input) {
    if (index == 0) {
        StartSpawnRoutine();
    } else if (index == 1) {
        float value = 0.0f;
        // The index arrives as a float and is cut to a whole number, so 2.0 spawns object 2. Other
        // types are logged and spawn nothing.
        if (input.TryGet(value))
            Spawn(static_cast<int32_t>(value));
        else
            engine::Debug::LogError("The object to spawn is not a number " +
                                    ComponentInput::Place(*this, index));
    } else if (index >= 2) {
        Report(index, input);
    }
    return int32_t{0};
}

// ---- TrackerTesterComponent --------------------------------------------------------------------

void TrackerTesterComponent::Data::Start(const InitArgs& initData) {
    _player = initData.player;
    _components = initData.components;
    // Output 0 must lead to something that answers with a RoadTracker, such as input 1 of the road
    // generator.
    _tracker = ComponentInput::ReadAnswer<RoadTracker>(*this, 0, Fire(0));
    _test = engine::GameObject::Create("Cube")->GetTransform();
    _player->RoutineManager().DoRoutine(
        BindComponent<RoutineManager::RoutineUpdate>(this, &Data::Step), -1.0f);
}

void TrackerTesterComponent::Data::Step(float, const engine::Any&) {
    // A click adds a jump of 10 on top of the steady advance of 10 per second, which is 0.2 for a
    // frame of 0.02 seconds.
    if (engine::Input::GetMouseButtonDown(0)) (void)_tracker.MoveForward(10.0f);
    (void)_tracker.MoveForward(engine::Time::DeltaTime() * 10.0f);
    const Pose pose = _tracker.Current();
    // The lift follows the pose's own up direction, so the cube keeps its distance from a tilted
    // road as well.
    _test->SetPosition(pose.position + pose.Up() * 5.0f);
    _test->SetRotation(pose.rotation);
}
