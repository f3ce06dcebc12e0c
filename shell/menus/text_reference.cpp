/*
 * Stores the string, then writes it to both component lists, skipping missing lists and empty
 * entries.
 */
#include "shell/menus/text_reference.h"

REFLECT_DEFINE(TextReference)

namespace {

void Show(const engine::Array<engine::Ref<engine::Text>>& targets, const std::string& text) {
    for (int32_t i = 0; i < targets.LengthOrZero(); ++i) {
        if (engine::Text* target = targets[i].Get()) target->SetText(text);
    }
}

}  // namespace

void TextReference::SetText(const std::string& text) {
    // Compares with the stored string, not with what the components show.
    if (text == _text) return;
    _text = text;
    Show(texts, text);
    Show(richTexts, text);
}
