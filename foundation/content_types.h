// The foundation's types that content names by "$type" alone: calling this once makes the type
// registry know them by name even in a program whose code refers to none of them.
#pragma once

/// Makes the effect items, the caches and the queue handlers known to the registry by name.
void KnowFoundationContentTypes();
