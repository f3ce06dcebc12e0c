#include "app/sample_boot.h"

#include <cstdio>
#include <string>

#include "engine/core/time.h"
#include "level/context/audio_mixer_control.h"

REFLECT_DEFINE(SampleGameContext)
REFLECT_DEFINE(SampleMenuManager)
REFLECT_DEFINE(SampleStartup)
REFLECT_DEFINE(SampleClickLog)

void Say(const std::string& line) {
    std::printf("[frame %d, %.2f s] %s\n", engine::Time::FrameCount(), engine::Time::TimeSeconds(),
                line.c_str());
}

void SampleGameContext::OnGameDataReady(bool dataNewlyCreated) {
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
    BaseGameContext<::BaseGameProgress>::StartGame(std::move(group));
}

void SampleMenuManager::StartGame(const engine::Ref<BaseGameContext<>>& context, bool& testMode) {
    UI::MenuManager::StartGame(context, testMode);
    Say("menu manager started");
    if (extraMenus.IsNull() || extraMenus.Count() == 0) return;
    const engine::Ref<BaseMenu> menu = extraMenus[0].InstanceSafe();
    if (!menu) return;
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
    button->onClick += [name] { Say("button '" + name + "' clicked"); };
}
