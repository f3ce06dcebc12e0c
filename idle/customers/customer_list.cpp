/*
 * Draws a customer template in two steps: a type by its weight, then one of its templates with
 * equal chance.
 */
#include "idle/customers/customer_list.h"

#include "engine/core/random.h"
#include "idle/customers/base_ai.h"

REFLECT_DEFINE(CustomerTarget)
REFLECT_DEFINE(CustomerList)
REFLECT_DEFINE(CustomerList::CustomerType)

engine::Ref<BaseAI> CustomerList::DrawPrefab() const {
    if (customers.IsNull()) return {};
    float total = 0.0f;
    for (const CustomerType& type : customers)
        if (type.customerRate > 0.0f) total += type.customerRate;
    if (total <= 0.0f) return {};
    const float x = engine::Random::Range(0.0f, total);
    float sum = 0.0f;
    const CustomerType* chosen = nullptr;
    // With weights 1, 0 and 3 the total is 4: a draw of 2.5 passes the first type (sum 1), skips
    // the second and stops at the third (sum 4).
    for (const CustomerType& type : customers) {
        if (type.customerRate <= 0.0f) continue;
        chosen = &type;  // the last weighed type takes what rounding leaves over
        sum += type.customerRate;
        if (sum >= x) break;
    }
    if (!chosen || chosen->customerPrefabs.IsNull() || chosen->customerPrefabs.Length() == 0)
        return {};
    return chosen->customerPrefabs[engine::Random::Range(0, chosen->customerPrefabs.Length())];
}
