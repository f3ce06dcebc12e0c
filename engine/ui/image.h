// Image: a graphic that shows a sprite, whole or filled part-way; RawImage shows a texture.
#pragma once
#include <cstdint>

#include "engine/math/rect.h"
#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"

namespace engine {

class Image : public Graphic, public PreferredSizeLayoutElement {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    Ref<Sprite> GetSprite() const { return _sprite; }
    void SetSprite(const Ref<Sprite>& sprite);
    Type GetType() const { return _type; }
    void SetType(Type type) { _type = type; }
    /// The filled part of a Filled image, kept within 0..1.
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount);
    FillMethod GetFillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod method) { _fillMethod = method; }
    /// The edge or corner the fill starts from (its meaning depends on the method).
    int32_t FillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(int32_t origin) { _fillOrigin = origin; }
    bool FillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool value) { _fillClockwise = value; }
    bool PreserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool value) { _preserveAspect = value; }
    float PixelsPerUnitMultiplier() const { return _pixelsPerUnitMultiplier; }
    void SetPixelsPerUnitMultiplier(float value) {
        _pixelsPerUnitMultiplier = value > 0.01f ? value : 0.01f;
    }
    /// Sprite pixels per canvas unit.
    float PixelsPerUnit() const;
    /// Sizes the rectangle to the sprite's size in canvas units (nothing without a sprite).
    void SetNativeSize() override;

    /// The sprite's size in canvas units (0 without a sprite).
    float PreferredWidth() const override;
    float PreferredHeight() const override;

private:
    Ref<Sprite> _sprite;
    Type _type = Type::Simple;
    float _fillAmount = 1.0f;
    FillMethod _fillMethod = FillMethod::Radial360;
    int32_t _fillOrigin = 0;
    bool _fillClockwise = true;
    bool _preserveAspect = false;
    float _pixelsPerUnitMultiplier = 1.0f;

    REFLECT_MEMBER_ENUM(Type, Simple, Sliced, Tiled, Filled)
    REFLECT_MEMBER_ENUM(FillMethod, Horizontal, Vertical, Radial90, Radial180, Radial360)
    REFLECT_DERIVED(Image, Graphic, SERIALIZED(_sprite), SERIALIZED(_type), SERIALIZED(_fillAmount),
                    SERIALIZED(_fillMethod), SERIALIZED(_fillOrigin), SERIALIZED(_fillClockwise),
                    SERIALIZED(_preserveAspect), SERIALIZED(_pixelsPerUnitMultiplier))
};

class RawImage : public Graphic {
public:
    /// The texture shown; may be none.
    const Ref<Object>& Texture() const { return _texture; }
    void SetTexture(const Ref<Object>& texture);
    /// The part of the texture shown, normalised; the whole texture by default.
    const Rect& UvRect() const { return _uvRect; }
    void SetUvRect(const Rect& rect);

private:
    Ref<Object> _texture;
    Rect _uvRect{0, 0, 1, 1};

    REFLECT_DERIVED(RawImage, Graphic, SERIALIZED(_texture))
};

}  // namespace engine
