// Object templates: prototypes, instantiation with remapped references, nested templates, the
// lifecycle of instances, and copies of live objects.
#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/assets/instantiate.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene.h"
#include "engine/render/mesh_renderer.h"
#include "probe.h"

using namespace testing_support;
using engine::AssetDatabase;
using engine::GameObject;
using engine::Ref;

namespace {

// An empty path means the root itself; any other path is looked up by Transform::Find from the
// root down. A path that leads nowhere gives an empty Ref, so a test that uses the result with ->
// relies on the path being there.
Ref<AssetProbe> ProbeAt(const Ref<GameObject>& root, const std::string& path) {
    auto t = path.empty() ? root->GetTransform() : root->GetTransform()->Find(path);
    return t ? t->GetComponent<AssetProbe>() : Ref<AssetProbe>();
}

}  // namespace

// Two whole frames pass before the journal is read. An instance would have logged its Awake, Start
// and Update by then, so an empty journal shows that loading alone sets off none of them.
TEST(Templates, PrototypesNeverWakeAndHoldTheAuthoredTree) {
    AssetWorld world;
    auto lamp = AssetDatabase::Load<GameObject>("templates/lamp");
    world.Step(2);
    EXPECT_TRUE(Journal().empty()) << "a prototype has no lifecycle";
    EXPECT_TRUE(lamp->InNoScene());
    EXPECT_FALSE(lamp->ActiveInHierarchy());
    // The look-up covers the whole engine, and the loaded lamp holds several probes. An empty
    // result therefore means that prototypes are left out, not that there was nothing to find.
    EXPECT_TRUE(engine::Object::FindObjectsOfType<AssetProbe>().empty())
        << "look-ups skip prototypes";
    EXPECT_EQ(lamp->Tag(), "Light");
    EXPECT_EQ(lamp->Layer(), 3);
    auto bulb = lamp->GetTransform()->Find("Bulb");
    ASSERT_TRUE(bulb);
    EXPECT_EQ(bulb->LocalPosition(), engine::Vector3(0, 2, 0));
    EXPECT_EQ(bulb->LocalScale(), engine::Vector3(2, 2, 2));
    auto source = bulb->GetComponent<engine::AudioSource>();
    ASSERT_TRUE(source) << "engine components are made by their registered names";
    EXPECT_FALSE(source->PlayOnAwake());
    EXPECT_FLOAT_EQ(source->Volume(), 0.5f);
    // Compared by identity: the clip field must hold the very object that the database hands out
    // for this path.
    EXPECT_TRUE(source->Clip() == AssetDatabase::Load("audio/beep"));
    EXPECT_EQ(ProbeAt(lamp, "")->afterReads, 1) << "OnAfterDeserialize after the fields were read";
}

TEST(Templates, InstancesWakeInHierarchyOrderAndStartBeforeTheirFirstUpdate) {
    AssetWorld world;
    auto lamp = AssetDatabase::Load<GameObject>("templates/lamp");
    auto copy = engine::Instantiate(lamp);
    // Instantiate wakes the copy before it returns, as no frame has run yet. The parent comes
    // before the child, and each object gets Awake and OnEnable together before the next one
    // wakes.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"lamp:Awake", "lamp:OnEnable", "bulb:Awake",
                                                   "bulb:OnEnable"}))
        << "the inactive Shade does not wake";
    // Drops the wake-up entries so that the next check sees only what the first frame adds.
    Journal().clear();
    world.Step();
    // Within one frame every Start comes before the first Update, so bulb:Start precedes
    // lamp:Update.
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"lamp:Start", "bulb:Start", "lamp:Update", "bulb:Update"}));
    EXPECT_EQ(copy->Name(), "Lamp(Clone)");
    EXPECT_EQ(copy->GetScene(), &engine::SceneManager::GetActiveScene());
    EXPECT_FALSE(ProbeAt(copy, "Shade")->Enabled()) << "the enabled flag is copied";
    EXPECT_FALSE(ProbeAt(copy, "Shade")->GetGameObject()->ActiveSelf());
    EXPECT_EQ(ProbeAt(copy, "")->afterReads, 1) << "each copy gets its own OnAfterDeserialize";
}

