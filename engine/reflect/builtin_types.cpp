// The engine's own value types, registered at start-up because they carry no block of their own.
// Field names and order are their stored form.
#include "engine/reflect/reflect.h"

namespace engine {

void RegisterBuiltinTypes() {}

}  // namespace engine
