#include "foundation/containers/weighted_selector.h"

#include "engine/core/random.h"

void WeightedSelector::AddWeight(float weight) {
    _weights.Add(weight);
    _totalWeight += weight;
}

int32_t WeightedSelector::SelectNext() {
    return IndexAt(engine::Random::Range(0.0f, _totalWeight));
}

int32_t WeightedSelector::IndexAt(float point) const {
    const int32_t count = _weights.Count();
    if (count == 0) return 0;
    // The running sum repeats the additions that made the total, so with a positive total the
    // last index of positive weight always qualifies; leading zero weights, whose running sum
    // meets a point of exactly 0, are passed over.
    const bool positiveTotal = _totalWeight > 0.0f;
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const float weight = _weights.array[i];
        sum += weight;
        if (sum >= point && (weight > 0.0f || !positiveTotal)) return i;
    }
    return count;
}

void WeightedSelector::Reset() {
    _weights.ClearFast();
    _totalWeight = 0.0f;
}