// Two copies are made from one prototype and each is checked against its own objects. A link left
// pointing at the prototype, or leading into the other copy, fails the comparisons.
TEST(Templates, ReferencesInsideTheTemplateLeadToTheInstancesOwnObjects) {
    AssetWorld world;
    auto lamp = AssetDatabase::Load<GameObject>("templates/lamp");
    auto a = engine::Instantiate(lamp);
    auto b = engine::Instantiate(lamp);
    for (const auto& copy : {a, b}) {
        auto root = ProbeAt(copy, "");
        auto bulb = ProbeAt(copy, "Bulb");
        EXPECT_TRUE(root->partner == bulb);
        EXPECT_TRUE(bulb->partner == root);
        EXPECT_TRUE(root->target == bulb->GetGameObject());
        EXPECT_TRUE(root->body == bulb->GetTransform());
        // The counts are asserted, not just expected, because the lines below index into the
        // lists.
        ASSERT_EQ(root->group->members.Count(), 2);
        EXPECT_TRUE(root->group->members[0] == bulb->GetGameObject())
            << "inside nested records too";
        EXPECT_TRUE(root->group->members[1] == copy);
        ASSERT_EQ(root->others.Count(), 1);
        EXPECT_TRUE(root->others[0] == ProbeAt(copy, "Shade")) << "the first fitting component";
        EXPECT_TRUE(root->settings == AssetDatabase::Load("settings/basic"))
            << "assets stay shared";
    }
    EXPECT_FALSE(ProbeAt(a, "")->group == ProbeAt(b, "")->group) << "records are copied deeply";
    // Read after both copies were made: remapping writes into the copies, and the prototype's
    // links still lead to its own Bulb.
    EXPECT_TRUE(ProbeAt(lamp, "")->partner == ProbeAt(lamp, "Bulb"))
        << "the prototype is untouched";
}

// The room holds a lamp template as a child and gives its bulb another id. Three things must
// survive the copy: the override, the room's link into the nested lamp, and the lamp's links among
// its own objects.
TEST(Templates, NestedTemplatesAreCopiedWithOverrides) {
    AssetWorld world;
    auto room = AssetDatabase::Load<GameObject>("templates/room");
    // The given pose applies to the root of the copy. The nested lamp keeps its authored local
    // position of (5, 0, 0).
    auto copy = engine::Instantiate(room, engine::Vector3(0, 0, 1), engine::Quaternion::Identity);
    auto lamp = copy->GetTransform()->Find("Lamp");
    ASSERT_TRUE(lamp);
    EXPECT_EQ(lamp->LocalPosition(), engine::Vector3(5, 0, 0));
    EXPECT_EQ(ProbeAt(copy, "Lamp/Bulb")->id, "room-bulb");
    EXPECT_TRUE(ProbeAt(copy, "")->partner == ProbeAt(copy, "Lamp/Bulb"));
    EXPECT_TRUE(ProbeAt(copy, "Lamp")->partner == ProbeAt(copy, "Lamp/Bulb"))
        << "the nested template's own links";
    // The override belongs to the room. The lamp template loaded on its own still says "bulb".
    EXPECT_EQ(ProbeAt(AssetDatabase::Load<GameObject>("templates/lamp"), "Bulb")->id, "bulb");
    EXPECT_EQ(copy->GetTransform()->Position(), engine::Vector3(0, 0, 1));
}

// Passing a component copies the whole object it sits on and returns the matching component of the
// copy. The parent stands at x = 10 with scale 2, so that local and world values differ and a
// mix-up of the two shows.
TEST(Templates, InstantiatingAComponentGivesTheCopysCounterpart) {
    AssetWorld world;
    auto lamp = AssetDatabase::Load<AssetProbe>("templates/lamp");
    auto parent = GameObject::Create("Parent");
    parent->GetTransform()->SetPosition({10, 0, 0});
    parent->GetTransform()->SetLocalScale({2, 2, 2});

    // With only a parent given, the template's local pose is kept under it, so local (0, 0, 0)
    // puts the copy at the parent's place, x = 10 in the world.
    auto local = engine::Instantiate(lamp, parent->GetTransform());
    EXPECT_EQ(local->id, "lamp");
    EXPECT_TRUE(local->GetTransform()->Parent() == parent->GetTransform());
    EXPECT_EQ(local->GetTransform()->LocalPosition(), engine::Vector3(0, 0, 0));

    // A given position and rotation are in world space even with a parent. World (1, 2, 3) under
    // this parent is local ((1 - 10) / 2, 2 / 2, 3 / 2) = (-4.5, 1, 1.5).
    auto placed = engine::Instantiate(lamp, {1, 2, 3}, engine::Quaternion::Euler(0, 90, 0),
                                      parent->GetTransform());
    EXPECT_TRUE(placed->GetTransform()->Position() == engine::Vector3(1, 2, 3));
    EXPECT_TRUE(placed->GetTransform()->Rotation() == engine::Quaternion::Euler(0, 90, 0));

    // The flag keeps the template's world pose, so the local values must make up for the parent:
    // position x = (0 - 10) / 2 = -5 and scale 1 / 2 = 0.5.
    auto kept = engine::Instantiate(lamp, parent->GetTransform(), true);
    EXPECT_TRUE(kept->GetTransform()->Position() == engine::Vector3(0, 0, 0)) << "world pose kept";
    EXPECT_TRUE(kept->GetTransform()->LossyScale() == engine::Vector3(1, 1, 1));
}

