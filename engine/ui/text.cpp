/*
 * Estimates the size of a string from its characters and lines, and marks the layout dirty when an
 * input to that estimate is set.
 */
#include "engine/ui/text.h"

#include <algorithm>

#include "engine/base/errors.h"

REFLECT_DEFINE(engine::Text)

namespace engine {

namespace detail {

size_t Utf8Length(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string Utf8Prefix(const std::string& text, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // Cuts just before the lead byte of the next character, so a multi-byte one is not
            // split.
            if (seen == count) return text.substr(0, i);
            ++seen;
        }
    }
    return text;
}

}  // namespace detail

void Text::SetText(const std::string& text) {
    if (text == _text) return;
    _text = text;
    SetVerticesDirty();
    SetLayoutDirty();
}

void Text::SetFontSize(int32_t size) {
    if (size < 0) throw ArgumentOutOfRangeException("fontSize");
    _fontSize = size;
    SetLayoutDirty();
}

void Text::SetLineSpacing(float spacing) {
    _lineSpacing = spacing;
    SetLayoutDirty();
}

float Text::PreferredWidth() const {
    size_t longest = 0, start = 0;
    // The `<=` also visits the empty line after a final newline. Without a further newline, `end`
    // becomes the size and the loop finishes. "ab\nabcd" at size 14 gives 4 * 14 * 0.5 = 28.
    while (start <= _text.size()) {
        const size_t end = std::min(_text.find('\n', start), _text.size());
        longest = std::max(longest, detail::Utf8Length(_text.substr(start, end - start)));
        start = end + 1;
    }
    return static_cast<float>(longest) * static_cast<float>(_fontSize) * 0.5f;
}

float Text::PreferredHeight() const {
    // Without this an empty string would count as one line.
    if (_text.empty()) return 0.0f;
    const auto lines = static_cast<float>(std::count(_text.begin(), _text.end(), '\n') + 1);
    return lines * static_cast<float>(_fontSize) * _lineSpacing;
}

}  // namespace engine
