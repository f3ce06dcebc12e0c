/*
 * Declares a small family of reflected types and checks what the type registry reports about them:
 * kind, name, stored fields, member addresses, casts, creation and copying. The types differ in
 * the shapes that matter to the registry, such as a three-level class chain, a template, a value
 * type, an interface and a class with a virtual base. Registration macros inside the types
 * describe their fields, and the define macros complete them. The field defaults are mostly
 * distinct numbers, so a read from a wrong address shows up as a wrong value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reflect/reflect.h"

namespace reflect_test {

// The values have gaps, so looking up the name for 7 works only by value and not by position.
enum class Mood { Calm = 1, Angry = 7 };
REFLECT_ENUM(Mood, Calm, Angry)

class Root {
public:
    int32_t rootPublic = 1;
    virtual ~Root() = default;

protected:
    // Stored although it is not public, because of its mark. Being protected, it is listed
    // together with a derived class's own marked fields, ahead of the private ones of the bases.
    int32_t _rootProtected = 2;

private:
    int32_t _rootPrivate = 3;
    // Registered but not marked for storing: FindField returns it and it can be read and written,
    // yet it is absent from StoredFields.
    int32_t _rootHidden = 4;
    REFLECT(Root, rootPublic, SERIALIZED_PROTECTED(_rootProtected), SERIALIZED(_rootPrivate),
            PRIVATE(_rootHidden))
};

class Middle : public Root {
public:
    std::string middlePublic = "m";
    // Left out of the stored fields despite being public, and therefore also left alone by
    // CopyFields.
    float skipped = 0;

private:
    int32_t _middlePrivate = 5;
    REFLECT_DERIVED(Middle, Root, middlePublic, NONSERIALIZED(skipped), SERIALIZED(_middlePrivate))
};

class Leaf : public Middle {
public:
    // Nested in the class, but its registered name is plain "Kind" without the outer type.
    enum class Kind { A, B };
    Kind kind = Kind::B;
    // Holds its own type, so a deep copy has to recurse, and it may contain null entries.
    engine::List<std::shared_ptr<Leaf>> children;
    Mood mood = Mood::Calm;

private:
    int32_t _leafPrivate = 6;
    REFLECT_MEMBER_ENUM(Kind, A, B)
    REFLECT_DERIVED(Leaf, Middle, kind, children, mood, SERIALIZED(_leafPrivate))
};

// Each instantiation is a type of its own, with the argument's registered name inside its name, as
// in "Box<int>".
template <class T>
class Box {
public:
    T value{};
    REFLECT(Box, value)
};
REFLECT_DEFINE_TEMPLATE((class T), Box<T>)

struct Point {
    int32_t x = 0, y = 0;
    REFLECT_STRUCT(Point, x, y)
};

// Has no registration block. TypeOf still accepts it, but its stored fields are null and it does
// not count as serializable.
class Unregistered {
public:
    int32_t a = 0;
};

// Abstract and without a block; the registry reports it as an interface and refuses to create an
// instance.
class IThing {
public:
    virtual ~IThing() = default;
    virtual void Do() = 0;
};

// Deriving from engine::Object changes its kind from Class to EngineObject, and instances are made
// through Object::Create.
class Asset : public engine::Object {
public:
    int32_t level = 0;
    REFLECT_DERIVED(Asset, engine::Object, level)
};

// A second, virtual base line, so that the fields sit behind two bases.
class IMarker {
public:
    virtual ~IMarker() = default;
};
// Virtual inheritance means the position of IMarker is known only at run time, so a cast to it
// cannot use a fixed offset.
class IVirtualMarker : public virtual IMarker {};

// Registers Middle as its base and does not mention the marker line, which the registry therefore
// does not know.
class Mixed : public Middle, public IVirtualMarker {
public:
    int32_t mixed = 9;
    double extra = 0.5;
    REFLECT_DERIVED(Mixed, Middle, mixed, extra)
};

// A value type whose stored form names an inherited field differently.
struct Renamed : Root {
    // Derives from Root in C++ but registers no base, so only the two fields listed here are
    // stored. The inherited ones left out do not appear.
    REFLECT_STRUCT(Renamed, SERIALIZED_PROTECTED_AS(_rootProtected, m_Stored), rootPublic)
};

// Requires a type with stored fields: StoredFields is dereferenced unchecked and is null for types
// such as Unregistered.
std::vector<std::string> StoredNames(const engine::Type& type) {
    std::vector<std::string> names;
    for (const auto& f : *type.StoredFields()) names.push_back(f.field->Name());
    return names;
}

}  // namespace reflect_test

using namespace reflect_test;
using engine::TypeKind;
using engine::TypeOf;

TEST(TypeRegistry, KindsOfDeclaredTypes) {
    const struct {
        const engine::Type& type;
        TypeKind kind;
        // Null skips the name check and compares the kind alone.
        const char* name;
    } cases[] = {
        {TypeOf<uint8_t>(), TypeKind::Byte, "byte"},
        {TypeOf<bool>(), TypeKind::Bool, "bool"},
        {TypeOf<int16_t>(), TypeKind::Int16, "short"},
        {TypeOf<uint16_t>(), TypeKind::UInt16, "ushort"},
        {TypeOf<int32_t>(), TypeKind::Int32, "int"},
        {TypeOf<uint32_t>(), TypeKind::UInt32, "uint"},
        {TypeOf<int64_t>(), TypeKind::Int64, "long"},
        {TypeOf<uint64_t>(), TypeKind::UInt64, "ulong"},
        {TypeOf<float>(), TypeKind::Float, "float"},
        {TypeOf<double>(), TypeKind::Double, "double"},
        {TypeOf<std::string>(), TypeKind::String, "string"},
        {TypeOf<Mood>(), TypeKind::Enum, "Mood"},
        {TypeOf<Leaf::Kind>(), TypeKind::Enum, "Kind"},
        {TypeOf<engine::Any>(), TypeKind::RootObject, "object"},
        {TypeOf<engine::Array<int32_t>>(), TypeKind::Array, "int[]"},
        {TypeOf<engine::List<std::string>>(), TypeKind::List, "List<string>"},
        {TypeOf<engine::Dictionary<std::string, float>>(), TypeKind::Dictionary,
         "Dictionary<string,float>"},
        {TypeOf<Leaf>(), TypeKind::Class, "Leaf"},
        {TypeOf<Point>(), TypeKind::Struct, "Point"},
        {TypeOf<Box<int32_t>>(), TypeKind::Class, "Box<int>"},
        {TypeOf<Box<Point>>(), TypeKind::Class, "Box<Point>"},
        {TypeOf<IThing>(), TypeKind::Interface, nullptr},
        {TypeOf<engine::Ref<IThing>>(), TypeKind::Interface, nullptr},
        {TypeOf<Asset>(), TypeKind::EngineObject, "Asset"},
        {TypeOf<engine::Object>(), TypeKind::EngineObject, "Object"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.type.Kind(), c.kind) << c.type.Name();
        if (c.name) {
            EXPECT_EQ(c.type.Name(), c.name);
        }
    }
    // The slot form and the bare type are one declared type.
    EXPECT_EQ(&TypeOf<std::shared_ptr<Leaf>>(), &TypeOf<Leaf>());
    // An engine reference is likewise stripped down to the type it refers to. Comparing addresses
    // shows that there is one Type object per declared type.
    EXPECT_EQ(&TypeOf<engine::Ref<Asset>>(), &TypeOf<Asset>());
    using StringToFloat = engine::Dictionary<std::string, float>;
    // Element types are reported in their bare form as well: a list of shared pointers to Leaf has
    // the element type Leaf.
    EXPECT_EQ(TypeOf<engine::List<std::shared_ptr<Leaf>>>().ElementType(), &TypeOf<Leaf>());
    EXPECT_EQ(TypeOf<StringToFloat>().KeyType(), &TypeOf<std::string>());
    EXPECT_EQ(TypeOf<engine::Array<int32_t>>().Rank(), 1);
}

TEST(TypeRegistry, StoredFieldsFollowTheDiscoveryOrder) {
    // Non-public marked fields level by level (own, then inherited protected), then public
    // fields of the type and of each base; hidden and non-serialized fields never.
    EXPECT_EQ(StoredNames(TypeOf<Leaf>()),
              (std::vector<std::string>{"_leafPrivate", "_rootProtected", "_middlePrivate",
                                        "_rootPrivate", "kind", "children", "mood", "middlePublic",
                                        "rootPublic"}));
    EXPECT_EQ(StoredNames(TypeOf<Root>()),
              (std::vector<std::string>{"_rootProtected", "_rootPrivate", "rootPublic"}));
    // Null means the type has no field description at all, whereas Any below has one that is
    // empty.
    EXPECT_EQ(TypeOf<Unregistered>().StoredFields(), nullptr);
    EXPECT_FALSE(TypeOf<Unregistered>().IsSerializable());
    EXPECT_EQ(TypeOf<IThing>().StoredFields(), nullptr);
    EXPECT_TRUE(TypeOf<engine::Any>().StoredFields()->empty());
    // Four non-public fields take indexes 0 to 3, kind is 4 and children 5, so mood comes at 6.
    EXPECT_EQ(TypeOf<Leaf>().StoredFieldIndex("mood"), 6);
    EXPECT_EQ(TypeOf<Leaf>().StoredFieldIndex("skipped"), -1);
}

TEST(TypeRegistry, AFieldMayBeStoredUnderAnotherName) {
    EXPECT_EQ(StoredNames(TypeOf<Renamed>()), (std::vector<std::string>{"m_Stored", "rootPublic"}));
    Renamed renamed;
    const engine::Field* field = TypeOf<Renamed>().FindField("m_Stored");
    ASSERT_NE(field, nullptr);
    // The address of the Renamed object itself is passed, since the field is declared at that
    // level; 2 is the default set in Root.
    EXPECT_EQ(field->Get<int32_t>(&renamed), 2);
    // The stored name replaces the C++ name for lookup and is not an alias beside it.
    EXPECT_EQ(TypeOf<Renamed>().FindField("_rootProtected"), nullptr);
}

TEST(TypeRegistry, FieldsGiveTypedAccessThroughTheBaseChain) {
    Leaf leaf;
    const engine::Field* hidden = TypeOf<Leaf>().FindField("_rootHidden");
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->IsPublic());
    EXPECT_FALSE(hidden->IsSerializeMarked());
    EXPECT_EQ(&hidden->DeclaringType(), &TypeOf<Root>());
    // A field works on the object as seen at the level of its declaring type. ToBase goes up one
    // level per call, so reaching Root from Leaf takes two.
    void* root = TypeOf<Middle>().ToBase(TypeOf<Leaf>().ToBase(&leaf));
    EXPECT_EQ(hidden->Get<int32_t>(root), 4);
    hidden->Set<int32_t>(root, 40);
    EXPECT_EQ(hidden->Get<int32_t>(root), 40);
    // Access is checked against the declared type: reading an int32_t as float throws instead of
    // converting or reinterpreting.
    EXPECT_THROW(hidden->Get<float>(root), engine::InvalidCastException);
    EXPECT_EQ(TypeOf<Leaf>().FindField("nothing"), nullptr);
    EXPECT_EQ(TypeOf<Mood>().EnumName(7), "Angry");
    EXPECT_EQ(TypeOf<Leaf::Kind>().EnumValues().size(), 2u);
}

TEST(TypeRegistry, FieldAddressesAreTheMembersInEveryShapeOfType) {
    Leaf leaf;
    Mixed mixed;
    Box<double> box;
    Point point;
    auto asset = engine::Object::Create<Asset>();
    void* leafMiddle = TypeOf<Leaf>().ToBase(&leaf);
    void* leafRoot = TypeOf<Middle>().ToBase(leafMiddle);
    void* mixedMiddle = TypeOf<Mixed>().ToBase(&mixed);
    void* mixedRoot = TypeOf<Middle>().ToBase(mixedMiddle);
    struct Case {
        const engine::Type& type;
        const char* name;
        void* object;  // the object at the level of the field's declaring type
        // The address taken by the compiler, against which the registry's result is compared.
        const void* member;
    };
    const Case cases[] = {
        {TypeOf<Leaf>(), "mood", &leaf, &leaf.mood},
        {TypeOf<Leaf>(), "children", &leaf, &leaf.children},
        {TypeOf<Leaf>(), "middlePublic", leafMiddle, &leaf.middlePublic},
        {TypeOf<Leaf>(), "rootPublic", leafRoot, &leaf.rootPublic},
        {TypeOf<Mixed>(), "mixed", &mixed, &mixed.mixed},
        {TypeOf<Mixed>(), "extra", &mixed, &mixed.extra},
        {TypeOf<Mixed>(), "middlePublic", mixedMiddle, &mixed.middlePublic},
        {TypeOf<Mixed>(), "rootPublic", mixedRoot, &mixed.rootPublic},
        {TypeOf<Box<double>>(), "value", &box, &box.value},
        {TypeOf<Point>(), "y", &point, &point.y},
        {TypeOf<Asset>(), "level", asset.Get(), &asset->level},
    };
    for (const Case& c : cases) {
        // Lookup starts from the most derived type even for inherited fields; only the object
        // pointer has to match the declaring level.
        const engine::Field* field = c.type.FindField(c.name);
        ASSERT_NE(field, nullptr) << c.name;
        EXPECT_EQ(field->Address(c.object), c.member) << c.type.Name() << "." << c.name;
        const int32_t index = c.type.StoredFieldIndex(c.name);
        ASSERT_GE(index, 0) << c.name;
        // Both routes must lead to the same Field object, so the stored list refers to the
        // registered fields and holds no copies.
        EXPECT_EQ((*c.type.StoredFields())[static_cast<size_t>(index)].field, field);
    }
    // The private fields are reached the same way.
    EXPECT_EQ(TypeOf<Leaf>().FindField("_rootHidden")->Get<int32_t>(leafRoot), 4);
    EXPECT_EQ(TypeOf<Mixed>().FindField("_middlePrivate")->Get<int32_t>(mixedMiddle), 5);
}

TEST(TypeRegistry, IsATestsFollowBasesAndClasses) {
    EXPECT_TRUE(TypeOf<Leaf>().IsSubclassOf(TypeOf<Root>()));
    EXPECT_TRUE(TypeOf<Root>().IsAssignableFrom(TypeOf<Middle>()));
    EXPECT_FALSE(TypeOf<Root>().IsSubclassOf(TypeOf<Leaf>()));
    EXPECT_TRUE(TypeOf<Asset>().IsSubclassOf(TypeOf<engine::Object>()));
    engine::Any leaf = std::shared_ptr<Leaf>(std::make_shared<Leaf>());
    // The Any holds a shared_ptr<Leaf>, and the test looks through the pointer to the class and
    // its bases.
    EXPECT_TRUE(TypeOf<Root>().IsInstanceOfType(leaf));
    EXPECT_FALSE(TypeOf<Point>().IsInstanceOfType(leaf));
    EXPECT_TRUE(TypeOf<int32_t>().IsInstanceOfType(engine::Any(int32_t{3})));
    // Numeric types must match exactly; a float is no instance of int even though C++ would
    // convert it.
    EXPECT_FALSE(TypeOf<int32_t>().IsInstanceOfType(engine::Any(3.0f)));
    EXPECT_TRUE(TypeOf<engine::Any>().IsInstanceOfType(engine::Any(3.0f)));
}

TEST(TypeRegistry, AnyUnboxesRecordsAsTheirBasesWhetherRegisteredOrNot) {
    class Unlisted : public Leaf {};  // derives a registered class without a block of its own
    auto mixed = std::make_shared<Mixed>();
    auto unlisted = std::make_shared<Unlisted>();
    const engine::Any boxed = std::shared_ptr<Mixed>(mixed);
    // A null pointer that still carries its static type Mixed, unlike an empty Any.
    const engine::Any none = std::shared_ptr<Mixed>();
    for (int pass = 0; pass < 2; ++pass) {  // the second pass answers from what the first learnt
        std::shared_ptr<Root> root;
        ASSERT_TRUE(boxed.TryGet(root)) << pass;
        // Compared with the compiler's own cast, which includes any pointer adjustment between the
        // two classes.
        EXPECT_EQ(root.get(), static_cast<Root*>(mixed.get()));
        // Equal counts show that root shares ownership with mixed; a separately made owner would
        // have a count of its own.
        EXPECT_EQ(root.use_count(), mixed.use_count());
        // A base the registry does not know: behind a virtual base.
        EXPECT_EQ(boxed.Get<std::shared_ptr<IMarker>>().get(), static_cast<IMarker*>(mixed.get()));
        EXPECT_EQ(
            engine::Any(std::shared_ptr<Unlisted>(unlisted)).Get<std::shared_ptr<Middle>>().get(),
            static_cast<Middle*>(unlisted.get()));
        // Unrelated types must be refused on the second pass too, so a remembered failure may not
        // turn into a match.
        EXPECT_FALSE(boxed.Is<std::shared_ptr<Leaf>>()) << pass;
        EXPECT_FALSE(boxed.Is<std::shared_ptr<IThing>>()) << pass;
        // Starts out non-null so that the assignment is visible: unboxing a null pointer succeeds
        // and clears the target.
        std::shared_ptr<Root> nothing = std::make_shared<Root>();
        EXPECT_TRUE(none.TryGet(nothing)) << pass;
        EXPECT_EQ(nothing, nullptr);
    }
}

TEST(TypeRegistry, CreatesByTypeAndByName) {
    auto leaf = TypeOf<Leaf>().CreateInstance().Get<std::shared_ptr<Leaf>>();
    ASSERT_TRUE(leaf);
    EXPECT_EQ(leaf->middlePublic, "m");
    // Created by its own name and then taken out as a base, so creation and base unboxing work
    // together.
    EXPECT_EQ(engine::Type::CreateInstance("Middle").Get<std::shared_ptr<Root>>()->rootPublic, 1);
    EXPECT_EQ(engine::Type::Find("Point"), &TypeOf<Point>());
    // A struct is boxed by value and taken out as Point, where classes come out as shared
    // pointers.
    EXPECT_EQ(TypeOf<Point>().CreateInstance().Get<Point>().x, 0);
    // An unknown name is a bad argument, while a known type that cannot be built, as below, is an
    // invalid operation.
    EXPECT_THROW(engine::Type::CreateInstance("NoSuchType"), engine::ArgumentException);
    EXPECT_THROW(TypeOf<IThing>().CreateInstance(), engine::InvalidOperationException);
    // A template instantiation is known by name once used.
    TypeOf<Box<float>>();
    EXPECT_EQ(engine::Type::Find("Box<float>"), &TypeOf<Box<float>>());
}

TEST(TypeRegistry, CopyFieldsIsDeepByDeclaredType) {
    Leaf source;
    source.rootPublic = 10;
    source.middlePublic = "copied";
    // Set to something other than the default of 0, so that the target keeping 0 proves the field
    // was skipped.
    source.skipped = 9;
    source.children.Add(std::make_shared<Leaf>());
    source.children[0]->rootPublic = 11;
    source.children.Add(nullptr);
    Leaf target;
    TypeOf<Leaf>().CopyFields(&source, &target);
    EXPECT_EQ(target.rootPublic, 10);
    EXPECT_EQ(target.middlePublic, "copied");
    EXPECT_EQ(target.skipped, 0);  // not stored, so not copied
    ASSERT_EQ(target.children.Count(), 2);
    ASSERT_TRUE(target.children[0]);
    // The child is a new object with equal contents. Sharing the pointer would let later changes
    // to one tree reach the other.
    EXPECT_NE(target.children[0], source.children[0]);
    EXPECT_EQ(target.children[0]->rootPublic, 11);
    EXPECT_EQ(target.children[1], nullptr);
}

// These stand at global scope with qualified names. Box is not among them because its template
// form is defined next to the class.
REFLECT_DEFINE(reflect_test::Root)
REFLECT_DEFINE(reflect_test::Middle)
REFLECT_DEFINE(reflect_test::Leaf)
REFLECT_DEFINE(reflect_test::Point)
REFLECT_DEFINE(reflect_test::Renamed)
REFLECT_DEFINE(reflect_test::Asset)
REFLECT_DEFINE(reflect_test::Mixed)
