#include "engine/core/component.h"

#include <memory>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/detail/lifecycle.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace engine {

namespace {
const std::string kEmpty;

// What one activation or deactivation pass over an object visits: its components as they were
// when the pass began, then its children. A pass runs callbacks that may start passes of their
// own; each pass borrows the lists of its nesting level, which keep their storage, so that
// passes in steady play allocate nothing.
struct LifecyclePassLists {
    std::vector<Component*> components;
    std::vector<GameObject*> children;
};

class BorrowedPassLists {
public:
    BorrowedPassLists() {
        if (_depth == Levels().size()) Levels().push_back(std::make_unique<LifecyclePassLists>());
        _lists = Levels()[_depth++].get();
    }
    ~BorrowedPassLists() {
        _lists->components.clear();
        _lists->children.clear();
        --_depth;
    }
    BorrowedPassLists(const BorrowedPassLists&) = delete;
    BorrowedPassLists& operator=(const BorrowedPassLists&) = delete;

    /// The object's components now.
    const std::vector<Component*>& Components(const std::vector<Component*>& of) {
        _lists->components.assign(of.begin(), of.end());
        return _lists->components;
    }
    /// The object's children now.
    const std::vector<GameObject*>& Children(const GameObject& go) {
        if (const Transform* t = go.TransformRaw())
            for (Transform* child : t->ChildrenRaw())
                if (child->Owner()) _lists->children.push_back(child->Owner());
        return _lists->children;
    }

private:
    static std::vector<std::unique_ptr<LifecyclePassLists>>& Levels() {
        static std::vector<std::unique_ptr<LifecyclePassLists>> levels;
        return levels;
    }
    static inline size_t _depth = 0;
    LifecyclePassLists* _lists;
};

}  // namespace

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
    BorrowedPassLists pass;
    for (Component* c : pass.Components(go._components)) {
        if (c->IsDestroyed() || c->_gameObject != &go) continue;
        if (!go.ActiveInHierarchy()) return;  // a callback deactivated the object again
        if (!c->_awake) {
            c->_awake = true;
            c->EngineAwake();
        }
        if (!c->IsDestroyed()) Refresh(*c);
    }
    for (GameObject* child : pass.Children(go)) {
        if (child->ActiveSelf() && !child->IsDestroyed()) Activate(*child);
    }
}

void Lifecycle::Deactivate(GameObject& go) {
    BorrowedPassLists pass;
    for (Component* c : pass.Components(go._components)) {
        if (c->IsDestroyed() || c->_gameObject != &go) continue;
        Refresh(*c);
        // Coroutines stop with their object, also those of disabled behaviours.
        if (auto* b = dynamic_cast<Behaviour*>(c)) StopCoroutines(b);
    }
    for (GameObject* child : pass.Children(go)) {
        if (child->ActiveSelf() && !child->IsDestroyed()) Deactivate(*child);
    }
}

}  // namespace engine
