/*
 * Turns the screen's size or density into one scale factor and hands it to the root canvas on the
 * same object. The canvas pass calls Handle just before it fits the canvas, so a new resolution
 * takes effect within that pass.
 */
#include "engine/ui/canvas_scaler.h"
#include "engine/core/game_object.h"

#include <algorithm>
#include <cmath>

#include "engine/core/screen.h"
#include "engine/math/mathf.h"
#include "engine/ui/canvas.h"

REFLECT_DEFINE(engine::CanvasScaler)

namespace engine {

float CanvasScaler::ComputeScaleFactor() const {
    const float width = static_cast<float>(Screen::Width()),
                height = static_cast<float>(Screen::Height());
    switch (_scaleMode) {
        case ScaleMode::ConstantPixelSize:
            return _scaleFactor;
        case ScaleMode::ScaleWithScreenSize: {
            // Guards the divisions below against zero, negative and NaN sizes.
            if (!(_referenceResolution.x > 0.0f) || !(_referenceResolution.y > 0.0f)) return 1.0f;
            const float rx = width / _referenceResolution.x, ry = height / _referenceResolution.y;
            switch (_matchMode) {
                case ScreenMatchMode::MatchWidthOrHeight: {
                    // Blending logarithms lets opposite ratios cancel: with width ratio 2, height
                    // ratio 0.5 and match 0.5, the logs 1 and -1 blend to 0, giving factor 1. A
                    // plain average would give 1.25.
                    const float logWidth = std::log2(rx), logHeight = std::log2(ry);
                    return std::exp2(Mathf::Lerp(logWidth, logHeight, _match));
                }
                case ScreenMatchMode::Expand:
                    // On 1600 x 600 with reference 800 x 600 the ratios are 2 and 1. Expand takes
                    // 1, for a canvas of 1600 x 600 units; Shrink takes 2, for 800 x 300.
                    return std::min(rx, ry);
                case ScreenMatchMode::Shrink:
                    return std::max(rx, ry);
            }
            return 1.0f;
        }
        case ScaleMode::ConstantPhysicalSize: {
            const float dpi = Screen::Dpi() > 0.0f ? Screen::Dpi() : _fallbackScreenDpi;
            // The target is the number of units in an inch, so 96 dpi in points gives 96 / 72,
            // about 1.33 pixels per unit.
            float target = 72.0f;
            switch (_physicalUnit) {
                case Unit::Centimeters:
                    target = 2.54f;
                    break;
                case Unit::Millimeters:
                    target = 25.4f;
                    break;
                case Unit::Inches:
                    target = 1.0f;
                    break;
                case Unit::Points:
                    target = 72.0f;
                    break;
                case Unit::Picas:
                    target = 6.0f;
                    break;
            }
            return dpi / target;
        }
    }
    return 1.0f;
}

void CanvasScaler::Handle() {
    auto canvas = GetComponent<Canvas>();
    if (!canvas || !canvas->IsRootCanvas() || canvas->GetRenderMode() == RenderMode::WorldSpace)
        return;
    const float factor = ComputeScaleFactor();
    // SetScaleFactor throws on a factor that is not above 0, so such a result is dropped. An
    // unchanged one is skipped to spare a refit.
    if (factor > 0.0f && factor != canvas->ScaleFactor()) canvas->SetScaleFactor(factor);
    canvas->SetReferencePixelsPerUnit(_referencePixelsPerUnit);
}

}  // namespace engine
