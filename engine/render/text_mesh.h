// TextMesh: a text shown in the world as a mesh, with its colour and size. Headless: no glyphs
// are made, but the text and every property are kept for game code and tests.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/reflect/reflect.h"

namespace engine {

class TextMesh : public Component {
public:
    /// Empty at first.
    const std::string& Text() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    /// White at first.
    const engine::Color& Color() const { return _color; }
    void SetColor(const engine::Color& color) { _color = color; }
    /// The size of one character in world units at font size 0; 1 at first.
    float CharacterSize() const { return _characterSize; }
    void SetCharacterSize(float size) { _characterSize = size; }
    /// The font's size in points; 0 (the font's own size) at first.
    int32_t FontSize() const { return _fontSize; }
    void SetFontSize(int32_t size) { _fontSize = size; }
    /// The distance between lines, in lines; 1 at first.
    float LineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float spacing) { _lineSpacing = spacing; }

private:
    std::string _text;
    engine::Color _color = engine::Color::White;
    float _characterSize = 1.0f;
    int32_t _fontSize = 0;
    float _lineSpacing = 1.0f;

    REFLECT_DERIVED(TextMesh, Component, SERIALIZED(_text), SERIALIZED(_color),
                    SERIALIZED(_characterSize), SERIALIZED(_fontSize), SERIALIZED(_lineSpacing))
};

}  // namespace engine
