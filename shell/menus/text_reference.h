// TextReference: one label shown on several text components at once. Setting a new string
// writes it to every plain and rich text component; setting the same string again touches
// nothing.
#pragma once
#include <string>

#include "engine/core/array.h"
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/text.h"

struct TextReference {
    engine::Array<engine::Ref<engine::Text>> texts = nullptr;
    engine::Array<engine::Ref<engine::Text>> richTexts = nullptr;

    /// The string last set; empty at first.
    const std::string& Text() const { return _text; }
    /// Stores `text` and shows it on every component, when it differs from the string shown.
    void SetText(const std::string& text);

private:
    std::string _text;

    REFLECT_STRUCT(TextReference, texts, richTexts, PRIVATE(_text))
};
