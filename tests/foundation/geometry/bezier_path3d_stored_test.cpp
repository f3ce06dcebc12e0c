/*
 * Pins the binary form of BezierPath3D: the order in which its fields are stored, and a write and
 * read back through BinaryObjectData.
 */
#include <gtest/gtest.h>

#include "foundation/geometry/bezier_path3d.h"
#include "foundation/serialization/binary_object_data.h"

TEST(BezierPath3DStored, WritesItsFieldsInTheStoredOrderAndReadsBack) {
    BezierPath3D path;
    path.closed = true;
    path.controlMode = BezierPath3D::ControlMode::Automatic;
    path.Points().Add({{1, 2, 3}, {0, 2, 3}, {2, 2, 3}, 15.0f});
    path.Points().Add({{4, 5, 6}, {3, 5, 6}, {5, 5, 6}, 0.0f});

    // A field that is renamed, moved, added or dropped in the stored form shows up as a difference
    // in this list.
    std::vector<std::string> names;
    for (const auto& f : *engine::TypeOf<BezierPath3D>().StoredFields())
        names.push_back(f.field->Name());
    EXPECT_EQ(names,
              (std::vector<std::string>{"_points", "closed", "autoControlLength", "controlMode",
                                        "normalAlgorithm", "flipNormals", "constantVector"}));

    auto data = BinaryObjectData::Of(std::make_shared<BezierPath3D>(path));
    auto back = data.GetObject<std::shared_ptr<BezierPath3D>>();
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->closed);
    EXPECT_EQ(back->controlMode, BezierPath3D::ControlMode::Automatic);
    ASSERT_EQ(back->Points().Count(), 2);
    EXPECT_TRUE(back->Points().array[0] == path.Points().array[0]);
    // Two points were added, yet four slots come back, so the array's length must not be taken for
    // the number of points; Count() gives that.
    EXPECT_EQ(back->Points().array.Length(), 4) << "the whole backing array is stored";
}
