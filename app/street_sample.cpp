/*
 * Prints a snapshot of a street level, read afresh on each call. The street component found
 * through the player gives the character, and the cash point manager gives the houses. Each house
 * yields one line, plus a second when its buying pad shows a price, and the arrow comes last.
 */
#include "app/street_sample.h"

#include <cstdio>
#include <string>

#include "engine/core/text_format.h"
#include "engine/ui/text.h"
#include "game/player/character_controller.h"
#include "game/street/game_component_neighbour.h"
#include "game/street/out_cash_point_component.h"
#include "game/street/out_cash_point_script.h"
#include "idle/upgraders/on_stand_continuous_unit_upgrader.h"

namespace {

// Ranks outside 0 to 2, such as -1 or 3, fall to the last text.
const char* StreetRankName(int32_t rank) {
    switch (rank) {
        case 0:
            return "for sale";
        case 1:
            return "bought";
        case 2:
            return "bought and finished";
        default:
            return "not shown";
    }
}

}  // namespace

void ReportStreet(LevelPlayer& player) {
    const engine::Ref<LevelPlayer> ref(&player);
    const auto street = GameComponentNeighbour::Get(ref);
    if (!street) return;
    const auto& chr = street->Character();
    std::printf("street: the player stands at %s\n",
                chr ? chr->GetTransform()->Position().ToString().c_str() : "-");
    for (const auto& point : OutCashPointComponent::Manager::Get(ref)->Points()) {
        const OutCashPointComponent::Data& house = *point.value;
        // The price belongs to the step into rank 1, so at least two ranks are needed; otherwise
        // it is printed as 0.
        const auto cost = house.ranks.LengthOrZero() > 1 ? house.ranks[1].costOverride : nullptr;
        const auto& script = house.Script();
        // When there is no script the reference binds to an empty temporary, which lives until the
        // end of this pass.
        const auto& income = script ? script->incomeUpdater : engine::Ref<IncomeUpdater>();
        const bool paying = income && income->Paying();
        std::printf("street house %d: %s, price %d, %s, %s\n", house.levelID.Level(),
                    StreetRankName(house.Rank()), cost ? cost->GetCount(0) : 0,
                    house.IsFinished() ? "finished" : "not finished",
                    paying ? engine::Format("idle cash {0} every {1} s, {2} on its stack",
                                            income->IncomeAmount, income->IncomeCooldown(),
                                            income->stack ? income->stack->GetTotalMoney() : 0)
                                 .c_str()
                           : "no idle cash");
        const auto& pad = script ? script->buyHomeUpgrader : nullptr;
        engine::Ref<engine::Text> price;
        // The order matters: each test guards the next, and the text is fetched only from the
        // first panel of an active pad.
        if (pad && pad->GetGameObject()->ActiveInHierarchy() && pad->panel.Count() > 0 &&
            pad->panel[0]->TryGetRichText(0, price))
            std::printf("street house %d: its pad shows \"%s\"\n", house.levelID.Level(),
                        price->GetText().c_str());
    }
    if (chr && chr->arrowModule && chr->arrowModule->Active())
        std::printf("street: the arrow points at %s\n",
                    chr->arrowModule->TargetPos().ToString().c_str());
    else
        std::printf("street: no arrow\n");
}
