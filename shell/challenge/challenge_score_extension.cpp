/*
 * Redraws the tier states and the best count whenever the menu is prepared, from the level opened
 * last and its stored result. It keeps no progress of its own between calls.
 */
#include "shell/challenge/challenge_score_extension.h"

#include "engine/core/game_object.h"
#include "engine/core/text_format.h"
#include "shell/context/game_context.h"
#include "shell/flow/menu_manager.h"

REFLECT_DEFINE(ChallengeScoreExtension)

void ChallengeScoreExtension::Prepare(const engine::Ref<BaseMenu>& menu) {
    const auto flow = menu ? menu->MenuManager().As<VarivAdovovOzozu::UI::MenuManager>() : nullptr;
    ChallengeData::Level level;
    if (!flow || !data || !data->TryGetLevel(flow->LastOpenedId().Value(), level)) {
        GetGameObject()->SetActive(false);
        return;
    }
    // Undoes the hiding that an earlier Prepare for an unlisted level may have left behind.
    GetGameObject()->SetActive(true);
    const auto progress = flow->Context() ? flow->Context()->GameProgressValue() : nullptr;
    std::shared_ptr<LevelResult> result;
    // A level without a stored result counts as a best of 0, so its tiers above 0 show as not
    // reached.
    const int32_t best = progress && progress->TryGetLevelResult(level.level, result) && result
                             ? result->levelChallenge
                             : 0;
    const int32_t tiers = level.scores.LengthOrZero();
    uiCollection.SetCount(tiers);
    for (int32_t k = 0; k < tiers; ++k)
        uiCollection[k]->SetState(static_cast<float>(best) >= level.scores[k].value ? 1 : 0);
    scoreTexts.SetText(engine::Format(scoreFormat, best));
}
