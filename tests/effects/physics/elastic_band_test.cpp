// Elastic bands: the mass-spring data of chains and rings, the band that follows its object and
// snaps back, and the strip whose bones sit on the masses.
#include "effects/physics/elastic_band.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "effects/physics/elastic_band_data.h"
#include "engine/core/log.h"
#include "engine/core/test_world.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// The masses argument goes into numberOfSpring, which counts the masses and not the springs: 10
// gives a chain of 10 masses joined by 9 springs.
ElasticBand::Settings BandSettings(ElasticBand::DataType type, int32_t masses, int32_t width) {
    ElasticBand::Settings settings;
    settings.type = type;
    settings.width = width;
    settings.numberOfSpring = masses;
    settings.springConstant = 20.0f;
    settings.drag = 100.0f;
    settings.gravityScale = 1.0f;
    return settings;
}

bool Finite(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

/// A band at (3, 1) whose anchor starts at (5, 0), woken once its fields are set.
class BandTest : public ::testing::Test {
protected:
    // The object is inactive while the component is added, because on an active one the band would
    // wake at once, before it had its settings or anchor. Activating it at the end builds the
    // band, so its data can be read as soon as this returns.
    engine::Ref<ElasticBand> MakeBand(const ElasticBand::Settings& settings,
                                      bool withAnchor = true) {
        const auto object = engine::GameObject::Create("band");
        object->SetActive(false);
        object->GetTransform()->SetPosition({3, 1, 0});
        const auto band = object->AddComponent<ElasticBand>();
        band->setting = settings;
        band->material = engine::Object::Create<engine::Material>();
        if (withAnchor) {
            band->AnchorPoint = engine::GameObject::Create("anchor");
            band->AnchorPoint->GetTransform()->SetPosition({5, 0, 0});
        }
        object->SetActive(true);
        return band;
    }
    // Needs a band that was built; one without an anchor has no data and is not suited to this
    // call.
    static const engine::Array<engine::Ref<engine::Transform>>& Bones(const ElasticBand& band) {
        return band.Graphics->Skin()->ControlTransforms();
    }

    engine::TestWorld world;
};

}  // namespace

TEST(ElasticBandData, DragScaleAndSpringForce) {
    const struct {
        float drag, scale;
    } drags[] = {{-5, 1.0f}, {0, 1.0f}, {5000, 0.9f}, {20000, 0.8f}};
    // The cases fit a loss of drag / 50000, held between 1 and 0.8: 5000 loses 0.1, while 20000
    // would lose 0.4 but stops at 0.8. A negative drag counts as none.
    for (const auto& c : drags) EXPECT_FLOAT_EQ(AElasticBandData::GetDragScale(c.drag), c.scale);

    const struct {
        Vector2 a, b;
        float rest, k;
        Vector2 force;
    } springs[] = {
        {{2, 0}, {0, 0}, 1, 3, {-3, 0}},    // stretched: pulled toward the other end
        {{0.5f, 0}, {0, 0}, 1, 2, {1, 0}},  // compressed: pushed away
        {{1, 1}, {1, 1}, 1, 3, {0, 0}},     // the ends meet: no direction, no force
    };
    // The arrays are filled by hand, so the force is tested without PrepareBand placing the
    // masses.
    LinearElasticBandData data;
    data.Masses = engine::Array<Mass>(2);
    data.Springs = engine::Array<Spring>(1);
    for (const auto& c : springs) {
        data.Masses[0].center = c.a;
        data.Masses[1].center = c.b;
        // The force is the one on mass 0. In the first case the length 2 exceeds the rest length 1
        // by 1, and 1 x 3 pulls it by -3 along x. In the second, 0.5 - 1 = -0.5, and 0.5 x 2
        // pushes it by +1.
        data.Springs[0] = {0, 1, c.rest, c.k};
        EXPECT_TRUE(data.GetSpringForce(0) == c.force) << c.a.ToString();
    }
}

