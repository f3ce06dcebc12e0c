/*
 * Shows a market item as a live model inside a UI image: the model's camera draws into a render
 * texture that the image displays. Prepare creates the model once, reads the remote settings and
 * subscribes to the menu's events, which are passed on to the model as visual updates. Update
 * keeps the texture matched to the image's size, and horizontal drags turn the model. The model is
 * a separate object, so this component's enabling, disabling and destruction are carried over to
 * it explicitly.
 */
#include "shell/market/market_item_preview.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/instantiate.h"
#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "shell/flow/menu_manager.h"
#include "shell/market/base_market_menu.h"

REFLECT_DEFINE(Market3DItem)
REFLECT_DEFINE(MarketItem3DSimulator)

namespace {

/// The largest side a render texture may have.
constexpr int32_t kPreviewMaxSide = 16384;

/// `texture` side `side` may stay for a wanted side: within 5% of the wanted one.
bool PreviewSideFits(int32_t side, int32_t wanted) {
    // For a wanted side of 200, sides from 190 to 210 fit. The tolerance spares a new texture for
    // each small change of size.
    return std::abs(static_cast<float>(side - wanted)) <= 0.05f * static_cast<float>(wanted);
}

}  // namespace

void Market3DItem::Init(const engine::Ref<BaseLevelPlayer<>>&) {
    if (_previewCamera) _previewCamera->SetSortMode(engine::TransparencySortMode::Orthographic);
}

// May run again for the same preview: the model is kept, its rotation is put back and the
// subscriptions are renewed without doubling.
void MarketItem3DSimulator::Prepare(const engine::Ref<BaseMenu>& menu) {
    _image = GetComponent<engine::RawImage>();
    _menu = menu.As<BaseMarketMenu>();
    if (!_menu) engine::detail::ThrowInvalidCast();
    if (!_marketItem) {
        if (!marketItem) engine::ThrowNullReference();
        _instance = engine::Instantiate(marketItem, engine::Vector3(c_visualDistance, 0.0f, 0.0f),
                                        engine::Quaternion::Identity);
        // The instance may be the visual itself or an object that carries it as a component. Both
        // are tried before the cast is reported as failed.
        _marketItem = _instance.As<IMarketVisual>();
        if (!_marketItem && _instance) _marketItem = _instance->GetComponent<IMarketVisual>();
        if (!_marketItem) engine::detail::ThrowInvalidCast();
        // OnEnable may have run before the instance existed, when ShowInstance had nothing to act
        // on, so the current state is applied here.
        ShowInstance(IsActiveAndEnabled());
        const auto flow = _menu->MenuManager().As<VarivAdovovOzozu::UI::MenuManager>();
        _marketItem->Init(flow ? flow->CurrentPlayer() : nullptr);
    }
    const engine::Ref<AGameContext> context = _menu->GameContext();
    AGameContext::IRemoteConfig* config = context ? context->RemoteConfig().get() : nullptr;
    // Rotation stays on when there is no remote config; the config can only switch it off.
    _previewEnabled = config ? config->GetBool(remote_marketRotateEnabled, true) : true;
    if (_previewEnabled) {
        if (const engine::Ref<engine::Transform> visual = _marketItem->Visual()) {
            // The rest is taken once, so a rest of no turn is kept like any other.
            if (_hasBaseRotation) {
                // Undoes the turns of earlier drags, so each preparation starts from the same
                // pose.
                visual->SetRotation(_baseRotation);
            } else {
                _baseRotation = visual->Rotation();
                _hasBaseRotation = true;
            }
        }
        // The present speed is passed as the fallback, so a config without this key leaves it as
        // it is.
        if (config) _rotateSpeed = config->GetFloat(remote_RotateSpeed, _rotateSpeed);
    }
    const auto bought =
        BaseMarketMenu::ItemEvent::Handler::Bind(this, &MarketItem3DSimulator::OnItemBought);
    const auto equipped =
        BaseMarketMenu::ItemEvent::Handler::Bind(this, &MarketItem3DSimulator::OnItemEquipped);
    const auto opened =
        BaseMenu::OnOpenDelegate::Handler::Bind(this, &MarketItem3DSimulator::OnOpen);
    _menu->onItemBought -= bought;
    _menu->onItemBought += bought;
    _menu->onItemEquipped -= equipped;
    _menu->onItemEquipped += equipped;
    _menu->onOpen -= opened;
    _menu->onOpen += opened;
}

void MarketItem3DSimulator::OnOpen(engine::Ref<BaseMenu>) { UpdateVisual(); }

void MarketItem3DSimulator::UpdateVisual() {
    // A null set with id -1 stands for an update tied to no particular item, unlike the bought and
    // equipped events, which pass theirs.
    if (_marketItem) _marketItem->OnVisualUpdated(nullptr, -1);
}

