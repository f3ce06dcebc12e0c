// The authored kinds of an idle level's customers: CustomerTarget names a kind of stop (a till, an
// exit), CustomerList weighs the customer types a spawn controller draws from.
#pragma once
#include <string>

#include "engine/core/array.h"
#include "engine/core/list.h"
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"

class BaseAI;

/// A kind of stop in a customer's queue; compared by identity.
class CustomerTarget : public engine::Object {
    REFLECT_DERIVED(CustomerTarget, engine::Object)
};

class CustomerList : public engine::Object {
public:
    /// One type of customer: its weight among the types and the templates it is made from.
    struct CustomerType {
        std::string customerName;
        float customerRate = 1.0f;
        engine::Array<engine::Ref<BaseAI>> customerPrefabs = nullptr;

        REFLECT_STRUCT(CustomerList::CustomerType, customerName, customerRate, customerPrefabs)
    };

    engine::List<CustomerType> customers = nullptr;

    /// A template of a type drawn by weight, then uniformly among its templates; none when no
    /// type has a positive weight and a template.
    engine::Ref<BaseAI> DrawPrefab() const;

    REFLECT_DERIVED(CustomerList, engine::Object, customers)
};