TEST(ElasticBandData, AChainRunsFromItsStartToItsEndAndARingJoinsEveryPair) {
    const LinearElasticBandData chain({7, 3, 0},
                                      BandSettings(ElasticBand::DataType::Linear, 10, 10));
    ASSERT_EQ(chain.Masses.Length(), 10);
    EXPECT_TRUE(chain.Masses[0].center == Vector2(7, 3)) << "the end at the anchor";
    // The inner masses stand at their index times 10 / 10 = 1 along x. Only masses 0 and 9 are
    // placed apart from this row, so the chain's order runs from its end to its start.
    for (int32_t i = 1; i < 9; ++i) EXPECT_TRUE(chain.Masses[i].center == Vector2(i, 0)) << i;
    EXPECT_TRUE(chain.Masses[9].center == Vector2(0, 0)) << "the start at the origin";
    ASSERT_EQ(chain.Springs.Length(), 9);
    EXPECT_EQ(chain.Springs[4].oneEnd, 4);
    EXPECT_EQ(chain.Springs[4].otherEnd, 5);
    EXPECT_FLOAT_EQ(chain.Springs[4].restingLength, 1.0f);
    EXPECT_FLOAT_EQ(chain.DragScale, 0.998f);
    EXPECT_EQ(chain.Masses[3].mass, 1.0f);

    const CircularElasticBandData ring({7, 3, 0},
                                       BandSettings(ElasticBand::DataType::Circlar, 4, 8));
    // Four masses joined in every pair make 4 x 3 / 2 = 6 springs, listed with the lower index
    // first.
    ASSERT_EQ(ring.Springs.Length(), 6);
    const int32_t pairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    for (int32_t s = 0; s < 6; ++s) {
        EXPECT_EQ(ring.Springs[s].oneEnd, pairs[s][0]);
        EXPECT_EQ(ring.Springs[s].otherEnd, pairs[s][1]);
    }
    EXPECT_TRUE(ring.Masses[0].center == Vector2(0, 0)) << "start and end are the first mass";
    EXPECT_TRUE(ring.Masses[1].center == Vector2(6, 4)) << "a circle of 2 around (4, 4)";
    // Spring 3 joins masses 1 and 2, a quarter turn apart on the circle of radius 2: the root of 2
    // x 2 + 2 x 2 is the root of 8.
    EXPECT_FLOAT_EQ(ring.Springs[3].restingLength, std::sqrt(8.0f));
    EXPECT_TRUE(ring.Masses[2].velocity == Vector2(1, 1));

    // Built empty first, so that the throw comes from PrepareBand with a count of 0.
    LinearElasticBandData none;
    EXPECT_THROW(none.PrepareBand({}, {}, BandSettings(ElasticBand::DataType::Linear, 0, 10)),
                 engine::ArgumentOutOfRangeException);
}

TEST(ElasticBandData, MassesOnTheOriginAndOnEachOtherStayFinite) {
    engine::TestWorld world;
    // A width of 0 and an anchor at the origin put all masses on one point. Spring lengths are
    // then 0, where dividing by the length would give NaN and spread it through the band.
    for (const auto type : {ElasticBand::DataType::Linear, ElasticBand::DataType::Circlar}) {
        std::unique_ptr<AElasticBandData> data;
        if (type == ElasticBand::DataType::Linear)
            data = std::make_unique<LinearElasticBandData>(Vector3::Zero, BandSettings(type, 5, 0));
        else
            data =
                std::make_unique<CircularElasticBandData>(Vector3::Zero, BandSettings(type, 5, 0));
        for (int step = 0; step < 20; ++step) data->Update(0.02f);
        for (const Mass& m : data->Masses) {
            EXPECT_TRUE(Finite(m.center)) << static_cast<int>(type);
            EXPECT_TRUE(Finite(m.velocity)) << static_cast<int>(type);
        }
        EXPECT_LT(data->Masses[2].center.y, 0.0f) << "gravity pulls the inner masses";
        EXPECT_EQ(data->Points().Length(), 5);
        // Both calls return the same array, so a caller must not treat an earlier result as a
        // separate copy.
        EXPECT_EQ(&data->Points(), &data->Points()) << "the points array is reused";
    }
}

TEST_F(BandTest, TheEndFollowsTheObjectAndTheBonesSitOnTheMasses) {
    const auto band = MakeBand(BandSettings(ElasticBand::DataType::Linear, 10, 10));
    const auto root = band->GetTransform()->Find("Graphic Root");
    ASSERT_TRUE(root);
    EXPECT_EQ(band->Graphics->GetTransform(), root);
    EXPECT_EQ(band->Graphics->Data, band->Data());
    EXPECT_TRUE(band->Data()->EndPoint() == Vector2(5, 0)) << "the end starts at the anchor";
    EXPECT_EQ(band->Graphics->Skin()->Material(), band->material);

    // Waking put the end on the anchor at (5, 0); only stepping moves it to the object at (3, 1).
    world.Step(2);
    const auto& data = *band->Data();
    EXPECT_TRUE(data.EndPoint() == Vector2(3, 1)) << "the end follows the object";
    EXPECT_TRUE(data.StartPoint() == Vector2(0, 0)) << "the start holds";
    const auto& bones = Bones(*band);
    ASSERT_EQ(bones.Length(), 10);
    world.Step();
    EXPECT_TRUE(bones[9]->Position() == Vector3(0, 0, 0)) << "the last bone on the start";
    for (int32_t k = 0; k < 8; ++k) {
        // Bones 0 to 7 are matched with the masses of the same index, within 0.5 and not exactly,
        // as the inner masses are still moving.
        const Vector2 mass = band->Data()->Masses[k].center;
        EXPECT_LT(Vector3::Distance(bones[k]->Position(), {mass.x, mass.y, 0}), 0.5f) << k;
    }
    const Vector3 up = bones[0]->Up();
    const Vector3 toward =
        ElasticBandGraphics::GetDirection(bones[0]->Position(), bones[1]->Position());
    // A dot product above 0.99 means the two directions are within about 8 degrees of each other.
    EXPECT_GT(Vector3::Dot(up, toward), 0.99f) << "turned toward the next bone";
}

