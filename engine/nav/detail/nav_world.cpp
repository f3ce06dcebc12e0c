/*
 * Holds the placed navigation meshes, called instances, and answers position and path queries over
 * them. Each instance gets its own Detour mesh and query from baked tiles. Obstacles work in two
 * phases: a step records cuts and marks tiles dirty, and Flush later rebuilds those tiles, which
 * is why SamplePosition and CalculatePath flush first. Area costs and flag bits go into query
 * filters, and version counters for the filters, the world and each instance tell agents when what
 * they cached is out of date. Path queries share scratch buffers, so one result must be read
 * before the next query.
 */
#include "engine/nav/detail/nav_world.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/base/errors.h"
#include "engine/core/player_loop.h"
#include "engine/core/tick_list.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_data.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/physics/common/hierarchy.h"

namespace engine::detail {

namespace {

// Search nodes per query object. A search that needs more ends early, and findPath then gives a
// partial path.
constexpr int kMaxNodes = 2048;
/// A turn of the obstacle's transform beyond this many degrees counts as moving it.
constexpr float kObstacleTurn = 0.5f;

std::vector<NavMeshBuildSettings> BuiltInAgents() { return {NavMeshBuildSettings{}}; }

std::vector<NavMeshAreaType> BuiltInAreas() {
    return {{"Walkable", 1.0f}, {"Not Walkable", 1.0f}, {"Jump", 2.0f}};
}

void Copy(const Vector3& v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

Vector3 ToVector(const float* p) { return {p[0], p[1], p[2]}; }

/// The nearest polygon point to a centre among the polygons a box query reports.
class NearestPoint : public dtPolyQuery {
public:
    NearestPoint(const dtNavMeshQuery& query, const float* center)
        : _query(query), _center(center) {}

    // A box query may report its polygons in several batches, so the best is kept across calls. On
    // a tie the first stays.
    void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            float closest[3];
            if (dtStatusFailed(_query.closestPointOnPoly(refs[i], _center, closest, nullptr)))
                continue;
            const float d = dtVdistSqr(_center, closest);
            if (d < _best) {
                _best = d;
                ref = refs[i];
                dtVcopy(point, closest);
            }
        }
    }

    dtPolyRef ref = 0;
    float point[3] = {};

private:
    const dtNavMeshQuery& _query;
    const float* _center;
    float _best = std::numeric_limits<float>::max();
};

/// The tiles of `mesh` whose rectangle (border included) meets the given one.
template <class F>
void ForTilesOver(const BakeConfig& c, float xmin, float xmax, float zmin, float zmax, F&& f) {
    // With 64 cells of 0.25 a tile is 16 wide, and a border of 4 cells is 1. Counted from bmin, a
    // range from 16.5 to 18 lies in tile 1, yet gives x0 = floor(15.5 / 16) = 0, as it also meets
    // the border of tile 0.
    const float width = static_cast<float>(c.tileSize) * c.cs;
    const float border = static_cast<float>(c.borderSize) * c.cs;
    const int x0 = std::max(0, static_cast<int>(std::floor((xmin - c.bmin[0] - border) / width)));
    const int x1 =
        std::min(c.tilesX - 1, static_cast<int>(std::floor((xmax - c.bmin[0] + border) / width)));
    const int z0 = std::max(0, static_cast<int>(std::floor((zmin - c.bmin[2] - border) / width)));
    const int z1 =
        std::min(c.tilesZ - 1, static_cast<int>(std::floor((zmax - c.bmin[2] + border) / width)));
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) f(x, z);
}

