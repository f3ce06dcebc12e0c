// InputField: an editable line of text. Selecting it (pressing it) starts editing; while it
// is focused, each frame's typed characters are added (backspace removes the last, return ends
// a single-line edit, escape restores the text from before the edit). Characters that the
// content type does not accept and characters past the limit are dropped.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/delegate.h"
#include "engine/ui/selectable.h"

namespace engine {

class Text;

class InputField : public Selectable, public IPointerClickHandler {
public:
    enum class ContentType {
        Standard,
        Autocorrected,
        IntegerNumber,
        DecimalNumber,
        Alphanumeric,
        Name,
        EmailAddress,
        Password,
        Pin,
        Custom
    };
    enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

    /// Raised with the text after each change made by typing or by SetText.
    Action<std::string> onValueChanged;
    /// Raised with the text when an edit ends.
    Action<std::string> onEndEdit;

    const std::string& GetText() const { return _text; }
    /// Sets the text, cut to the character limit; notifies when it changed.
    void SetText(const std::string& text) { Set(text, true); }
    void SetTextWithoutNotify(const std::string& text) { Set(text, false); }
    /// Characters allowed; 0 for no limit (negative values count as 0).
    int32_t CharacterLimit() const { return _characterLimit; }
    void SetCharacterLimit(int32_t limit);
    ContentType GetContentType() const { return _contentType; }
    void SetContentType(ContentType type) { _contentType = type; }
    LineType GetLineType() const { return _lineType; }
    void SetLineType(LineType type) { _lineType = type; }
    bool ReadOnly() const { return _readOnly; }
    void SetReadOnly(bool value) { _readOnly = value; }
    /// The text component showing the text (masked for passwords and pins).
    Ref<Text> TextComponent() const { return _textComponent; }
    void SetTextComponent(const Ref<Text>& text);
    /// Shown while the text is empty.
    Ref<Graphic> Placeholder() const { return _placeholder; }
    void SetPlaceholder(const Ref<Graphic>& placeholder) { _placeholder = placeholder; }

    bool IsFocused() const { return _focused; }
    /// Starts editing (nothing while not active or not interactable).
    void ActivateInputField();
    /// Ends editing, raising onEndEdit.
    void DeactivateInputField();

    void OnPointerClick(const PointerEvent& eventData) override;
    void OnSelect(const BaseEvent& eventData) override;
    void OnDeselect(const BaseEvent& eventData) override;
    void Update() override;

protected:
    void EngineDisable() override;

private:
    void Set(const std::string& text, bool notify);
    bool Accepts(const std::string& current, char32_t c) const;
    void UpdateLabel();

    std::string _text;
    std::string _textAtActivation;
    int32_t _characterLimit = 0;
    ContentType _contentType = ContentType::Standard;
    LineType _lineType = LineType::SingleLine;
    bool _readOnly = false;
    bool _focused = false;
    Ref<Text> _textComponent;
    Ref<Graphic> _placeholder;

    REFLECT_DERIVED(InputField, Selectable, SERIALIZED(_text), SERIALIZED(_characterLimit),
                    SERIALIZED(_readOnly), SERIALIZED(_textComponent), SERIALIZED(_placeholder))
};

}  // namespace engine
