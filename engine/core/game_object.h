// GameObject: a named scene object with a tag, a layer, an active flag, a Transform and its
// components. Components are found by class or by interface.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"

namespace engine {

class Scene;

class GameObject : public Object {
public:
    /// Use GameObject::Create.
    GameObject();
    ~GameObject() override;

    /// A new active object at the root of the active scene, with its Transform.
    static Ref<GameObject> Create(const std::string& name = "New Game Object");
    /// A new object with its Transform that belongs to no scene (the asset layer's template
    /// prototypes and clones under construction). An object whose root is in no scene is never
    /// active in the hierarchy, so nothing in it wakes, and look-ups skip it, until the root is
    /// moved into a scene (SceneManager::MoveGameObjectToScene) or parented under a scene object.
    static Ref<GameObject> CreateOutsideScenes(const std::string& name = "New Game Object");
    /// The first active object with that name, or none.
    static Ref<GameObject> Find(const std::string& name);
    static Ref<GameObject> FindWithTag(const std::string& tag);
    static std::vector<Ref<GameObject>> FindGameObjectsWithTag(const std::string& tag);

    Ref<Transform> GetTransform() const;
    /// The Transform without a handle (null only while the object is being destroyed).
    Transform* TransformRaw() const { return _transform; }

    bool ActiveSelf() const { return _activeSelf; }
    /// Active itself, under active parents, and in a scene.
    bool ActiveInHierarchy() const;
    /// Activates or deactivates the object; components below it get Awake, OnEnable or
    /// OnDisable as their state changes.
    void SetActive(bool active);

    const std::string& Tag() const { return _tag; }
    void SetTag(const std::string& tag) { _tag = tag; }
    bool CompareTag(const std::string& tag) const { return _tag == tag; }
    int32_t Layer() const { return _layer; }
    /// Layers run 0 to 31; others are an argument error.
    void SetLayer(int32_t layer);
    Scene* GetScene() const { return _scene; }

    /// Attaches a new T (a Component); an active object's new component is awake and enabled
    /// before this returns.
    template <class T, class... A>
    Ref<T> AddComponent(A&&... args);
    /// Attaches `component`, made by Object::Create (for example through the type registry)
    /// and attached to no object yet; woken as AddComponent would. A component that belongs to
    /// an object already is an argument error.
    void AttachComponent(const Ref<Component>& component);

    template <class T>
    Ref<T> GetComponent() const;
    template <class T>
    std::vector<Ref<T>> GetComponents() const;
    template <class T>
    Ref<T> GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    Ref<T> GetComponentInParent(bool includeInactive = false) const;

    /// The components in attachment order (the Transform first).
    const std::vector<Component*>& Components() const { return _components; }
    /// Raised once when the object's destruction begins, before its children and components go:
    /// a handler may still move a child out of it, and the child then lives on.
    Action<const Ref<GameObject>&> Destroying;

    bool InNoScene() const override;

protected:
    void OnObjectDestroy() override;

private:
    friend class Component;
    friend class Transform;
    friend class Scene;
    friend class SceneManager;
    friend struct Lifecycle;
    void Attach(Component* component);
    void Detach(Component* component);
    /// Sets the scene of this object and of every object below it.
    void AssignScene(Scene* scene);

    std::vector<Component*> _components;
    Transform* _transform = nullptr;
    Scene* _scene = nullptr;
    std::string _tag = "Untagged";
    int32_t _layer = 0;
    bool _activeSelf = true;
};

namespace detail {
template <class T>
void CollectInChildren(const GameObject& go, bool includeInactive, std::vector<Ref<T>>& out,
                       bool firstOnly);
std::vector<GameObject*> ChildObjects(const GameObject& go);
GameObject* ParentObject(const GameObject& go);
}  // namespace detail

template <class T, class... A>
Ref<T> GameObject::AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    Ref<T> component = Object::Create<T>(std::forward<A>(args)...);
    Attach(component.Get());
    return component;
}

template <class T>
Ref<T> GameObject::GetComponent() const {
    for (Component* c : _components) {
        if (c->IsDestroyed()) continue;
        if (auto* t = dynamic_cast<T*>(c)) return RefTo<T>(t);
    }
    return {};
}

template <class T>
std::vector<Ref<T>> GameObject::GetComponents() const {
    std::vector<Ref<T>> out;
    for (Component* c : _components) {
        if (c->IsDestroyed()) continue;
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(RefTo<T>(t));
    }
    return out;
}

template <class T>
void detail::CollectInChildren(const GameObject& go, bool includeInactive, std::vector<Ref<T>>& out,
                               bool firstOnly) {
    if (!includeInactive && !go.ActiveInHierarchy()) return;
    for (Component* c : go.Components()) {
        if (c->IsDestroyed()) continue;
        if (auto* t = dynamic_cast<T*>(c)) {
            out.push_back(RefTo<T>(t));
            if (firstOnly) return;
        }
    }
    for (GameObject* child : ChildObjects(go)) {
        CollectInChildren(*child, includeInactive, out, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
Ref<T> GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<Ref<T>> out;
    detail::CollectInChildren(*this, includeInactive, out, true);
    return out.empty() ? Ref<T>() : out.front();
}

template <class T>
std::vector<Ref<T>> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<Ref<T>> out;
    detail::CollectInChildren(*this, includeInactive, out, false);
    return out;
}

template <class T>
Ref<T> GameObject::GetComponentInParent(bool includeInactive) const {
    for (const GameObject* go = this; go; go = detail::ParentObject(*go)) {
        if (!includeInactive && !go->ActiveInHierarchy()) continue;
        if (auto found = go->GetComponent<T>()) return found;
    }
    return {};
}

template <class T>
Ref<T> Component::GetComponent() const {
    return _gameObject ? _gameObject->GetComponent<T>() : Ref<T>();
}
template <class T>
bool Component::TryGetComponent(Ref<T>& component) const {
    component = GetComponent<T>();
    return static_cast<bool>(component);
}
template <class T>
std::vector<Ref<T>> Component::GetComponents() const {
    return _gameObject ? _gameObject->GetComponents<T>() : std::vector<Ref<T>>();
}
template <class T>
Ref<T> Component::GetComponentInChildren(bool includeInactive) const {
    return _gameObject ? _gameObject->GetComponentInChildren<T>(includeInactive) : Ref<T>();
}
template <class T>
std::vector<Ref<T>> Component::GetComponentsInChildren(bool includeInactive) const {
    return _gameObject ? _gameObject->GetComponentsInChildren<T>(includeInactive)
                       : std::vector<Ref<T>>();
}
template <class T>
Ref<T> Component::GetComponentInParent(bool includeInactive) const {
    return _gameObject ? _gameObject->GetComponentInParent<T>(includeInactive) : Ref<T>();
}

}  // namespace engine