/// What `obstacle` cuts out of `instance`, in the instance's frame; false when it misses it.
bool CarveOf(const NavMeshObstacle& obstacle, const Instance& instance, Carve& carve) {
    const Transform* t = TransformOf(obstacle);
    if (!t) return false;
    Vector3 p;
    Quaternion r;
    ReadWorldPose(*t, p, r);
    const Vector3 scale = ReadWorldScale(*t);
    // Sizes take the scale without its sign, while the centre offset uses it signed, so a mirrored
    // obstacle keeps its size and its centre flips.
    const Vector3 s(std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z));
    const Vector3 center = p + r * Vector3::Scale(scale, obstacle.Center());
    const BakeConfig& c = instance.mesh->config;
    float local[3];
    instance.ToLocal(center, local);
    if (obstacle.Shape() == NavMeshObstacleShape::Capsule) {
        // The size's x is a diameter, widened by the larger horizontal scale: 1 with scales 2 and
        // 3 gives a radius of 1.5. The obstacle's rotation is not applied to the cylinder itself,
        // which stands upright in the instance's frame.
        const float radius = obstacle.Size().x * 0.5f * std::max(s.x, s.z);
        const float height = obstacle.Size().y * s.y;
        carve.cylinder = true;
        carve.hole.base[0] = local[0];
        // The base drops by the climb height and the height grows by as much, so the top stays.
        // Centre 1, height 2 and climb 0.5 give a base of -0.5, a height of 2.5 and a top still at
        // 2, and ground up to a climb below the obstacle is cut too.
        carve.hole.base[1] = local[1] - height * 0.5f - c.agentClimb;
        carve.hole.base[2] = local[2];
        carve.hole.radius = radius;
        carve.hole.height = height + c.agentClimb;
        carve.xmin = local[0] - radius;
        carve.xmax = local[0] + radius;
        carve.zmin = local[2] - radius;
        carve.zmax = local[2] + radius;
        if (carve.hole.base[1] > c.bmax[1] || carve.hole.base[1] + carve.hole.height < c.bmin[1])
            return false;
    } else {
        const Vector3 half = Vector3::Scale(obstacle.Size(), s) * 0.5f;
        float corners[24];
        for (int i = 0; i < 8; ++i)
            instance.ToLocal(center + r * BoxCorner(half, i), &corners[i * 3]);
        carve.cylinder = false;
        carve.prism = PrismAround(corners, c.agentClimb, kRecastNullArea);
        carve.xmin = carve.prism.xmin;
        carve.xmax = carve.prism.xmax;
        carve.zmin = carve.prism.zmin;
        carve.zmax = carve.prism.zmax;
        if (carve.prism.hmin > c.bmax[1] || carve.prism.hmax < c.bmin[1]) return false;
    }
    return carve.xmin <= c.bmax[0] && carve.xmax >= c.bmin[0] && carve.zmin <= c.bmax[2] &&
           carve.zmax >= c.bmin[2];
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Frames.

void Instance::ToLocal(const Vector3& world, float* out) const {
    // Undoes ToWorld in reverse, first the shift and then the turn. The identity case skips both
    // and so adds no rounding.
    Copy(identity ? world : Quaternion::Inverse(rotation) * (world - position), out);
}

Vector3 Instance::ToWorld(const float* local) const {
    const Vector3 v = ToVector(local);
    return identity ? v : rotation * v + position;
}

Vector3 Instance::DirectionToLocal(const Vector3& world) const {
    return identity ? world : Quaternion::Inverse(rotation) * world;
}

Vector3 Instance::DirectionToWorld(const Vector3& local) const {
    return identity ? local : rotation * local;
}

// The corridor needs its buffer before reset or setCorridor is called; the size matches the most
// polygons Plan can hand it.
AgentState::AgentState() { corridor.init(kMaxPathPolys); }

// ---------------------------------------------------------------------------------------------
// The world.

NavWorld& NavWorld::Get() {
    // Never freed: agents may outlive any static destruction order.
    static NavWorld* world = new NavWorld();
    return *world;
}

NavWorld::NavWorld() {
    _path.resize(kMaxPathPolys);
    _straight.resize(static_cast<size_t>(kMaxPathPolys) * 3);
    Reset();
    // The callbacks call Get when they run. Calling it in this constructor would enter the
    // initialization of Get's own static a second time.
    PlayerLoop::AddSystem(LoopPhase::Navigation, [] { Get().Step(Time::DeltaTime()); });
    PlayerLoop::AddResetHook([] { Get().Reset(); });
}

