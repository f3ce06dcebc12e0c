/*
 * Fetches a list of set names, downloads the chosen set, checks that it can be read and stores its
 * text in the player preferences. Opening the menu requests the list and wires the buttons; Apply
 * passes the dropdown's text to OverrideServerSet, which reports back through one of two
 * callbacks. The stored text reaches RemoteConfig in Init, so Apply and Reset leave the running
 * configuration as it is.
 */
#include "debug/remote/debug_menu_remote_override.h"

#include <exception>

#include "debug/menu/debug_settings.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/net/http.h"
#include "engine/net/url.h"
#include "engine/prefs/player_prefs.h"
#include "engine/sdk/remote_config.h"
#include "engine/sdk/services.h"

REFLECT_DEFINE(DebugMenuRemoteOverride)

void DebugMenuRemoteOverride::Init(const engine::Ref<DebugMenu>& menu) {
    _context = menu ? menu->Context() : nullptr;
    if (DebugSettings::Enabled() && engine::PlayerPrefs::HasKey(save_overridedRemoteSet)) {
        _jsonText = engine::PlayerPrefs::GetString(save_overridedRemoteSet);
        // A stored text that makes Initialize throw is only logged, so the menu hook below is
        // still added and the set can be replaced or reset.
        try {
            engine::sdk::Services::RemoteConfig().Initialize(_jsonText);
        } catch (const std::exception& error) {
            engine::Debug::LogWarning(std::string("The stored remote override is not applied: ") +
                                      error.what());
        }
    }
    if (menu)
        menu->OnMenuOpened +=
            engine::Action<>::Handler::Bind(this, &DebugMenuRemoteOverride::OnMenuOpen);
}

void DebugMenuRemoteOverride::OnMenuOpen() {
    // The list stays empty until the names arrive, and also after a failed fetch, because GetKeys
    // then does not call the receiver.
    if (dropdown) dropdown->ClearOptions();
    ShowText(errorText, false);
    ShowText(successText, false);
    // The page may be gone when the answer arrives, so the lambda holds a Ref that it can test
    // instead of a bare this.
    const engine::Ref<DebugMenuRemoteOverride> self(this);
    GetKeys([self](const std::vector<std::string>& names) {
        if (self) self->PrepareDropdownList(names);
    });
    using H = engine::Action<>::Handler;
    if (reset) {
        reset->onClick.Clear();
        reset->onClick += H::Bind(this, &DebugMenuRemoteOverride::ResetButtonOnClick);
    }
    if (apply) {
        apply->onClick.Clear();
        apply->onClick += H::Bind(this, &DebugMenuRemoteOverride::ApplyButtonOnClick);
    }
}

void DebugMenuRemoteOverride::GetKeys(NamesReceiver receiver) {
    engine::Http::Get(serverRemoteTagsAddress,
                      [receiver = std::move(receiver)](const engine::HttpAnswer& answer) {
                          if (!answer.success) {
                              engine::Debug::LogWarning("There is no remote override key.");
                              return;
                          }
                          if (receiver) receiver(ReadKeys(answer.text));
                      });
}

// The text is a copy because it is edited in place. For example, ["a","b"] becomes a,b and yields
// a and b. The part after the last comma is added unconditionally, so [] yields one empty name.
// Spaces are kept as part of a name.
std::vector<std::string> DebugMenuRemoteOverride::ReadKeys(std::string text) {
    std::erase_if(text, [](char c) { return c == '[' || c == '"' || c == ']'; });
    std::vector<std::string> names;
    size_t start = 0;
    for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
        names.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    names.push_back(text.substr(start));
    return names;
}

void DebugMenuRemoteOverride::PrepareDropdownList(const std::vector<std::string>& names) {
    if (dropdown) dropdown->SetOptions(names);
}

void DebugMenuRemoteOverride::ApplyButtonOnClick() {
    const engine::Ref<DebugMenuRemoteOverride> self(this);
    OverrideServerSet(
        dropdown ? dropdown->SelectedText() : std::string(),
        [self] {
            if (!self) return;
            ShowText(self->successText, true);
            ShowText(self->errorText, false);
        },
        [self] {
            if (!self) return;
            ShowText(self->successText, false);
            ShowText(self->errorText, true);
        });
}

void DebugMenuRemoteOverride::OverrideServerSet(const std::string& name,
                                                std::function<void()> onSuccess,
                                                std::function<void()> onFail) {
    const engine::Ref<DebugMenuRemoteOverride> self(this);
    const std::string url = serverPreAddress + engine::EscapeUrlValue(name);
    engine::Http::Get(url, [self, name, onSuccess = std::move(onSuccess),
                            onFail = std::move(onFail)](const engine::HttpAnswer& answer) {
        bool kept = false;
        if (!answer.success) {
            engine::Debug::LogWarning("The remote override set '" + name +
                                      "' could not be fetched: " + answer.error);
        } else {
            // ReadRemoteValues is called only for its exceptions: a throw skips SetString, so the
            // set stored earlier survives a bad download.
            try {
                (void)engine::sdk::ReadRemoteValues(answer.text);
                engine::PlayerPrefs::SetString(save_overridedRemoteSet, answer.text);
                // The preferences are written even if the page is gone; only this copy needs it.
                if (self) self->_jsonText = answer.text;
                kept = true;
            } catch (const std::exception& error) {
                engine::Debug::LogWarning("The remote override set '" + name +
                                          "' is not kept: " + error.what());
            }
        }
        // The callbacks run outside the try block, so an exception from one of them is not logged
        // as an unreadable set.
        if (kept && onSuccess) onSuccess();
        if (!kept && onFail) onFail();
    });
}

// Only the stored copy goes; _jsonText keeps its value, and the next Init finds no key and skips
// Initialize.
void DebugMenuRemoteOverride::ResetButtonOnClick() {
    engine::PlayerPrefs::DeleteKey(save_overridedRemoteSet);
}

void DebugMenuRemoteOverride::ShowText(const engine::Ref<engine::Text>& text, bool shown) {
    if (text) text->GetGameObject()->SetActive(shown);
}
