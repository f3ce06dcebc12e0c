// WeightedSelector: picks an index at random, with a chance proportional to the weight given to
// each index. Weights are summed in single precision in the order they were added.
#pragma once
#include <cstdint>

#include "foundation/containers/exposed_list.h"

class WeightedSelector {
public:
    /// No weights, total 0.
    WeightedSelector() = default;

    /// The sum of the weights added since the last Reset.
    float TotalWeight() const { return _totalWeight; }
    /// Appends the weight of the next index and adds it to the total.
    void AddWeight(float weight);
    /// IndexAt of a point drawn in [0, TotalWeight()], both ends included, from the engine's
    /// shared generator. The draw happens also when there are no weights.
    int32_t SelectNext();
    /// The first index whose running sum of weights reaches `point` (the earlier index wins a
    /// tie); 0 when there are no weights, the number of weights when no sum reaches `point`.
    /// While the total is positive an index of weight 0 is never the answer.
    int32_t IndexAt(float point) const;
    /// Forgets every weight; the total restarts at 0.
    void Reset();

private:
    ExposedList<float> _weights;
    float _totalWeight = 0.0f;
};
