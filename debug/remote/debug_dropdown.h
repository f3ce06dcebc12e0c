// DebugDropdown: a plain choice among texts for the debug pages; it shows the chosen text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/text.h"

class DebugDropdown : public engine::Behaviour {
public:
    /// Shows the chosen option.
    engine::Ref<engine::Text> captionText;

    const std::vector<std::string>& Options() const { return _options; }
    /// Replaces the options; the first is chosen.
    void SetOptions(std::vector<std::string> options);
    void ClearOptions() { SetOptions({}); }
    int32_t Value() const { return _value; }
    /// Chooses option `index`, kept within the options.
    void SetValue(int32_t index);
    /// The chosen option's text; empty without options.
    std::string SelectedText() const;

private:
    void Refresh();

    std::vector<std::string> _options;
    int32_t _value = 0;

    REFLECT_DERIVED(DebugDropdown, engine::Behaviour, captionText)
};