void MarketItem3DSimulator::OnItemBought(engine::Ref<ItemSet> set, int32_t id) {
    if (_marketItem) _marketItem->OnVisualUpdated(set, id);
}

void MarketItem3DSimulator::OnItemEquipped(engine::Ref<ItemSet> set, int32_t id) {
    if (_marketItem) _marketItem->OnVisualUpdated(set, id);
}

engine::Rect MarketItem3DSimulator::RectTransformToScreenSpace(const engine::RectTransform& rect,
                                                               const engine::Canvas* canvas) {
    const engine::Rect local = rect.GetRect();
    const engine::Vector3 corners[2] = {
        rect.TransformPoint(engine::Vector3(local.XMin(), local.YMin(), 0.0f)),
        rect.TransformPoint(engine::Vector3(local.XMax(), local.YMax(), 0.0f))};
    const engine::Ref<engine::Camera> camera = canvas ? canvas->WorldCamera() : nullptr;
    engine::Vector2 screen[2];
    for (int i = 0; i < 2; ++i) {
        if (camera) {
            const engine::Vector3 point = camera->WorldToScreenPoint(corners[i]);
            screen[i] = {point.x, point.y};
        } else {
            screen[i] = {corners[i].x * static_cast<float>(engine::Screen::Width()),
                         corners[i].y * static_cast<float>(engine::Screen::Height())};
        }
    }
    // The two corners may arrive in either order on each axis, for instance under a mirrored
    // scale, so they are sorted first: (300, 50) and (100, 250) give x 100 to 300 and y 50 to 250.
    return engine::Rect::MinMaxRect(
        std::min(screen[0].x, screen[1].x), std::min(screen[0].y, screen[1].y),
        std::max(screen[0].x, screen[1].x), std::max(screen[0].y, screen[1].y));
}

// Called every frame while there is an image, so it returns early unless the texture is absent or
// no longer fits.
void MarketItem3DSimulator::CapturePreview() {
    if (!_image) return;
    if (!_tr) _tr = GetTransform().As<engine::RectTransform>();
    if (!_tr) return;
    if (!_canvas) _canvas = GetComponentInParent<engine::Canvas>(true);
    const bool overlay =
        _canvas && _canvas->GetRenderMode() == engine::RenderMode::ScreenSpaceOverlay;
    const engine::Rect rect =
        overlay ? _tr->GetRect() : RectTransformToScreenSpace(*_tr, _canvas.Get());
    // Rounding up keeps a partly covered pixel: 120.2 becomes 121. The range test that follows is
    // written as a negation so that a NaN size also returns, before the conversion to int.
    const float w = std::ceil(rect.width);
    const float h = std::ceil(rect.height);
    // A rectangle of no size (or past what a texture can hold) films nothing.
    if (!(w >= 1.0f && h >= 1.0f && w <= kPreviewMaxSide && h <= kPreviewMaxSide)) return;
    const auto width = static_cast<int32_t>(w);
    const auto height = static_cast<int32_t>(h);
    if (_texture && PreviewSideFits(_texture->Width(), width) &&
        PreviewSideFits(_texture->Height(), height))
        return;
    if (_texture) engine::Object::Destroy(_texture);
    _texture = engine::Object::Create<engine::RenderTexture>(width, height, 16);
    // The image and the model's camera both have to move to the new texture; otherwise the image
    // would show one that the camera does not fill.
    _image->SetTexture(_texture);
    if (_marketItem) {
        if (const engine::Ref<engine::Camera> camera = _marketItem->Camera())
            camera->SetTargetTexture(_texture);
    }
}

void MarketItem3DSimulator::OnDrag(const engine::PointerEvent& eventData) {
    if (!_previewEnabled || !_marketItem) return;
    const float dx = eventData->delta.x;
    if (dx == 0.0f) return;
    // The sign is reversed so the angle runs against the drag: a delta of 10 at a speed of 0.5
    // turns by -5 degrees. Using the world's up axis keeps the turn level even when the model
    // itself is tilted.
    if (const engine::Ref<engine::Transform> visual = _marketItem->Visual())
        visual->Rotate(engine::Vector3::Up, -dx * _rotateSpeed, engine::Space::World);
}

void MarketItem3DSimulator::Update() {
    if (_image) CapturePreview();
}

void MarketItem3DSimulator::ShowInstance(bool shown) const {
    // Compares with the object's own active flag first, so a repeated request does not call
    // SetActive again.
    if (_instance && _instance->GetGameObject()->ActiveSelf() != shown)
        _instance->GetGameObject()->SetActive(shown);
}

void MarketItem3DSimulator::OnEnable() { ShowInstance(true); }

void MarketItem3DSimulator::OnDisable() { ShowInstance(false); }

void MarketItem3DSimulator::OnDestroy() {
    if (_texture) engine::Object::Destroy(_texture);
    _texture = nullptr;
    // The visual lives with the preview.
    if (_instance) engine::Object::Destroy(_instance->GetGameObject());
}
