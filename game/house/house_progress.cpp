/*
 * Turns counts of furniture and upgrades into one weighted share and keeps the results in the game
 * progress under keys made of a prefix and the level id. SaveProgress writes them, and the static
 * getters rebuild the same keys to read them, answering 0 without a progress object. IsFinished
 * looks at the normal furniture's ratio alone, not at the weighted share.
 */
#include "game/house/house_progress.h"

#include <string>

#include "shell/context/game_context.h"

REFLECT_DEFINE(HouseProgress)

namespace {

std::string HouseKey(const char* prefix, ALevelSet::ID levelId) {
    return prefix + levelId.ToString();
}

// The type's name between prefix and id sets a ratio's key apart from the weighted progress, which
// uses prefix and id alone.
std::string HouseTypeKey(CargoType type, ALevelSet::ID levelId) {
    return std::string(HouseProgress::c_progressKey) + CargoTypeName(type) + levelId.ToString();
}

}  // namespace

float HouseProgress::Ratio(int32_t current, int32_t total) {
    // A house that has none of a kind counts as complete in it, which also avoids dividing by
    // zero. The casts keep the fraction: 3 of 4 gives 0.75, not 0.
    return total == 0 ? 1.0f : static_cast<float>(current) / static_cast<float>(total);
}

float HouseProgress::CalculateProgress(const HouseData& data) const {
    const float sum = cargoCoefficient + primeCargoCoefficient + upgradeCoefficient;
    if (sum == 0.0f) return 0.0f;
    // With all coefficients 1, 5 of 10 normal pieces, no prime pieces at all and 1 of 4 upgrades,
    // this is (0.5 + 1 + 0.25) / 3, about 0.58.
    return (Ratio(data.currentCargo, data.totalCargo) * cargoCoefficient +
            Ratio(data.currentPrimeCargo, data.totalPrimeCargo) * primeCargoCoefficient +
            Ratio(data.currentUpgradeCount, data.totalUpgradeCount) * upgradeCoefficient) /
           sum;
}

void HouseProgress::SaveProgress(AGameContext& context, ALevelSet::ID levelId,
                                 const HouseData& data, float& totalProgress) const {
    // Set before the check below, so the caller gets the total even when nothing can be stored.
    totalProgress = CalculateProgress(data);
    const auto progress = context.GameProgressValue();
    if (!progress) return;
    progress->SetFloat(HouseKey(c_progressKey, levelId), totalProgress);
    progress->SetFloat(HouseTypeKey(CargoType::Normal, levelId),
                       Ratio(data.currentCargo, data.totalCargo));
    progress->SetFloat(HouseTypeKey(CargoType::Prime, levelId),
                       Ratio(data.currentPrimeCargo, data.totalPrimeCargo));
    progress->SetInt(HouseKey(c_totalCashKey, levelId), data.totalCash);
    progress->SetFloat(HouseKey(c_cashPerSecondKey, levelId), data.cashPerSecond);
    context.SaveProgress();
}

float HouseProgress::GetProgress(const AGameContext& context, ALevelSet::ID levelId,
                                 CargoType type) {
    const auto progress = context.GameProgressValue();
    return progress ? progress->GetFloat(HouseTypeKey(type, levelId), 0.0f) : 0.0f;
}

float HouseProgress::GetProgress(const AGameContext& context, ALevelSet::ID levelId) {
    const auto progress = context.GameProgressValue();
    return progress ? progress->GetFloat(HouseKey(c_progressKey, levelId), 0.0f) : 0.0f;
}

void HouseProgress::GetCashProgress(const AGameContext& context, ALevelSet::ID levelId,
                                    int32_t& totalCash, float& cashPerSecond) {
    const auto progress = context.GameProgressValue();
    totalCash = progress ? progress->GetInt(HouseKey(c_totalCashKey, levelId), 0) : 0;
    cashPerSecond =
        progress ? progress->GetFloat(HouseKey(c_cashPerSecondKey, levelId), 0.0f) : 0.0f;
}

bool HouseProgress::IsFinished(const AGameContext& context, ALevelSet::ID levelId) {
    // A house never saved reads as 0 and is therefore unfinished.
    return GetProgress(context, levelId, CargoType::Normal) >= kFinishedRatio;
}
