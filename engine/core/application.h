// The application's process-wide settings that the game applies at start-up: the frame-rate
// target, the garbage-collector mode, and whether it runs inside the editor. Headless, the
// settings are only kept (the loop's frame time stays the caller's); tests and tools set them.
#pragma once
#include <cstdint>

namespace engine {

class Application {
public:
    /// The frame rate the application aims at; -1 (the platform's default) until set.
    static int32_t TargetFrameRate();
    static void SetTargetFrameRate(int32_t framesPerSecond);
    /// Whether the application runs inside the editor; false unless set.
    static bool IsEditor();
    static void SetIsEditor(bool inEditor);
};

class GarbageCollector {
public:
    enum class Mode { Disabled = 0, Enabled = 1, Manual = 2 };

    /// Enabled until set.
    static Mode GCMode();
    static void SetGCMode(Mode mode);
};

}  // namespace engine
