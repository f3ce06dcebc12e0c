/*
 * Stores a record with a camera data field through BinaryObjectData and loads it again, first with
 * the field null and then filled. It compares the changed values, an untouched default and a few
 * bytes of the stored form.
 */
#include "level/runtime/side2d_camera_data.h"

#include <gtest/gtest.h>

#include "foundation/serialization/binary_object_data.h"

namespace {

class CameraSetup {
public:
    std::shared_ptr<Side2DCameraData> default2D;
    // Stored behind the camera data, so it only loads correctly if reading the nested object, or
    // its null, ends at exactly the right byte.
    int32_t after = 0;
    REFLECT(CameraSetup, default2D, after)
};

}  // namespace

TEST(Side2DCameraData, IsStoredAndLoadedAsAFieldOfARecord) {
    auto setup = std::make_shared<CameraSetup>();
    setup->after = 3;
    auto none = BinaryObjectData::Of(setup).GetObject<std::shared_ptr<CameraSetup>>();
    EXPECT_EQ(none->default2D, nullptr);
    EXPECT_EQ(none->after, 3);

    setup->default2D = std::make_shared<Side2DCameraData>();
    setup->default2D->zOffset = 9.5f;
    setup->default2D->snapGround = false;
    setup->default2D->centerData.SetPos({1, 2, 3});
    // The record has two reflected fields. The length byte of the first name is at index 2 and its
    // nine letters fill 3 to 11, which puts the nested value at 12.
    const BinaryObjectData data = BinaryObjectData::Of(setup);
    EXPECT_EQ(data.data[0], 0x14);
    EXPECT_EQ(data.data[1], 0x02);
    EXPECT_EQ(data.data[12], 0x14);  // name "default2D" (9 bytes) after the length byte
    EXPECT_EQ(data.data[13], 11);    // its stored fields
    const auto loaded = data.GetObject<std::shared_ptr<CameraSetup>>();
    ASSERT_NE(loaded->default2D, nullptr);
    EXPECT_EQ(loaded->default2D->zOffset, 9.5f);
    EXPECT_FALSE(loaded->default2D->snapGround);
    EXPECT_EQ(loaded->default2D->maxHorizonralOffsetRate, 0.2f) << "defaults kept";
    EXPECT_TRUE(loaded->default2D->centerData.Pos() == engine::Vector3(1, 2, 3));
    EXPECT_EQ(loaded->after, 3);
    EXPECT_EQ(engine::Type::Find("Side2DCameraData"), &engine::TypeOf<Side2DCameraData>());
}

// Pairs with the REFLECT inside the class and stands at file scope, where the class from the
// unnamed namespace can still be named directly.
REFLECT_DEFINE(CameraSetup)
