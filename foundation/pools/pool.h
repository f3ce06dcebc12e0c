// Pool<T>: a template component that is hidden once and instantiated on demand; instances can
// be given back for reuse. BasicPool<T>: a stack of plain reusable objects.
#pragma once
#include <memory>
#include <vector>

#include "engine/assets/instantiate.h"
#include "engine/base/errors.h"
#include "engine/reflect/reflect.h"

template <class T>
class Pool {
public:
    /// The template (set in content).
    engine::Ref<T> referenceObject;

    /// Once: makes the stack and hides the template's object. Later calls do nothing.
    void Init() {
        if (_objects) return;
        _objects = std::make_unique<std::vector<engine::Ref<T>>>();
        referenceObject->GetGameObject()->SetActive(false);
    }

    /// The top instance of the stack re-parented under `parent` (local pose kept), or a new
    /// instance made under `parent`; activated. NullReferenceException before Init.
    engine::Ref<T> New(const engine::Ref<engine::Transform>& parent) {
        if (!_objects) engine::ThrowNullReference();
        engine::Ref<T> instance;
        if (_objects->empty()) {
            instance = engine::Instantiate(referenceObject, parent, false);
            instance->GetGameObject()->SetActive(true);
        } else {
            instance = _objects->back();
            _objects->pop_back();
            instance->GetGameObject()->SetActive(true);
            instance->GetTransform()->SetParent(parent, false);
        }
        return instance;
    }

    /// Deactivates `instance` and puts it on the stack for a later New. NullReferenceException
    /// before Init.
    void Release(const engine::Ref<T>& instance) {
        if (!_objects) engine::ThrowNullReference();
        if (!instance) return;
        instance->GetGameObject()->SetActive(false);
        _objects->push_back(instance);
    }

    /// The instances waiting in the stack.
    size_t WaitingCount() const { return _objects ? _objects->size() : 0; }

private:
    std::unique_ptr<std::vector<engine::Ref<T>>> _objects;

    REFLECT(Pool, referenceObject)
};

REFLECT_DEFINE_TEMPLATE((class T), Pool<T>)

template <class T>
class BasicPool {
public:
    std::vector<std::shared_ptr<T>> stack;

    /// The last object released, or a new T when the stack is empty.
    std::shared_ptr<T> Get() {
        if (stack.empty()) return std::make_shared<T>();
        std::shared_ptr<T> t = std::move(stack.back());
        stack.pop_back();
        return t;
    }
    /// Keeps `t` for a later Get, as it is.
    void Release(std::shared_ptr<T> t) { stack.push_back(std::move(t)); }
};
