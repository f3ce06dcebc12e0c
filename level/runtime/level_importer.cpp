#include "level/runtime/level_importer.h"

#include <charconv>

#include "foundation/serialization/binary_serializer.h"
#include "level/runtime/base_component.h"
#include "level/runtime/component_definitions.h"

namespace {

int32_t ReadKey(const engine::JsonReader& at, const std::string& text) {
    int32_t key = -1;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, key);
    if (text.empty() || text[0] == '-' || error != std::errc() || last != end ||
        key > LevelImporter::kMaxComponentKey)
        at.Fail("a component key is a whole number from 0 to " +
                std::to_string(LevelImporter::kMaxComponentKey));
    return key;
}

std::shared_ptr<LevelComponentData> ReadRecord(JsonValueReader& reader,
                                               const engine::JsonReader& json, int depth) {
    json.ExpectObject();
    engine::Ref<ComponentDefinition<>> definition;
    const std::string name = json.String("definition");
    try {
        definition = ComponentDefinitions::Find(name);
    } catch (const engine::ArgumentException& error) {
        json.Field("definition").Fail(error.what());
    }
    const engine::Type& type = definition->DataType();
    if (type.Kind() != engine::TypeKind::Class || !type.CanCreate() ||
        !type.IsSubclassOf(engine::TypeOf<BaseComponent>()))
        json.Field("definition").Fail(type.Name() + " is not a component data type");
    engine::SlotBuffer slot(type);
    type.Slot().create(slot.Get());
    reader.ReadFields(json, type, type.Slot().object(slot.Get()), depth + 1, {"definition"});
    auto record = std::make_shared<LevelComponentData>();
    record->data = BinarySerializer::Instance().SerializeSlot(type, slot.Get());
    record->definition = definition;
    return record;
}

void ReadComponentMap(JsonValueReader& reader, const engine::JsonReader& json, void* slot,
                      int depth) {
    auto& map = *static_cast<std::shared_ptr<Piece::LevelComponentMap>*>(slot);
    if (json.Value().is_null()) {
        map = nullptr;
        return;
    }
    json.ExpectObject();
    auto components = std::make_shared<Piece::LevelComponentMap>();
    for (const auto& [text, item] : json.Value().items()) {
        const engine::JsonReader at(item, json.Path() + "." + text);
        const int32_t key = ReadKey(at, text);
        if (components->ContainsKey(key)) at.Fail("the key appears twice");
        components->SetElementAt(key, ReadRecord(reader, at, depth));
    }
    map = std::move(components);
}

}  // namespace

void LevelImporter::Register() {
    static const bool registered = [] {
        JsonValueReader::SetCustom(engine::TypeOf<std::shared_ptr<Piece::LevelComponentMap>>(),
                                   ReadComponentMap);
        return true;
    }();
    (void)registered;
}

void LevelImporter::Read(const nlohmann::json& json, const std::string& path,
                         const engine::Type& type, Piece& piece,
                         const JsonValueReader::Resolver& resolver,
                         std::initializer_list<std::string_view> skipped) {
    Register();
    JsonValueReader reader(resolver);
    reader.ReadFields(engine::JsonReader(json, path), type, &piece, 0, skipped);
}

namespace {

template <class T>
engine::Ref<T> ReadNew(const char* kind, const nlohmann::json& json, const std::string& name,
                       const JsonValueReader::Resolver& resolver,
                       std::initializer_list<std::string_view> skipped) {
    engine::Ref<T> piece = engine::Object::Create<T>();
    piece->SetName(name);
    try {
        LevelImporter::Read(json, std::string(kind) + " \"" + name + "\"", engine::TypeOf<T>(),
                            *piece, resolver, skipped);
    } catch (...) {
        engine::Object::DestroyImmediate(piece);
        throw;
    }
    return piece;
}

}  // namespace

engine::Ref<Level> LevelImporter::ReadLevel(const nlohmann::json& json, const std::string& name,
                                            const JsonValueReader::Resolver& resolver,
                                            std::initializer_list<std::string_view> skipped) {
    return ReadNew<Level>("Level", json, name, resolver, skipped);
}

engine::Ref<Piece> LevelImporter::ReadPiece(const nlohmann::json& json, const std::string& name,
                                            const JsonValueReader::Resolver& resolver,
                                            std::initializer_list<std::string_view> skipped) {
    return ReadNew<Piece>("Piece", json, name, resolver, skipped);
}
