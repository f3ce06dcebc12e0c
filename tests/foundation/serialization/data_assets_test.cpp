/*
 * Checks that a DataRef resolves its index to one entry of a DataInt table, that a table's map
 * survives a trip through BinaryObjectData, and that SettingDataHolder hands back a value only as
 * the type it was given. TableOf builds tables in which entry i holds 10 * i, so an expected value
 * follows from its key. Engine objects are created only after the test's TestWorld.
 */
#include "foundation/serialization/data_assets.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/test_world.h"

namespace {

class Texture : public engine::Object {};
class Material : public engine::Object {};

struct Tuning {
    float speed = 0;
    std::string label;
    REFLECT_STRUCT(Tuning, speed, label)
};

engine::Ref<DataInt> TableOf(const std::string& name, int entries) {
    auto table = engine::Object::Create<DataInt>();
    table->SetName(name);
    // AddElement gets no key. The tests count on keys running 0, 1, 2 in the order of adding, so
    // key 3 holds 30.
    for (int i = 0; i < entries; ++i) {
        auto pair = std::make_shared<Pair<int32_t>>();
        pair->value = 10 * i;
        table->map->AddElement(pair);
    }
    return table;
}

}  // namespace

TEST(DataAssets, DataRefNamesOneEntry) {
    engine::TestWorld world;
    DataRef ref;
    EXPECT_FALSE(ref.IsValid());
    EXPECT_EQ(ref.ToString(), "NULL DATA!!");
    EXPECT_THROW(ref.Value(), engine::NullReferenceException);

    auto table = TableOf("Speeds", 5);
    // Leaves a hole: later keys are not renumbered, so index 3 still finds 30 and the enumeration
    // gives 0, 2, 3, 4.
    table->map->RemoveElement(1);
    ref._data = table;
    ref._index = 3;
    EXPECT_TRUE(ref.IsValid());
    EXPECT_EQ(ref.ToString(), "Speeds : 3");
    EXPECT_EQ(ref.GetValue<int32_t>(), 30);
    EXPECT_THROW(ref.GetValue<float>(), engine::InvalidCastException);
    ref._index = 1;
    EXPECT_FALSE(ref.IsValid());
    EXPECT_EQ(ref.ToString(), "NULL DATA!!");
    // The table is alive but lacks key 1, which throws another exception than the unset table
    // above.
    EXPECT_THROW(ref.Value(), engine::InvalidOperationException);  // "There is no such key in map."

    std::vector<int32_t> keys;
    for (auto e = table->GetEnumerator(); e.MoveNext();) keys.push_back(e.Current());
    EXPECT_EQ(keys, (std::vector<int32_t>{0, 2, 3, 4}));

    // Back to a valid index first, so that only the destroyed table can make the reference
    // invalid.
    ref._index = 3;
    engine::Object::DestroyImmediate(table);
    EXPECT_FALSE(ref.IsValid());
}

TEST(DataAssets, DataTablesStoreTheirMap) {
    engine::TestWorld world;
    auto table = TableOf("T", 3);
    // A table's stored form is its map field; read it into a fresh table.
    const engine::Field* field = engine::TypeOf<DataInt>().FindField("map");
    ASSERT_NE(field, nullptr);
    const auto& map = field->Get<std::shared_ptr<DataInt::Map>>(static_cast<_Data*>(table.Get()));
    const auto copy = BinaryObjectData::Of(map).GetObject<std::shared_ptr<DataInt::Map>>();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Count(), 3);
    EXPECT_EQ((*copy)[2]->value, 20);
}

TEST(DataAssets, SettingHolderKeepsOneValue) {
    engine::TestWorld world;
    auto holder = engine::Object::Create<SettingDataHolder>();
    holder->SetData(Tuning{2.5f, "fast"});
    const Tuning back = holder->GetObject<Tuning>();
    EXPECT_EQ(back.speed, 2.5f);
    EXPECT_EQ(back.label, "fast");

    auto texture = engine::Object::Create<Texture>();
    holder->SetData(engine::Ref<Texture>(texture));
    // The reference replaces the Tuning and is kept as one entry in targets.
    EXPECT_EQ(holder->data.targets.Length(), 1);
    EXPECT_EQ(holder->GetObject<engine::Ref<Texture>>(), texture);
    EXPECT_THROW(holder->GetObject<engine::Ref<Material>>(), engine::InvalidCastException);
}

TEST(DataAssets, SomeScriptLogsTheReferencedInteger) {
    engine::TestWorld world;
    engine::LogCapture log;
    auto table = TableOf("Ints", 3);
    auto object = engine::GameObject::Create("script");
    auto script = object->AddComponent<SomeScript>();
    script->someData = std::make_shared<DataRef>();
    script->someData->_data = table;
    script->someData->_index = 2;
    world.Step();
    EXPECT_TRUE(log.Contains("20"));
}

REFLECT_DEFINE(Tuning)
