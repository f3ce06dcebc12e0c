// BaseItemStack: holds items under stable integer keys (a new member takes the lowest free key),
// with a capacity, an optional list of accepted item classes with their member counts, and
// filters that may refuse an item. Subclasses decide where a member is shown.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/list.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/reflect/reflect.h"
#include "foundation/containers/auto_indexed_map.h"
#include "idle/items/item.h"
#include "idle/items/item_class.h"

namespace engine {
class Collider;
}
class LevelPlayer;

class BaseItemStack : public engine::Behaviour {
public:
    /// The tag a detectable stack's object carries.
    static constexpr const char* c_tag = "ItemStack";

    /// Decides whether a stack may take an item.
    class IFilter {
    public:
        virtual ~IFilter() = default;
        virtual bool CanContain(const engine::Ref<Item>& item) = 0;
    };

    /// An accepted class and the number of its members now in the stack.
    struct ClassRef {
        engine::Ref<ItemClass> itemClass;
        int32_t count = 0;

        REFLECT_STRUCT(BaseItemStack::ClassRef, itemClass, count)
    };

    /// Editor objects that each implement IFilter; appended to `filters` at initialisation.
    engine::List<engine::Ref<engine::Object>> predefinedFilters;
    /// The filters every added item must pass.
    std::vector<engine::Ref<IFilter>> filters;
    /// Members are deactivated while in the stack.
    bool deactivateItems = true;
    int32_t maxCount = 100;
    /// The object is tagged "ItemStack" at initialisation, so that zones can find the stack.
    bool detectable = false;
    /// The accepted classes; absent or empty: any class.
    engine::List<ClassRef> acceptableItems = nullptr;

    ~BaseItemStack() override;

    virtual int32_t ItemCount() const { return _items.Count(); }
    [[nodiscard]] bool AddItem(const engine::Ref<Item>& item) {
        int32_t id = -1;
        return AddItem(item, id);
    }
    /// Adds `item` under the lowest free key (written to `id`); false with id -1, and nothing
    /// changed, when the stack cannot take it or the item has an owner.
    [[nodiscard]] virtual bool AddItem(const engine::Ref<Item>& item, int32_t& id);
    /// Takes a member out (reactivated, re-parented to where the members came from); false when
    /// the stack does not own `item`.
    [[nodiscard]] virtual bool RemoveItem(const engine::Ref<Item>& item);
    /// False at or above `maxCount`, for an unaccepted class, or when a filter refuses.
    bool CanAdd(const engine::Ref<Item>& item) const;

    /// The stack of a collider whose object carries the tag "ItemStack".
    [[nodiscard]] static bool TryGet(const engine::Ref<engine::Collider>& c,
                                     engine::Ref<BaseItemStack>& stack);
    /// Initialises the stack when not yet done and sets its level player.
    BaseItemStack& EnsureInit(const engine::Ref<::LevelPlayer>& player);
    /// Lists class `c` with count 0; false when it is listed already.
    bool AddAcceptableClass(const engine::Ref<ItemClass>& c);
    /// The index of `c` in `acceptableItems`; -1 when absent.
    int32_t IndexOf(const engine::Ref<ItemClass>& c) const;
    bool HasClassFilter() const { return !acceptableItems.IsNull() && acceptableItems.Count() > 0; }
    /// With a class list: the source's members of the classes both stacks list; otherwise the
    /// source's item count.
    int32_t CalculateAcceptableItemCount(const BaseItemStack& source) const;

    /// The members by key, visited in ascending key order with ForEach.
    AutoIndexedMap<engine::Ref<Item>>& Items() { return _items; }
    const AutoIndexedMap<engine::Ref<Item>>& Items() const { return _items; }

    const engine::Ref<::LevelPlayer>& LevelPlayer() const { return _levelPlayer; }
    bool Initialized() const { return static_cast<bool>(_levelPlayer); }

    void Awake() override;
    /// Sets the level player from the root of the hierarchy when none is set.
    void Start() override;

protected:
    /// "<stack>: <what>", for errors that name the stack.
    std::string Describe(const char* what) const;
    /// Moves `item` under `parent` keeping its world pose.
    static void Reparent(const engine::Ref<Item>& item,
                         const engine::Ref<engine::Transform>& parent);

    AutoIndexedMap<engine::Ref<Item>> _items;
    engine::Ref<engine::Transform> _defaultItemParent;
    engine::Ref<::LevelPlayer> _levelPlayer;

private:
    void Init();
    void CountClass(const engine::Ref<Item>& item, int32_t change);

    bool _initialized = false;

    REFLECT_DERIVED(BaseItemStack, engine::Behaviour, predefinedFilters, deactivateItems, maxCount,
                    detectable, acceptableItems)
};
