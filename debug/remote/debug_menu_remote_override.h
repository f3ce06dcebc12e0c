// The debug menu's remote-configuration page: lists the prepared remote-configuration sets of a
// test server, downloads the chosen one and keeps it in the player preferences; from the next
// start on, the publisher's remote configuration is initialised with the kept set instead of
// the live values.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "debug/menu/debug_menu.h"
#include "debug/remote/debug_dropdown.h"
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

class DebugMenuRemoteOverride : public engine::Behaviour, public IDebugMenuExtension {
public:
    using NamesReceiver = std::function<void(const std::vector<std::string>&)>;

    /// The player-preferences key of the kept set.
    static constexpr const char* save_overridedRemoteSet = "save_overridedRemoteSet";

    engine::Ref<DebugDropdown> dropdown;
    engine::Ref<engine::Button> reset;
    engine::Ref<engine::Button> apply;
    engine::Ref<engine::Text> successText;
    engine::Ref<engine::Text> errorText;
    /// The address of the list of set names.
    std::string serverRemoteTagsAddress;
    /// The address of a set without its name; the escaped name is appended.
    std::string serverPreAddress;

    /// Applies the kept set (with debugging on) and listens to the menu's opening.
    void Init(const engine::Ref<DebugMenu>& menu) override;
    /// Empties the list, fetches the names and wires the buttons.
    void OnMenuOpen();
    /// Fetches the set names for `receiver`; a failure logs "There is no remote override key.".
    void GetKeys(NamesReceiver receiver);
    /// The names of a list answer: every "[", '"' and "]" removed, split at ",".
    static std::vector<std::string> ReadKeys(std::string text);
    void PrepareDropdownList(const std::vector<std::string>& names);
    /// Downloads the chosen set; success or failure shows its text.
    void ApplyButtonOnClick();
    /// Downloads set `name` and keeps it when it is a remote-configuration set; otherwise the
    /// kept set stays and the failure is logged.
    void OverrideServerSet(const std::string& name, std::function<void()> onSuccess,
                           std::function<void()> onFail);
    /// Forgets the kept set; the live values return at the next start.
    void ResetButtonOnClick();
    /// The kept or last downloaded set.
    const std::string& JsonText() const { return _jsonText; }

private:
    static void ShowText(const engine::Ref<engine::Text>& text, bool shown);

    engine::Ref<GameContext> _context;
    std::string _jsonText;

    REFLECT_DERIVED(DebugMenuRemoteOverride, engine::Behaviour, dropdown, reset, apply, successText,
                    errorText, serverRemoteTagsAddress, serverPreAddress, PRIVATE(_context),
                    PRIVATE(_jsonText))
};
