#include "effects/meshes/polygon_skin_visualizer.h"

REFLECT_DEFINE(PolygonVisualizer)