void NavWorld::Reset() {
    // Must come before the flags are cleared: polygons in a placed mesh carry bits from the old
    // table.
    RemoveAll();
    _settingsAsset = {};
    _agentTypes = BuiltInAgents();
    _areas = BuiltInAreas();
    for (int a = 0; a < kMaxAreas; ++a)
        _costs[a] =
            a < static_cast<int>(_areas.size()) ? _areas[static_cast<size_t>(a)].cost : 1.0f;
    std::fill(std::begin(_flags), std::end(_flags), uint16_t{0});
    _flagsUsed = 0;
    ++_filterVersion;
}

// ---------------------------------------------------------------------------------------------
// Settings and areas.

void NavWorld::SetSettings(const Ref<NavigationSettings>& settings) {
    // Works on local copies and stores them after the checks, so a throw leaves the old settings
    // in force. Passing no settings brings back the built-in ones.
    std::vector<NavMeshBuildSettings> agents = BuiltInAgents();
    std::vector<NavMeshAreaType> areas = BuiltInAreas();
    if (settings) {
        if (settings->agentTypes.LengthOrZero() == 0)
            throw ArgumentException("The navigation settings name no agent type.");
        agents.assign(settings->agentTypes.begin(), settings->agentTypes.end());
        for (size_t i = 0; i < agents.size(); ++i) {
            const std::vector<std::string> report = agents[i].ValidationReport();
            if (!report.empty())
                throw ArgumentException("Agent type " + std::to_string(agents[i].agentTypeID) +
                                        ": " + report.front());
            for (size_t j = 0; j < i; ++j)
                if (agents[j].agentTypeID == agents[i].agentTypeID)
                    throw ArgumentException("Agent type " + std::to_string(agents[i].agentTypeID) +
                                            " is named twice.");
        }
        if (settings->areas.LengthOrZero() > kMaxAreas)
            throw ArgumentException("The navigation settings name more than 32 areas.");
        if (settings->areas.LengthOrZero() > 0)
            areas.assign(settings->areas.begin(), settings->areas.end());
        // Written as a negated comparison so that NaN fails too; isfinite then catches infinity.
        // Detour's search expects a cost of at least 1, as its estimate of the way left is based
        // on plain distance.
        for (const NavMeshAreaType& area : areas)
            if (!(area.cost >= 1.0f) || !std::isfinite(area.cost))
                throw ArgumentException("The cost of area \"" + area.name +
                                        "\" must be a finite number of at least 1.");
    }
    _settingsAsset = settings;
    _agentTypes = std::move(agents);
    _areas = std::move(areas);
    // Areas past the end of the list cost 1, and costs set through SetAreaCost are overwritten.
    // The flag bits stay, since placed polygons carry them.
    for (int a = 0; a < kMaxAreas; ++a)
        _costs[a] =
            a < static_cast<int>(_areas.size()) ? _areas[static_cast<size_t>(a)].cost : 1.0f;
    ++_filterVersion;
}

void NavWorld::SetAreaCost(int32_t area, float cost) {
    if (area < 0 || area >= kMaxAreas) ThrowArgumentOutOfRange("area");
    if (!(cost >= 1.0f) || !std::isfinite(cost))
        throw ArgumentException("An area cost must be a finite number of at least 1.");
    _costs[area] = cost;
    ++_filterVersion;
}

// Counts first and assigns after, so it reserves the whole set or throws with nothing changed.
// With 14 bits used, three new areas would need 17 and are refused.
void NavWorld::ReserveFlags(uint32_t areas) {
    int needed = 0;
    for (int a = 0; a < kMaxAreas; ++a)
        if (((areas >> a) & 1u) && _flags[a] == 0) ++needed;
    // Detour polygons carry 16 flag bits; areas take them as they first get surface.
    if (_flagsUsed + needed > 16)
        throw NotSupportedException("At most 16 area types can have surface at once.");
    for (int a = 0; a < kMaxAreas; ++a)
        if ((areas >> a) & 1u) FlagFor(a);
}

