// The two kinds of furniture and of the boxes they come in.
#pragma once
#include <cstdint>

#include "engine/reflect/reflect.h"

enum class CargoType : int32_t { Normal = 0, Prime = 1 };
REFLECT_ENUM(CargoType, Normal, Prime)

/// The name of a type value ("Normal", "Prime"), as saved keys spell it.
const char* CargoTypeName(CargoType type);
