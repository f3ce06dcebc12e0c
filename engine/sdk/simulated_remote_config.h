// The remote configuration as simulated on this machine: the values of the scenario, or of the
// last set it was initialised with. Every call is recorded in the call log with its answer.
#pragma once
#include <string>

#include "engine/sdk/remote_config.h"

namespace engine::sdk {

class SimulatedRemoteConfig final : public IRemoteConfiguration {
public:
    void Initialize(std::string_view json) override;
    [[nodiscard]] bool TryGetString(const std::string& key, std::string& value) override;
    std::string GetString(const std::string& key, const std::string& fallback) override;
    int32_t GetInt(const std::string& key, int32_t fallback) override;
    float GetFloat(const std::string& key, float fallback) override;
    bool GetBool(const std::string& key, bool fallback) override;

    const RemoteValues& Values() const { return _values; }
    /// Replaces every value (the scenario's remote values).
    void SetValues(RemoteValues values) { _values = std::move(values); }

private:
    const std::string* Find(const std::string& key);

    RemoteValues _values;
};

}  // namespace engine::sdk
