/*
 * Counts runs in the base Play and leaves showing and hiding to the derived items; a group
 * forwards each call to its members in array order.
 */
#include "foundation/pools/reusable_item.h"

REFLECT_DEFINE(AReusableItem)
REFLECT_DEFINE(BasicReusableItem)
REFLECT_DEFINE(ReusableGroup)

int32_t AReusableItem::Play() {
    // Raised before OnPlay, so the effect starts under its new number.
    ++_runId;
    OnPlay();
    return _runId;
}

void BasicReusableItem::Awake() { mainGameObject->SetActive(false); }
void BasicReusableItem::OnPlay() { mainGameObject->SetActive(true); }
void BasicReusableItem::Stop() { mainGameObject->SetActive(false); }
void BasicReusableItem::StopImmediately() { mainGameObject->SetActive(false); }
bool BasicReusableItem::IsActive() const { return mainGameObject->ActiveSelf(); }

void ReusableGroup::OnPlay() {
    for (int32_t i = 0; i < items.LengthOrZero(); ++i) items[i]->Play();
}

void ReusableGroup::Stop() {
    for (int32_t i = 0; i < items.LengthOrZero(); ++i) items[i]->Stop();
}

void ReusableGroup::StopImmediately() {
    for (int32_t i = 0; i < items.LengthOrZero(); ++i) items[i]->StopImmediately();
}

bool ReusableGroup::IsActive() const {
    for (int32_t i = 0; i < items.LengthOrZero(); ++i)
        if (items[i]->IsActive()) return true;
    // A group without items is never active, so a cache takes it back at its next sweep.
    return false;
}
