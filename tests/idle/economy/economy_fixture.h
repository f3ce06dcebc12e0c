// Shared set-up of the idle economy tests: a clean engine stepping frames of one fixed step each,
// a level player to hang stacks and pools under, item templates of two classes, stacks laid out in
// code, characters that carry a stack or a wallet into trigger zones, and game contexts whose save
// file lives in a fresh persistent folder.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "engine/core/transform.h"
#include "engine/files/temporary_folder.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "idle/items/item.h"
#include "idle/items/item_class.h"
#include "idle/items/item_pool.h"
#include "idle/stacks/grid_item_stack.h"
#include "idle/stacks/vertical_item_stack.h"
#include "shell/context/base_level_player.h"
#include "shell/context/game_context.h"

namespace idle_economy_test {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

class EconomyTest : public ::testing::Test {
protected:
    EconomyTest() : world(0.02f, 0.02f) {
        auto object = GameObject::Create("level player");
        object->SetActive(false);
        player = object->AddComponent<BaseLevelPlayer<>>();
        object->SetActive(true);
        classA = engine::Object::Create<ItemClass>();
        classB = engine::Object::Create<ItemClass>();
        boxA = Template("box A", classA);
        boxB = Template("box B", classB);
    }

    /// An inactive item template of `itemClass`.
    static Ref<Item> Template(const std::string& name, const Ref<ItemClass>& itemClass) {
        auto go = GameObject::Create(name);
        go->SetActive(false);
        auto item = go->AddComponent<Item>();
        item->SetClass(itemClass);
        return item;
    }
    Ref<Item> Spawn(const Ref<Item>& reference) {
        auto item = ItemPool::Get(player)->SpawnItem(reference, player->GetTransform(), {});
        item->GetGameObject()->SetActive(true);
        return item;
    }
    /// An object under the level player, inactive until `Activate`.
    Ref<GameObject> Node(const std::string& name, const Vector3& at = {}) {
        auto go = GameObject::Create(name);
        go->GetTransform()->SetParent(player->GetTransform(), false);
        go->GetTransform()->SetLocalPosition(at);
        go->SetActive(false);
        return go;
    }
    /// A grid stack of `columns` x `rows` cells of `cell`, holding at most `max` items.
    Ref<GridItemStack> Grid(int32_t columns, int32_t rows, const Vector3& cell, int32_t max = 100,
                            const Ref<GameObject>& on = {}) {
        auto go = on ? on : Node("grid");
        auto stack = go->AddComponent<GridItemStack>();
        stack->bottomItemCount = {columns, rows};
        stack->gridDimension = cell;
        stack->maxCount = max;
        stack->itemParent = go->GetTransform();
        if (!on) go->SetActive(true);
        stack->EnsureInit(player);
        return stack;
    }
    /// A character at `at` with a kinematic body and a tagged trigger sphere.
    Ref<GameObject> Character(const std::string& name, const Vector3& at, const std::string& tag) {
        auto go = Node(name, at);
        go->SetTag(tag);
        go->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        auto sphere = go->AddComponent<engine::SphereCollider>();
        sphere->SetRadius(0.5f);
        sphere->SetIsTrigger(true);
        return go;
    }
    /// A trigger box zone of `size` at `at`.
    Ref<engine::BoxCollider> Zone(const std::string& name, const Vector3& at, const Vector3& size) {
        auto go = Node(name, at);
        auto box = go->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(true);
        return box;
    }

    /// A new game context that reads the save file of the test's persistent folder (made on
    /// first use); the level player's context when `forPlayer`. Each context is one session; it
    /// is put to sleep once it has made its save file, so that it starts no game.
    Ref<GameContext> Session(bool forPlayer = true) {
        if (!folder) folder.emplace("/tmp", "idle_test");
        auto context = GameObject::Create("context")->AddComponent<GameContext>();
        context->GetGameObject()->SetActive(false);
        if (forPlayer) player->SetContext(context);
        return context;
    }
    /// The integer under `key` in the save file as a new session reads it (-1 when absent).
    int32_t SavedInt(const std::string& key) {
        auto reader = Session(false);
        const int32_t value = reader->GameProgressValue()->GetInt(key, -1);
        engine::Object::DestroyImmediate(reader->GetGameObject());
        return value;
    }

    // Declared first, so that the folder outlives every object of the world.
    std::optional<engine::TemporaryPersistentFolder> folder;
    engine::TestWorld world;
    Ref<BaseLevelPlayer<>> player;
    Ref<ItemClass> classA, classB;
    Ref<Item> boxA, boxB;
};

}  // namespace idle_economy_test
