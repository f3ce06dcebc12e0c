// Internal to engine/ui: the per-frame canvas pass.
#pragma once

namespace engine {

/// Applies the scalers and fits every enabled screen-space root canvas to the screen.
void UpdateCanvasRoots();

namespace detail {

/// Registers the canvas pass with the player loop once: in the input phase before the event
/// system, and once more before LateUpdate.
void EnsureCanvasUpdates();
/// Canvas roots, then the layouts that need it.
void UpdateCanvases();

}  // namespace detail
}  // namespace engine
