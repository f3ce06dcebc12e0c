#include "debug/menu/debug_settings.h"

#include <atomic>

namespace {
std::atomic<bool> debugSettingsEnabled{true};
}  // namespace

bool DebugSettings::Enabled() { return debugSettingsEnabled.load(); }
void DebugSettings::SetEnabled(bool enabled) { debugSettingsEnabled.store(enabled); }
