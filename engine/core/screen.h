// The device screen as the game sees it: its size in pixels, density, orientation, the safe
// area free of notches and the display's refresh rate. Settable so that tests and the runner can
// stand in for a device; the default is a 1080 x 1920 portrait phone refreshing 60 times a
// second.
#pragma once
#include <cstdint>

#include "engine/math/rect.h"

namespace engine {

enum class ScreenOrientation {
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    AutoRotation
};

class Screen {
public:
    static int32_t Width();
    static int32_t Height();
    /// Dots per inch; 0 when unknown.
    static float Dpi();
    static ScreenOrientation Orientation();
    /// The part of the screen free of cut-outs, in pixels; the whole screen unless set.
    static Rect SafeArea();
    /// The display's refreshes per second; 0 when the device does not tell.
    static int32_t RefreshRate();

    /// Sets the size in pixels; both must be above 0 (argument error otherwise). The safe area
    /// becomes the whole screen.
    static void SetResolution(int32_t width, int32_t height);
    /// Sets the density; a negative value is an argument error.
    static void SetDpi(float dpi);
    /// Turns the screen: going between a portrait and a landscape orientation swaps width and
    /// height (and resets the safe area).
    static void SetOrientation(ScreenOrientation orientation);
    /// Sets the safe area; it is clipped to the screen.
    static void SetSafeArea(const Rect& area);
    /// Sets the refresh rate; 0 stands for a device that does not tell, a negative value is an
    /// argument error.
    static void SetRefreshRate(int32_t hertz);

    /// Back to 1080 x 1920, 440 dpi, portrait, full safe area, 60 Hz.
    static void Reset();
};

}  // namespace engine
