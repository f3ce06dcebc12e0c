// ChallengeScoreExtension: shows which score tiers of the last opened challenge level the stored
// best count has reached, and the best count. A level the timetable does not list hides it.
#pragma once
#include <string>

#include "engine/reflect/reflect.h"
#include "shell/challenge/challenge_data.h"
#include "shell/menus/base_menu.h"
#include "shell/menus/menu_extension.h"
#include "shell/menus/text_reference.h"
#include "shell/menus/ui_collection.h"
#include "shell/menus/ui_item.h"

class ChallengeScoreExtension : public MenuExtension, public BaseMenu::IExtension {
public:
    using Collection = UICollection<UIItem>;

    engine::Ref<ChallengeData> data;
    /// One cell per tier: state 1 when reached, else 0.
    Collection uiCollection;
    /// {0} the best count.
    std::string scoreFormat = "Your Score: {0}";
    TextReference scoreTexts;

    void Prepare(const engine::Ref<BaseMenu>& menu) override;

    REFLECT_DERIVED(ChallengeScoreExtension, MenuExtension, data, uiCollection, scoreFormat,
                    scoreTexts)
};
