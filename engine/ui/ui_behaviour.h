// UIBehaviour: the base of the user-interface components. It knows the object's RectTransform
// and hears when that rectangle changes.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"

namespace engine {

class RectTransform;

class UIBehaviour : public Behaviour {
public:
    /// Enabled on an object that is active in the hierarchy.
    virtual bool IsActive() const { return IsActiveAndEnabled(); }
    /// The object's RectTransform; one takes the place of a plain Transform when missing.
    Ref<RectTransform> GetRectTransform() const;
    /// As GetRectTransform, without a handle (null only when the component is detached).
    RectTransform* RectTransformRaw() const;

protected:
    friend class RectTransform;
    /// Gives the object its RectTransform and registers layout controllers while enabled;
    /// subclasses that override these call them.
    void EngineEnable() override;
    void EngineDisable() override;
    /// Called after the rectangle of the object's RectTransform changed in size or place.
    virtual void OnRectTransformDimensionsChange() {}

    REFLECT_DERIVED(UIBehaviour, Behaviour)
};

}  // namespace engine
