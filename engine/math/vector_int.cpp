/*
 * Holds the checked division and index-failure throw behind the integer vectors' operators, and
 * builds their text form.
 */
#include "engine/math/vector_int.h"

#include <limits>

#include "engine/math/format.h"

namespace engine {

namespace detail {

int32_t CheckedDiv(int32_t a, int32_t b) {
    if (b == 0) throw ArgumentException("Attempted to divide by zero.");
    // The quotient 2147483648 does not fit in int32_t and the division would be undefined
    // behaviour, so this must be tested before dividing.
    if (b == -1 && a == std::numeric_limits<int32_t>::min())
        throw OverflowException("Arithmetic operation resulted in an overflow.");
    return a / b;
}

void ThrowVectorIntIndex(const char* type, int index) {
    throw IndexOutOfRangeException(
        Concat({"Invalid ", type, " index addressed: ", std::to_string(index), "!"}));
}

}  // namespace detail

std::string Vector2Int::ToString() const {
    return Concat({"(", std::to_string(x), ", ", std::to_string(y), ")"});
}

std::string Vector3Int::ToString() const {
    return Concat({"(", std::to_string(x), ", ", std::to_string(y), ", ", std::to_string(z), ")"});
}

}  // namespace engine
