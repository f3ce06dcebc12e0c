// ShortPair: two signed 16-bit values packed into one 32-bit integer for saving, value1 in the
// low half and value2 in the high half. Packing and unpacking are exact both ways.
#pragma once
#include <cstdint>

struct ShortPair {
    int16_t value1 = 0;
    int16_t value2 = 0;

    constexpr ShortPair() = default;
    /// Unpacks a saved value: bits 0-15 become value1, bits 16-31 value2, each as signed.
    constexpr explicit ShortPair(int32_t saveValue)
        : value1(Half(static_cast<uint32_t>(saveValue))),
          value2(Half(static_cast<uint32_t>(saveValue) >> 16)) {}
    constexpr ShortPair(int16_t value1, int16_t value2) : value1(value1), value2(value2) {}

    /// The packed value: value2 << 16 | (value1 & 0xFFFF).
    constexpr int32_t SaveValue() const {
        const uint32_t high = static_cast<uint16_t>(value2);
        const uint32_t low = static_cast<uint16_t>(value1);
        return static_cast<int32_t>((high << 16) | low);
    }

private:
    static constexpr int16_t Half(uint32_t bits) {
        return static_cast<int16_t>(static_cast<uint16_t>(bits));
    }
};
