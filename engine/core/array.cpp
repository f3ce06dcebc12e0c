/*
 * Raises the null-reference error for Array's length and element checks.
 */
#include "engine/core/array.h"

namespace engine::detail {

void ThrowNullArray() { ThrowNullReference(); }

}  // namespace engine::detail
