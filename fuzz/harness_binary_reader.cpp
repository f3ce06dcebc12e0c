// The tagged reader over registered records of every kind. The first byte picks the declared
// type; the rest is the value. A value that reads must write, and what it writes must read back
// and write the same bytes again.
#include <cstdlib>
#include <fstream>
#include <string>

#include "foundation/serialization/base_game_progress.h"
#include "foundation/serialization/binary_object_data.h"
#include "fuzz/harness.h"

namespace {

// Third lies beyond the 16-bit range, so a value cut to two bytes on the way would not come back
// the same.
enum class FuzzKind { First, Second, Third = 70000 };
REFLECT_ENUM(FuzzKind, First, Second, Third)

struct FuzzPoint {
    float x = 0;
    int16_t y = 0;
    REFLECT_STRUCT(FuzzPoint, x, y)
};

// Through `kids` a leaf holds further leaves, so the input decides how deep a value nests.
class FuzzLeaf {
public:
    int32_t a = 0;
    std::string s;
    engine::List<std::shared_ptr<FuzzLeaf>> kids;
    engine::Dictionary<std::string, int32_t> map;
    REFLECT(FuzzLeaf, a, s, kids, map)
};

// Two distinct object types, so that the target list can offer a reference whose type does not
// match FuzzRecord's `texture` field.
class FuzzTexture : public engine::Object {};
class FuzzMaterial : public engine::Object {};

// One field for each shape of value: integers of several widths, floats, text, enum, object
// reference, arrays, list, dictionary, shared class, inline struct, untyped value and a progress
// record.
class FuzzRecord {
public:
    uint8_t u8 = 0;
    bool flag = false;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    float f32 = 0;
    double f64 = 0;
    std::string text;
    FuzzKind kind = FuzzKind::First;
    engine::Ref<FuzzTexture> texture;
    engine::Array<uint8_t> bytes;
    engine::Array<FuzzPoint> points;
    engine::List<std::string> names;
    engine::Dictionary<int32_t, std::shared_ptr<FuzzLeaf>> leaves;
    std::shared_ptr<FuzzLeaf> leaf;
    FuzzPoint point;
    engine::Any anything;
    std::shared_ptr<BaseGameProgress> progress;
    REFLECT(FuzzRecord, u8, flag, i16, u16, i32, u32, i64, u64, f32, f64, text, kind, texture,
            bytes, points, names, leaves, leaf, point, anything, progress)
};

// The remainder makes every byte a valid choice: 7 gives 7 % 5 = 2, the string-to-float
// dictionary. The numbers passed to WriteSeed must match these cases.
const engine::Type& DeclaredType(uint8_t pick) {
    switch (pick % 5) {
        case 0:
            return engine::TypeOf<FuzzRecord>();
        case 1:
            return engine::TypeOf<engine::List<engine::Any>>();
        case 2:
            return engine::TypeOf<engine::Dictionary<std::string, float>>();
        case 3:
            return engine::TypeOf<BaseGameProgress>();
        default:
            return engine::TypeOf<engine::Array<FuzzPoint>>();
    }
}

// Supplies the object list that references in the bytes resolve against. The objects are static,
// so each read in the process meets the same ones; the texture appears twice, giving two positions
// for one object.
BinaryObjectData WithTargets(engine::Array<uint8_t> bytes) {
    static engine::Ref<FuzzTexture> texture = engine::Object::Create<FuzzTexture>();
    static engine::Ref<FuzzMaterial> material = engine::Object::Create<FuzzMaterial>();
    BinaryObjectData data;
    data.data = std::move(bytes);
    data.targets = {texture, material, texture};
    return data;
}

// Lays a seed out as the harness takes it apart: the choice byte, then the encoded value.
void WriteSeed(const std::filesystem::path& folder, const std::string& name, uint8_t pick,
               const engine::Array<uint8_t>& bytes) {
    std::ofstream out(folder / name, std::ios::binary);
    out.put(static_cast<char>(pick));
    out.write(reinterpret_cast<const char*>(bytes.Data()), bytes.LengthOrZero());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without a first byte there is no type to pick.
    if (size == 0) return 0;
    const engine::Type& type = DeclaredType(data[0]);
    const BinaryObjectData input = WithTargets(engine::Array<uint8_t>(data + 1, data + size));
    // The type is known only at run time, so the value lives in a buffer made for that type.
    engine::SlotBuffer value(type);
    try {
        BinaryDeserializer::Instance().DeserializeInto(input, type, value.Get());
    } catch (const engine::Exception&) {
        return 0;  // damaged input is refused with an error: fine
    }
    // Only the written bytes are kept; the references are again resolved against the fixed list.
    const BinaryObjectData first =
        WithTargets(BinarySerializer::Instance().SerializeSlot(type, value.Get()).data);
    engine::SlotBuffer again(type);
    // Outside the try on purpose of the check: an exception here means the writer produced bytes
    // its own reader refuses, and it ends the run.
    BinaryDeserializer::Instance().DeserializeInto(first, type, again.Get());
    const BinaryObjectData second = BinarySerializer::Instance().SerializeSlot(type, again.Get());
    // Bytes are compared instead of values, so a NaN, which never equals itself, does not count as
    // a difference.
    if (!(first.data == second.data)) std::abort();
    return 0;
}

void FuzzWriteSeeds(const std::filesystem::path& folder) {
    auto leaf = std::make_shared<FuzzLeaf>();
    leaf->a = -7;
    leaf->s = "leaf";
    leaf->kids.Add(std::make_shared<FuzzLeaf>());
    leaf->map = {{"k", 1}, {"j", 2}};
    auto record = std::make_shared<FuzzRecord>();
    record->u8 = 200;
    record->flag = true;
    record->i16 = -300;
    record->u16 = 65535;
    record->i32 = -1;
    record->u32 = 4000000000u;
    // The 64-bit fields sit at their extremes, as u16 does at 65535; u32 is above the signed
    // 32-bit range.
    record->i64 = INT64_MIN;
    record->u64 = UINT64_MAX;
    record->f32 = 1.5f;
    record->f64 = -2.25;
    // The accented letter takes two bytes in UTF-8, so the byte length (6) differs from the
    // character count (5).
    record->text = "h\xC3\xA9llo";
    record->kind = FuzzKind::Third;
    record->bytes = {1, 2, 3};
    record->points = {FuzzPoint{1, 2}, FuzzPoint{3, 4}};
    record->names = {"a", "", "c"};
    // The same leaf is reachable here and through `leaf` below, and key 4 holds null, so the seed
    // has both a shared and an absent object.
    record->leaves = {{3, leaf}, {4, nullptr}};
    record->leaf = leaf;
    record->point = {9, -9};
    record->anything = engine::Any(3);
    record->progress = std::make_shared<BaseGameProgress>();
    record->progress->SetInt("i", -1);
    record->progress->SetLong("l", 5);
    record->progress->SetString("s", "ab");
    const BinaryObjectData full = BinaryObjectData::Of(record);
    WriteSeed(folder, "record_full", 0, full.data);
    WriteSeed(folder, "record_empty", 0, BinaryObjectData::Of(std::make_shared<FuzzRecord>()).data);
    WriteSeed(folder, "progress", 3, BinaryObjectData::Of(record->progress).data);
    engine::List<engine::Any> list = {engine::Any(1), engine::Any(std::string("x")), engine::Any()};
    WriteSeed(folder, "list_of_objects", 1, BinaryObjectData::Of(list).data);
    // Negative zero equals zero in a comparison but differs in its sign bit, which a byte
    // comparison notices.
    engine::Dictionary<std::string, float> map = {{"a", 1.0f}, {"b", -0.0f}};
    WriteSeed(folder, "float_map", 2, BinaryObjectData::Of(map).data);
    WriteSeed(folder, "points", 4, BinaryObjectData::Of(record->points).data);
}

REFLECT_DEFINE(FuzzPoint)
REFLECT_DEFINE(FuzzLeaf)
REFLECT_DEFINE(FuzzRecord)
