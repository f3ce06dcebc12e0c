/*
 * Forwards the static navigation calls to the single NavWorld and resolves instance handles
 * through it. A handle carries just an id, so it is looked up anew at each use, and a handle whose
 * mesh was removed through another copy fails that lookup. Id 0 stands for no mesh and is never
 * looked up.
 */
#include "engine/nav/nav_mesh.h"

#include <algorithm>

#include "engine/base/errors.h"
#include "engine/nav/detail/nav_world.h"
#include "engine/nav/nav_mesh_data.h"

namespace engine {

using detail::NavWorld;

// Corners that do not fit are left off the end without an error: five corners into a span of three
// copy the first three and return 3. A result equal to the span's size may therefore mean that the
// path goes on.
int32_t NavMeshPath::GetCornersNonAlloc(std::span<Vector3> results) const {
    const size_t n = std::min(results.size(), _corners.size());
    std::copy_n(_corners.begin(), n, results.begin());
    return static_cast<int32_t>(n);
}

void NavMeshPath::ClearCorners() {
    _corners.clear();
    _status = NavMeshPathStatus::PathInvalid;
}

bool NavMeshDataInstance::Valid() const { return _id != 0 && NavWorld::Get().Find(_id) != nullptr; }

void NavMeshDataInstance::Remove() {
    // The handle keeps its id, so copies of it still compare equal afterwards; Valid() then
    // depends on the lookup.
    if (_id != 0) NavWorld::Get().Remove(_id);
}

Ref<Object> NavMeshDataInstance::Owner() const {
    const detail::Instance* instance = _id != 0 ? NavWorld::Get().Find(_id) : nullptr;
    return instance ? instance->owner : Ref<Object>();
}

void NavMeshDataInstance::SetOwner(const Ref<Object>& owner) {
    detail::Instance* instance = _id != 0 ? NavWorld::Get().Find(_id) : nullptr;
    // A stale handle ends here, before anything is written through the null record.
    if (!instance) throw InvalidOperationException("The navigation data instance is not valid.");
    instance->owner = owner;
}

NavMeshDataInstance NavMesh::AddNavMeshData(const Ref<NavMeshData>& data) {
    // Checked before the forwarding call, because the pose is read from the data to make its
    // arguments.
    if (!data) throw ArgumentNullException("The navigation data is none.");
    return AddNavMeshData(data, data->Position(), data->Rotation());
}

NavMeshDataInstance NavMesh::AddNavMeshData(const Ref<NavMeshData>& data, const Vector3& position,
                                            const Quaternion& rotation) {
    NavMeshDataInstance instance;
    instance._id = NavWorld::Get().Add(data, position, rotation);
    return instance;
}

void NavMesh::RemoveNavMeshData(const NavMeshDataInstance& instance) {
    if (instance.Id() != 0) NavWorld::Get().Remove(instance.Id());
}

void NavMesh::RemoveAllNavMeshData() { NavWorld::Get().RemoveAll(); }

bool NavMesh::SamplePosition(const Vector3& sourcePosition, NavMeshHit& hit, float maxDistance,
                             int32_t areaMask) {
    return NavWorld::Get().SamplePosition(sourcePosition, hit, maxDistance, areaMask);
}

bool NavMesh::CalculatePath(const Vector3& sourcePosition, const Vector3& targetPosition,
                            int32_t areaMask, NavMeshPath& path) {
    return NavWorld::Get().CalculatePath(sourcePosition, targetPosition, areaMask, path);
}

float NavMesh::GetAreaCost(int32_t area) {
    if (area < 0 || area >= detail::kMaxAreas) ThrowArgumentOutOfRange("area");
    return NavWorld::Get().AreaCost(area);
}

void NavMesh::SetAreaCost(int32_t area, float cost) { NavWorld::Get().SetAreaCost(area, cost); }

// The comparison is exact, case included, and the lowest index wins if two areas share a name.
int32_t NavMesh::GetAreaFromName(const std::string& name) {
    const auto& areas = NavWorld::Get().Areas();
    for (size_t i = 0; i < areas.size(); ++i)
        if (areas[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

NavMeshBuildSettings NavMesh::GetSettingsByID(int32_t agentTypeID) {
    for (const NavMeshBuildSettings& settings : NavWorld::Get().AgentTypes())
        if (settings.agentTypeID == agentTypeID) return settings;
    // The other fields keep their defaults, so a caller must test the id before using them.
    NavMeshBuildSettings unknown;
    unknown.agentTypeID = -1;
    return unknown;
}

int32_t NavMesh::GetSettingsCount() {
    return static_cast<int32_t>(NavWorld::Get().AgentTypes().size());
}

// Indexes follow the list that GetSettingsCount measures. The result is a copy, so changing it
// leaves the installed settings alone.
NavMeshBuildSettings NavMesh::GetSettingsByIndex(int32_t index) {
    const auto& agents = NavWorld::Get().AgentTypes();
    CheckIndex(index, static_cast<long long>(agents.size()));
    return agents[static_cast<size_t>(index)];
}

void NavMesh::SetSettings(const Ref<NavigationSettings>& settings) {
    NavWorld::Get().SetSettings(settings);
}

Ref<NavigationSettings> NavMesh::Settings() { return NavWorld::Get().SettingsAsset(); }

}  // namespace engine
