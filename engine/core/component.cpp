#include "engine/core/component.h"

#include "engine/core/behaviour.h"
#include "engine/core/detail/lifecycle.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace engine {

namespace {
const std::string kEmpty;
}

Ref<GameObject> Component::GetGameObject() const {
    return _gameObject ? Ref<GameObject>(_gameObject) : Ref<GameObject>();
}

Ref<Transform> Component::GetTransform() const {
    return _gameObject ? _gameObject->GetTransform() : Ref<Transform>();
}

const std::string& Component::Name() const { return _gameObject ? _gameObject->Name() : kEmpty; }

void Component::SetName(const std::string& name) {
    if (_gameObject) _gameObject->SetName(name);
}

const std::string& Component::Tag() const { return _gameObject ? _gameObject->Tag() : kEmpty; }

bool Component::CompareTag(const std::string& tag) const {
    return _gameObject && _gameObject->CompareTag(tag);
}

bool Component::InNoScene() const { return _gameObject && _gameObject->InNoScene(); }

void Component::SetEnabledSelf(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    Lifecycle::Refresh(*this);
}

void Component::OnObjectDestroy() {
    if (_live) {
        _live = false;
        EngineDisable();
    }
    if (_awake) EngineDestroy();
    if (_gameObject) {
        _gameObject->Detach(this);
        _gameObject = nullptr;
    }
}

void Lifecycle::Refresh(Component& c) {
    const bool live = c._awake && c._enabled && !c.IsDestroyed() && c._gameObject &&
                      c._gameObject->ActiveInHierarchy();
    if (live == c._live) return;
    c._live = live;
    if (live) {
        c.EngineEnable();
    } else {
        c.EngineDisable();
    }
}

void Lifecycle::Activate(GameObject& go) {
    const std::vector<Component*> components = go._components;
    for (Component* c : components) {
        if (c->IsDestroyed() || c->_gameObject != &go) continue;
        if (!go.ActiveInHierarchy()) return;  // a callback deactivated the object again
        if (!c->_awake) {
            c->_awake = true;
            c->EngineAwake();
        }
        if (!c->IsDestroyed()) Refresh(*c);
    }
    for (GameObject* child : detail::ChildObjects(go)) {
        if (child->ActiveSelf() && !child->IsDestroyed()) Activate(*child);
    }
}

void Lifecycle::Deactivate(GameObject& go) {
    const std::vector<Component*> components = go._components;
    for (Component* c : components) {
        if (c->IsDestroyed() || c->_gameObject != &go) continue;
        Refresh(*c);
        // Coroutines stop with their object, also those of disabled behaviours.
        if (auto* b = dynamic_cast<Behaviour*>(c)) StopCoroutines(b);
    }
    for (GameObject* child : detail::ChildObjects(go)) {
        if (child->ActiveSelf() && !child->IsDestroyed()) Deactivate(*child);
    }
}

}  // namespace engine
