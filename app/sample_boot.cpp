/*
 * Follows the sample scene's boot from save file to first menu, reporting its steps through Say.
 * The game context tests the save before it lets the base class go on, and keeps a failure as text
 * in _saveFault instead of letting the exception out. The menu manager then opens the first extra
 * menu, if there is one.
 */
#include "app/sample_boot.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/core/time.h"
#include "engine/files/files.h"
#include "foundation/serialization/binary_serializer.h"
#include "level/context/audio_mixer_control.h"

REFLECT_DEFINE(SampleGameContext)
REFLECT_DEFINE(SampleMenuManager)
REFLECT_DEFINE(SampleStartup)
REFLECT_DEFINE(SampleClickLog)

void Say(const std::string& line) {
    std::printf("[frame %d, %.2f s] %s\n", engine::Time::FrameCount(), engine::Time::TimeSeconds(),
                line.c_str());
}

namespace {

/// Raises IOException when `save` cannot be written: its file or backup path is a folder, or
/// its folder takes no new file (what a save writes first). Leaves the save's files as they are.
void CheckWritable(const GameProgressData<>& save) {
    for (const std::filesystem::path& file : {save.Path(), save.BackupPath()}) {
        if (std::filesystem::is_directory(file))
            throw engine::IOException("'" + file.string() + "' is a folder");
    }
    // An empty probe file tries the folder without touching the save or its backup. Whatever
    // throws here reaches OnGameDataReady, which turns it into a fault.
    const std::filesystem::path probe = engine::Files::TemporaryFor(save.Path());
    engine::Files::WriteDurably(probe, {});
    engine::Files::Delete(probe);
}

}  // namespace

void SampleGameContext::EnsureGameProgress() {
    try {
        BaseGameContext<::BaseGameProgress>::EnsureGameProgress();
    } catch (const std::exception& error) {
        _saveFault = std::string("the save file cannot be made: ") + error.what();
    }
}

// Serializes the current value afresh and compares it with the file byte for byte, so a change
// made since the last write counts as not kept. Report therefore asks only after it has sent the
// quit.
bool SampleGameContext::ProgressKept() const {
    const auto* save = GameProgress();
    if (!save || !_saveFault.empty()) return false;
    try {
        const BinaryObjectData record = BinarySerializer::Instance().Serialize(
            save->DataType(), save->ValueUnsafe(), save->formatter);
        const std::vector<uint8_t> stored = engine::Files::ReadAllBytes(save->Path());
        return std::vector<uint8_t>(record.data.begin(), record.data.end()) == stored;
    } catch (const std::exception&) {
        return false;
    }
}

void SampleGameContext::OnGameDataReady(bool dataNewlyCreated) {
    try {
        CheckWritable(*GameProgress());
    } catch (const std::exception& error) {
        _saveFault = std::string("the save file cannot be written: ") + error.what();
        Say("save file not writable: the boot stops");
        // Leaves before the base call at the end, which is what holds the boot here.
        return;
    }
    Say(std::string("save file ready: ") +
        (dataNewlyCreated ? "new progress created" : "progress read from ") +
        (dataNewlyCreated ? "" : GameProgress()->Path().string()));
    if (audioControl) {
        std::printf("  volumes: music %.2f, effects %.2f, master %.2f\n", audioControl->Music(),
                    audioControl->FX(), audioControl->Master());
    }
    BaseGameContext<::BaseGameProgress>::OnGameDataReady(dataNewlyCreated);
}

void SampleGameContext::StartGame(std::shared_ptr<AsyncOperationGroup> group) {
    Say("start-up objects made (" + std::to_string(group->OperationCount()) +
        "); the menu manager takes over");
    // Moving empties `group`, so the operation count has to be read before this call.
    BaseGameContext<::BaseGameProgress>::StartGame(std::move(group));
}

void SampleMenuManager::StartGame(const engine::Ref<BaseGameContext<>>& context, bool& testMode) {
    UI::MenuManager::StartGame(context, testMode);
    Say("menu manager started");
    // Having no extra menu is allowed; just the first entry is opened, and later ones are ignored.
    if (extraMenus.IsNull() || extraMenus.Count() == 0) return;
    const engine::Ref<BaseMenu> menu = extraMenus[0].InstanceSafe();
    if (!menu) return;
    // Subscribed before the push, so that a menu opening during PushMenu is reported too.
    menu->onOpen += [](engine::Ref<BaseMenu> opened) {
        Say("menu '" + opened->GetGameObject()->Name() + "' open");
    };
    const bool pushed = PushMenu(menu, nullptr, true);
    Say("opening menu '" + menu->GetGameObject()->Name() + "'" + (pushed ? "" : ": refused"));
}

void SampleStartup::Init(const engine::Ref<BaseGameContext<>>& context) {
    Say("start-up extension '" + GetGameObject()->Name() + "' initialised");
}

void SampleClickLog::Start() {
    const engine::Ref<engine::Button> button = GetComponent<engine::Button>();
    if (!button) return;
    const std::string name = GetGameObject()->Name();
    // The handler holds its own copy of the name and no pointer to this component, so it does not
    // depend on the component's lifetime. A later rename does not show.
    button->onClick += [name] { Say("button '" + name + "' clicked"); };
}
