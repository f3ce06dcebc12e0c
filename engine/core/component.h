// Component: the base of everything attached to a GameObject. It carries the activation
// machinery that behaviours, colliders and renderers share: a component is "live" while it is
// awake, enabled and its object is active in the hierarchy, and it is told each change.
#pragma once
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
public:
    /// The object this component is attached to; none once destroyed.
    Ref<GameObject> GetGameObject() const;
    Ref<Transform> GetTransform() const;
    /// The object's name (components share their object's name).
    const std::string& Name() const override;
    void SetName(const std::string& name) override;
    const std::string& Tag() const;
    bool CompareTag(const std::string& tag) const;

    template <class T>
    Ref<T> GetComponent() const;
    template <class T>
    [[nodiscard]] bool TryGetComponent(Ref<T>& component) const;
    template <class T>
    std::vector<Ref<T>> GetComponents() const;
    template <class T>
    Ref<T> GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    Ref<T> GetComponentInParent(bool includeInactive = false) const;

    /// Raw access for the engine: the owning object (null when detached or destroyed).
    GameObject* Owner() const { return _gameObject; }
    /// True while awake, enabled and active in the hierarchy.
    bool IsLive() const { return _live; }
    bool IsAwake() const { return _awake; }
    bool InNoScene() const override;

    /// The component's own enabled flag as authored (components without one keep true);
    /// templates and clones copy it. Setting it sends the enable or disable that follows.
    bool StoredEnabled() const { return _enabled; }
    void SetStoredEnabled(bool enabled) { SetEnabledSelf(enabled); }

protected:
    /// The component's own enabled flag (always true for components without one).
    bool EnabledSelf() const { return _enabled; }
    /// Changes the enabled flag and sends the enable or disable that follows from it.
    void SetEnabledSelf(bool enabled);

    /// Called once, the first time the object is active in the hierarchy.
    virtual void EngineAwake() {}
    /// Called each time the component becomes live.
    virtual void EngineEnable() {}
    /// Called each time the component stops being live (also before destruction).
    virtual void EngineDisable() {}
    /// Called once when destroyed, after the disable; only if it was awake.
    virtual void EngineDestroy() {}

    void OnObjectDestroy() override;

private:
    friend class GameObject;
    friend struct Lifecycle;
    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awake = false;
    bool _live = false;
};

}  // namespace engine
