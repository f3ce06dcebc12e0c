/*
 * Checks menus that are copied from templates: a MenuReference makes its copy on the first
 * request, and a SubMenuManager keeps one copy that follows a parent menu, or stands alone when
 * given the manager directly. The tests switch the wish with SetEnabled, move the parent through
 * the manager and step frames to see when the copy's state catches up. An extension on the
 * template counts the preparations of the copy, which itself stays off the manager's stack.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/core/time.h"
#include "shell/menus/sub_menu_manager.h"
#include "tests/shell/menus/menu_fixture.h"

namespace menus_test {
namespace {

using Lines = std::vector<std::string>;

// Expected to reach one per opening, so a sub-menu prepared twice for the same opening would show.
class Counting : public engine::Behaviour, public BaseMenu::IExtension {
public:
    void Prepare(const Ref<BaseMenu>&) override { ++prepares; }
    int32_t prepares = 0;
    REFLECT_DERIVED(Counting, engine::Behaviour, prepares)
};

class SubMenuTest : public MenuTest {
protected:
    /// A template for sub-menus: a menu whose extension counts the preparations of each copy.
    Ref<BaseMenu> MakeTemplate(float enterSeconds, float exitSeconds) {
        auto menu = MakeMenu("Sub", enterSeconds, exitSeconds);
        auto counting = menu->GetGameObject()->AddComponent<Counting>();
        menu->SetExtensions({BaseMenu::ExtensionReference(counting)});
        return menu;
    }
    static int Prepares(const Ref<BaseMenu>& menu) {
        return menu->GetExtension<Counting>()->prepares;
    }
};

TEST_F(SubMenuTest, MenuReferencesInstantiateOnceOnFirstUse) {
    auto menuTemplate = MakeMenu("Popup");
    UI::MenuManager::MenuReference reference;
    EXPECT_EQ(reference.InstanceSafe(), nullptr) << "no template, no instance";
    reference.menuRes = menuTemplate;
    EXPECT_EQ(reference.Instance(), nullptr);
    EXPECT_EQ(reference.GetTyped<BaseMenu>(), nullptr) << "GetTyped does not instantiate";
    const Ref<BaseMenu> instance = reference.InstanceSafe();
    ASSERT_TRUE(instance);
    EXPECT_NE(instance, menuTemplate);
    EXPECT_EQ(instance->CurrentState(), State::Closed);
    EXPECT_EQ(reference.InstanceSafe(), instance);
    EXPECT_EQ(reference.GetTyped<BaseMenu>(), instance);
    // A wrong type is an error here, not a null result: the instance exists but is a BaseMenu.
    EXPECT_THROW(reference.GetTyped<Counting>(), engine::InvalidCastException);
}

TEST_F(SubMenuTest, TheManagerDestroysTheInstancesOfItsExtraMenusWithItself) {
    // The second reference has neither template nor instance, so the manager's destruction must
    // also cope with an empty entry.
    manager->extraMenus = {UI::MenuManager::MenuReference(), UI::MenuManager::MenuReference()};
    manager->extraMenus[0].menuRes = MakeMenu("Popup");
    const Ref<BaseMenu> instance = manager->extraMenus[0].InstanceSafe();
    engine::Object::Destroy(manager->GetGameObject());
    world.Step();
    EXPECT_FALSE(instance);
}

TEST_F(SubMenuTest, FollowsItsParentOpeningAndClosingWithoutTouchingTheStack) {
    engine::Time::SetTimeScale(0.0f);
    auto parent = MakeMenu("P", 0.25f, 0.25f);
    ASSERT_TRUE(manager->PushMenu(MakeMenu("Root"), CountEnd(), false));
    // Needed before the sub-menu is built: it gets its manager through its parent, and
    // construction throws if the parent has none.
    parent->SetMenuManager(manager);
    SubMenuManager<BaseMenu> sub(MakeTemplate(0.25f, 0.25f), parent);
    const Ref<BaseMenu> menu = sub.Menu();
    EXPECT_EQ(menu->MenuManager(), manager);

    sub.SetEnabled(true);
    EXPECT_EQ(menu->CurrentState(), State::Closed) << "the parent is closed";
    ASSERT_TRUE(manager->PushMenu(parent, CountEnd(), true));
    // These two frames are the parent's enter; the sub-menu waits for Open and starts its own 0.25
    // s only now.
    world.Step(2);
    EXPECT_EQ(parent->CurrentState(), State::Open);
    EXPECT_EQ(menu->CurrentState(), State::Opening);
    EXPECT_EQ(Prepares(menu), 1);
    world.Step(2);
    EXPECT_EQ(menu->CurrentState(), State::Open);
    EXPECT_EQ(manager->TopMenu(), parent);
    EXPECT_EQ(manager->MenuStack().size(), 2u);

    ASSERT_TRUE(manager->PopMenuControlled(parent, CountEnd(), true));
    EXPECT_EQ(menu->CurrentState(), State::Closing) << "closes together with its parent";
    world.Step(2);
    EXPECT_EQ(menu->CurrentState(), State::Closed);
    EXPECT_EQ(parent->CurrentState(), State::Closed);
    EXPECT_EQ(manager->MenuStack().size(), 1u);
}

TEST_F(SubMenuTest, FollowsAParentToggledWithoutAnimation) {
    auto parent = MakeMenu("P");
    parent->SetMenuManager(manager);
    SubMenuManager<BaseMenu> sub(MakeTemplate(0.0f, 0.0f), parent);
    sub.SetEnabled(true);
    ASSERT_TRUE(manager->PushMenu(parent, CountEnd(), false));
    // Checked without a step: the sub-menu follows inside the push itself.
    EXPECT_EQ(sub.Menu()->CurrentState(), State::Open);
    ASSERT_TRUE(manager->PopMenuControlled(parent, CountEnd(), false));
    EXPECT_EQ(sub.Menu()->CurrentState(), State::Closed);
    world.Step();
    EXPECT_EQ(sub.Menu()->CurrentState(), State::Closed);
    EXPECT_EQ(Prepares(sub.Menu()), 1);
}

TEST_F(SubMenuTest, AChangeWantedDuringAToggleIsAppliedAfterIt) {
    SubMenuManager<BaseMenu> sub(MakeTemplate(0.5f, 0.25f), manager);
    const Ref<BaseMenu> menu = sub.Menu();
    sub.SetEnabled(true);
    EXPECT_EQ(menu->CurrentState(), State::Opening);
    sub.SetEnabled(false);
    // Three frames make 0.375 s of the 0.5 s enter, so the withdrawn wish has to wait; the fourth
    // completes the opening and the close begins in that same frame.
    world.Step(3);
    EXPECT_EQ(menu->CurrentState(), State::Opening);
    world.Step(1);
    EXPECT_EQ(menu->CurrentState(), State::Closing);
    world.Step(2);
    EXPECT_EQ(menu->CurrentState(), State::Closed);
    EXPECT_EQ(Prepares(menu), 1);
    EXPECT_TRUE(manager->MenuStack().empty());
}

TEST_F(SubMenuTest, GoesWithTheManagerAndNeedsOneThroughItsParent) {
    auto orphan = MakeMenu("Orphan");
    EXPECT_THROW(SubMenuManager<BaseMenu>(MakeTemplate(0, 0), orphan),
                 engine::NullReferenceException);
    auto sub = std::make_unique<SubMenuManager<BaseMenu>>(MakeTemplate(0, 0), manager);
    const Ref<BaseMenu> menu = sub->Menu();
    // The copy outlives its SubMenuManager, whose listeners must be gone by now, or the next call
    // would reach a dead object. The copy itself goes with the manager further down.
    sub.reset();
    (void)menu->SetEnabledWithAnimation(true, {});  // nobody listens any more
    engine::Object::Destroy(manager->GetGameObject());
    world.Step();
    EXPECT_FALSE(menu);
}

}  // namespace
}  // namespace menus_test

REFLECT_DEFINE(menus_test::Counting)
