/*
 * Pins down the tagged binary format byte by byte and checks how its reader treats data that does
 * not fit the type asked for. A value is a tag followed by its content, and a record is a list of
 * named fields, so the reader can match fields by name and skip what it does not know. Small
 * helpers build such bytes by hand, while others pass values through the shared writer and reader
 * instances. Since those instances live on between tests, some checks also make sure that they are
 * clear again after a call, even a failed one.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "foundation/serialization/binary_object_data.h"

namespace format_test {

using Bytes = std::vector<uint8_t>;

struct FloatX {
    float x = 0;
    REFLECT_STRUCT(FloatX, x)
};

class AB {
public:
    int32_t a = 0;
    engine::List<std::string> b;
    REFLECT(AB, a, b)
};

class Inner {
public:
    int32_t value = 0;
    std::string label;
    REFLECT(Inner, value, label)
};

// Several shapes of one record, as it may have been written at different times.
class RecordV1 {
public:
    int32_t kept = 0;
    std::shared_ptr<Inner> removed;
    std::string alsoKept;
    REFLECT(RecordV1, kept, removed, alsoKept)
};

// The initial values differ from zero and empty, so a field that was missing in the data can be
// told from one that was read as a default.
class RecordV2 {
public:
    std::string alsoKept = "initial";
    float added = 4.5f;
    int32_t kept = 7;
    REFLECT(RecordV2, alsoKept, added, kept)
};

// One field for each kind of value, used for tag mismatches and round trips. Number and text start
// at values other than their type's default, which shows whether a mismatch overwrites them.
class Mixed {
public:
    engine::List<int32_t> list;
    int32_t number = 9;
    bool flag = false;
    int32_t integer = 0;
    engine::Array<uint8_t> bytes;
    engine::Dictionary<std::string, float> map;
    std::string text = "t";
    engine::Any anything;
    REFLECT(Mixed, list, number, flag, integer, bytes, map, text, anything)
};

// The virtual destructor makes the type polymorphic, which the dynamic cast in the declared-type
// test requires.
class Base {
public:
    int32_t baseValue = 0;
    virtual ~Base() = default;
    REFLECT(Base, baseValue)
};

class Derived : public Base {
public:
    int32_t derivedValue = 0;
    REFLECT_DERIVED(Derived, Base, derivedValue)
};

class Holder {
public:
    std::shared_ptr<Base> item;
    REFLECT(Holder, item)
};

// Two unrelated engine classes, so that a stored reference can turn out to be of the wrong one.
class Texture : public engine::Object {};
class Material : public engine::Object {};

class TwoTextures {
public:
    engine::Ref<Texture> first;
    engine::Ref<Texture> second;
    engine::Ref<Material> material;
    REFLECT(TwoTextures, first, second, material)
};

// A record that contains records of its own type, for building nesting of any depth.
class Node {
public:
    engine::List<std::shared_ptr<Node>> children;
    REFLECT(Node, children)
};

// Keeps the byte stream only; the side table of engine objects is dropped, so tests that need it
// work with the full data object.
Bytes ToBytes(const BinaryObjectData& data) { return Bytes(data.data.begin(), data.data.end()); }

template <class T>
Bytes Write(const T& value) {
    return ToBytes(BinarySerializer::Instance().Serialize(value));
}

// The side table stays unset, so a reference to an engine object in these bytes has nothing to
// point to.
BinaryObjectData Data(const Bytes& bytes) {
    BinaryObjectData data;
    data.data = engine::Array<uint8_t>(bytes.begin(), bytes.end());
    return data;
}

template <class T>
T Read(const Bytes& bytes) {
    return BinaryDeserializer::Instance().Deserialize<T>(Data(bytes));
}

// Builds a record from finished fields: tag 20 (0x14), the field count, then the fields in the
// given order. The count goes into one byte without 7-bit encoding, so it has to stay below 128.
Bytes Record(std::initializer_list<Bytes> fields) {
    Bytes out{20, static_cast<uint8_t>(fields.size())};
    for (const auto& f : fields) out.insert(out.end(), f.begin(), f.end());
    return out;
}

// A field has no tag before its name, only the length. Field("kept", {3, 1, 0, 0, 0}) gives 4, the
// four letters, tag 3 and the integer 1 with its low byte first. The length is a single byte too,
// so names must be shorter than 128 bytes.
Bytes Field(const std::string& name, const Bytes& value) {
    Bytes out{static_cast<uint8_t>(name.size())};
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

TEST(TaggedFormat, WritesTheDocumentedBytes) {
    auto ab = std::make_shared<AB>();
    ab->a = 5;
    ab->b.Add("x");
    // In the float record, 0x14 0x01 opens a record with one field, 0x01 0x78 is the name x, and
    // 0x05 marks a float whose four bytes are 1.0 with the low byte first. List elements carry a
    // tag each, so a byte array takes two bytes per element. Bool and byte share the tag 1. A
    // value declared as Any is written as a record without fields, so the 5 is not kept.
    const struct {
        const char* what;
        Bytes written;
        Bytes expected;
    } cases[] = {
        {"int 0", Write(int32_t{0}), {3, 0, 0, 0, 0}},
        {"empty string", Write(std::string()), {0x0A, 0x00}},
        {"absent string",
         ToBytes(
             BinarySerializer::Instance().Serialize(engine::TypeOf<std::string>(), engine::Any())),
         {0x00}},
        {"two-byte character", Write(std::string("\xC3\xA9")), {0x0A, 0x02, 0xC3, 0xA9}},
        {"float field x",
         Write(FloatX{1.0f}),
         {0x14, 0x01, 0x01, 0x78, 0x05, 0x00, 0x00, 0x80, 0x3F}},
        {"record a, b",
         Write(ab),
         {0x14, 0x02, 0x01, 0x61, 0x03, 0x05, 0x00, 0x00, 0x00, 0x01, 0x62, 0x0F, 0x01, 0x0A, 0x01,
          0x78}},
        {"bool true", Write(true), {0x01, 0x01}},
        {"byte array", Write(engine::Array<uint8_t>{7, 200}), {0x0F, 0x02, 0x01, 0x07, 0x01, 0xC8}},
        {"absent list", Write(engine::List<int32_t>(nullptr)), {0x00}},
        {"absent record", Write(std::shared_ptr<AB>()), {0x00}},
        {"root object", Write(engine::Any(5)), {0x14, 0x00}},
        {"int16", Write(int16_t{-2}), {0x02, 0xFE, 0xFF}},
        {"int64", Write(int64_t{1}), {0x04, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"double 1", Write(1.0), {0x06, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"dictionary",
         Write(engine::Dictionary<std::string, uint8_t>{{"k", 3}}),
         {0x16, 0x01, 0x0A, 0x01, 0x6B, 0x01, 0x03}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.written, c.expected) << c.what;
}

TEST(TaggedFormat, SevenBitNumbers) {
    // Each byte holds seven bits, lowest first, and its top bit says that more follow. For 300 the
    // low seven bits are 0x2C, written as 0xAC, and the rest is 2. The value -1 is taken as 32
    // unsigned bits: four full groups and the last four bits as 0x0F.
    const struct {
        int32_t value;
        Bytes bytes;
    } cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x80, 0x01}},
        {300, {0xAC, 0x02}},
        {-1, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
    };
    auto& writer = BinarySerializer::Instance();
    for (const auto& c : cases) {
        writer.Write7BitEncodedInt(c.value);
        // Taking the bytes also resets the writer, so the next case starts at an empty buffer.
        EXPECT_EQ(ToBytes(writer.PostSerialize()), c.bytes) << c.value;
        // As the count of a byte list, followed by that many bytes.
        Bytes list{0x0F};
        list.insert(list.end(), c.bytes.begin(), c.bytes.end());
        // A negative number is not a usable count, so -1 is checked on the writing side only.
        if (c.value >= 0 && c.value < 400) {
            // Each element is the tag 1 and a zero byte.
            for (int i = 0; i < c.value; ++i) list.insert(list.end(), {0x01, 0x00});
            EXPECT_EQ(Read<engine::Array<uint8_t>>(list).Length(), c.value);
        }
    }
    try {
        // Five groups already cover 32 bits. The fifth byte here still announces another one,
        // which the reader refuses.
        Read<engine::List<uint8_t>>({0x0F, 0x80, 0x80, 0x80, 0x80, 0x80});
        FAIL() << "no error";
    } catch (const engine::FormatException& e) {
        EXPECT_STREQ(e.what(), "Bad 7 bit encoded int.");
    }
}

TEST(TaggedFormat, ConvertsNumbersByTheDeclaredType) {
    // Builds a float value by hand: tag 5 and the four bytes of its bit pattern, low byte first.
    auto bits = [](float f) {
        const uint32_t v = std::bit_cast<uint32_t>(f);
        return Bytes{0x05, uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    };
    EXPECT_FALSE(Read<bool>({0x03, 0x00, 0x01, 0x00, 0x00}));  // 256: low 8 bits zero
    EXPECT_TRUE(Read<bool>({0x03, 0x01, 0x01, 0x00, 0x00}));
    // Fractions are cut toward zero, so -2.7 gives -2 and not -3, and not-a-number gives 0.
    EXPECT_EQ(Read<int32_t>(bits(2.7f)), 2);
    EXPECT_EQ(Read<int32_t>(bits(-2.7f)), -2);
    EXPECT_EQ(Read<int32_t>(bits(NAN)), 0);
    // The tag does not record signedness, so 16 set bits are extended with their sign when an int
    // is asked for.
    EXPECT_EQ(Read<int32_t>({0x02, 0xFF, 0xFF}), -1);  // a ushort 65535
    // Narrowing keeps the low bits: 0x1234 becomes 0x34, and the long -1 below becomes 0xFFFF.
    EXPECT_EQ(Read<uint8_t>({0x03, 0x34, 0x12, 0, 0}), 0x34);
    EXPECT_EQ(Read<uint16_t>({0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0xFFFF);
    EXPECT_EQ(Read<float>({0x03, 0x03, 0, 0, 0}), 3.0f);
    EXPECT_EQ(Read<double>(bits(0.5f)), 0.5);
    // Text and numbers are not converted into each other; the declared type's default comes back
    // instead of an error.
    EXPECT_EQ(Read<std::string>({0x03, 1, 0, 0, 0}), "");
    EXPECT_EQ(Read<int32_t>({0x0A, 0x01, 0x78}), 0);
    EXPECT_EQ(Read<int32_t>({0x09}), 0);  // a tag outside the table
}

TEST(TaggedFormat, BitPatternsPassThroughUnchanged) {
    // The first three are not-a-number patterns with extra bits set, the last is negative zero.
    // The checks compare bits, because not-a-number never equals itself and negative zero equals
    // positive zero.
    const uint32_t floats[] = {0x7FA00001u, 0xFFC12345u, 0x7F800001u, 0x80000000u};
    for (uint32_t pattern : floats) {
        const float f = std::bit_cast<float>(pattern);
        EXPECT_EQ(std::bit_cast<uint32_t>(Read<float>(Write(f))), pattern) << std::hex << pattern;
    }
    const uint64_t doubles[] = {0x7FF0000000000001ull, 0xFFF8DEADBEEF0001ull};
    for (uint64_t pattern : doubles) {
        const double d = std::bit_cast<double>(pattern);
        EXPECT_EQ(std::bit_cast<uint64_t>(Read<double>(Write(d))), pattern);
    }
    const int64_t ints[] = {INT64_MIN, -1, INT64_MAX};
    for (int64_t v : ints) EXPECT_EQ(Read<int64_t>(Write(v)), v);
}

TEST(TaggedFormat, ToleratesAddedRemovedAndReorderedFields) {
    auto v1 = std::make_shared<RecordV1>();
    v1->kept = 3;
    v1->removed = std::make_shared<Inner>();
    v1->removed->label = "nested";
    v1->alsoKept = "yes";
    // Fields are matched by name, so their order does not matter. The nested record has no
    // counterpart in the new type, yet the reader has to step over all of it to reach the next
    // field.
    const auto v2 = Read<std::shared_ptr<RecordV2>>(Write(v1));
    ASSERT_TRUE(v2);
    EXPECT_EQ(v2->kept, 3);
    EXPECT_EQ(v2->alsoKept, "yes");
    EXPECT_EQ(v2->added, 4.5f);  // not in the record: the constructor's value

    // Back the other way, and a record that names a field twice: the later value wins.
    const auto back = Read<std::shared_ptr<RecordV1>>(Write(v2));
    EXPECT_EQ(back->kept, 3);
    // The newer shape wrote no such field, so the pointer keeps its initial null.
    EXPECT_EQ(back->removed, nullptr);
    const auto twice = Read<std::shared_ptr<RecordV2>>(
        Record({Field("kept", {3, 1, 0, 0, 0}), Field("kept", {3, 2, 0, 0, 0})}));
    EXPECT_EQ(twice->kept, 2);
}

TEST(TaggedFormat, MismatchedTagsAreConsumedAndGiveDefaults) {
    // Each value has to be consumed to its end even when its tag does not fit; otherwise the next
    // field's name would be read from the middle of it. The last field proves the position is
    // still right, because its text arrives intact.
    const Bytes bytes = Record({
        Field("list", {0x16, 0x01, 0x0A, 0x01, 0x6B, 0x03, 1, 0, 0, 0}),  // a dictionary
        Field("number", {0x0F, 0x02, 0x03, 1, 0, 0, 0, 0x0A, 0x00}),      // a list
        Field("flag", {0x14, 0x01, 0x01, 0x7A, 0x01, 0x01}),              // a record
        Field("integer", {0x15, 0x00}),                                   // an engine object
        Field("bytes", {0x0A, 0x01, 0x41}),                               // a string
        Field("map", {0x0F, 0x00}),                                       // a list
        Field("text", {0x00}),                                            // absent
        Field("anything", {0x0A, 0x01, 0x41}),                            // a string
    });
    auto mixed = std::make_shared<Mixed>();
    mixed->list.Add(1);
    const auto read = Read<std::shared_ptr<Mixed>>(bytes);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->list.IsNull());
    // The constructor set 9. A field that is present with an unsuitable tag is overwritten with
    // the type's default, unlike a field missing from the data, which keeps its initial value.
    EXPECT_EQ(read->number, 0);
    EXPECT_FALSE(read->flag);
    EXPECT_EQ(read->integer, 0);
    EXPECT_TRUE(read->bytes.IsNull());
    EXPECT_TRUE(read->map.IsNull());
    EXPECT_EQ(read->text, "");  // an absent string reads as the empty string
    // A field declared as Any takes its type from the tag, so the string is read as a string.
    EXPECT_EQ(read->anything.Get<std::string>(), "A");
}

TEST(TaggedFormat, RoundTripsContainersAndValues) {
    auto mixed = std::make_shared<Mixed>();
    mixed->list = {1, 2, 3};
    mixed->number = -5;
    mixed->flag = true;
    mixed->bytes = {0, 255};
    mixed->map = {{"b", 1.5f}, {"a", -0.0f}};
    mixed->text = "h\xC3\xA9llo";
    const auto read = Read<std::shared_ptr<Mixed>>(Write(mixed));
    EXPECT_EQ(read->list, mixed->list);
    EXPECT_EQ(read->number, -5);
    EXPECT_TRUE(read->flag);
    EXPECT_EQ(read->bytes, mixed->bytes);
    EXPECT_EQ(read->map, mixed->map);
    EXPECT_EQ(read->map.begin()->key, "b");  // enumeration order is kept
    EXPECT_EQ(read->text, mixed->text);
    EXPECT_TRUE(read->anything.IsNone());
}

TEST(TaggedFormat, ValuesAreWrittenByTheirDeclaredType) {
    auto holder = std::make_shared<Holder>();
    auto derived = std::make_shared<Derived>();
    derived->baseValue = 1;
    derived->derivedValue = 2;
    // The pointer is declared with the base type, so only the base's fields are written and
    // derivedValue is lost. The data holds no class name either, which is why loading creates a
    // plain Base.
    holder->item = derived;
    const Bytes bytes = Write(holder);
    EXPECT_EQ(bytes, Record({Field("item", Record({Field("baseValue", {3, 1, 0, 0, 0})}))}));
    const auto read = Read<std::shared_ptr<Holder>>(bytes);
    ASSERT_TRUE(read->item);
    EXPECT_EQ(read->item->baseValue, 1);
    EXPECT_EQ(std::dynamic_pointer_cast<Derived>(read->item), nullptr);
}

TEST(TaggedFormat, EngineObjectsGoToTheSideTable) {
    auto texture = engine::Object::Create<Texture>();
    auto material = engine::Object::Create<Material>();
    auto two = std::make_shared<TwoTextures>();
    two->first = texture;
    two->second = texture;
    const BinaryObjectData data = BinarySerializer::Instance().Serialize(two);
    // Equal references are not merged: the same texture takes two entries, and the fields store
    // their indexes 0 and 1. The null material is written as absent and takes no entry.
    ASSERT_EQ(data.targets.Length(), 2);
    EXPECT_EQ(data.targets[0], data.targets[1]);
    EXPECT_EQ(ToBytes(data), Record({Field("first", {0x15, 0x00}), Field("second", {0x15, 0x01}),
                                     Field("material", {0x00})}));

    // A side-table entry of another class reads as none in a field, and is an invalid cast
    // when asked for directly.
    BinaryObjectData swapped = data;
    // The bytes still refer to entry 1, but it now holds a material where the field expects a
    // texture.
    swapped.targets[1] = material;
    const auto read = swapped.GetObject<std::shared_ptr<TwoTextures>>();
    EXPECT_EQ(read->first, texture);
    EXPECT_EQ(read->second, nullptr);
    const BinaryObjectData single =
        BinarySerializer::Instance().Serialize(engine::Ref<Texture>(texture));
    EXPECT_EQ(single.GetObject<engine::Ref<Texture>>(), texture);
    EXPECT_THROW(single.GetObject<engine::Ref<Material>>(), engine::InvalidCastException);

    // A destroyed engine object is written as absent.
    engine::Object::DestroyImmediate(texture);
    EXPECT_EQ(ToBytes(BinarySerializer::Instance().Serialize(engine::Ref<Texture>(texture))),
              Bytes{0});
    // These tests have no fixture that clears up, so the objects created here are removed by hand.
    engine::Object::DestroyAll();
}

TEST(TaggedFormat, WriterBufferGrowsToNPlusTwiceTheLength) {
    auto& writer = BinarySerializer::Instance();
    writer.PostSerialize();
    // The writer is shared and its buffer may have grown in an earlier test, so the test measures
    // the length instead of assuming one.
    const size_t start = writer.BufferLength();
    ASSERT_GE(start, 1024u);
    // Ten bytes more than the whole buffer, so the text cannot fit wherever it starts. With a
    // start length of 1024 the text has 1034 bytes, and the buffer grows to 1034 + 2048 = 3082.
    const std::string big(start + 10, 'z');
    const auto data = writer.Serialize(big);
    // Tag and a 2-byte length fit; the string's bytes do not: n + 2L.
    EXPECT_EQ(writer.BufferLength(), big.size() + 2 * start);
    // The result holds only the bytes written, not the grown buffer: the tag, two length bytes and
    // the text. Two length bytes suffice for texts of up to 16383 bytes.
    EXPECT_EQ(data.data.Length(), static_cast<int32_t>(big.size() + 3));
    EXPECT_EQ(writer.Position(), 0);
    EXPECT_EQ(BinaryObjectData::Of(std::string("y")).data.Length(), 3);
}

TEST(TaggedFormat, DamagedInputFailsCleanly) {
    const Bytes good = Write(std::make_shared<Mixed>());
    const engine::Type& mixed = engine::TypeOf<Mixed>();
    const engine::Type& map = engine::TypeOf<engine::Dictionary<std::string, float>>();
    // Each entry is damaged in one way and read as the type beside it. The negative count is -1 in
    // 7-bit form, and the count past the end is 268435455 with no element following. A repeated
    // dictionary key is an error, whereas a repeated field name in a record just lets the later
    // value win.
    const struct {
        const char* what;
        const engine::Type& type;
        Bytes bytes;
    } cases[] = {
        {"empty", mixed, {}},
        {"string longer than the data", mixed, {0x0A, 0x7F, 0x41}},
        {"negative list count", mixed, {0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
        {"list count past the end", mixed, {0x0F, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"dictionary count past the end", mixed, {0x16, 0x03, 0x00, 0x00, 0x00, 0x00}},
        {"truncated int", mixed, {0x03, 0x01}},
        {"record cut short", mixed, Bytes(good.begin(), good.begin() + 12)},
        {"field name past the end", mixed, {0x14, 0x01, 0x20, 0x61}},
        {"engine object without side table", engine::TypeOf<TwoTextures>(),
         Record({Field("first", {0x15, 0x00})})},
        {"absent dictionary key", map, {0x16, 0x01, 0x00, 0x05, 0, 0, 0, 0}},
        {"duplicate dictionary key",
         map,
         {0x16, 0x02, 0x0A, 0x00, 0x05, 0, 0, 0, 0, 0x0A, 0x00, 0x05, 0, 0, 0, 0}},
        {"record of a string", engine::TypeOf<std::string>(), {0x14, 0x00}},
        {"record of an interface",
         engine::TypeOf<BinarySerializationBase::ISurrogate>(),
         {0x14, 0x00}},
    };
    for (const auto& c : cases) {
        EXPECT_ANY_THROW(BinaryDeserializer::Instance().Deserialize(Data(c.bytes), c.type))
            << c.what;
    }
    // Errors of the documented kinds.
    EXPECT_THROW(Read<int32_t>({0x03, 0x01}), engine::IndexOutOfRangeException);
    EXPECT_THROW(Read<std::string>({0x0A, 0x7F, 0x41}), engine::FormatException);
    // The reader is clear afterwards: a good read works.
    EXPECT_EQ(Read<std::shared_ptr<Mixed>>(good)->number, 9);
}

TEST(TaggedFormat, AWholeValueLeavesNoBytesBehind) {
    const Bytes good = Write(std::make_shared<Mixed>());
    Bytes stray = good;
    stray.push_back(0x00);
    const engine::Type& mixed = engine::TypeOf<Mixed>();
    // The plain read ignores what follows the first value, while the whole read demands that
    // nothing is left. In the zeros case the first byte is a complete none value and two bytes
    // remain. An unknown tag is refused by the whole read even though no byte follows it.
    const struct {
        const char* what;
        Bytes bytes;
        bool whole;
    } cases[] = {
        {"a record", good, true},
        {"the none value", {0x00}, true},
        {"zeros", {0x00, 0x00, 0x00}, false},
        {"a tag outside the table", {0xFF}, false},
        {"a record and a byte more", stray, false},
    };
    auto& reader = BinaryDeserializer::Instance();
    for (const auto& c : cases) {
        EXPECT_NO_THROW(reader.Deserialize(Data(c.bytes), mixed)) << c.what << ": the lenient read";
        if (c.whole) {
            EXPECT_NO_THROW(reader.DeserializeWhole(Data(c.bytes), mixed)) << c.what;
        } else {
            EXPECT_THROW(reader.DeserializeWhole(Data(c.bytes), mixed), engine::FormatException)
                << c.what;
        }
    }
}

TEST(TaggedFormat, NestingIsBounded) {
    // Deeply nested lists, known and unknown to the type read: both fail as format errors.
    Bytes deep;
    // Each pair opens a list with one element, which is again a list. A reader that followed them
    // all by recursion could run out of stack, so it has to stop at a fixed depth.
    for (int i = 0; i < 100000; ++i) deep.insert(deep.end(), {0x0F, 0x01});
    deep.push_back(0x00);
    // Here the nesting sits in a field the type does not have, so the code that skips values needs
    // the limit as well as the code that reads them.
    EXPECT_THROW(Read<std::shared_ptr<Node>>(Record({Field("unknown", deep)})),
                 engine::FormatException);
    Bytes nodes;
    // Each round opens a node record whose children list holds one more node, so this time the
    // depth is met while reading known fields.
    for (int i = 0; i < 100000; ++i)
        nodes.insert(nodes.end(),
                     {0x14, 0x01, 0x08, 'c', 'h', 'i', 'l', 'd', 'r', 'e', 'n', 0x0F, 0x01});
    EXPECT_THROW(Read<std::shared_ptr<Node>>(nodes), engine::FormatException);

    // The writer refuses what the reader would refuse, and is clear afterwards.
    auto root = std::make_shared<Node>();
    auto node = root;
    // A chain of 200 nodes is past the limit and the chain of 60 further down is within it.
    for (int i = 0; i < 200; ++i) {
        auto child = std::make_shared<Node>();
        node->children.Add(child);
        node = child;
    }
    EXPECT_THROW(BinarySerializer::Instance().Serialize(root), engine::InvalidOperationException);
    // The failure came in the middle of writing, so the position has to be put back; otherwise the
    // next value would start behind leftover bytes.
    EXPECT_EQ(BinarySerializer::Instance().Position(), 0);
    // A value that contains itself fails the same way.
    auto loop = std::make_shared<Node>();
    loop->children.Add(loop);
    EXPECT_THROW(BinarySerializer::Instance().Serialize(loop), engine::InvalidOperationException);
    // The node owns itself through its list and would never be freed, so the test breaks the
    // circle by hand.
    loop->children.Clear();
    // Nesting inside the bound round-trips.
    auto shallow = std::make_shared<Node>();
    node = shallow;
    for (int i = 0; i < 60; ++i) {
        auto child = std::make_shared<Node>();
        node->children.Add(child);
        node = child;
    }
    // Nodes have no comparison of their own, so the test compares the bytes of the original with
    // those of the loaded copy.
    EXPECT_EQ(Write(Read<std::shared_ptr<Node>>(Write(shallow))), Write(shallow));
}

struct Shapes {
    engine::Vector3 position;
    engine::Vector2Int cell;
    engine::Color32 tint;
    engine::Quaternion rotation;
    engine::Matrix4x4 matrix;
    engine::Pose pose;
    engine::GradientColorKey colorKey;
    engine::GradientAlphaKey alphaKey;
    REFLECT_STRUCT(Shapes, position, cell, tint, rotation, matrix, pose, colorKey, alphaKey)
};

// Lists the names in the order in which fields are written. The stored fields come as a pointer
// that is followed unchecked, so pass only types that have them.
std::vector<std::string> StoredNames(const engine::Type& type) {
    std::vector<std::string> names;
    for (const auto& f : *type.StoredFields()) names.push_back(f.field->Name());
    return names;
}

TEST(TaggedFormat, EngineValueTypesHaveTheirStoredFields) {
    using V = std::vector<std::string>;
    EXPECT_EQ(StoredNames(engine::TypeOf<engine::Vector2>()), (V{"x", "y"}));
    EXPECT_EQ(StoredNames(engine::TypeOf<engine::Vector4>()), (V{"x", "y", "z", "w"}));
    EXPECT_EQ(StoredNames(engine::TypeOf<engine::Quaternion>()), (V{"x", "y", "z", "w"}));
    // The matrix is stored column by column: the first digit, the row, changes fastest.
    EXPECT_EQ(StoredNames(engine::TypeOf<engine::Matrix4x4>()),
              (V{"m00", "m10", "m20", "m30", "m01", "m11", "m21", "m31", "m02", "m12", "m22", "m32",
                 "m03", "m13", "m23", "m33"}));
    EXPECT_EQ(StoredNames(engine::TypeOf<engine::Color>()), (V{"r", "g", "b", "a"}));
    EXPECT_EQ(StoredNames(engine::TypeOf<engine::GradientColorKey>()), (V{"color", "time"}));
    EXPECT_EQ(StoredNames(engine::TypeOf<engine::GradientAlphaKey>()), (V{"alpha", "time"}));
    EXPECT_EQ(StoredNames(engine::TypeOf<engine::Pose>()), (V{"position", "rotation"}));
    EXPECT_EQ(StoredNames(engine::TypeOf<engine::Rect>()), (V{"x", "y", "width", "height"}));
    // The type does have its fields in reflection, as the next check shows, but none of them
    // counts as stored. Integer vectors are therefore written as a record without fields.
    EXPECT_TRUE(StoredNames(engine::TypeOf<engine::Vector3Int>()).empty());
    EXPECT_NE(engine::TypeOf<engine::Vector3Int>().FindField("z"), nullptr);

    // Each component is a named float field, so a vector of three floats takes 23 bytes instead of
    // 12.
    EXPECT_EQ(Write(engine::Vector3{1.0f, 0.0f, 0.0f}),
              (Bytes{0x14, 0x03, 0x01, 'x', 0x05, 0,   0,    0x80, 0x3F, 0x01, 'y', 0x05,
                     0,    0,    0,    0,   0x01, 'z', 0x05, 0,    0,    0,    0}));
    EXPECT_EQ(Write(engine::Vector2Int{3, 4}), (Bytes{0x14, 0x00}));
    // The colour's channels are single bytes with the tag 1, not floats.
    EXPECT_EQ(Write(engine::Color32{1, 2, 3, 4}),
              (Bytes{0x14, 0x04, 0x01, 'r', 0x01, 1, 0x01, 'g', 0x01, 2, 0x01, 'b', 0x01, 3, 0x01,
                     'a', 0x01, 4}));

    Shapes shapes;
    shapes.position = {1, 2, 3};
    shapes.cell = {5, 6};
    shapes.tint = {9, 8, 7, 6};
    shapes.rotation = {0, 0, 0, 1};
    shapes.matrix.m32 = 7;
    shapes.pose.position = {4, 4, 4};
    shapes.colorKey.color = {0.5f, 0, 0, 1};
    shapes.alphaKey.time = 0.25f;
    // The values set above differ from zero, so a component lost on the way would show up in the
    // checks.
    const Shapes read = Read<Shapes>(Write(shapes));
    EXPECT_EQ(read.position, shapes.position);
    EXPECT_EQ(read.cell, engine::Vector2Int());  // the integer vectors read back as zero
    EXPECT_EQ(read.tint.b, 7);
    EXPECT_EQ(read.rotation.w, 1.0f);
    EXPECT_EQ(read.matrix.m32, 7.0f);
    EXPECT_EQ(read.pose.position, shapes.pose.position);
    EXPECT_EQ(read.colorKey.color.r, 0.5f);
    EXPECT_EQ(read.alphaKey.time, 0.25f);
}

}  // namespace format_test

// Each type above that declares its fields with a REFLECT macro has its matching entry here,
// outside the namespace and by its full name. A new record type for these tests needs both parts.
REFLECT_DEFINE(format_test::FloatX)
REFLECT_DEFINE(format_test::AB)
REFLECT_DEFINE(format_test::Inner)
REFLECT_DEFINE(format_test::RecordV1)
REFLECT_DEFINE(format_test::RecordV2)
REFLECT_DEFINE(format_test::Mixed)
REFLECT_DEFINE(format_test::Base)
REFLECT_DEFINE(format_test::Derived)
REFLECT_DEFINE(format_test::Holder)
REFLECT_DEFINE(format_test::TwoTextures)
REFLECT_DEFINE(format_test::Node)
REFLECT_DEFINE(format_test::Shapes)