// Bits are shared by the instances, so one match is enough to reserve them. When this runs before
// DataChanged for the same mesh, the rebuild finds its bits already reserved.
void NavWorld::DataChanging(const NavMeshData& data, const BakedMesh& mesh) {
    for (const auto& instance : _instances)
        if (instance->data == &data) return ReserveFlags(mesh.usedAreas);
}

// Bits go out in order of first use, 1, 2, 4 and so on, and are given back in Reset. A new bit
// changes what a mask selects, hence the raised version.
uint16_t NavWorld::FlagFor(int32_t area) {
    uint16_t& flag = _flags[area];
    if (flag == 0) {
        if (_flagsUsed >= 16)
            throw NotSupportedException("At most 16 area types can have surface at once.");
        flag = static_cast<uint16_t>(1u << _flagsUsed++);
        ++_filterVersion;
    }
    return flag;
}

void NavWorld::MakeFilter(int32_t areaMask, dtQueryFilter& filter) const {
    // Turns area numbers into flag bits: a mask of 5 names areas 0 and 2, and if these hold bits 1
    // and 2, include becomes 3. An area without a bit adds nothing, and an include of 0 matches no
    // polygon.
    uint16_t include = 0;
    for (int a = 0; a < kMaxAreas; ++a) {
        if ((static_cast<uint32_t>(areaMask) >> a) & 1u)
            include = static_cast<uint16_t>(include | _flags[a]);
        filter.setAreaCost(a, _costs[a]);
    }
    filter.setIncludeFlags(include);
    filter.setExcludeFlags(0);
}

// ---------------------------------------------------------------------------------------------
// Instances.

void NavWorld::AddTile(Instance& instance, int x, int z, const std::vector<uint8_t>& data) {
    // A grid place holds one tile at layer 0, and addTile refuses a taken place. Removing also
    // frees the old copy, as the mesh owns it.
    const dtTileRef old = instance.nav->getTileRefAt(x, z, 0);
    if (old) instance.nav->removeTile(old, nullptr, nullptr);
    if (data.empty()) return;
    // Detour links tiles inside their data, so every instance keeps its own copy.
    auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<int>(data.size()), DT_ALLOC_PERM));
    if (!copy) throw InvalidOperationException("Out of memory for a navigation tile.");
    std::memcpy(copy, data.data(), data.size());
    dtTileRef ref = 0;
    if (dtStatusFailed(instance.nav->addTile(copy, static_cast<int>(data.size()), DT_TILE_FREE_DATA,
                                             0, &ref))) {
        // The mesh takes ownership of the copy just on success, so a refused one is freed here.
        dtFree(copy);
        throw InvalidOperationException("A navigation tile could not be placed.");
    }
    const dtMeshTile* tile = instance.nav->getTileByRef(ref);
    const dtPolyRef base = instance.nav->getPolyRefBase(tile);
    // Flag bits are handed out at run time, so they are set from the area after placing. A
    // polygon's reference is the tile's base with its index in the low bits.
    for (int i = 0; i < tile->header->polyCount; ++i)
        instance.nav->setPolyFlags(base | static_cast<dtPolyRef>(i),
                                   FlagFor(tile->polys[i].getArea()));
}

