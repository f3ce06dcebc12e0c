// How complete a house is: the placed share of its normal and of its prime furniture and the
// bought share of its furniture upgrades, weighted by three coefficients, saved per house with
// the money lying in its rooms and their income per second. The street reads the saved values:
// a house whose normal furniture is all placed is finished.
#pragma once
#include <cstdint>

#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "game/cargo/cargo_type.h"
#include "level/runtime/level_set.h"

class AGameContext;

class HouseProgress : public engine::Object {
public:
    static constexpr const char* c_progressKey = "house_progress_";
    static constexpr const char* c_cashPerSecondKey = "csh_pr_t";
    static constexpr const char* c_totalCashKey = "ttl_csh";
    /// The saved normal ratio at which a house counts as finished.
    static constexpr float kFinishedRatio = 0.99999f;

    /// What the caller counts of one house.
    struct HouseData {
        int32_t currentCargo = 0;
        int32_t totalCargo = 0;
        int32_t currentPrimeCargo = 0;
        int32_t totalPrimeCargo = 0;
        int32_t currentUpgradeCount = 0;
        int32_t totalUpgradeCount = 0;
        /// The rooms' money per payment over seconds between payments, summed.
        float cashPerSecond = 0.0f;
        /// Money lying on the rooms' stacks.
        int32_t totalCash = 0;
    };

    float cargoCoefficient = 1.0f;
    float primeCargoCoefficient = 1.0f;
    float upgradeCoefficient = 1.0f;

    /// Computes the progress, stores the five values of house `levelId` and asks for a save.
    void SaveProgress(AGameContext& context, ALevelSet::ID levelId, const HouseData& data,
                      float& totalProgress) const;
    /// The weighted mean of the three ratios (a ratio with a total of 0 counts 1); 0 when the
    /// coefficients sum to 0.
    float CalculateProgress(const HouseData& data) const;

    /// The saved ratio of `type` of house `levelId`; 0 when absent.
    static float GetProgress(const AGameContext& context, ALevelSet::ID levelId, CargoType type);
    /// The saved weighted progress; 0 when absent.
    static float GetProgress(const AGameContext& context, ALevelSet::ID levelId);
    /// The saved cash values; 0 when absent.
    static void GetCashProgress(const AGameContext& context, ALevelSet::ID levelId,
                                int32_t& totalCash, float& cashPerSecond);
    /// Whether every normal piece of house `levelId` was placed.
    static bool IsFinished(const AGameContext& context, ALevelSet::ID levelId);
    /// placed / total, or 1 without any.
    static float Ratio(int32_t current, int32_t total);

    REFLECT_DERIVED(HouseProgress, engine::Object, cargoCoefficient, primeCargoCoefficient,
                    upgradeCoefficient)
};
