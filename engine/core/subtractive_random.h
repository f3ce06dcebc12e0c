// A seeded subtractive generator of Knuth's kind (the ran3 routine): 55 lagged values, seeded
// from 161803398 minus the seed's magnitude. Its sequence is part of stored behaviour (what it
// draws decides orders that must never change), so it is fixed bit for bit on every machine.
#pragma once
#include <array>
#include <cstdint>

namespace engine {

class SubtractiveRandom {
public:
    /// The generator seeded with `seed`; the same seed always gives the same sequence.
    explicit SubtractiveRandom(int32_t seed);

    /// The next value, from 0 to 2^31 - 2.
    int32_t Next();

private:
    std::array<int32_t, 56> _seedArray{};
    int32_t _next = 0;
    int32_t _nextP = 21;
};

}  // namespace engine
