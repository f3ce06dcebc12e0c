// The event handler interfaces and their dispatch. A behaviour receives an event by also
// deriving the interface; an event reaches the enabled handlers on one object, or on the
// nearest object up the hierarchy that has one.
#pragma once
#include <memory>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/event_data.h"

namespace engine {

class IEventSystemHandler {
public:
    virtual ~IEventSystemHandler() = default;
};

using PointerEvent = std::shared_ptr<PointerEventData>;
using BaseEvent = std::shared_ptr<BaseEventData>;

class IPointerEnterHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerEnter(const PointerEvent& eventData) = 0;
};
class IPointerExitHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerExit(const PointerEvent& eventData) = 0;
};
class IPointerDownHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerDown(const PointerEvent& eventData) = 0;
};
class IPointerUpHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerUp(const PointerEvent& eventData) = 0;
};
class IPointerClickHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerClick(const PointerEvent& eventData) = 0;
};
class IInitializePotentialDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnInitializePotentialDrag(const PointerEvent& eventData) = 0;
};
class IBeginDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnBeginDrag(const PointerEvent& eventData) = 0;
};
class IDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrag(const PointerEvent& eventData) = 0;
};
class IEndDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnEndDrag(const PointerEvent& eventData) = 0;
};
class IDropHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrop(const PointerEvent& eventData) = 0;
};
class IScrollHandler : public virtual IEventSystemHandler {
public:
    virtual void OnScroll(const PointerEvent& eventData) = 0;
};
class ISelectHandler : public virtual IEventSystemHandler {
public:
    virtual void OnSelect(const BaseEvent& eventData) = 0;
};
class IDeselectHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDeselect(const BaseEvent& eventData) = 0;
};

class ExecuteEvents {
public:
    /// Calls `method` with `data` on every enabled handler of `target`, in component order;
    /// an error escaping a handler is logged. True when there was a handler.
    template <class H, class D, class E>
    static bool Execute(const Ref<GameObject>& target, const std::shared_ptr<D>& data,
                        void (H::*method)(const std::shared_ptr<E>&)) {
        GameObject* go = target.Get();
        if (!go || !go->ActiveInHierarchy()) return false;
        std::vector<Ref<Component>> handlers;
        for (Component* c : go->Components()) {
            if (c->IsLive() && dynamic_cast<H*>(c)) handlers.push_back(Ref<Component>(c));
        }
        const std::shared_ptr<E> payload = data;
        for (const auto& ref : handlers) {
            Component* c = ref.Get();
            if (!c || !c->IsLive()) continue;
            H* handler = dynamic_cast<H*>(c);
            if (auto* b = dynamic_cast<Behaviour*>(c)) {
                b->Guarded([&] { (handler->*method)(payload); });
            } else {
                (handler->*method)(payload);
            }
        }
        return !handlers.empty();
    }

    /// Whether `go` has an enabled handler of H.
    template <class H>
    static bool CanHandleEvent(const GameObject& go) {
        if (!go.ActiveInHierarchy()) return false;
        for (Component* c : go.Components())
            if (c->IsLive() && dynamic_cast<H*>(c)) return true;
        return false;
    }

    /// The nearest object from `root` up the hierarchy that has an enabled handler of H.
    template <class H>
    static Ref<GameObject> GetEventHandler(const Ref<GameObject>& root) {
        for (Transform* t = root ? root->TransformRaw() : nullptr; t; t = t->ParentRaw()) {
            GameObject* go = t->Owner();
            if (go && CanHandleEvent<H>(*go)) return Ref<GameObject>(go);
        }
        return {};
    }

    /// Executes on the nearest object up from `root` that handles the event; that object, or
    /// none.
    template <class H, class D, class E>
    static Ref<GameObject> ExecuteHierarchy(const Ref<GameObject>& root,
                                            const std::shared_ptr<D>& data,
                                            void (H::*method)(const std::shared_ptr<E>&)) {
        std::vector<Ref<GameObject>> chain;
        for (Transform* t = root ? root->TransformRaw() : nullptr; t; t = t->ParentRaw())
            if (t->Owner()) chain.push_back(Ref<GameObject>(t->Owner()));
        for (const auto& go : chain) {
            if (Execute(go, data, method)) return go;
        }
        return {};
    }
};

}  // namespace engine
