/*
 * Moves items between the own stack and stacks inside a trigger zone. An entry creates a record
 * with a start time and rate, the tracker keeps that record's key, and an exit removes it.
 * FixedUpdate walks the tracked keys, and Serve moves as many items as the elapsed time calls for.
 * Subclasses only choose the direction and supply the tracker.
 */
#include "idle/transfer/auto_item_transfer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"

REFLECT_DEFINE(AutoItemTransfer)
REFLECT_DEFINE(AutoItemTransfer::ItemDepositer)
REFLECT_DEFINE(AutoItemCollector)
REFLECT_DEFINE(AutoItemCollector::Tracker)
REFLECT_DEFINE(AutoItemDepositer)
REFLECT_DEFINE(AutoItemDepositer::Tracker)

void AutoItemTransfer::Awake() { EnsureTracker(); }
void AutoItemTransfer::Start() { EnsureTracker(); }

void AutoItemTransfer::EnsureTracker() {
    // Repeated from Awake, Start and FixedUpdate, so a trigger assigned late is still picked up,
    // while the flag keeps a second tracker from being added.
    if (_trackerAdded || !trigger) return;
    _trackerAdded = true;
    AddTracker();
}

bool AutoItemTransfer::HandleEntry(const engine::Ref<engine::Collider>& other, int32_t& key) {
    engine::Ref<BaseItemStack> other_stack;
    if (!stack || !BaseItemStack::TryGet(other, other_stack)) return false;
    const bool own = OwnStackReceives();
    const BaseItemStack& receiver = own ? *stack : *other_stack;
    const BaseItemStack& source = own ? *other_stack : *stack;
    int32_t n = receiver.CalculateAcceptableItemCount(source);
    if (n == 0) return false;
    n = std::min(n, receiver.maxCount - receiver.ItemCount());
    // With maxDepositTime 0.5 and depositFrequency 6, 10 items give 20 per second; 2 items would
    // give 4 and are raised to 6.
    const float rate = std::max(static_cast<float>(n) / maxDepositTime, depositFrequency);
    key = _depositers.AddElement({other_stack, engine::Time::FixedTime(), rate, 0});
    return true;
}

void AutoItemTransfer::HandleExit(int32_t key) { (void)_depositers.RemoveElement(key); }

void AutoItemTransfer::FixedUpdate() {
    EnsureTracker();
    const TriggerTracker<int32_t>* watcher = Watcher();
    if (!watcher || !stack) return;
    for (int32_t i = 0; i < watcher->Count(); ++i) Serve(watcher->At(i).value);
}

namespace {

/// The first member of `source`, in key order, that `receiver` can take.
engine::Ref<Item> AutoTransferFirstAcceptable(const BaseItemStack& source,
                                              const BaseItemStack& receiver) {
    auto members = source.Items().GetPairEnumerator();
    while (members.MoveNext()) {
        engine::Ref<Item> item = members.Current().second;
        if (item && receiver.CanAdd(item)) return item;
    }
    return nullptr;
}

}  // namespace

void AutoItemTransfer::Serve(int32_t key) {
    // A tracked key may have no record any more, so it is checked before the access.
    if (!_depositers.ContainsKey(key)) return;
    ItemDepositer& record = _depositers.GetMutable(key);
    if (!record.target) return;
    const float elapsed = engine::Time::FixedTime() - record.startTime;
    // The + 1 makes the first item due at once. At rate 20, 0.12 seconds gives floor(2.4) + 1 = 3.
    const int32_t due = static_cast<int32_t>(std::floor(elapsed * record.rate)) + 1;
    const bool own = OwnStackReceives();
    BaseItemStack& receiver = own ? *stack : *record.target;
    BaseItemStack& source = own ? *record.target : *stack;
    // Items that could not move leave sentCount behind due, so a later step may move several
    // together.
    while (record.sentCount < due) {
        // The search finishes before the removal, so the source is not changed while it is being
        // enumerated.
        const engine::Ref<Item> item = AutoTransferFirstAcceptable(source, receiver);
        if (!item || !source.RemoveItem(item)) break;
        if (!receiver.AddItem(item)) {
            // The receiver refused after all: the item goes back where it came from.
            (void)source.AddItem(item);
            break;
        }
        ++record.sentCount;
    }
}

void AutoItemTransfer::Watch(TriggerTracker<int32_t>& tracker) {
    // The handlers test this handle on each call, as the tracker sits on the trigger's object and
    // may outlast the transfer.
    const engine::Ref<AutoItemTransfer> self(this);
    tracker.triggerHandler = [self](const engine::Ref<engine::Collider>& other, int32_t& key) {
        return self && self->HandleEntry(other, key);
    };
    tracker.onTriggerExit = [self](int32_t key) {
        if (self) self->HandleExit(key);
    };
}

// EnsureTracker has already checked the trigger used here.
void AutoItemCollector::AddTracker() {
    _tracker = TriggerTracker<int32_t>::Add<Tracker>(trigger->GetGameObject(), BaseItemStack::c_tag,
                                                     nullptr);
    Watch(*_tracker);
}

void AutoItemDepositer::AddTracker() {
    _tracker = TriggerTracker<int32_t>::Add<Tracker>(trigger->GetGameObject(), BaseItemStack::c_tag,
                                                     nullptr);
    Watch(*_tracker);
}
