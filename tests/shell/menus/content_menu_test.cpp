// Menus and their manager authored as templates.
#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/assets/instantiate.h"
#include "engine/core/test_world.h"
#include "engine/core/time.h"
#include "shell/menus/menu_extension.h"
#include "shell/menus/menu_manager.h"

namespace {

using engine::Ref;

// Keeps the menu handed to Prepare, so that the test can see a push reach an extension authored in
// the template.
class PreparedBadge : public MenuExtension, public BaseMenu::IExtension {
public:
    void Prepare(const Ref<BaseMenu>& menu) override { preparedFor = menu; }
    Ref<BaseMenu> preparedFor;
    REFLECT_DERIVED(PreparedBadge, MenuExtension)
};

TEST(ContentMenus, AnAuthoredMenuOpensFromItsManagersTemplate) {
    // An eighth of a second is exact in binary, so two frames add up to precisely 0.25 s.
    engine::TestWorld world(0.125f);
    // Looked up before the load, because the authored menu carries a PreparedBadge; the returned
    // description is not needed.
    engine::TypeOf<PreparedBadge>();
    engine::AssetDatabase::SetContentRoot(SHELL_FIXTURES);
    auto manager =
        engine::Instantiate(engine::AssetDatabase::Load<UI::MenuManager>("templates/manager"));
    ASSERT_TRUE(manager);
    ASSERT_EQ(manager->extraMenus.Count(), 1);
    // Makes the copy on demand; the checks below concern that copy, not the template.
    const Ref<BaseMenu> menu = manager->extraMenus[0].InstanceSafe();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->CurrentState(), BaseMenu::State::Closed);
    EXPECT_FALSE(menu->Active());
    EXPECT_EQ(menu->canvas, menu->GetComponent<engine::Canvas>())
        << "references lead into the copy";
    EXPECT_EQ(menu->ExtensionCount(), 1);

    // With game time stopped, the enter state can end only if the menu animates on unscaled time.
    engine::Time::SetTimeScale(0.0f);
    int ends = 0;
    ASSERT_TRUE(manager->PushMenu(
        menu, [&](Ref<UI::MenuManager>) { ++ends; }, true));
    EXPECT_EQ(menu->GetExtension<PreparedBadge>()->preparedFor, menu);
    EXPECT_EQ(menu->CurrentState(), BaseMenu::State::Opening);
    world.Step(2);  // the authored enter state lasts 0.25 s
    EXPECT_EQ(menu->CurrentState(), BaseMenu::State::Open);
    EXPECT_EQ(ends, 1);
}

}  // namespace

REFLECT_DEFINE(PreparedBadge)
