/*
 * Creates, finds, activates and destroys scene objects. The hierarchy lives in the Transforms, so
 * walks up and down read parent and child links from there. Whether an object is active depends on
 * the flags along its parent chain and on the scene of its root; Attach and SetActive both ask
 * ActiveInHierarchy before they wake or notify anything. Destruction takes the children first,
 * then the other components, then the Transform, and the scene link goes last.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/behaviour.h"
#include "engine/core/detail/lifecycle.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"

namespace engine {

GameObject::GameObject() { SetName("New Game Object"); }

GameObject::~GameObject() = default;

Ref<GameObject> GameObject::Create(const std::string& name) {
    Ref<GameObject> go = Object::Create<GameObject>();
    go->SetName(name);
    Scene& scene = SceneManager::GetActiveScene();
    // The scene must be set before AddComponent: Attach wakes a component only if
    // ActiveInHierarchy holds, and that needs a root with a scene.
    go->_scene = &scene;
    scene.AddRoot(go.Get());
    go->AddComponent<Transform>();
    return go;
}

Ref<GameObject> GameObject::CreateOutsideScenes(const std::string& name) {
    Ref<GameObject> go = Object::Create<GameObject>();
    go->SetName(name);
    go->AddComponent<Transform>();
    return go;
}

// Which match comes first depends on the order FindObjectsOfType gives; inactive objects are
// passed over even when the name fits.
Ref<GameObject> GameObject::Find(const std::string& name) {
    for (const auto& go : Object::FindObjectsOfType<GameObject>())
        if (go->ActiveInHierarchy() && go->Name() == name) return go;
    return {};
}

Ref<GameObject> GameObject::FindWithTag(const std::string& tag) {
    for (const auto& go : Object::FindObjectsOfType<GameObject>())
        if (go->ActiveInHierarchy() && go->_tag == tag) return go;
    return {};
}

std::vector<Ref<GameObject>> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<Ref<GameObject>> out;
    for (const auto& go : Object::FindObjectsOfType<GameObject>())
        if (go->ActiveInHierarchy() && go->_tag == tag) out.push_back(go);
    return out;
}

Ref<Transform> GameObject::GetTransform() const {
    return _transform ? Ref<Transform>(_transform) : Ref<Transform>();
}

// Walks from this object up to its root and gives up at the first inactive one. Only the root's
// _scene is read, so the _scene of an object under a parent has no say here.
bool GameObject::ActiveInHierarchy() const {
    const GameObject* root = this;
    for (const GameObject* go = this; go; go = detail::ParentObject(*go)) {
        if (!go->_activeSelf) return false;
        root = go;
    }
    return !IsDestroyed() && root->_scene != nullptr;
}

bool GameObject::InNoScene() const {
    const GameObject* root = this;
    for (const GameObject* go = this; go; go = detail::ParentObject(*go)) root = go;
    return root->_scene == nullptr;
}

// Walks the subtree with an explicit stack, inactive objects included. The loop ends only once the
// stack is empty, so the next call starts from an empty one.
void GameObject::AssignScene(Scene* scene) {
    // No callback runs in here, so one stack that keeps its storage serves every call.
    static std::vector<GameObject*> stack;
    stack.push_back(this);
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->_scene = scene;
        if (const Transform* t = g->TransformRaw())
            for (Transform* child : t->ChildrenRaw())
                if (child->Owner()) stack.push_back(child->Owner());
    }
}

void GameObject::AttachComponent(const Ref<Component>& componentRef) {
    Component* component = componentRef.Get();
    if (!component) throw ArgumentException("The component is none.");
    if (component->_gameObject)
        throw ArgumentException("The component belongs to an object already.");
    Attach(component);
}

// Compares the hierarchy state before and after the flag changes. Under an inactive parent,
// SetActive(false) just stores the flag: was and now are both false, so Lifecycle is not called.
void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    const bool was = ActiveInHierarchy();
    _activeSelf = active;
    const bool now = ActiveInHierarchy();
    if (was == now) return;
    if (now) {
        Lifecycle::Activate(*this);
    } else {
        Lifecycle::Deactivate(*this);
    }
}

void GameObject::SetLayer(int32_t layer) {
    if (layer < 0 || layer > 31)
        throw ArgumentException(
            "A game object can only be in one layer. The layer needs to be in the range [0...31]");
    _layer = layer;
}

// Makes no check of its own; AttachComponent rejects null and owned components before calling it.
// The owner is set first, so EngineAwake can already reach the object.
void GameObject::Attach(Component* component) {
    component->_gameObject = this;
    if (auto* transform = dynamic_cast<Transform*>(component)) {
        if (_transform) {
            // A specialised transform (a rect transform) takes the place of the plain one: it
            // inherits the hierarchy and the local pose, and the old one goes.
            Transform* old = _transform;
            transform->TakeOver(*old);
            // The new transform takes over the old one's slot, which keeps the attachment order.
            // The search relies on _transform being listed in _components whenever it is set.
            auto it = std::find(_components.begin(), _components.end(), old);
            *it = transform;
            _transform = transform;
            // Cutting the owner link first means the old transform's destruction cannot reach this
            // object through it.
            old->_gameObject = nullptr;
            Object::DestroyImmediate(Ref<Object>(old));
        } else {
            _components.push_back(component);
            _transform = transform;
        }
    } else {
        _components.push_back(component);
    }
    if (ActiveInHierarchy()) {
        component->_awake = true;
        component->EngineAwake();
        // EngineAwake may destroy the component, so it is checked again before Lifecycle touches
        // it.
        if (!component->IsDestroyed()) Lifecycle::Refresh(*component);
    }
}

// A component that is not listed, such as a transform already replaced in Attach, changes nothing
// here.
void GameObject::Detach(Component* component) {
    auto it = std::find(_components.begin(), _components.end(), component);
    if (it != _components.end()) _components.erase(it);
    if (_transform == component) _transform = nullptr;
}

void GameObject::OnObjectDestroy() {
    // A failing listener is logged; the destruction goes on.
    try {
        Destroying.Invoke(Ref<GameObject>(this));
    } catch (const std::exception& error) {
        detail::LogCallbackError(error);
    }
    Destroying.Clear();
    // Children go first, then this object's components; the Transform stays until the end so
    // that callbacks can still read the hierarchy.
    if (_transform) {
        // Iterates over a copy, because each destroyed child detaches itself from this Transform
        // while the loop runs.
        for (Transform* child : std::vector<Transform*>(_transform->ChildrenRaw())) {
            if (GameObject* go = child->Owner()) Object::DestroyImmediate(Ref<Object>(go));
        }
    }
    for (Component* c : std::vector<Component*>(_components)) {
        if (c != _transform) Object::DestroyImmediate(Ref<Object>(c));
    }
    if (_transform) {
        _transform->DetachFromParent();
        Object::DestroyImmediate(Ref<Object>(_transform));
    }
    // The scene link lasts until here, so callbacks of the children and components above can still
    // read it.
    if (_scene) _scene->RemoveRoot(this);
    _scene = nullptr;
}

namespace detail {

std::vector<GameObject*> ChildObjects(const GameObject& go) {
    std::vector<GameObject*> out;
    if (const Transform* t = go.TransformRaw()) {
        out.reserve(t->ChildrenRaw().size());
        for (Transform* child : t->ChildrenRaw())
            if (child->Owner()) out.push_back(child->Owner());
    }
    return out;
}

// Null for an object with no Transform or no parent, which is what ends the upward walks.
GameObject* ParentObject(const GameObject& go) {
    const Transform* t = go.TransformRaw();
    return t && t->ParentRaw() ? t->ParentRaw()->Owner() : nullptr;
}

}  // namespace detail

}  // namespace engine
