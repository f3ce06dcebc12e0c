// ObjectStack: collects physics bodies into a honeycomb pile in its local y-z plane. Each body
// added flies to its slot over `collectAnimTime` seconds of physics-step time, drifting along
// the velocity it had at first, and is parented under the stack when it lands.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/behaviour.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/reflect.h"
#include "foundation/containers/exposed_list.h"
#include "foundation/timing/action_manager.h"

class ObjectStack : public engine::Behaviour {
public:
    /// One collected body and where its flight started.
    struct Item {
        engine::Ref<engine::Rigidbody> body;
        engine::Vector3 startPos;
        engine::Vector3 startVelocity;
        engine::Quaternion startRotation;
        ActionManager::Action action;
    };

    float itemSpace = 0.7f;
    int32_t rowCount = 10;
    float collectAnimTime = 0.5f;
    /// Euler angles of a stacked body relative to the stack.
    engine::Vector3 objectRotation;

    ObjectStack();
    ~ObjectStack() override;

    /// The local position of slot `index`: rows of `rowCount` slots `itemSpace` apart along y,
    /// odd rows shifted half a slot, rows 0.866 x `itemSpace` apart along z.
    engine::Vector3 GetPosition(int32_t index) const;
    /// Makes `body` kinematic and flies it to the next slot; enables the behaviour.
    void AddObject(const engine::Ref<engine::Rigidbody>& body);
    /// Forgets every body and stops their flights where they are.
    void Clear();
    int32_t ItemCount() const { return _items.Count(); }
    const ExposedList<Item>& Items() const { return _items; }

    /// Advances the flights by the fixed step; disables the behaviour once none is left.
    void FixedUpdate() override;

private:
    void Fly(const ActionManager::UpdateParams& params);
    void Land(engine::Any data, bool completed);

    ExposedList<Item> _items;
    std::unique_ptr<ActionManager> _actionManager;
    int32_t _flying = 0;

    REFLECT_DERIVED(ObjectStack, engine::Behaviour, itemSpace, rowCount, collectAnimTime,
                    objectRotation)
};