TEST(Templates, LiveObjectsAreCopiedTheSameWay) {
    AssetWorld world;
    auto original = GameObject::Create("Crate");
    original->GetTransform()->SetPosition({3, 0, 0});
    auto child = GameObject::Create("Lid");
    child->GetTransform()->SetParent(original->GetTransform(), false);
    auto probe = original->AddComponent<AssetProbe>();
    probe->id = "crate";
    probe->target = child;
    probe->settings = AssetDatabase::Load<AssetTestSettings>("settings/other");
    auto lidProbe = child->AddComponent<AssetProbe>();
    lidProbe->partner = probe;
    Journal().clear();

    // The probe sits on the root, so the Lid is copied with it. References between the two are
    // remapped to the new pair, while the settings asset outside the tree stays shared.
    auto copy = engine::Instantiate(probe);
    EXPECT_EQ(copy->id, "crate");
    EXPECT_TRUE(copy->GetTransform()->Position() == engine::Vector3(3, 0, 0));
    EXPECT_FALSE(copy->target == child);
    EXPECT_TRUE(copy->target == copy->GetTransform()->Find("Lid")->GetGameObject());
    EXPECT_TRUE(copy->target->GetComponent<AssetProbe>()->partner == copy);
    EXPECT_TRUE(copy->settings == probe->settings);

    // Copying only the child: the reference to the parent points outside and stays.
    auto lidCopy = engine::Instantiate(lidProbe);
    EXPECT_TRUE(lidCopy->partner == probe);

    // Copying needs the component type to be registered. This type is added last because the crate
    // cannot be instantiated once it carries it.
    class Unregistered : public engine::Behaviour {};
    original->AddComponent<Unregistered>();
    EXPECT_THROW(engine::Instantiate(original), engine::InvalidOperationException);
    EXPECT_THROW(engine::Instantiate(Ref<GameObject>()), engine::ArgumentException);
}

TEST(Templates, CopiesShareTheRenderersMaterialsButNotItsOwnCopies) {
    AssetWorld world;
    auto wood = engine::Object::Create<engine::Material>();
    auto paint = engine::Object::Create<engine::Material>();
    auto renderer = GameObject::Create("Lid")->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterials({wood, paint});
    using Materials = std::vector<Ref<engine::Material>>;

    auto copy = engine::Instantiate(renderer);
    EXPECT_EQ(copy->SharedMaterials(), (Materials{wood, paint}));
    // Asking for Material() gives the renderer a copy of its own of the first material and puts it
    // in slot 0. The list goes from {wood, paint} to {own, paint}, and slot 1 stays shared.
    auto own = copy->Material();
    EXPECT_FALSE(own == wood);
    EXPECT_EQ(copy->SharedMaterials(), (Materials{own, paint}));
    EXPECT_EQ(renderer->SharedMaterials(), (Materials{wood, paint}))
        << "the original keeps its list";
}

TEST(Templates, SettingsAssetsCopyFieldByField) {
    AssetWorld world;
    auto original = AssetDatabase::Load<AssetTestSettings>("settings/basic");
    auto copy = engine::Instantiate(original);
    EXPECT_EQ(copy->Name(), "basic(Clone)");
    EXPECT_EQ(copy->label, "crate");
    // A reference to another asset is shared, but the record is a value of the asset: the copy
    // gets a new one with equal contents.
    EXPECT_TRUE(copy->next == original->next);
    EXPECT_NE(copy->record.get(), original->record.get());
    EXPECT_EQ(copy->record->name, "inner");
}