void NavWorld::BuildNav(Instance& instance) {
    const BakeConfig& c = instance.mesh->config;
    // Reserved before a tile is placed, so that running out of bits stops the build before the
    // instance's old mesh is replaced.
    ReserveFlags(instance.mesh->usedAreas);
    dtNavMeshParams params;
    std::memset(&params, 0, sizeof(params));
    dtVcopy(params.orig, c.bmin);
    params.tileWidth = static_cast<float>(c.tileSize) * c.cs;
    params.tileHeight = params.tileWidth;
    // Tiles and polygons share 22 bits of a reference: 10 polygon bits give 1024 polygons per tile
    // and 4096 tiles. In a 32-bit reference the other 10 are the least salt Detour accepts.
    params.maxTiles = 1 << (22 - c.polyBits);
    params.maxPolys = 1 << c.polyBits;
    std::unique_ptr<dtNavMesh, FreeNavMesh> nav(dtAllocNavMesh());
    if (!nav || dtStatusFailed(nav->init(&params)))
        throw InvalidOperationException("A navigation mesh could not be made.");
    std::unique_ptr<dtNavMeshQuery, FreeQuery> query(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(nav.get(), kMaxNodes)))
        throw InvalidOperationException("A navigation query could not be made.");
    instance.nav = std::move(nav);
    instance.query = std::move(query);
    for (int z = 0; z < c.tilesZ; ++z)
        for (int x = 0; x < c.tilesX; ++x)
            AddTile(instance, x, z, instance.mesh->tiles[static_cast<size_t>(z * c.tilesX + x)]);
    // The tiles just placed are the uncut baked ones and earlier marks are dropped, so the caller
    // must mark the obstacles' cuts again, then call RebuildDirty.
    instance.dirty.assign(instance.mesh->tiles.size(), 0);
    instance.anyDirty = false;
    ++instance.version;
}

int32_t NavWorld::Add(const Ref<NavMeshData>& data, const Vector3& position,
                      const Quaternion& rotation) {
    if (!data) throw ArgumentNullException("The navigation data is none.");
    if (!data->IsBaked()) throw ArgumentException("The navigation data has not been baked.");
    ReserveFlags(data->Baked()->usedAreas);
    auto instance = std::make_unique<Instance>();
    instance->id = _nextId++;
    instance->data = data.Get();
    instance->mesh = data->Baked();
    instance->agentTypeID = data->AgentTypeID();
    instance->position = position;
    instance->rotation = Quaternion::Normalize(rotation);
    const Quaternion& q = instance->rotation;
    instance->identity =
        Same(position, Vector3::Zero) && q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f;
    BuildNav(*instance);
    Instance& added = *_instances.emplace_back(std::move(instance));
    TickListOf<NavMeshObstacle>().ForEach([&](NavMeshObstacle& obstacle) {
        if (obstacle.State().carved) CutInto(obstacle.State(), obstacle, added);
    });
    // Done before agents are placed, so they do not land on ground an obstacle has cut away.
    RebuildDirty(added);
    ++_worldVersion;
    // Agents waiting off the meshes get on this one at once.
    TickListOf<NavMeshAgent>().ForEach([&](NavMeshAgent& agent) {
        AgentState& s = agent.State();
        if (agent.IsLive() && !s.instance && agent.AgentTypeID() == added.agentTypeID) {
            s.worldVersion = _worldVersion;
            if (const Transform* t = TransformOf(agent)) Place(agent, t->Position());
        }
    });
    return added.id;
}

Instance* NavWorld::Find(int32_t id) {
    for (auto& instance : _instances)
        if (instance->id == id) return instance.get();
    return nullptr;
}

void NavWorld::Remove(int32_t id) {
    auto it = std::find_if(_instances.begin(), _instances.end(),
                           [id](const auto& i) { return i->id == id; });
    if (it == _instances.end()) return;
    // Agents and cuts let go first, as an agent holds a bare pointer to the instance. The
    // obstacle's carved stays set, so a mesh added later is still cut by it.
    TickListOf<NavMeshAgent>().ForEach([&](NavMeshAgent& agent) {
        if (agent.State().instance == it->get()) Detach(agent.State());
    });
    TickListOf<NavMeshObstacle>().ForEach([&](NavMeshObstacle& obstacle) {
        auto& cuts = obstacle.State().cuts;
        cuts.erase(std::remove_if(cuts.begin(), cuts.end(),
                                  [id](const ObstacleState::Cut& c) { return c.instance == id; }),
                   cuts.end());
    });
    _instances.erase(it);
    ++_worldVersion;
}

