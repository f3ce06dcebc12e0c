/*
 * Holds the throws and their fixed messages out of line, so inline checks such as CheckIndex need
 * only a comparison and a call.
 */
#include "engine/base/errors.h"

namespace engine {

void ThrowIndexOutOfRange() {
    throw IndexOutOfRangeException("Index was outside the bounds of the array.");
}

// paramName must not be null, as it is appended to a std::string.
void ThrowArgumentOutOfRange(const char* paramName) {
    throw ArgumentOutOfRangeException(
        std::string("Index was out of range. Must be non-negative and less than the size of the "
                    "collection. (Parameter '") +
        paramName + "')");
}

void ThrowNullReference() {
    throw NullReferenceException("Object reference not set to an instance of an object.");
}

}  // namespace engine
