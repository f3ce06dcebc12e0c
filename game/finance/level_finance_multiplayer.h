// The per-house economy scale of the game context: one multiplier per house level number, the
// product of a locally saved array (which the street writes from its houses) and a remotely
// configured one. Inside a house it scales furniture incomes and the prices of rooms and
// upgrades.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/array.h"
#include "engine/core/list.h"
#include "engine/core/object.h"

class AGameContext;
class CargoGameContext;
class LevelPlayer;

class LevelFinanceMultiplayer {
public:
    /// The progress key of the local array (its bytes in the tagged format).
    static constexpr const char* c_saveKey = "lvlScrMults";

    /// Makes the multipliers of `context`, reading the saved and the remote array.
    /// InvalidOperationException when the context already holds one.
    static void Create(CargoGameContext& context, std::shared_ptr<LevelFinanceMultiplayer>& m);
    /// The multipliers of `context`; none before the game started. InvalidCastException when it
    /// is no cargo game context.
    static const std::shared_ptr<LevelFinanceMultiplayer>& Get(const AGameContext& context);
    /// Get of the player's game context; NullReferenceException without one.
    static const std::shared_ptr<LevelFinanceMultiplayer>& Get(const LevelPlayer& player);

    explicit LevelFinanceMultiplayer(CargoGameContext& context);

    /// The multiplier of the level open now: local x remote entry of its level number (a
    /// missing entry counts 1, a product of 0 gives 1); 1 outside a level.
    float GetCurrent() const;
    /// The multiplier of house level number `level` by the same rule.
    float GetForLevel(int32_t level) const;
    /// Replaces the local array and saves it, unless it equals the stored one.
    void SetMultiplayers(const engine::Array<float>& values);
    /// Whether `values` equals the stored local array entry by entry (false without one).
    [[nodiscard]] bool IsTheSame(const engine::Array<float>& values) const;

    const engine::Array<float>& LocalMultiplayers() const { return _multiplayers; }
    const engine::List<float>& RemoteMultiplayers() const { return _remoteMultiplayers; }

    /// array[index], or `defaultValue` when the array is missing or too short.
    template <class T>
    static T GetSafe(const engine::Array<T>& array, int32_t index, T defaultValue) {
        if (array.IsNull() || index < 0 || index >= array.Length()) return defaultValue;
        return array[index];
    }
    template <class T>
    static T GetSafe(const engine::List<T>& list, int32_t index, T defaultValue) {
        if (list.IsNull() || index < 0 || index >= list.Count()) return defaultValue;
        return list[index];
    }

private:
    engine::Ref<CargoGameContext> _context;
    engine::Array<float> _multiplayers = nullptr;
    engine::List<float> _remoteMultiplayers = nullptr;
};
