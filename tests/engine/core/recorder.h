// A behaviour that records its callbacks, for lifecycle tests.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"

namespace testing_support {

// Several recorders can share one journal, which puts the callbacks of different objects in a
// single order.
struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& line) { lines.push_back(line); }
    // Hands over the lines so far and leaves the journal empty, so the next Take holds only what
    // came after.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

class Recorder : public engine::Behaviour {
public:
    // Not owned: the journal must outlive the recorder's last callback. While it is null,
    // callbacks and hooks still run but nothing is logged.
    Journal* journal = nullptr;
    std::string id;
    // A hook runs after its callback's own line is logged, so whatever the hook triggers comes
    // later in the journal. Empty hooks are skipped.
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onStart;
    std::function<void(Recorder&)> onAwake;

    void Awake() override {
        Log("Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override {
        Log("Start");
        if (onStart) onStart(*this);
    }
    void FixedUpdate() override { Log("FixedUpdate"); }
    void Update() override {
        Log("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Log(paused ? "Pause" : "Resume"); }

private:
    void Log(const char* what) {
        if (journal) journal->Add(id + ":" + what);
    }
};

inline engine::Ref<Recorder> AddRecorder(const engine::Ref<engine::GameObject>& go,
                                         Journal& journal, const std::string& id) {
    // Set the journal before Awake: attach to an inactive object first.
    const bool active = go->ActiveSelf();
    go->SetActive(false);
    auto r = go->AddComponent<Recorder>();
    r->journal = &journal;
    r->id = id;
    // Puts the flag back as it was found, so an object that was inactive stays inactive.
    go->SetActive(active);
    return r;
}

}  // namespace testing_support
