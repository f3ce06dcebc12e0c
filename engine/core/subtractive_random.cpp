/*
 * Fills a table of 55 lagged values from the seed, then makes each draw by subtracting two entries
 * and storing the result back. The order of draws is therefore part of the state.
 */
#include "engine/core/subtractive_random.h"

#include <cstdlib>
#include <limits>

namespace engine {
namespace {

constexpr int32_t kBig = std::numeric_limits<int32_t>::max();
constexpr int32_t kSeed = 161803398;

// a - b with 32-bit wrap-around, as the routine's arithmetic is defined.
int32_t Sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

SubtractiveRandom::SubtractiveRandom(int32_t seed) {
    // The lowest int32 has no positive counterpart, so abs would overflow; it shares the largest
    // magnitude instead.
    const int32_t magnitude = seed == std::numeric_limits<int32_t>::min() ? kBig : std::abs(seed);
    int32_t mj = kSeed - magnitude;
    _seedArray[55] = mj;
    int32_t mk = 1;
    for (int32_t i = 1; i < 55; ++i) {
        // 21 and 55 have no common factor, so this visits slots 1 to 54 once each.
        const int32_t ii = (21 * i) % 55;
        _seedArray[ii] = mk;
        mk = Sub(mj, mk);
        if (mk < 0) mk += kBig;
        mj = _seedArray[ii];
    }
    for (int32_t pass = 1; pass < 5; ++pass) {
        for (int32_t i = 1; i < 56; ++i) {
            _seedArray[i] = Sub(_seedArray[i], _seedArray[1 + (i + 30) % 55]);
            if (_seedArray[i] < 0) _seedArray[i] += kBig;
        }
    }
}

int32_t SubtractiveRandom::Next() {
    // Both indices run from 1 to 55; slot 0 stays unused.
    if (++_next >= 56) _next = 1;
    if (++_nextP >= 56) _nextP = 1;
    int32_t value = Sub(_seedArray[_next], _seedArray[_nextP]);
    if (value == kBig) --value;
    if (value < 0) value += kBig;
    _seedArray[_next] = value;
    return value;
}

}  // namespace engine
