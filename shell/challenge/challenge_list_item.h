// ChallengeListItem: a challenge level's cell in the challenge list: rich text 0 its name, 1 the
// time left, and one more its best count; image 0 its banner; button 0 plays free, button 1
// (when there is one) plays after an advert; one reward cell per score tier.
#pragma once
#include "engine/reflect/reflect.h"
#include "shell/menus/ui_collection.h"
#include "shell/menus/ui_item.h"

class ChallengeListItem : public UIItem {
public:
    using RewardCollection = UICollection<UIItem>;

    RewardCollection rewards;

    REFLECT_DERIVED(ChallengeListItem, UIItem, rewards)
};
