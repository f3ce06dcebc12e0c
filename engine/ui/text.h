// Text: a graphic that shows a string. Headless there are no fonts: its layout sizes come from
// a fixed estimate of a monospace face, each character half as wide as the font size and each
// line as high as the font size times the line spacing, so layouts stay deterministic.
#pragma once
#include <cstdint>
#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_types.h"

namespace engine {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
REFLECT_ENUM(FontStyle, Normal, Bold, Italic, BoldAndItalic)
enum class HorizontalWrapMode { Wrap, Overflow };
REFLECT_ENUM(HorizontalWrapMode, Wrap, Overflow)
enum class VerticalWrapMode { Truncate, Overflow };
REFLECT_ENUM(VerticalWrapMode, Truncate, Overflow)

class Text : public Graphic, public PreferredSizeLayoutElement {
public:
    const std::string& GetText() const { return _text; }
    /// Changes the string (UTF-8) and marks the layout dirty when it differs.
    virtual void SetText(const std::string& text);
    int32_t FontSize() const { return _fontSize; }
    void SetFontSize(int32_t size);
    FontStyle GetFontStyle() const { return _fontStyle; }
    void SetFontStyle(FontStyle style) { _fontStyle = style; }
    TextAnchor Alignment() const { return _alignment; }
    void SetAlignment(TextAnchor alignment) { _alignment = alignment; }
    float LineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float spacing);
    bool SupportRichText() const { return _richText; }
    void SetSupportRichText(bool value) { _richText = value; }
    HorizontalWrapMode HorizontalOverflow() const { return _horizontalOverflow; }
    void SetHorizontalOverflow(HorizontalWrapMode mode) { _horizontalOverflow = mode; }
    VerticalWrapMode VerticalOverflow() const { return _verticalOverflow; }
    void SetVerticalOverflow(VerticalWrapMode mode) { _verticalOverflow = mode; }

    /// The longest line's characters × font size / 2.
    float PreferredWidth() const override;
    /// Lines × font size × line spacing (0 for an empty string).
    float PreferredHeight() const override;

private:
    std::string _text;
    int32_t _fontSize = 14;
    FontStyle _fontStyle = FontStyle::Normal;
    TextAnchor _alignment = TextAnchor::UpperLeft;
    float _lineSpacing = 1.0f;
    bool _richText = true;
    HorizontalWrapMode _horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode _verticalOverflow = VerticalWrapMode::Truncate;

    REFLECT_DERIVED(Text, Graphic, SERIALIZED(_text), SERIALIZED(_fontSize), SERIALIZED(_fontStyle),
                    SERIALIZED(_alignment), SERIALIZED(_lineSpacing), SERIALIZED(_richText),
                    SERIALIZED(_horizontalOverflow), SERIALIZED(_verticalOverflow))
};

namespace detail {
/// Number of code points of a UTF-8 string (continuation bytes are not counted).
size_t Utf8Length(const std::string& text);
/// The first `count` code points of a UTF-8 string.
std::string Utf8Prefix(const std::string& text, size_t count);
}  // namespace detail

}  // namespace engine
