#include <gtest/gtest.h>

#include "foundation/serialization/binary_object_data.h"

namespace {

struct Celsius {
    float degrees = 0;
    REFLECT_STRUCT(Celsius, degrees)
};

// Stores a temperature as kelvin, with a note that is stored only when there is one.
class KelvinSurrogate : public BinarySerializationBase::ISurrogate {
public:
    void Deserialize(engine::Any& obj,
                     engine::Dictionary<std::string, engine::Any>& values) override {
        Celsius c;
        c.degrees = values.At("kelvin").Get<float>() - 273.0f;
        obj = c;
    }
    const engine::Type& FieldType(const std::string& key) override {
        return key == "kelvin" ? engine::TypeOf<float>() : engine::TypeOf<std::string>();
    }
    void Serialize(const engine::Any& obj,
                   engine::Dictionary<std::string, engine::Any>& values) override {
        values["note"] = engine::Any();
        values["kelvin"] = obj.Get<Celsius>().degrees + 273.0f;
    }
};

BinarySerializationBase::Formatter WithSurrogate() {
    BinarySerializationBase::Formatter formatter;
    formatter.surrogates._surrogates = std::make_shared<engine::Dictionary<
        const engine::Type*, std::shared_ptr<BinarySerializationBase::ISurrogate>>>();
    (*formatter.surrogates._surrogates)[&engine::TypeOf<Celsius>()] =
        std::make_shared<KelvinSurrogate>();
    return formatter;
}

}  // namespace

TEST(Surrogates, StoreATypeInTheirOwnShape) {
    const auto formatter = WithSurrogate();
    const BinaryObjectData data(engine::TypeOf<Celsius>(), engine::Any(Celsius{27.0f}), formatter);
    // One entry holds a value: tag 20, count 1, "kelvin", a float 300.
    EXPECT_EQ(data.data, (engine::Array<uint8_t>{0x14, 0x01, 0x06, 'k', 'e', 'l', 'v', 'i', 'n',
                                                 0x05, 0x00, 0x00, 0x96, 0x43}));
    EXPECT_EQ(data.GetObject(engine::TypeOf<Celsius>(), formatter).Get<Celsius>().degrees, 27.0f);
    // Without the surrogate the record is read by field name: no field matches.
    EXPECT_EQ(data.GetObject<Celsius>().degrees, 0.0f);
}

REFLECT_DEFINE(Celsius)