TEST_F(BandTest, ASnapRunsTenFramesAndLeavesTheAnchorOnTheBand) {
    const auto band = MakeBand(BandSettings(ElasticBand::DataType::Linear, 10, 10));
    world.Step(3);
    band->isSnapToAnchor = true;
    band->isSnapTriggered = true;
    int32_t frames = 0;
    // The band clears the trigger itself when the snap is over. The limit of 20 makes a snap that
    // never ends fail the frame count below instead of hanging the test.
    while (band->isSnapTriggered && frames < 20) {
        world.Step();
        ++frames;
        for (const Mass& m : band->Data()->Masses) ASSERT_TRUE(m.center == Vector2(0, 0));
        for (const auto& bone : Bones(*band)) {
            ASSERT_TRUE(bone->Position() == Vector3::Zero);
            // With all bones on one point there is no direction to the next bone, and a rotation
            // made from a zero direction could turn into NaN.
            const engine::Quaternion r = bone->LocalRotation();
            ASSERT_TRUE(std::isfinite(r.x) && std::isfinite(r.w)) << "bones on one point";
        }
    }
    EXPECT_EQ(frames, 10);
    // The value outlives the snap by one frame: it is still 1.25 when the trigger clears, and the
    // next step resets it to 0.
    EXPECT_FLOAT_EQ(band->ctrlFLoat, 1.25f);
    EXPECT_TRUE(band->AnchorPoint->GetTransform()->Position() == Vector3(3, 1, 0));
    world.Step();
    EXPECT_EQ(band->ctrlFLoat, 0.0f);
    EXPECT_TRUE(band->Data()->EndPoint() == Vector2(3, 1)) << "the end follows again";
}

TEST_F(BandTest, ARingDoesNotSnapAndSaysSoOncePerSnap) {
    const auto band = MakeBand(BandSettings(ElasticBand::DataType::Circlar, 12, 4));
    world.Step(2);
    engine::LogCapture log;
    for (int snap = 0; snap < 2; ++snap) {
        band->isSnapTriggered = true;
        // Two more steps than the ten frames of a snap, so the trigger must have cleared by the
        // check below.
        world.Step(12);
        EXPECT_FALSE(band->isSnapTriggered) << "the snap ends after its frames";
    }
    EXPECT_EQ(log.Count(engine::LogType::Exception) + log.Count(engine::LogType::Error), 0u);
    // One warning for each of the two snaps; a warning on each frame would give far more.
    EXPECT_EQ(log.Count(engine::LogType::Warning), 2u);
    EXPECT_TRUE(log.Contains("a circular band cannot snap back"));
    const auto& masses = band->Data()->Masses;
    // Masses 3 and 9 of 12 lie opposite each other on the ring. Had the snap pulled the masses
    // together as it does in a chain, their distance would be 0.
    EXPECT_GT(Vector2::Distance(masses[3].center, masses[9].center), 0.5f) << "it kept its shape";
    EXPECT_TRUE(band->AnchorPoint->GetTransform()->Position() == Vector3(3, 1, 0));
}

TEST_F(BandTest, BonesBeyondTheMassesShareTheLastAndABandWithoutAnchorIsNotBuilt) {
    const auto band = MakeBand(BandSettings(ElasticBand::DataType::Linear, 3, 3));
    world.Step(2);
    const auto& bones = Bones(*band);
    const Vector2 last = band->Data()->Masses[2].center;
    // Mass 2 is the last of three, so bones 2 to 7 have no further mass to follow and must sit
    // exactly on it.
    for (int32_t k = 2; k < 8; ++k) EXPECT_TRUE(bones[k]->Position() == Vector3(last.x, last.y, 0));

    engine::LogCapture log;
    // The message is logged while the object is activated inside MakeBand, so the capture has to
    // exist before this call.
    const auto loose = MakeBand(BandSettings(ElasticBand::DataType::Linear, 10, 10), false);
    EXPECT_TRUE(log.Contains("ElasticBand \"band\" has no AnchorPoint: the band is not built."));
    EXPECT_FALSE(loose->Enabled());
    EXPECT_FALSE(loose->Data());
    // Stepping on shows that the disabled band, which has no data, does not throw when the world
    // updates.
    world.Step(2);
    EXPECT_EQ(log.Count(engine::LogType::Exception), 0u);
}
