// The answers of the simulated services, delivered later on the main thread: at the end of a
// frame of the player loop (its EndOfFrame phase).
#pragma once
#include <functional>

namespace engine::sdk::detail {

/// Runs `action` at the end of the first frame that begins `delay` seconds of real time (the
/// loop's unscaled clock, so also while the game is paused) or more after now; never during
/// this call. Deliveries due in one frame run in order of due time, then of queuing; those
/// queued while deliveries run wait for a later frame. An error escaping `action` is logged.
void Deliver(double delay, std::function<void()> action);

/// Forgets every delivery not yet made.
void ForgetDeliveries();

}  // namespace engine::sdk::detail
