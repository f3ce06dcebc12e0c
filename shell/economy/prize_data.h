// PrizeData: what a prize grants: an amount added to the total score, a count of a stackable
// item, one owned (and possibly equipped) item, or a multiple of the current score. The amount
// is a base value plus a step per rank. Granting changes the progress record in memory only;
// the caller saves.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "engine/render/sprite.h"
#include "shell/economy/item_set.h"

class AGameContext;
class AGameProgress;

class PrizeData {
public:
    enum class Type { Score = 0, ItemWithQuantity = 1, SingleItem = 2, ScoreMultiplayer = 3 };

    Type giftType = Type::Score;
    /// The set of the prize item (ItemWithQuantity, SingleItem), also the icon's source.
    engine::Ref<ItemSet> set;
    int32_t itemId = 0;
    float value = 0.0f;
    /// Added to `value` per rank.
    float valueRankMultiplayer = 0.0f;
    /// The display text, or a format of the amount when `labelIsFormat`.
    std::string label;
    bool labelIsFormat = false;

    /// The prize item's sprite; none for score prizes, without a set or for an id the set does
    /// not hold.
    engine::Ref<engine::Sprite> Icon() const;
    /// value + valueRankMultiplayer x rank.
    float CalculateValue(int32_t rank) const;
    /// The label formatted with the amount when it is a format, else the label followed by the
    /// amount's text.
    std::string GetDisplayString(int32_t rank) const;
    /// Grants the prize at `rank`: Score adds the amount to the total (a money transaction from
    /// `moneyEvent`); ItemWithQuantity adds the amount, cut toward zero, to the item's count;
    /// SingleItem owns the item (and equips it with `equipIfPossible`); ScoreMultiplayer adds
    /// (amount - 1) x `currentScore` to the total.
    void ApplyToData(AGameContext* context, AGameProgress& progress, float currentScore,
                     int32_t rank, bool equipIfPossible, const std::string& moneyEvent) const;

    REFLECT_MEMBER_ENUM(Type, Score, ItemWithQuantity, SingleItem, ScoreMultiplayer)
    REFLECT(PrizeData, giftType, set, itemId, value, valueRankMultiplayer, label, labelIsFormat)
};
