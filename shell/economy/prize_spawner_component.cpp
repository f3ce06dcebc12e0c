/*
 * Carries one prize from the random draw to the grant. Start must run first: it stores the player
 * link and the parent, and draws the index that later picks both the icon and the prize granted.
 * The visual doubles as the sign that the prize is on offer, so TryCollect refuses until
 * InitializeVisual has set it. Collecting first does the lookups that can throw, then makes its
 * changes.
 */
#include "shell/economy/prize_spawner_component.h"

#include <string>

#include "engine/assets/instantiate.h"
#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "shell/context/game_context.h"
#include "shell/flow/menu_manager.h"

LEVEL_COMPONENT_DEFINE(PrizeSpawnerComponent)

engine::Any PrizeSpawnerComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                                     const engine::Any& input) {
    if (index == 1) {
        // A second visual would stay in the level and could never be collected.
        if (!_visual) InitializeVisual(_parentTR);
    } else {
        (void)TryCollect();
    }
    return {};
}

engine::Ref<engine::Transform> PrizeSpawnerComponent::Data::PrefabReference() const {
    return visualRes ? visualRes->GetTransform() : engine::Ref<engine::Transform>();
}

void PrizeSpawnerComponent::Data::Start(const InitArgs& initData) {
    _components = initData.components;
    _player.Start(initData);
    _parentTR = initData.parentTr;
    _collected = false;
    // The draw must come before InitializeVisual, which reads _selectedPrize to choose the icon.
    const std::shared_ptr<PrizeData> prize = SelectPrize(_selectedPrize);
    if (autoSpawn) InitializeVisual(initData.parentTr);
    // Rank 0 is also the rank TryCollect grants at, so the announced total matches the grant. A
    // ScoreMultiplayer prize is not counted here, because its worth depends on the score at the
    // moment of collecting.
    if (prize && prize->giftType == PrizeData::Type::Score) {
        BaseLevelPlayer<>& player = _player.Get("PrizeSpawnerComponent");
        player.SetTotalScore(player.TotalScore() + prize->CalculateValue(0));
    }
}

std::shared_ptr<PrizeData> PrizeSpawnerComponent::Data::SelectPrize(int32_t& index) const {
    // LengthOrZero also covers the null array that prizePool starts as.
    if (prizePool.LengthOrZero() == 0) {
        index = -1;
        return nullptr;
    }
    index = engine::Random::Range(0, prizePool.Length());
    return prizePool[index];
}

void PrizeSpawnerComponent::Data::InitializeVisual(const engine::Ref<engine::Transform>& parent) {
    const engine::Ref<engine::SpriteRenderer> renderer =
        visualRes ? engine::Instantiate(visualRes) : CreateAutoVisual();
    const engine::Ref<engine::Transform> transform = renderer->GetTransform();
    transform->SetParent(parent, false);
    transform->SetLocalPosition(position);
    UpdateVisual(renderer, _selectedPrize);
    // Stored last, so if a step above throws, the prize still counts as not shown.
    _visual = renderer;
}

engine::Ref<engine::SpriteRenderer> PrizeSpawnerComponent::Data::CreateAutoVisual() const {
    return engine::GameObject::Create("reward")->AddComponent<engine::SpriteRenderer>();
}

void PrizeSpawnerComponent::Data::UpdateVisual(const engine::Ref<engine::SpriteRenderer>& renderer,
                                               int32_t prizeIndex) const {
    // The scale is worked out from the template, not from the renderer, so repeated calls do not
    // compound: a template scale of 2 with visualScale 1.5 gives 3 every time.
    const engine::Vector3 scale = visualRes
                                      ? visualRes->GetTransform()->LocalScale() * visualScale
                                      : engine::Vector3(visualScale, visualScale, visualScale);
    renderer->GetTransform()->SetLocalScale(scale);
    // An index of -1 must stop here, before the pool is read; customIcon is not applied in that
    // case either.
    if (prizeIndex < 0) return;
    const std::shared_ptr<PrizeData>& prize = prizePool[prizeIndex];
    engine::Ref<engine::Sprite> sprite = prize ? prize->Icon() : engine::Ref<engine::Sprite>();
    if (!sprite) sprite = customIcon;
    if (sprite) renderer->SetSprite(sprite);
}

bool PrizeSpawnerComponent::Data::TryCollect() {
    if (_collected || !_visual) return false;
    const std::shared_ptr<PrizeData> prize = DrawnPrize();
    if (!prize) return false;
    // Everything the grant needs is found before anything changes, so that a prize that cannot
    // be granted stays collectable.
    BaseLevelPlayer<>& player = _player.Get("PrizeSpawnerComponent");
    const engine::Ref<AGameContext>& context = player.Context();
    if (!context) engine::ThrowNullReference();
    const std::shared_ptr<AGameContext::Progress> progress = context->GameProgressValue();
    if (!progress) engine::ThrowNullReference();
    const float score = player.Score();

    // Set before the effect and the grant run, so another collecting input arriving during them is
    // refused by the first check.
    _collected = true;
    (void)collectEffect.SpawnItem(position, _visual->GetTransform()->Parent());
    // The visual is hidden but _visual stays set, which keeps a later input 1 from making a new
    // one.
    _visual->GetGameObject()->SetActive(false);
    prize->ApplyToData(context.Get(), *progress, score, 0, true, std::string());
    context->SaveProgress();
    if (updateHudWhenCollected) {
        // Without a flow or a top menu only the refresh is skipped; the grant is already saved by
        // now.
        const engine::Ref<VarivAdovovOzozu::UI::MenuManager>& flow = context->MenuManager();
        if (const engine::Ref<BaseMenu> top = flow ? flow->TopMenu() : nullptr) top->Prepare();
    }
    return true;
}

std::shared_ptr<PrizeData> PrizeSpawnerComponent::Data::DrawnPrize() const {
    // Rejects the -1 of an empty draw, and also an index that no longer fits if the pool has
    // become shorter since the draw.
    if (_selectedPrize < 0 || _selectedPrize >= prizePool.LengthOrZero()) return nullptr;
    return prizePool[_selectedPrize];
}
