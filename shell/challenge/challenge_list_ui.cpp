/*
 * Builds the challenge list for one moment of the week and starts the levels picked from it.
 * UpdateList fixes the local time offset and week, reads the saved play counts, then fills one
 * cell per active level; the cell's tag carries the level index to the click handlers. OpenLevel
 * counts a play only once the flow has accepted the level, and OpenLevelWithAdd goes through it
 * after a claimed reward. The counts are matched by an occurrence id made from the same week and
 * offset, so UpdateList has to run before a cell is filled or opened.
 */
#include "shell/challenge/challenge_list_ui.h"

#include <exception>
#include <utility>

#include "engine/core/text_format.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "foundation/serialization/binary_object_data.h"
#include "shell/context/game_context.h"
#include "shell/flow/game_over_menu.h"
#include "shell/flow/menu_manager.h"
#include "shell/flow/pause_menu.h"

REFLECT_DEFINE(ChallengeListUI)
REFLECT_DEFINE(ChallengeListUI::LevelData)
REFLECT_DEFINE(ChallengeListUI::ProgressData)

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kSecondsPerDay = 86'400;
/// Ticks from 0001-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

// Rounds toward minus infinity, where C++ division rounds toward zero. Local second -1 divided by
// 86,400 gives day -1, not 0, which leaves second 86,399 of that day.
int64_t FloorDivide(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

// --- Play counts ---------------------------------------------------------------------------

int32_t ChallengeListUI::ProgressData::GetNumberOfPlays(int32_t levelIndex,
                                                        int64_t sessionId) const {
    LevelData record;
    if (levelDatas.IsNull() || !levelDatas.TryGetValue(levelIndex, record)) return 0;
    // A record left from another occurrence counts as no plays, which gives the free plays back
    // without any reset step.
    return record.sessionId == sessionId ? record.numberOfPlay : 0;
}

void ChallengeListUI::ProgressData::IncreaseNumberOfPlay(int32_t levelIndex, int64_t sessionId) {
    if (levelDatas.IsNull()) levelDatas = engine::Dictionary<int32_t, LevelData>();
    LevelData* record = levelDatas.TryFind(levelIndex);
    if (record && record->sessionId == sessionId) {
        // Saturation keeps the count from wrapping to a negative number, which would fall below
        // noClaimPlayCount and make plays free again.
        record->numberOfPlay = engine::Mathf::AddSaturated(record->numberOfPlay, 1);
    } else {
        levelDatas[levelIndex] = LevelData{1, sessionId};
    }
}

// --- Time ----------------------------------------------------------------------------------

int32_t ChallengeListUI::GetTimeOffset(std::chrono::system_clock::time_point utcNow,
                                       int64_t& weekId) {
    using namespace std::chrono;
    const int64_t local = duration_cast<seconds>(utcNow.time_since_epoch()).count() +
                          engine::Time::UtcOffset(utcNow).count();
    const int64_t days = FloorDivide(local, kSecondsPerDay);
    const int64_t secondOfDay = local - days * kSecondsPerDay;
    // Sunday is 0, so the Thursday of day 0 gives 4. Adding 7 keeps the result from going negative
    // before 1970: day -1 gives (-1 + 7 + 4) % 7 = 3, a Wednesday.
    const int64_t dayOfWeek = ((days % 7) + 7 + 4) % 7;  // 1970-01-01 was a Thursday
    // Steps back to the Sunday that began the week: day 5 is a Tuesday (2), so its week begins at
    // day 3. Every local moment of one week yields the same id.
    weekId = kUnixEpochTicks + (days - dayOfWeek) * kSecondsPerDay * kTicksPerSecond;
    return static_cast<int32_t>(dayOfWeek * kSecondsPerDay + secondOfDay);
}

int64_t ChallengeListUI::GetCurrentSessionId(const ChallengeData::Level& level,
                                             int32_t intervalIndex, int64_t weekId) const {
    // With the constant id 0 a record does not go stale while the flag is set, so the free plays
    // do not come back in a later week.
    if (noClaimOnlyFirstTime) return 0;
    if (intervalIndex < 0 || intervalIndex >= level.intervals.LengthOrZero()) return weekId;
    // An interval starting 3,600 seconds into the week gets weekId + 36,000,000,000, so two
    // intervals with different starts in one week, or the same one in two weeks, are counted
    // apart.
    return weekId + static_cast<int64_t>(level.intervals[intervalIndex].start) * kTicksPerSecond;
}

std::string ChallengeListUI::ToString(int32_t seconds) {
    const int32_t total = seconds > 0 ? seconds : 0;
    const int32_t days = total / 86'400;
    const int32_t hours = total / 3'600 % 24;
    const int32_t minutes = total / 60 % 60;
    const int32_t rest = total % 60;
    if (days == 0) return engine::Format("{0:D2}h:{1:D2}m:{2:D2}s", hours, minutes, rest);
    return engine::Format("{0}d:{1:D2}h:{2:D2}m:{3:D2}s", days, hours, minutes, rest);
}

// --- The flow and the progress -------------------------------------------------------------

engine::Ref<VarivAdovovOzozu::UI::MenuManager> ChallengeListUI::MenuManager() const {
    return BaseMenu::MenuManager().As<VarivAdovovOzozu::UI::MenuManager>();
}

std::shared_ptr<AGameProgress> ChallengeListUI::GameProgressValue() const {
    const auto flow = MenuManager();
    const engine::Ref<AGameContext> context = flow ? flow->Context() : nullptr;
    return context ? context->GameProgressValue() : nullptr;
}

void ChallengeListUI::ReadData() {
    // The old counts are dropped first, and whichever way the read ends, _progressData is set
    // afterwards; FillCell uses it without a check.
    _progressData = nullptr;
    const auto progress = GameProgressValue();
    const engine::Array<uint8_t>* bytes = progress ? progress->GetBytes(progressDataKey) : nullptr;
    if (bytes) {
        try {
            BinaryObjectData stored;
            stored.data = *bytes;
            _progressData = stored.GetObject<std::shared_ptr<ProgressData>>();
        } catch (const std::exception&) {
            _progressData = nullptr;  // unreadable counts start again
        }
    }
    if (!_progressData) _progressData = std::make_shared<ProgressData>();
}

void ChallengeListUI::SaveData() {
    const auto progress = GameProgressValue();
    if (!progress || !_progressData) return;
    progress->SetBytes(progressDataKey, BinaryObjectData::Of(_progressData).data);
    // A progress was found above, so the flow and its context exist here.
    MenuManager()->Context()->SaveProgress();
}

// --- The list ------------------------------------------------------------------------------

void ChallengeListUI::Prepare() {
    BaseMenu::Prepare();
    UpdateList();
}

void ChallengeListUI::UpdateList() {
    // One reading of the clock serves the whole list, so the time left and the occurrence of every
    // cell refer to the same moment.
    _timeOffset = GetTimeOffset(engine::Time::UtcNow(), _weekId);
    collection.SetCount(0);
    ReadData();
    if (!data) return;
    for (const int32_t levelIndex : data->GetActiveLevels(_timeOffset))
        FillCell(collection.AddElement(-1), levelIndex);
}

void ChallengeListUI::FillCell(const engine::Ref<ChallengeListItem>& cell, int32_t levelIndex) {
    const ChallengeData::Level& level = data->levels[levelIndex];
    cell->tag = levelIndex;
    engine::Ref<engine::Text> text;
    if (cell->TryGetRichText(0, text)) text->SetText(level.name);
    int32_t interval = -1;
    const int32_t left = level.GetLeftTime(_timeOffset, interval);
    if (cell->TryGetRichText(1, text)) text->SetText(ToString(left));
    const int32_t tiers = level.scores.LengthOrZero();
    cell->rewards.SetCount(tiers);
    if (cell->images.LengthOrZero() > 0 && cell->images[0])
        cell->images[0]->SetSprite(level.banner);

    std::shared_ptr<LevelResult> result;
    const auto progress = GameProgressValue();
    const int32_t best = progress && progress->TryGetLevelResult(level.level, result) && result
                             ? result->levelChallenge
                             : 0;
    if (cell->TryGetRichText(challengeTMPIndex, text))
        text->SetText(engine::Format(bestScoreFormat, best));
    for (int32_t k = 0; k < tiers; ++k) {
        const ChallengeData::Score& tier = level.scores[k];
        const engine::Ref<UIItem> reward = cell->rewards[k];
        if (reward->TryGetRichText(0, text))
            text->SetText(engine::Format(challengeScoreFormat, tier.value));
        if (reward->images.LengthOrZero() > 0 && reward->images[0])
            reward->images[0]->SetSprite(tier.icon);
        // Reaching the value exactly is enough: a best of 10 against a tier of 10 gives state 1,
        // and 9 gives 0.
        reward->SetState(static_cast<float>(best) >= tier.value ? 1 : 0);
    }

    const auto self = std::static_pointer_cast<ChallengeListUI>(shared_from_this());
    const int32_t buttons = cell->buttons.LengthOrZero();
    if (buttons > 0 && cell->buttons[0])
        cell->buttons[0]->OnClick =
            UIItem::Button::ClickAction::Handler::BindWeak(self, &ChallengeListUI::OpenLevel);
    if (buttons > 1 && cell->buttons[1])
        cell->buttons[1]->OnClick = UIItem::Button::ClickAction::Handler::BindWeak(
            self, &ChallengeListUI::OpenLevelWithAdd);
    const int32_t plays =
        _progressData->GetNumberOfPlays(levelIndex, GetCurrentSessionId(level, interval, _weekId));
    if (buttons > 1 && cell->buttons[0] && cell->buttons[1]) {
        // With noClaimPlayCount at 1, a count of 0 shows the free button and a count of 1 the
        // advert button. A cell lacking the second button is not switched and keeps its first one
        // as it was.
        const bool needsAdvert = !claimKey.empty() && plays >= noClaimPlayCount;
        if (cell->buttons[0]->button)
            cell->buttons[0]->button->GetGameObject()->SetActive(!needsAdvert);
        if (cell->buttons[1]->button)
            cell->buttons[1]->button->GetGameObject()->SetActive(needsAdvert);
    }
}

bool ChallengeListUI::IsFirstLevelFree() const {
    if (collection.Count() == 0) return false;
    const engine::Ref<ChallengeListItem> first = collection[0];
    // Relies on the visibility FillCell gave the button, so the answer is as old as the last
    // UpdateList.
    return first->buttons.LengthOrZero() > 0 && first->buttons[0] && first->buttons[0]->button &&
           first->buttons[0]->button->GetGameObject()->ActiveSelf();
}

// --- Playing -------------------------------------------------------------------------------

template <class T>
engine::Ref<T> ChallengeListUI::ExtraMenu(int32_t index) const {
    const auto flow = MenuManager();
    if (!flow || index < 0 || flow->extraMenus.IsNull() || index >= flow->extraMenus.Count())
        return {};
    const engine::Ref<BaseMenu>& menu = flow->extraMenus[index].InstanceSafe();
    if (menu) flow->EnsureRegistration(menu);
    return menu.As<T>();
}

void ChallengeListUI::OpenLevel(engine::Ref<UIItem> cell, int32_t) {
    const auto flow = MenuManager();
    if (!cell || !flow || !data || cell->tag < 0 || cell->tag >= data->levels.LengthOrZero())
        return;
    const ChallengeData::Level& level = data->levels[cell->tag];
    engine::Ref<BaseMenu> hud = flow->gameHud.InstanceSafe();
    if (challengeLevelHud.menuRes) {
        hud = challengeLevelHud.InstanceSafe();
        flow->EnsureRegistration(hud);
    }
    // A refusal returns before the count is touched, so it uses up no free play.
    if (!flow->TryOpenLevel(level.level, hud,
                            ExtraMenu<GameOverMenu>(challengeGameOverMenuExtraIndex),
                            ExtraMenu<PauseMenu>(challengePauseMenuExtraIndex), {}))
        return;
    // The offset is still that of the last UpdateList, so the play is booked on the occurrence the
    // cell was shown for, even if its interval has ended since.
    int32_t interval = -1;
    (void)level.GetLeftTime(_timeOffset, interval);
    if (!_progressData) ReadData();
    _progressData->IncreaseNumberOfPlay(cell->tag, GetCurrentSessionId(level, interval, _weekId));
    SaveData();
}

void ChallengeListUI::OpenLevelWithAdd(engine::Ref<UIItem> cell, int32_t button) {
    const auto flow = MenuManager();
    const engine::Ref<AGameContext> context = flow ? flow->Context() : nullptr;
    if (!context) return;
    // Input stays off until the claim is answered, so a second press on the list does not start
    // another claim; the callback turns it on again whatever the result.
    SetInteractable(false);
    const engine::Ref<ChallengeListUI> self = engine::RefTo(this);
    context->ClaimReward(claimKey, [self, cell, button](AGameContext::ClaimResult result) {
        if (!self) return;
        self->SetInteractable(true);
        // Plays bought with an advert are counted by OpenLevel as well, which moves the count
        // further past the free limit.
        if (result == AGameContext::ClaimResult::Claimed) self->OpenLevel(cell, button);
    });
}
