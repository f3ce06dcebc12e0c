// A clean engine on a fresh persistent data folder with the shell's test content, a context
// that records its money hook, a loading handler that records the group it is shown, and
// catalogues built as stored assets are.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/test_world.h"
#include "engine/files/temporary_folder.h"
#include "level/runtime/level_set.h"
#include "shell/context/game_context.h"

namespace shell_test {

class ProbeShellContext : public GameContext {
public:
    struct Money {
        std::string eventName;
        float amount;
        std::string source;
    };
    std::vector<Money> money;
    /// Every analytics event: its name, then " key=value" for each parameter, in order.
    std::vector<std::string> analytics;
    /// A reward claim waiting for the test's answer: its name and its listeners.
    struct Claim {
        std::string eventName;
        ClaimCallback answer;
    };
    /// While set, reward claims wait in `claims` instead of failing later.
    bool holdClaims = false;
    std::vector<Claim> claims;
    /// Every interstitial asked for, by its event name.
    std::vector<std::string> interstitials;

    void FireMoneyTransaction(const std::string& eventName, float amount,
                              const std::string& source) override {
        money.push_back({eventName, amount, source});
    }
    void FireAnalyticsEvent(const std::string& eventName,
                            const engine::Dictionary<std::string, std::string>& extraParams,
                            int32_t levelIndex) override {
        std::string line = eventName;
        for (const auto& entry : extraParams) line += " " + entry.key + "=" + entry.value;
        if (levelIndex != -1) line += " level=" + std::to_string(levelIndex);
        analytics.push_back(line);
    }
    void ClaimReward(const std::string& eventName, ClaimCallback onStateChanged) override {
        if (!holdClaims) {
            GameContext::ClaimReward(eventName, std::move(onStateChanged));
            return;
        }
        claims.push_back({eventName, std::move(onStateChanged)});
    }
    /// Answers the oldest waiting claim with `result`.
    void Answer(ClaimResult result) {
        ASSERT_FALSE(claims.empty()) << "no claim waits for an answer";
        const Claim claim = claims.front();
        claims.erase(claims.begin());
        claim.answer.Invoke(result);
    }
    void ShowInterstitial(const std::string& eventName) override {
        interstitials.push_back(eventName);
    }
    void SetModifiedLevelSet(const engine::Ref<ALevelSet>& set) { _modifiedLevelSet = set; }

    REFLECT_DERIVED(shell_test::ProbeShellContext, GameContext)
};

class ProbeLoadingHandler : public engine::Behaviour, public AGameContext::ILoadingHandler {
public:
    int calls = 0;
    std::shared_ptr<AsyncOperationGroup> group;

    void HandleLoading(const std::shared_ptr<AsyncOperationGroup>& shown) override {
        ++calls;
        group = shown;
    }

    REFLECT_DERIVED(shell_test::ProbeLoadingHandler, engine::Behaviour)
};

/// One catalogue entry; an empty key is a hole without a reference.
struct Entry {
    ALevelSet::ID id;
    const char* key = "levels/one";
};

/// A catalogue of type T (a BaseLevelSet) holding `entries` (sorted here), written into its
/// stored block and read back as a stored asset is.
template <class T>
engine::Ref<T> MakeCatalogue(std::initializer_list<Entry> entries) {
    std::vector<Entry> sorted(entries);
    std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
        return static_cast<uint32_t>(a.id.Value()) < static_cast<uint32_t>(b.id.Value());
    });
    engine::Array<BaseLevelSet::Map::Pair> pairs(static_cast<int32_t>(sorted.size()));
    for (size_t i = 0; i < sorted.size(); ++i)
        pairs[static_cast<int32_t>(i)] = {sorted[i].id.Value(),
                                          ALevelSet::AddressableLevel(sorted[i].key)};
    auto set = engine::Object::Create<T>();
    set->Levels() = BaseLevelSet::Map(std::move(pairs));
    set->OnBeforeSerialize();
    set->OnAfterDeserialize();
    return set;
}

/// A clean engine and persistent data folder, with the shell's test content.
class ShellTest : public ::testing::Test {
protected:
    ShellTest() { Restart(); }

    /// A fresh engine on the same persistent data folder.
    void Restart();
    /// Loads `scene` and answers its context (activated when `activate`).
    engine::Ref<ProbeShellContext> LoadScene(const std::string& scene, bool activate = true);

    engine::TemporaryPersistentFolder _folder{"/tmp", "shell_test"};
    std::optional<engine::TestWorld> _world;
};

}  // namespace shell_test
