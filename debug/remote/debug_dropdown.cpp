/*
 * Keeps a list of texts and an index into it, and rewrites the caption after each change.
 */
#include "debug/remote/debug_dropdown.h"

#include <algorithm>

REFLECT_DEFINE(DebugDropdown)

void DebugDropdown::SetOptions(std::vector<std::string> options) {
    _options = std::move(options);
    _value = 0;
    Refresh();
}

void DebugDropdown::SetValue(int32_t index) {
    // The empty case stands apart because std::clamp would get an upper bound of -1, below its
    // lower bound.
    _value = _options.empty()
                 ? 0
                 : std::clamp<int32_t>(index, 0, static_cast<int32_t>(_options.size()) - 1);
    Refresh();
}

std::string DebugDropdown::SelectedText() const {
    return _options.empty() ? std::string() : _options[static_cast<size_t>(_value)];
}

void DebugDropdown::Refresh() {
    if (captionText) captionText->SetText(SelectedText());
}
