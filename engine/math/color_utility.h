// Colours as hexadecimal text.
#pragma once
#include <string>

#include "engine/math/color.h"

namespace engine {

class ColorUtility {
public:
    /// "RRGGBBAA": the channels of Color32(color) as upper-case hexadecimal digit pairs.
    static std::string ToHtmlStringRGBA(const Color& color);
};

}  // namespace engine
