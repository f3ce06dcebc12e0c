// ItemClass: the kind of a pooled item. It carries no data; stacks accept and count items by the
// identity of their class asset.
#pragma once
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"

class ItemClass : public engine::Object {
    REFLECT_DERIVED(ItemClass, engine::Object)
};
