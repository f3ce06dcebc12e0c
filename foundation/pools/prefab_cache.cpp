/*
 * Defines the reflection data of CacheBehaviour; the cache is a template.
 */
#include "foundation/pools/prefab_cache.h"

REFLECT_DEFINE(CacheBehaviour)
