/*
 * Writes a colour as hexadecimal text by narrowing it to four bytes and splitting each byte into
 * two digits.
 */
#include "engine/math/color_utility.h"

namespace engine {

std::string ColorUtility::ToHtmlStringRGBA(const Color& color) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const Color32 c(color);
    std::string text;
    text.reserve(8);
    for (const uint8_t channel : {c.r, c.g, c.b, c.a}) {
        text += kDigits[channel >> 4];
        text += kDigits[channel & 0x0F];
    }
    return text;
}

}  // namespace engine
