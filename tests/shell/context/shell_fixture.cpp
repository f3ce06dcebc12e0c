/*
 * Builds a fresh engine world on the same persistent folder, points it at the test content again,
 * and loads scenes into it.
 */
#include "shell_fixture.h"

#include "engine/assets/asset_database.h"
#include "engine/assets/scene_loader.h"

REFLECT_DEFINE(shell_test::ProbeShellContext)
REFLECT_DEFINE(shell_test::ProbeLoadingHandler)

namespace shell_test {

void ShellTest::Restart() {
    _world.reset();
    _world.emplace(0.125f, 0.125f);
    engine::AssetDatabase::SetContentRoot(SHELL_CONTEXT_FIXTURES);
}

engine::Ref<ProbeShellContext> ShellTest::LoadScene(const std::string& scene, bool activate) {
    engine::SceneLoader::LoadScene(scene);
    const auto contexts = engine::Object::FindObjectsOfType<ProbeShellContext>();
    EXPECT_EQ(contexts.size(), 1u);
    // The failed check above does not stop the case, so without a context an empty reference is
    // returned.
    if (contexts.empty()) return {};
    if (activate) contexts.front()->GetGameObject()->SetActive(true);
    return contexts.front();
}

}  // namespace shell_test