void NavWorld::RemoveAll() {
    while (!_instances.empty()) Remove(_instances.front()->id);
}

void NavWorld::DataChanged(const NavMeshData& data) {
    for (auto& instance : _instances) {
        if (instance->data != &data) continue;
        instance->mesh = data.Baked();
        instance->agentTypeID = data.AgentTypeID();
        BuildNav(*instance);
        // BuildNav brought back uncut tiles, so the recorded cuts are marked again. Agents on the
        // mesh notice through the instance's version; _worldVersion is for those off the meshes.
        TickListOf<NavMeshObstacle>().ForEach([&](NavMeshObstacle& obstacle) {
            for (const ObstacleState::Cut& cut : obstacle.State().cuts)
                if (cut.instance == instance->id) MarkDirty(*instance, cut.carve);
        });
        RebuildDirty(*instance);
    }
    ++_worldVersion;
}

void NavWorld::DataDestroyed(const NavMeshData& data) {
    // Runs backwards because Remove erases: with matches at 1 and 2, going forwards would skip the
    // second after it moved down to 1.
    for (size_t i = _instances.size(); i-- > 0;)
        if (_instances[i]->data == &data) Remove(_instances[i]->id);
}

// ---------------------------------------------------------------------------------------------
// Carving.

void NavWorld::CutInto(ObstacleState& state, const NavMeshObstacle& obstacle, Instance& instance) {
    Carve carve;
    if (!CarveOf(obstacle, instance, carve)) return;
    MarkDirty(instance, carve);
    // The carve is stored as it was cut, so Uncut can find the same tiles after the obstacle has
    // moved away.
    state.cuts.push_back({instance.id, std::move(carve)});
}

// Cuts are read to mark tiles, then cleared before the rebuild, which bakes from the cuts still
// recorded. The hole closes at the next RebuildDirty.
void NavWorld::Uncut(ObstacleState& state) {
    for (const ObstacleState::Cut& cut : state.cuts)
        if (Instance* instance = Find(cut.instance)) MarkDirty(*instance, cut.carve);
    state.cuts.clear();
    state.carved = false;
}

void NavWorld::MarkDirty(Instance& instance, const Carve& carve) {
    // Just marks, so several obstacles over one tile cost one rebuild.
    ForTilesOver(instance.mesh->config, carve.xmin, carve.xmax, carve.zmin, carve.zmax,
                 [&](int x, int z) {
                     instance.dirty[static_cast<size_t>(z * instance.mesh->config.tilesX + x)] = 1;
                     instance.anyDirty = true;
                 });
}

void NavWorld::RebuildDirty(Instance& instance) {
    if (!instance.anyDirty) return;
    const BakeConfig& c = instance.mesh->config;
    std::vector<const Carve*> carves;
    for (int z = 0; z < c.tilesZ; ++z) {
        for (int x = 0; x < c.tilesX; ++x) {
            const size_t i = static_cast<size_t>(z * c.tilesX + x);
            if (!instance.dirty[i]) continue;
            instance.dirty[i] = 0;
            float xmin, xmax, zmin, zmax;
            TileRect(c, x, z, xmin, xmax, zmin, zmax);
            carves.clear();
            // A rebuilt tile starts from the baked ground, so it needs the cuts of the other
            // obstacles over it as well as those of the one that changed.
            TickListOf<NavMeshObstacle>().ForEach([&](NavMeshObstacle& obstacle) {
                for (const ObstacleState::Cut& cut : obstacle.State().cuts) {
                    const Carve& k = cut.carve;
                    if (cut.instance == instance.id && k.xmin <= xmax && k.xmax >= xmin &&
                        k.zmin <= zmax && k.zmax >= zmin)
                        carves.push_back(&k);
                }
            });
            AddTile(
                instance, x, z,
                carves.empty() ? instance.mesh->tiles[i] : BuildTile(*instance.mesh, x, z, carves));
        }
    }
    instance.anyDirty = false;
    ++instance.version;
}

