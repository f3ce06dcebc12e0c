// A challenge timetable over the flow fixture's levels and a challenge list built in code, with
// the wall clock pinned to a Monday.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "../economy/economy_fixture.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "shell/challenge/challenge_data.h"
#include "shell/challenge/challenge_list_ui.h"

namespace challenge_test {

using engine::Ref;
using flow_test::ID;

/// Monday 2024-03-04 10:30 UTC, in a zone at UTC.
inline std::chrono::sys_seconds Monday1030() {
    using namespace std::chrono;
    return sys_days(2024y / March / 4) + 10h + 30min;
}

/// A tier reached at `value`, paying `coins` to the total score.
inline ChallengeData::Score Tier(float value, float coins = 0.0f) {
    ChallengeData::Score score;
    score.value = value;
    score.prize->value = coins;
    return score;
}

/// Level A (0, 0) open Monday 10:00 to 12:00 with tiers 2 and 5; level B (0, 1) open at the same
/// time without tiers; level C (1, 0) open on Tuesdays.
inline Ref<ChallengeData> Timetable() {
    ChallengeData::Level a, b, c;
    a.name = "A";
    a.level = ID::New(0, 0);
    a.intervals = {{122'400, 7'200}};
    a.scores = {Tier(2), Tier(5)};
    b.name = "B";
    b.level = ID::New(0, 1);
    b.intervals = {{122'400, 7'200}};
    c.name = "C";
    c.level = ID::New(1, 0);
    c.intervals = {{208'800, 7'200}};
    auto data = engine::Object::Create<ChallengeData>();
    data->levels = {a, b, c};
    data->UpdateInternalStructure();
    return data;
}

/// A challenge list over `data` whose cells have a free and an advert button.
inline Ref<ChallengeListUI> ListOf(const Ref<ChallengeData>& data, bool active) {
    const auto root = engine::CreateUIObject("Challenges", nullptr);
    root->GetGameObject()->SetActive(active);
    auto list = root->GetGameObject()->AddComponent<ChallengeListUI>();
    list->data = data;
    list->backButton =
        engine::CreateUIObject("Back", root)->GetGameObject()->AddComponent<engine::Button>();
    const auto cell = economy_test::CellOf<ChallengeListItem>("Level Cell", root, 3, 2);
    cell->rewards.itemRes = economy_test::CellOf<UIItem>(
        "Reward", cell->GetTransform().As<engine::RectTransform>(), 1, 0);
    list->collection.itemRes = cell;
    return list;
}

class ChallengeTest : public flow_test::FlowTest {
protected:
    ChallengeTest() {
        Boot("scenes/Bare");
        engine::Time::SetUtcNow(Monday1030());
        engine::Time::SetUtcOffset(std::chrono::seconds(0));
        data = Timetable();
    }

    Ref<ChallengeData> data;
};

}  // namespace challenge_test
