/*
 * Derives one amount from the prize's base value and the rank, then uses it either as display text
 * or as a change to the progress record. CalculateValue is the shared source, so the text and the
 * grant agree for the same rank. In ApplyToData only the two item kinds need a set and throw
 * without one.
 */
#include "shell/economy/prize_data.h"

#include "engine/core/text_format.h"
#include "engine/math/mathf.h"
#include "shell/context/game_progress.h"

REFLECT_DEFINE(PrizeData)

engine::Ref<engine::Sprite> PrizeData::Icon() const {
    if (giftType == Type::Score || !set) return {};
    const std::shared_ptr<ItemSet::Item> item = set->Find(itemId);
    return item ? item->sprite : engine::Ref<engine::Sprite>();
}

float PrizeData::CalculateValue(int32_t rank) const {
    // With value 10 and valueRankMultiplayer 2.5, rank 0 gives 10 and rank 3 gives 17.5.
    return value + valueRankMultiplayer * static_cast<float>(rank);
}

std::string PrizeData::GetDisplayString(int32_t rank) const {
    const float amount = CalculateValue(rank);
    if (labelIsFormat) return engine::Format(label, amount);
    return label + engine::ToText(amount);
}

void PrizeData::ApplyToData(AGameContext* context, AGameProgress& progress, float currentScore,
                            int32_t rank, bool equipIfPossible,
                            const std::string& moneyEvent) const {
    const float amount = CalculateValue(rank);
    switch (giftType) {
        case Type::Score:
            progress.ChangeTotalScore(context, amount, moneyEvent);
            break;
        case Type::ItemWithQuantity:
            if (!set) engine::ThrowNullReference();
            // The fraction is dropped, not rounded: an amount of 17.5 adds 17.
            progress.GetQuantityItemSet(*set)->AddItem(itemId, engine::Mathf::TruncToInt(amount));
            break;
        case Type::SingleItem: {
            if (!set) engine::ThrowNullReference();
            const auto owned = progress.GetItemSet(*set);
            (void)owned->AddItem(itemId);
            // Equipping does not depend on what AddItem answered.
            if (equipIfPossible) owned->SetEquippedItem(itemId);
            break;
        }
        case Type::ScoreMultiplayer:
            // The amount is the whole factor, so only the part beyond 1 is added: amount 3 with a
            // score of 200 adds 400, and amount 1 adds 0.
            progress.ChangeTotalScore(context, (amount - 1.0f) * currentScore, moneyEvent);
            break;
    }
}
