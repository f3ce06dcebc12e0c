// ChallengeListUI: the list of the challenge levels open now, each with the time left in its
// current interval, its score tiers with those reached, and a play button. The first plays of an
// interval's occurrence are free; after them, playing takes a rewarded advert. The plays are
// counted in the saved progress under one byte value ("challenge_levels" by default), a counted
// play belonging to the occurrence it was made in (or to one shared occurrence, when free plays
// are counted once for ever). The list is rebuilt each time it is prepared, for that moment of
// the week in local time.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/dictionary.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/selectable.h"
#include "shell/challenge/challenge_data.h"
#include "shell/challenge/challenge_list_item.h"
#include "shell/menus/base_menu.h"
#include "shell/menus/menu_manager.h"
#include "shell/menus/ui_collection.h"

class AGameContext;
class GameOverMenu;
class PauseMenu;

namespace VarivAdovovOzozu::UI {
class MenuManager;
}

class ChallengeListUI : public BaseMenu {
public:
    using Collection = UICollection<ChallengeListItem>;

    /// One level's count of plays in one occurrence of its interval.
    struct LevelData {
        int32_t numberOfPlay = 0;
        int64_t sessionId = 0;

        REFLECT_STRUCT(ChallengeListUI::LevelData, numberOfPlay, sessionId)
    };

    /// The saved play counts: level index -> record.
    class ProgressData {
    public:
        /// The count of `levelIndex` in occurrence `sessionId`; 0 for another occurrence.
        int32_t GetNumberOfPlays(int32_t levelIndex, int64_t sessionId) const;
        /// Counts one play; a record of another occurrence starts again at 1.
        void IncreaseNumberOfPlay(int32_t levelIndex, int64_t sessionId);

    private:
        // Named as the stored form names it.
        engine::Dictionary<int32_t, LevelData> levelDatas = nullptr;

        REFLECT(ChallengeListUI::ProgressData, SERIALIZED(levelDatas))
    };

    /// Closes the list (wired by the opener).
    engine::Ref<engine::Button> backButton;
    engine::Ref<ChallengeData> data;
    Collection collection;
    /// Read by nothing.
    int32_t loadingMenuIndex = 0;
    /// The in-game screen of challenge levels; without a template, the flow's own.
    ::UI::MenuManager::MenuReference challengeLevelHud;
    /// Shows the level's best challenge count.
    std::string bestScoreFormat = "{0}";
    /// The cell's rich text that shows the best count.
    int32_t challengeTMPIndex = 2;
    /// The game-over and pause screens among the flow's extra menus; below 0: the flow's own.
    int32_t challengeGameOverMenuExtraIndex = -1;
    int32_t challengePauseMenuExtraIndex = -1;
    /// The claim name of the rewarded advert that buys a play; empty: every play is free.
    std::string claimKey;
    /// Read by nothing.
    std::string playWithoutClaimEvent;
    std::string playWithClaimEvent;
    /// Shows a tier's value.
    std::string challengeScoreFormat = "{0}";
    /// The key of the saved play counts.
    std::string progressDataKey = "challenge_levels";
    /// The free plays are counted once for ever, not per occurrence.
    bool noClaimOnlyFirstTime = true;
    /// Free plays per occurrence.
    int32_t noClaimPlayCount = 1;

    /// The extensions' preparation, then the list rebuilt for now.
    void Prepare() override;
    /// Rebuilds the cells for the open levels of this moment.
    void UpdateList();
    /// Reads the saved play counts; an absent or unreadable value gives none, silently.
    void ReadData();
    /// Writes the play counts into the progress and saves it.
    void SaveData();
    /// Opens the cell's level with the challenge screens and counts the play; nothing more when
    /// the flow refuses.
    void OpenLevel(engine::Ref<UIItem> cell, int32_t button);
    /// Asks for a rewarded advert, then opens the level when it was watched.
    void OpenLevelWithAdd(engine::Ref<UIItem> cell, int32_t button);

    /// Seconds since Sunday 00:00 local time at `utcNow` (the engine's time zone), with the
    /// week's identifier: the tick count (100 ns since 0001-01-01) of that Sunday 00:00.
    static int32_t GetTimeOffset(std::chrono::system_clock::time_point utcNow, int64_t& weekId);
    /// The occurrence of `level`'s interval `intervalIndex` in week `weekId`: the tick count at
    /// which it began; 0 when free plays are counted once for ever.
    int64_t GetCurrentSessionId(const ChallengeData::Level& level, int32_t intervalIndex,
                                int64_t weekId) const;
    /// "01h:02m:03s", or with whole days "1d:02h:03m:04s"; below 0 counts as 0.
    static std::string ToString(int32_t seconds);
    /// The list has a first cell and its free button shows.
    bool IsFirstLevelFree() const;

    engine::Ref<VarivAdovovOzozu::UI::MenuManager> MenuManager() const;
    std::shared_ptr<AGameProgress> GameProgressValue() const;
    const std::shared_ptr<ProgressData>& Plays() const { return _progressData; }
    int32_t TimeOffset() const { return _timeOffset; }

private:
    void FillCell(const engine::Ref<ChallengeListItem>& cell, int32_t levelIndex);
    /// The extra menu at `index` of the flow as a T; none below 0 or outside the list.
    template <class T>
    engine::Ref<T> ExtraMenu(int32_t index) const;

    std::shared_ptr<ProgressData> _progressData;
    int64_t _weekId = 0;
    int32_t _timeOffset = 0;

    REFLECT_DERIVED(ChallengeListUI, BaseMenu, backButton, data, collection, loadingMenuIndex,
                    challengeLevelHud, bestScoreFormat, challengeTMPIndex,
                    challengeGameOverMenuExtraIndex, challengePauseMenuExtraIndex, claimKey,
                    playWithoutClaimEvent, playWithClaimEvent, challengeScoreFormat,
                    progressDataKey, noClaimOnlyFirstTime, noClaimPlayCount)
};
