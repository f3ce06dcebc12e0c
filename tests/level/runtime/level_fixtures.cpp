/*
 * Defines the reflection of the shared fixture types in one translation unit, apart from the
 * header that tests include.
 */
#include "tests/level/runtime/level_fixtures.h"

LEVEL_COMPONENT_DEFINE(fixtures::Probe)
LEVEL_COMPONENT_DEFINE(fixtures::Node)
LEVEL_COMPONENT_DEFINE(fixtures::Leaf)
REFLECT_DEFINE(fixtures::ExtensionProbe)
REFLECT_DEFINE(fixtures::HiddenProbe)
LEVEL_COMPONENT_DEFINE(fixtures::Loader)
REFLECT_DEFINE(fixtures::ProbeAlias)
REFLECT_DEFINE(fixtures::Settings)
