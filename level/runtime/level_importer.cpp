/*
 * Builds pieces from JSON in two passes: a copy of the JSON is first rewritten so that the short
 * level forms become full records, then the content reader fills a newly created slot from it.
 * Component records take the same two passes and are then serialized to bytes, with their
 * definition kept beside them. Read sets the component map apart from the ordinary fields and adds
 * it last. The kinds registered at start-up lead the asset database to Read.
 */
#include "level/runtime/level_importer.h"

#include <charconv>

#include "engine/assets/asset_database.h"
#include "engine/core/json_reader.h"
#include "foundation/serialization/binary_serializer.h"
#include "level/runtime/base_component.h"
#include "level/runtime/component_definitions.h"
#include "level/runtime/level.h"

namespace {

void Normalise(nlohmann::json& value, const engine::Type& type, int depth);

// Normalise for each member of the JSON object `value` that names a stored field of `type`.
void NormaliseFields(nlohmann::json& value, const engine::Type& type, int depth = 0) {
    // A value that is not an object is left as it is, for the content reader to judge.
    if (!value.is_object()) return;
    for (auto& [key, item] : value.items())
        if (const engine::StoredField* stored = engine::ContentJson::FindStoredField(type, key))
            Normalise(item, stored->field->FieldType(), depth + 1);
}

// Rewrites the level forms of element references (a key) and link tables (an array of links)
// in `value`, declared as `type`, into the records the content reader takes.
void Normalise(nlohmann::json& value, const engine::Type& type, int depth) {
    // Bounds the recursion: anything nested deeper keeps the form it was written in.
    if (depth > engine::kMaxValueDepth) return;
    // The key 5 becomes {"id": 5}. Only whole numbers are rewritten, so a reference already
    // written as a record falls through to the general rule.
    if (&type == &engine::TypeOf<ElementReference>() && value.is_number_integer()) {
        value = nlohmann::json{{"id", value}};
        return;
    }
    // There is no return here: [a, b] becomes {"connections": [a, b]} and goes on as a record, so
    // short forms inside the links are rewritten too.
    if (&type == &engine::TypeOf<LogicConnections>() && value.is_array())
        value = nlohmann::json{{"connections", std::move(value)}};
    switch (type.Kind()) {
        case engine::TypeKind::Class:
        case engine::TypeKind::Struct:
            NormaliseFields(value, type, depth);
            return;
        case engine::TypeKind::Array:
        case engine::TypeKind::List:
            if (!value.is_array()) return;
            for (auto& item : value) Normalise(item, *type.ElementType(), depth + 1);
            return;
        // Other kinds keep their JSON as written, and short forms beneath them are not rewritten.
        default:
            return;
    }
}

int32_t ReadKey(const engine::JsonReader& at, const std::string& text) {
    int32_t key = -1;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, key);
    // from_chars takes a minus sign, so "-5" and "-0" have to be refused by hand. Comparing `last`
    // with the end refuses "12x", which would otherwise read as 12. Leading zeros pass: "07" gives
    // 7.
    if (text.empty() || text[0] == '-' || error != std::errc() || last != end ||
        key > LevelImporter::kMaxComponentKey)
        at.Fail("a component key is a whole number from 0 to " +
                std::to_string(LevelImporter::kMaxComponentKey));
    return key;
}

std::shared_ptr<LevelComponentData> ReadRecord(const engine::JsonReader& json,
                                               engine::ContentResolver& resolver) {
    json.ExpectObject();
    const engine::JsonReader definitionAt = json.Field("definition");
    engine::Ref<ComponentDefinition<>> definition;
    try {
        // An unknown name becomes a failure at the "definition" member, so the message carries its
        // place in the file.
        definition = ComponentDefinitions::Find(definitionAt.AsString());
    } catch (const engine::ArgumentException& error) {
        definitionAt.Fail(error.what());
    }
    const engine::Type& type = definition->DataType();
    // Tested before the slot is created, which needs a class that can be made.
    if (type.Kind() != engine::TypeKind::Class || !type.CanCreate() ||
        !type.IsSubclassOf(engine::TypeOf<BaseComponent>()))
        definitionAt.Fail(type.Name() + " is not a component data type");
    nlohmann::json fields = json.Value();
    // Works on a copy, since the reader's own JSON is constant.
    NormaliseFields(fields, type);
    engine::SlotBuffer slot(type);
    type.Slot().create(slot.Get());
    // The key "definition" is set aside because it belongs to the record and not to the data
    // class.
    engine::ContentJson::ReadFields(type, type.Slot().object(slot.Get()),
                                    engine::JsonReader(fields, json.Path()), resolver,
                                    {"definition"});
    auto record = std::make_shared<LevelComponentData>();
    // Only the bytes are kept; the object in the slot is dropped at the end of this call.
    record->data = BinarySerializer::Instance().SerializeSlot(type, slot.Get());
    record->definition = definition;
    return record;
}

}  // namespace

