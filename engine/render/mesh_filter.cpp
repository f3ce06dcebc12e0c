/*
 * Gives a mesh filter its own copy of the shared mesh on first request.
 */
#include "engine/render/mesh_filter.h"

REFLECT_DEFINE(engine::MeshFilter)

namespace engine {

Ref<engine::Mesh> MeshFilter::Mesh() {
    // After SetSharedMesh assigns another mesh the two differ, so a new copy is made.
    if (_instance && _instance == _mesh) return _instance;
    _instance = Object::Create<engine::Mesh>();
    if (_mesh) {
        _instance->CopyFrom(*_mesh);
        _instance->SetName(_mesh->Name() + " (Instance)");
    }
    _mesh = _instance;
    return _instance;
}

}  // namespace engine
