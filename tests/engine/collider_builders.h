// Test support: scene objects and box colliders, for tests that lay out small levels of them.
#pragma once
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"

namespace testing_support {

/// An object named `name` at `position` (local to `parent`).
inline engine::Ref<engine::GameObject> Object(const std::string& name,
                                              const engine::Vector3& position,
                                              const engine::Ref<engine::GameObject>& parent = {}) {
    auto go = engine::GameObject::Create(name);
    if (parent) go->GetTransform()->SetParent(parent->GetTransform(), false);
    go->GetTransform()->SetLocalPosition(position);
    return go;
}

/// A box collider of `size` whose object stands at `position` (local to `parent`).
inline engine::Ref<engine::BoxCollider> Box(const std::string& name,
                                            const engine::Vector3& position,
                                            const engine::Vector3& size,
                                            const engine::Ref<engine::GameObject>& parent = {}) {
    auto box = Object(name, position, parent)->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    return box;
}

/// A floor of `size` x `size`, 1 thick, whose top is at `at` (local to `parent`).
inline engine::Ref<engine::BoxCollider> Floor(float size,
                                              const engine::Ref<engine::GameObject>& parent = {},
                                              const engine::Vector3& at = engine::Vector3::Zero) {
    return Box("floor", at + engine::Vector3(0, -0.5f, 0), {size, 1, size}, parent);
}

}  // namespace testing_support
