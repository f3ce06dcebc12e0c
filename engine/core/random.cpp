/*
 * Draws numbers from a four-word xorshift state. Floats and integer ranges are both derived from
 * NextUInt, so each kind of draw advances the same sequence, and the static Random calls forward
 * to one shared generator. That generator starts from a fixed seed, so a run that never reseeds it
 * repeats.
 */
#include "engine/core/random.h"

namespace engine {

namespace {

RandomGenerator& Shared() {
    static RandomGenerator generator(static_cast<int32_t>(0x2545F491));
    return generator;
}

}  // namespace

void RandomGenerator::InitState(int32_t seed) {
    // Spread the seed over the four words the way a 32-bit Mersenne-style initialiser does,
    // so that nearby seeds give unrelated sequences and the state is never all zero.
    uint32_t s = static_cast<uint32_t>(seed);
    _state.s0 = s;
    _state.s1 = s = 1812433253u * s + 1u;
    _state.s2 = s = 1812433253u * s + 1u;
    _state.s3 = 1812433253u * s + 1u;
    // Xorshift cannot leave an all-zero state: every later draw would be 0.
    if ((_state.s0 | _state.s1 | _state.s2 | _state.s3) == 0) _state.s3 = 1;
}

uint32_t RandomGenerator::NextUInt() {
    uint32_t t = _state.s0 ^ (_state.s0 << 11);
    _state.s0 = _state.s1;
    _state.s1 = _state.s2;
    _state.s2 = _state.s3;
    _state.s3 = _state.s3 ^ (_state.s3 >> 19) ^ t ^ (t >> 8);
    return _state.s3;
}

// Keeps the low 23 bits, 0 to 8388607, so dividing by 8388607 reaches both 0 and 1.
float RandomGenerator::Value() { return static_cast<float>(NextUInt() & 0x7FFFFFu) / 8388607.0f; }

float RandomGenerator::Range(float min, float max) {
    const float t = Value();
    // The draw weighs min, not max: Range(2, 10) with t = 0.25 gives 0.5 + 7.5 = 8.
    return t * min + (1.0f - t) * max;
}

int32_t RandomGenerator::Range(int32_t min, int32_t max) {
    // Equal bounds use up no draw and avoid a modulo by zero.
    if (min == max) return min;
    const uint32_t draw = NextUInt();
    if (min < max) {
        // Subtracts in 64 bits because the span can exceed int32_t. For Range(-2, 3) the span is
        // 5, and a draw of 7 gives -2 + 2 = 0.
        const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
        return static_cast<int32_t>(static_cast<int64_t>(min) + draw % span);
    }
    // Counts down from min: Range(5, 2) yields 5, 4 or 3.
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(min) - max);
    return static_cast<int32_t>(static_cast<int64_t>(min) - draw % span);
}

void Random::InitState(int32_t seed) { Shared().InitState(seed); }
Random::State Random::GetState() { return Shared().GetState(); }
void Random::SetState(const State& state) { Shared().SetState(state); }
float Random::Value() { return Shared().Value(); }
float Random::Range(float min, float max) { return Shared().Range(min, max); }
int32_t Random::Range(int32_t min, int32_t max) { return Shared().Range(min, max); }
uint32_t Random::NextUInt() { return Shared().NextUInt(); }

}  // namespace engine
