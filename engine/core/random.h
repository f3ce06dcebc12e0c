// The engine's process-wide random generator (xorshift128), seedable, with a state that can be
// saved and restored.
#pragma once
#include <cstdint>

namespace engine {

class Random {
public:
    /// The whole generator state; saving and restoring it replays the same sequence.
    struct State {
        uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        bool operator==(const State&) const = default;
    };

    /// Seeds the shared generator; the same seed gives the same sequence.
    static void InitState(int32_t seed);
    static State GetState();
    static void SetState(const State& state);

    /// A float in [0, 1], both ends included.
    static float Value();
    /// A float in [min, max], both ends included (the bounds may come in either order).
    static float Range(float min, float max);
    /// An int in [min, max); min when the two are equal; (max, min] when max < min.
    static int32_t Range(int32_t min, int32_t max);

    /// The next raw 32-bit draw of the shared generator.
    static uint32_t NextUInt();
};

/// An independent generator with the same algorithm as Random, for owners that need their own
/// sequence.
class RandomGenerator {
public:
    explicit RandomGenerator(int32_t seed = 0) { InitState(seed); }
    void InitState(int32_t seed);
    Random::State GetState() const { return _state; }
    void SetState(const Random::State& state) { _state = state; }

    uint32_t NextUInt();
    float Value();
    float Range(float min, float max);
    int32_t Range(int32_t min, int32_t max);

private:
    Random::State _state;
};

}  // namespace engine
