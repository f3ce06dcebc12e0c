// The behaviours of the runner's idle yard: a walker that takes the place of the player's
// character, and a buyer that takes the place of the game's customers, so that the yard's item,
// stack, transfer and money behaviours play on their own.
#pragma once
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/math/vector.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/reflect.h"
#include "idle/customers/base_ai.h"
#include "idle/customers/customer_spawn_controller_component.h"
#include "idle/stacks/base_item_stack.h"
#include "idle/stacks/money_item_stack.h"
#include "level/runtime/level_player.h"

class SampleWalker : public engine::Behaviour {
public:
    /// A place to walk to, in the parent's space, and the seconds to stand there.
    struct Stop {
        engine::Vector3 position;
        float wait = 1.0f;

        REFLECT_STRUCT(SampleWalker::Stop, position, wait)
    };

    engine::Array<Stop> stops = nullptr;
    /// Units per second.
    float speed = 4.0f;

    /// The stops reached so far.
    int32_t StopsReached() const { return _reached; }

    void Awake() override;
    /// Moves the kinematic body one physics step toward the next stop, or stands.
    void FixedUpdate() override;

private:
    engine::Ref<engine::Rigidbody> _body;
    int32_t _reached = 0;
    float _standUntil = 0.0f;

    REFLECT_DERIVED(SampleWalker, engine::Behaviour, stops, speed)
};

class SampleBuyer : public engine::Behaviour {
public:
    /// Where items are delivered.
    engine::Ref<BaseItemStack> stack;
    /// Where the price of each item goes.
    engine::Ref<MoneyItemStack> till;
    int32_t price = 5;

    int32_t Bought() const { return _bought; }
    int32_t Earned() const { return _earned; }

    /// Buys every delivered item: it goes back to the level's item pool, its price onto the till.
    void FixedUpdate() override;

private:
    int32_t _bought = 0;
    int32_t _earned = 0;

    REFLECT_DERIVED(SampleBuyer, engine::Behaviour, stack, till, price)
};

/// A till at a customers' stop: each customer that reaches the stop pays `price`.
class SampleCashier : public engine::Behaviour {
public:
    engine::Ref<CustomerAction> stop;
    int32_t price = 5;

    int32_t Paid() const { return _paid; }
    int32_t Earned() const { return _earned; }

    void Start() override;
    void OnDestroy() override;

private:
    void TakePayment(engine::Ref<BaseAI> customer);

    int32_t _paid = 0;
    int32_t _earned = 0;

    REFLECT_DERIVED(SampleCashier, engine::Behaviour, stop, price)
};

/// Prints what the idle behaviours of the level on `player` did: where each walker got to, what
/// each buyer bought, what each stack, money pile and wallet holds, each unit's rank and what
/// its pay zone has been paid, and how the level's customers shop: how many walk, how many were
/// served, what each till took and what the customer pool holds.
void ReportIdleYard(LevelPlayer& player);