void NavWorld::ObstacleDisabled(ObstacleState& state) {
    Uncut(state);
    // Makes the next step after enabling count as a move, which sets a new anchor and restarts the
    // clock.
    state.shapeChanged = true;
    state.stationaryTime = 0.0f;
}

void NavWorld::StepObstacles(float dt) {
    TickListOf<NavMeshObstacle>().ForEach([&](NavMeshObstacle& obstacle) {
        if (!obstacle.IsLive()) return;
        ObstacleState& s = obstacle.State();
        if (!obstacle.Carving()) {
            if (s.carved) Uncut(s);
            return;
        }
        const Transform* t = TransformOf(obstacle);
        Vector3 position;
        Quaternion rotation;
        ReadWorldPose(*t, position, rotation);
        // Measured from the anchor, not the last frame, so slow drift adds up: at 0.03 a frame, a
        // threshold of 0.1 is passed in the fourth frame at 0.12.
        const bool moved =
            s.shapeChanged ||
            Vector3::Distance(position, s.anchorPosition) > obstacle.CarvingMoveThreshold() ||
            Quaternion::Angle(rotation, s.anchorRotation) > kObstacleTurn;
        if (moved) {
            if (s.carved) Uncut(s);
            s.anchorPosition = position;
            s.anchorRotation = rotation;
            s.shapeChanged = false;
            s.stationaryTime = 0.0f;
        } else if (!s.carved) {
            s.stationaryTime += dt;
        }
        // With a wait of 0.5 and steps of 0.25, the moving frame sets 0 and the second still frame
        // reaches 0.5 and carves. Without CarveOnlyStationary a moved obstacle is uncut and cut
        // again in the same step.
        if (s.carved || (obstacle.CarveOnlyStationary() &&
                         s.stationaryTime < obstacle.CarvingTimeToStationary()))
            return;
        // Set even when no mesh is hit, so the test is not repeated at rest and Add knows to cut
        // new meshes.
        s.carved = true;
        for (auto& instance : _instances) CutInto(s, obstacle, *instance);
    });
}

void NavWorld::Flush() {
    for (auto& instance : _instances) RebuildDirty(*instance);
}

// ---------------------------------------------------------------------------------------------
// Queries.

bool NavWorld::NearestOn(const Instance& instance, const Vector3& world, const float* halfExtents,
                         const dtQueryFilter& filter, dtPolyRef& ref, float* local) const {
    float p[3];
    instance.ToLocal(world, p);
    ref = 0;
    // The call can succeed and find nothing, so the reference is the test; local counts just when
    // this returns true.
    if (dtStatusFailed(instance.query->findNearestPoly(p, halfExtents, &filter, &ref, local)))
        ref = 0;
    return ref != 0;
}

Instance* NavWorld::Nearest(const Vector3& world, const float* halfExtents,
                            const dtQueryFilter& filter, int32_t agentTypeID, dtPolyRef& ref,
                            float* local) {
    Instance* on = nullptr;
    float best = std::numeric_limits<float>::max();
    for (auto& instance : _instances) {
        if (agentTypeID >= 0 && instance->agentTypeID != agentTypeID) continue;
        dtPolyRef r = 0;
        float p[3];
        if (!NearestOn(*instance, world, halfExtents, filter, r, p)) continue;
        const float d = Vector3::Distance(instance->ToWorld(p), world);
        if (d >= best) continue;
        best = d;
        on = instance.get();
        ref = r;
        dtVcopy(local, p);
    }
    return on;
}