std::shared_ptr<Piece::LevelComponentMap> LevelImporter::ReadComponents(
    const engine::JsonReader& json, engine::ContentResolver& resolver) {
    // A null gives no map at all, which differs from the empty map that {} gives.
    if (json.Value().is_null()) return nullptr;
    json.ExpectObject();
    auto components = std::make_shared<Piece::LevelComponentMap>();
    for (const auto& [text, item] : json.Value().items()) {
        const engine::JsonReader at(item, json.Path() + "." + text);
        const int32_t key = ReadKey(at, text);
        // "7" and "07" are different JSON members but the same component key.
        if (components->ContainsKey(key)) at.Fail("the key appears twice");
        components->SetElementAt(key, ReadRecord(at, resolver));
    }
    return components;
}

engine::Ref<Piece> LevelImporter::Read(const engine::JsonReader& json, const std::string& key,
                                       const engine::Type& type,
                                       engine::ContentResolver& resolver) {
    json.ExpectObject();
    // The type comes from the caller and not from the file, so this is an argument error without a
    // place in the JSON.
    if (type.Kind() != engine::TypeKind::EngineObject || !type.CanCreate() ||
        !type.IsSubclassOf(engine::TypeOf<Piece>()))
        throw engine::ArgumentException("'" + type.Name() + "' is not a piece type.");
    const bool underscored = json.Has("_components");
    if (underscored && json.Has("components"))
        json.Field("components").Fail("the components are given twice");
    nlohmann::json fields = json.Value();
    // Both spellings are taken out, as the map needs ReadComponents and not the general field
    // rule.
    fields.erase("_components");
    fields.erase("components");
    NormaliseFields(fields, type);
    engine::SlotBuffer slot(type);
    type.Slot().create(slot.Get());
    const engine::Ref<Piece> piece = type.Slot().getObject(slot.Get()).As<Piece>();
    piece->SetName(engine::AssetDatabase::NameOfKey(key));
    // Comes before the fields are read, so the resolver knows of the piece while it resolves the
    // references in them.
    resolver.Began(piece);
    try {
        engine::ContentJson::ReadFields(type, type.Slot().object(slot.Get()),
                                        engine::JsonReader(fields, json.Path()), resolver,
                                        {"$type"});
        const char* member = underscored ? "_components" : "components";
        if (json.Has(member)) piece->SetComponents(ReadComponents(json.Field(member), resolver));
    } catch (...) {
        // A half-read piece is destroyed before the error travels on.
        engine::Object::DestroyImmediate(piece);
        throw;
    }
    return piece;
}

void LevelImporter::RegisterKind(const engine::Type& type) {
    // The reader keeps a reference to `type`, so that object must live as long as the
    // registration.
    engine::AssetDatabase::RegisterKind(
        type.Name(),
        [&type](const engine::JsonReader& json, const std::string& key,
                engine::ContentResolver& resolver) -> engine::Ref<engine::Object> {
            return Read(json, key, type, resolver);
        });
}

namespace {

// Piece and level files are read in the level form from start-up.
[[maybe_unused]] const bool kLevelKinds = [] {
    // Runs during static initialisation, so neither call may count on globals of other source
    // files being constructed already.
    LevelImporter::RegisterKind(engine::TypeOf<Piece>());
    LevelImporter::RegisterKind(engine::TypeOf<Level>());
    return true;
}();

}  // namespace
