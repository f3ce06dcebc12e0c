// MaterialPropertyBlock: named values that one renderer lays over its materials without
// changing them. A plain value: a renderer keeps its own copy.
#pragma once
#include "engine/render/shader_properties.h"

namespace engine {

class MaterialPropertyBlock : public ShaderProperties {};

}  // namespace engine