bool NavWorld::SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance,
                              int32_t areaMask) {
    hit = NavMeshHit{};
    // NaN fails the negated test, while infinity passes and means no limit.
    if (!Finite(source) || !(maxDistance >= 0.0f)) return false;
    Flush();
    dtQueryFilter filter;
    MakeFilter(areaMask, filter);
    float best = std::numeric_limits<float>::max();
    for (const auto& instance : _instances) {
        const BakeConfig& c = instance->mesh->config;
        float p[3];
        instance->ToLocal(source, p);
        // The search box is the sphere's box cut to the mesh's, so that a far source or an
        // endless distance still visits only the tiles there are.
        float lo[3], hi[3], center[3], half[3];
        bool empty = false;
        for (int a = 0; a < 3; ++a) {
            // Heights get some slack: with bounds 0 to 5, an agent height of 2 and no distance
            // limit, the box runs from -2 to 7, so its centre is 2.5 and its half size 4.5.
            const float margin = a == 1 ? c.agentHeight : 0.0f;
            lo[a] = std::max(p[a] - maxDistance, c.bmin[a] - margin);
            hi[a] = std::min(p[a] + maxDistance, c.bmax[a] + margin);
            empty = empty || lo[a] > hi[a];
            center[a] = (lo[a] + hi[a]) * 0.5f;
            half[a] = (hi[a] - lo[a]) * 0.5f;
        }
        if (empty) continue;
        NearestPoint nearest(*instance->query, p);
        instance->query->queryPolygons(center, half, &filter, &nearest);
        if (!nearest.ref) continue;
        const Vector3 point = instance->ToWorld(nearest.point);
        const float distance = Vector3::Distance(point, source);
        // The box reaches past the sphere: with a limit of 1, a point 0.9 off along two axes is
        // inside it but about 1.27 away.
        if (distance > maxDistance || distance >= best) continue;
        best = distance;
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        instance->nav->getTileAndPolyByRef(nearest.ref, &tile, &poly);
        hit.position = point;
        hit.normal = instance->DirectionToWorld(Vector3::Up);
        hit.distance = distance;
        // One bit for the area number, so area 2 gives 4; this is not the polygon's Detour flag.
        hit.mask = static_cast<int32_t>(1u << poly->getArea());
        hit.hit = true;
    }
    return hit.hit;
}

bool NavWorld::CalculatePath(const Vector3& source, const Vector3& target, int32_t areaMask,
                             NavMeshPath& path) {
    path.ClearCorners();
    if (!Finite(source) || !Finite(target)) return false;
    Flush();
    dtQueryFilter filter;
    MakeFilter(areaMask, filter);
    dtPolyRef startRef = 0;
    float start[3] = {};
    // The mesh nearest the source decides, whatever its agent type; the target must lie near that
    // same one, as a path does not cross instances.
    Instance* on = Nearest(source, kTargetExtents, filter, -1, startRef, start);
    dtPolyRef endRef = 0;
    float end[3];
    if (!on || !NearestOn(*on, target, kTargetExtents, filter, endRef, end)) return false;
    int count = 0;
    const dtStatus status = on->query->findPath(startRef, endRef, start, end, &filter, _path.data(),
                                                &count, kMaxPathPolys);
    if (dtStatusFailed(status) || count == 0) return false;
    const bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT) ||
                         _path[static_cast<size_t>(count - 1)] != endRef;
    // A partial path ends on another polygon than asked, so the end moves onto it and the last
    // corner lies on ground the path reaches.
    if (_path[static_cast<size_t>(count - 1)] != endRef)
        on->query->closestPointOnPoly(_path[static_cast<size_t>(count - 1)], end, end, nullptr);
    int corners = 0;
    on->query->findStraightPath(start, end, _path.data(), count, _straight.data(), nullptr, nullptr,
                                &corners, kMaxPathPolys);
    for (int i = 0; i < corners; ++i)
        path._corners.push_back(on->ToWorld(&_straight[static_cast<size_t>(i) * 3]));
    path._status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

}  // namespace engine::detail
