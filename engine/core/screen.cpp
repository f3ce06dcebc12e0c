/*
 * Keeps the whole display state in one process-wide record that the static getters read and the
 * setters change. The setters that can fail check their arguments before writing, so a rejected
 * call leaves the old state intact. Size and safe area are tied together: a new size replaces the
 * safe area, so a custom area has to be set after the resolution and orientation.
 */
#include "engine/core/screen.h"

#include <algorithm>

#include "engine/base/errors.h"

namespace engine {

namespace {

// These initialisers are both the starting state and what Reset restores, so the safe area here
// must match the width and height.
struct ScreenState {
    int32_t width = 1080;
    int32_t height = 1920;
    float dpi = 440.0f;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    Rect safeArea{0, 0, 1080, 1920};
    int32_t refreshRate = 60;
};

ScreenState& Display() {
    static ScreenState state;
    return state;
}

bool IsLandscape(ScreenOrientation o) {
    return o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
}

}  // namespace

int32_t Screen::Width() { return Display().width; }
int32_t Screen::Height() { return Display().height; }
float Screen::Dpi() { return Display().dpi; }
ScreenOrientation Screen::Orientation() { return Display().orientation; }
Rect Screen::SafeArea() { return Display().safeArea; }
int32_t Screen::RefreshRate() { return Display().refreshRate; }

void Screen::SetResolution(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0)
        throw ArgumentException("Screen width and height must be greater than 0.");
    Display().width = width;
    Display().height = height;
    Display().safeArea = Rect(0, 0, static_cast<float>(width), static_cast<float>(height));
}

void Screen::SetDpi(float dpi) {
    // Written as a negated comparison so that NaN is rejected too.
    if (!(dpi >= 0.0f)) throw ArgumentException("Screen dpi must not be negative.");
    Display().dpi = dpi;
}

void Screen::SetOrientation(ScreenOrientation orientation) {
    auto& s = Display();
    if (orientation != ScreenOrientation::AutoRotation &&
        s.orientation != ScreenOrientation::AutoRotation &&
        IsLandscape(orientation) != IsLandscape(s.orientation)) {
        // The arguments are passed by value, so writing the width first does not spoil the swap.
        SetResolution(s.height, s.width);
    }
    s.orientation = orientation;
}

void Screen::SetSafeArea(const Rect& area) {
    const float w = static_cast<float>(Display().width), h = static_cast<float>(Display().height);
    // Ordering the edges first lets a rectangle of negative size work; clamping then turns an area
    // wholly off screen into an empty one at the border.
    const float xMin = std::clamp(std::min(area.XMin(), area.XMax()), 0.0f, w);
    const float xMax = std::clamp(std::max(area.XMin(), area.XMax()), 0.0f, w);
    const float yMin = std::clamp(std::min(area.YMin(), area.YMax()), 0.0f, h);
    const float yMax = std::clamp(std::max(area.YMin(), area.YMax()), 0.0f, h);
    Display().safeArea = Rect::MinMaxRect(xMin, yMin, xMax, yMax);
}

void Screen::SetRefreshRate(int32_t hertz) {
    if (hertz < 0) throw ArgumentException("The refresh rate must not be negative.");
    Display().refreshRate = hertz;
}

void Screen::Reset() { Display() = ScreenState{}; }

}  // namespace engine
