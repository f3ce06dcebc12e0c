/*
 * Holds what an image shows and works out its size in canvas units. Setters return early on an
 * unchanged value, so only real changes mark the graphic dirty.
 */
#include "engine/ui/image.h"

#include "engine/math/mathf.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

REFLECT_DEFINE(engine::Image)
REFLECT_DEFINE(engine::RawImage)

namespace engine {

void Image::SetSprite(const Ref<Sprite>& sprite) {
    if (sprite == _sprite) return;
    _sprite = sprite;
    SetAllDirty();
}

void Image::SetFillAmount(float amount) {
    const float clamped = Mathf::Clamp01(amount);
    // Comparing after the clamp means that setting 1.5 on a full image changes nothing.
    if (clamped == _fillAmount) return;
    _fillAmount = clamped;
    SetVerticesDirty();
}

// A sprite at 200 pixels per unit on a canvas with reference 100 and multiplier 1 gives 2, so 64
// sprite pixels become 32 units wide.
float Image::PixelsPerUnit() const {
    const float spritePixels = _sprite ? _sprite->PixelsPerUnit() : 100.0f;
    const Canvas* canvas = CanvasRaw();
    const float reference = canvas ? canvas->ReferencePixelsPerUnit() : 100.0f;
    return spritePixels / reference * _pixelsPerUnitMultiplier;
}

float Image::PreferredWidth() const {
    return _sprite ? _sprite->GetRect().width / PixelsPerUnit() : 0.0f;
}

float Image::PreferredHeight() const {
    return _sprite ? _sprite->GetRect().height / PixelsPerUnit() : 0.0f;
}

void Image::SetNativeSize() {
    if (!_sprite) return;
    RectTransform* rect = RectTransformRaw();
    // Joining the anchors first makes the size delta the full size, not an addition to the span
    // between them.
    rect->SetAnchorMax(rect->AnchorMin());
    rect->SetSizeDelta({PreferredWidth(), PreferredHeight()});
}

void RawImage::SetTexture(const Ref<Object>& texture) {
    if (texture == _texture) return;
    _texture = texture;
    SetAllDirty();
}

void RawImage::SetUvRect(const Rect& rect) {
    if (rect == _uvRect) return;
    _uvRect = rect;
    SetVerticesDirty();
}

}  // namespace engine
