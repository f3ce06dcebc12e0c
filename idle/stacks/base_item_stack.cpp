/*
 * Manages membership and leaves placement to subclasses. Adding checks capacity, classes and
 * filters, stores the item in the keyed map, and records stack and key on the item; removing uses
 * that record to find the entry and undoes the steps. The per-class counts in the accepted list
 * change along with the map, and CalculateAcceptableItemCount relies on them.
 */
#include "idle/stacks/base_item_stack.h"

#include "engine/base/errors.h"
#include "engine/core/any.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "level/runtime/level_player.h"

REFLECT_DEFINE(BaseItemStack)
REFLECT_DEFINE(BaseItemStack::ClassRef)

BaseItemStack::~BaseItemStack() = default;

void BaseItemStack::Awake() { Init(); }

void BaseItemStack::Start() {
    // A player given earlier through EnsureInit is kept; the hierarchy is searched only without
    // one.
    if (_levelPlayer) return;
    const engine::Ref<engine::Transform> root = GetTransform()->Root();
    EnsureInit(root->GetComponent<::LevelPlayer>());
}

// Both Awake and EnsureInit call this, in either order; the flag keeps the predefined filters from
// being appended twice.
void BaseItemStack::Init() {
    if (_initialized) return;
    _initialized = true;
    if (detectable) GetGameObject()->SetTag(c_tag);
    if (predefinedFilters.IsNull()) return;
    for (const engine::Ref<engine::Object>& entry : predefinedFilters) {
        const engine::Ref<IFilter> filter = entry.As<IFilter>();
        // An entry that does not implement IFilter, a null one included, raises an invalid-cast
        // error instead of being skipped.
        if (!filter) engine::detail::ThrowInvalidCast();
        filters.push_back(filter);
    }
}

// The one-time setup is skipped on later calls, but the player is replaced at each call, even by
// null.
BaseItemStack& BaseItemStack::EnsureInit(const engine::Ref<::LevelPlayer>& player) {
    Init();
    _levelPlayer = player;
    return *this;
}

// The item must not be null, since a class filter reads its class. Null entries among the filters
// are passed over.
bool BaseItemStack::CanAdd(const engine::Ref<Item>& item) const {
    if (ItemCount() >= maxCount) return false;
    if (HasClassFilter() && IndexOf(item->Class()) < 0) return false;
    for (const engine::Ref<IFilter>& filter : filters)
        if (filter && !filter->CanContain(item)) return false;
    return true;
}

bool BaseItemStack::AddItem(const engine::Ref<Item>& item, int32_t& id) {
    id = -1;
    // An item that still has a container is refused, so it must be removed from its old stack
    // before it can join this one.
    if (!CanAdd(item) || item->Container()) return false;
    // The first added item that has a parent sets the place to which all removed members return;
    // later items do not change it.
    if (!_defaultItemParent) _defaultItemParent = item->GetTransform()->Parent();
    if (deactivateItems) item->GetGameObject()->SetActive(false);
    id = _items.AddElement(item);
    Item::SetOwner(*item, engine::Ref<engine::Object>(this), id);
    CountClass(item, 1);
    return true;
}

bool BaseItemStack::RemoveItem(const engine::Ref<Item>& item) {
    // Ownership is checked first, so the key read from the item below belongs to this stack's map.
    if (!item || !(item->Container() == engine::Ref<engine::Object>(this))) return false;
    if (deactivateItems) item->GetGameObject()->SetActive(true);
    (void)_items.RemoveElement(item->IdInContainer());
    // The owner is released only after the map entry is gone, because the removal needs the key
    // stored on the item.
    Item::ReleaseOwner(*item, engine::Ref<engine::Object>(this));
    if (!(item->GetTransform()->Parent() == _defaultItemParent)) Reparent(item, _defaultItemParent);
    CountClass(item, -1);
    return true;
}

// Without a class list nothing is counted; the change is 1 on adding and -1 on removing.
void BaseItemStack::CountClass(const engine::Ref<Item>& item, int32_t change) {
    if (!HasClassFilter()) return;
    const int32_t index = IndexOf(item->Class());
    if (index >= 0) acceptableItems[index].count += change;
}

bool BaseItemStack::TryGet(const engine::Ref<engine::Collider>& c,
                           engine::Ref<BaseItemStack>& stack) {
    stack = nullptr;
    if (!c || !c->GetGameObject()->CompareTag(c_tag)) return false;
    stack = c->GetComponent<BaseItemStack>();
    return static_cast<bool>(stack);
}

bool BaseItemStack::AddAcceptableClass(const engine::Ref<ItemClass>& c) {
    if (IndexOf(c) >= 0) return false;
    // The list may be absent, so it is created before the first class goes in.
    if (acceptableItems.IsNull()) acceptableItems = engine::List<ClassRef>();
    acceptableItems.Add(ClassRef{c, 0});
    return true;
}

int32_t BaseItemStack::IndexOf(const engine::Ref<ItemClass>& c) const {
    if (acceptableItems.IsNull()) return -1;
    for (int32_t i = 0; i < acceptableItems.Count(); ++i)
        if (acceptableItems[i].itemClass == c) return i;
    return -1;
}

// If this stack lists A and B, and the source lists A with 3 members and C with 5, the result is
// 3. When this stack has a class list, a source without one gives 0.
int32_t BaseItemStack::CalculateAcceptableItemCount(const BaseItemStack& source) const {
    if (!HasClassFilter()) return source.ItemCount();
    int32_t sum = 0;
    for (const ClassRef& entry : acceptableItems) {
        const int32_t index = source.IndexOf(entry.itemClass);
        if (index >= 0) sum += source.acceptableItems[index].count;
    }
    return sum;
}

std::string BaseItemStack::Describe(const char* what) const {
    return GetGameObject()->Name() + " (" + engine::TypeOf<BaseItemStack>().Name() + "): " + what;
}

void BaseItemStack::Reparent(const engine::Ref<Item>& item,
                             const engine::Ref<engine::Transform>& parent) {
    item->GetTransform()->SetParent(parent, true);
}
