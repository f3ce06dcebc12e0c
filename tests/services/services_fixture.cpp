/*
 * Restart builds an empty world over the test content, Boot loads the start scene into it and
 * steps frames until the flow and adverts are ready, and RunClockTo then moves the advert clock
 * on. Calls and EventsSent turn the shared call log into strings that tests compare. Boot must
 * come before RunClockTo, since Restart leaves the references null.
 */
#include "services_fixture.h"

#include "engine/assets/asset_database.h"
#include "engine/assets/scene_loader.h"
#include "engine/core/time.h"
#include "engine/reflect/type.h"

REFLECT_DEFINE(services_test::ProbeFlow)
REFLECT_DEFINE(services_test::ProbeReacter)

namespace services_test {

void ProbeFlow::SetLastOpened(ALevelSet::ID id) {
    // The field is reached by name through reflection, so renaming it in MenuManager fails the
    // assertion below instead of the build.
    const engine::Field* field =
        engine::TypeOf<VarivAdovovOzozu::UI::MenuManager>().FindField("_lastId");
    ASSERT_NE(field, nullptr);
    field->Set<ALevelSet::ID>(static_cast<VarivAdovovOzozu::UI::MenuManager*>(this), id);
}

std::vector<std::string> Calls(const std::string& service) {
    std::vector<std::string> lines;
    for (const auto& call : engine::sdk::CallLog::Calls(service)) {
        std::string line = call.name + "(";
        for (size_t i = 0; i < call.arguments.size(); ++i)
            line += (i ? ", " : "") + call.arguments[i];
        lines.push_back(line + ")");
    }
    return lines;
}

std::vector<std::string> EventsSent() {
    std::vector<std::string> names;
    for (const auto& call : engine::sdk::CallLog::Calls("publisherAnalytics"))
        if (call.name == "Event" && !call.arguments.empty()) names.push_back(call.arguments[0]);
    return names;
}

void ServicesTest::Restart() {
    // The references are dropped before the world they point into.
    context = nullptr;
    adverts = nullptr;
    flow = nullptr;
    _world.reset();
    _world.emplace(0.25f, 0.25f);
    engine::Time::SetMaximumDeltaTime(10.0f);
    engine::AssetDatabase::SetContentRoot(SERVICES_FIXTURES);
}

void ServicesTest::Boot(const engine::sdk::RemoteValues& remote) {
    engine::sdk::SimulatedServices::RemoteConfig().SetValues(remote);
    engine::SceneLoader::LoadScene("scenes/Services");
    const auto contexts = engine::Object::FindObjectsOfType<GameContextWithAnalytics>();
    ASSERT_EQ(contexts.size(), 1u);
    context = contexts.front();
    adverts = context->GetComponent<AdManagerIronSource>();
    context->GetGameObject()->SetActive(true);
    auto& package = engine::sdk::SimulatedServices::Adverts();
    // Gives up after 40 frames, 10 s at 0.25 s each. The assertions below leave only Boot, so the
    // calling test still runs on.
    for (int frame = 0; frame < 40 && !(context->MenuManager() && package.IsInterstitialReady());
         ++frame)
        _world->Step();
    ASSERT_TRUE(context->MenuManager());
    ASSERT_TRUE(package.IsInterstitialReady());
    flow = context->MenuManager().As<ProbeFlow>();
    ASSERT_TRUE(flow);
}

void ServicesTest::RunClockTo(float clock) {
    // The frame cap ends the loop if the clock stands still.
    for (int frame = 0; frame < 100000 && adverts->interstitial._clock < clock; ++frame)
        _world->Step();
}

}  // namespace services_test
