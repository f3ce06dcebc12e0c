/*
 * Keeps queued actions in a map sorted by due time and then by queuing number, and runs the due
 * ones from a system hooked into the player loop. Deliver only queues. Run moves the due actions
 * out of the map before it calls the first, so an action may itself call Deliver or
 * ForgetDeliveries without disturbing the walk over the map.
 */
#include "engine/sdk/detail/deliveries.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/time.h"

namespace engine::sdk::detail {

namespace {

struct Queue {
    std::map<std::pair<double, uint64_t>, std::function<void()>> pending;  // (due, order)
    uint64_t next = 0;
    uint64_t generation = 0;  // raised by ForgetDeliveries, which ends a running pass
    bool hooked = false;
};

Queue& Q() {
    static Queue queue;
    return queue;
}

void Run() {
    auto& q = Q();
    // Frame times are floats: a microsecond short of the due time counts as there.
    const double now = Time::RealtimeSinceStartupAsDouble() + 1e-6;
    const uint64_t queuedBefore = q.next;
    std::vector<std::function<void()>> due;
    for (auto it = q.pending.begin(); it != q.pending.end() && it->first.first <= now;) {
        if (it->first.second < queuedBefore) {
            due.push_back(std::move(it->second));
            it = q.pending.erase(it);
        } else {
            ++it;
        }
    }
    const uint64_t generation = q.generation;
    for (auto& action : due) {
        // ForgetDeliveries can clear only what is still in the map; the actions already moved to
        // `due` are stopped here by the changed number.
        if (q.generation != generation) return;
        try {
            action();
        } catch (const std::exception& error) {
            Debug::LogError(std::string("An error escaped a service notification: ") +
                            error.what());
        }
    }
}

}  // namespace

void Deliver(double delay, std::function<void()> action) {
    auto& q = Q();
    // The flag outlives ForgetDeliveries, so Run is added to the loop once and not again.
    if (!q.hooked) {
        q.hooked = true;
        PlayerLoop::AddSystem(LoopPhase::EndOfFrame, Run, 20);
    }
    // Written as a negation so that NaN, which fails every comparison, also becomes 0; as a map
    // key it would break the ordering.
    if (!(delay > 0.0) || !std::isfinite(delay)) delay = 0.0;
    const double due = Time::RealtimeSinceStartupAsDouble() + delay;
    q.pending.emplace(std::make_pair(due, q.next++), std::move(action));
}

void ForgetDeliveries() {
    auto& q = Q();
    q.pending.clear();
    ++q.generation;
}

}  // namespace engine::sdk::detail
