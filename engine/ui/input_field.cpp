/*
 * Edits text from the typed characters of each frame while the field is focused. Selection or a
 * left click starts an edit and remembers the text; return, escape, deselection or disabling ends
 * it. Text changes go through Set, which applies the character limit, refreshes the label and then
 * tells listeners. The content type filters typed characters only, not text set from code.
 */
#include "engine/ui/input_field.h"

#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"

REFLECT_DEFINE(engine::InputField)

namespace engine {

namespace {

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

/// Splits UTF-8 text into code points with their byte lengths.
template <class F>
void ForEachCodePoint(const std::string& text, F&& f) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the length; a stray continuation byte counts as one
        // character by itself.
        size_t length = lead < 0x80           ? 1
                        : (lead >> 5) == 0x6  ? 2
                        : (lead >> 4) == 0xE  ? 3
                        : (lead >> 3) == 0x1E ? 4
                                              : 1;
        // A sequence cut off by the end of the text is shortened so that no read passes the end.
        if (i + length > text.size()) length = text.size() - i;
        // The mask keeps the payload bits of the lead byte. For C3 A9 the length is 2, the mask
        // 0x1F, and 3 shifted by 6 joined with 0x29 gives 0xE9.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        f(c, text.substr(i, length));
        i += length;
    }
}

// Drops continuation bytes from the end up to and including the lead byte, so a multi-byte
// character goes as a whole; empty text stays empty.
void RemoveLastCodePoint(std::string& text) {
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((byte & 0xC0) != 0x80) break;
    }
}

}  // namespace

void InputField::SetCharacterLimit(int32_t limit) {
    _characterLimit = limit > 0 ? limit : 0;
    // Setting the text again cuts it to the new limit, and listeners hear of it only if it got
    // shorter.
    Set(_text, true);
}

void InputField::SetTextComponent(const Ref<Text>& text) {
    _textComponent = text;
    UpdateLabel();
}

void InputField::Set(const std::string& text, bool notify) {
    std::string next = text;
    if (_characterLimit > 0) next = detail::Utf8Prefix(next, static_cast<size_t>(_characterLimit));
    // Compared after the cut, so extra characters beyond a full field raise no event.
    if (next == _text) return;
    _text = std::move(next);
    UpdateLabel();
    if (notify) onValueChanged.Invoke(_text);
}

void InputField::UpdateLabel() {
    if (_placeholder) _placeholder->SetEnabled(_text.empty());
    if (!_textComponent) return;
    if (_contentType == ContentType::Password || _contentType == ContentType::Pin) {
        _textComponent->SetText(std::string(detail::Utf8Length(_text), '*'));
    } else {
        _textComponent->SetText(_text);
    }
}

// Judges one character against the text before it: a minus sign only comes first, and after "1.5"
// a second point is refused.
bool InputField::Accepts(const std::string& current, char32_t c) const {
    switch (_contentType) {
        case ContentType::IntegerNumber:
            return IsDigit(c) || (c == U'-' && current.empty());
        case ContentType::DecimalNumber:
            return IsDigit(c) || (c == U'-' && current.empty()) ||
                   (c == U'.' && current.find('.') == std::string::npos);
        case ContentType::Pin:
            return IsDigit(c);
        case ContentType::Alphanumeric:
            return IsDigit(c) || IsLetter(c);
        default:
            return c >= 0x20 && c != 0x7F;
    }
}

void InputField::ActivateInputField() {
    // Selection and click can both call this for one press; the focus check keeps the second call
    // from replacing the remembered text.
    if (_focused || !IsActive() || !IsInteractable() || _readOnly) return;
    _focused = true;
    _textAtActivation = _text;
}

void InputField::DeactivateInputField() {
    if (!_focused) return;
    // Cleared before the event, so a listener that calls this again returns at once and onEndEdit
    // is raised once per edit.
    _focused = false;
    onEndEdit.Invoke(_text);
}

void InputField::OnPointerClick(const PointerEvent& eventData) {
    if (eventData->button != PointerEventData::InputButton::Left) return;
    ActivateInputField();
}

void InputField::OnSelect(const BaseEvent& eventData) {
    Selectable::OnSelect(eventData);
    ActivateInputField();
}

void InputField::OnDeselect(const BaseEvent& eventData) {
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
}

void InputField::EngineDisable() {
    DeactivateInputField();
    Selectable::EngineDisable();
}

void InputField::Update() {
    if (!_focused) return;
    if (Input::GetKeyDown(KeyCode::Escape)) {
        // Restored before the edit ends, so onEndEdit receives the old text.
        Set(_textAtActivation, true);
        DeactivateInputField();
        return;
    }
    // Typing works on a copy, so a frame with several characters raises onValueChanged at most
    // once, and a character typed and erased in the same frame raises nothing.
    std::string text = _text;
    bool ended = false;
    ForEachCodePoint(Input::InputString(), [&](char32_t c, const std::string& bytes) {
        // Characters after the return that ended the edit are dropped.
        if (ended) return;
        if (c == U'\b') {
            RemoveLastCodePoint(text);
        } else if (c == U'\n' || c == U'\r') {
            if (_lineType == LineType::MultiLineNewline) {
                text += '\n';
            } else {
                ended = true;
            }
        } else if (Accepts(text, c) &&
                   (_characterLimit == 0 ||
                    detail::Utf8Length(text) < static_cast<size_t>(_characterLimit))) {
            text += bytes;
        }
    });
    // Stored before the edit ends, so onEndEdit carries the characters typed ahead of return in
    // this frame.
    Set(text, true);
    if (ended) DeactivateInputField();
}

}  // namespace engine
