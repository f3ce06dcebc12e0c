// Pair<T>: the stored element of the maps inside data-holder assets: one value, whose key is
// the map key it is stored under. Held as std::shared_ptr<Pair<T>>.
#pragma once
#include "engine/reflect/reflect.h"

template <class T>
class Pair {
public:
    T value{};

    REFLECT(Pair, value)
};

REFLECT_DEFINE_TEMPLATE((class T), Pair<T>)
