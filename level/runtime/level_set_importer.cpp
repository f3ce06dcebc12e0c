/*
 * Reads one level catalogue out of content JSON in two stages. The entries are first checked,
 * packed into identifier keys and sorted with duplicates refused, and only then is the catalogue
 * object made, its remaining fields read and the sorted entries moved in. RegisterKind connects
 * this path to the asset database, which calls Read with the file's JSON and key.
 */
#include "level/runtime/level_set_importer.h"

#include <algorithm>
#include <vector>

#include "engine/assets/asset_database.h"
#include "level/runtime/level_set.h"

namespace {

using ID = ALevelSet::ID;

// A field of an identifier, from 0 to `max`.
int32_t ReadField(const engine::JsonReader& field, int32_t max) {
    // The bounds are inclusive; callers pass two less than the power of two of the field's width,
    // so an 8-bit field would take 0 to 254.
    const int32_t value = field.AsInt();
    if (value < 0 || value > max) field.Fail("must be from 0 to " + std::to_string(max));
    return value;
}

BaseLevelSet::Map::Pair ReadEntry(const engine::JsonReader& entry) {
    entry.ExpectObject();
    // Unknown names are refused first, so a misspelt "sublevel" fails instead of passing as an
    // entry with no sub-level.
    for (const auto& [name, value] : entry.Value().items()) {
        if (name != "world" && name != "level" && name != "subLevel" && name != "asset")
            entry.Field(name).Fail("an entry has \"world\", \"level\", \"subLevel\" and \"asset\"");
    }
    const int32_t world = ReadField(entry.Field("world"), (1 << ID::kWidths[0]) - 2);
    const int32_t level = ReadField(entry.Field("level"), (1 << ID::kWidths[1]) - 2);
    // A missing sub-level becomes -1, a value the range check refuses when it is written out in
    // the file.
    const int32_t subLevel =
        entry.Has("subLevel") ? ReadField(entry.Field("subLevel"), (1 << ID::kWidths[2]) - 2) : -1;
    const std::string asset = entry.String("asset", "");
    try {
        if (!asset.empty()) engine::AssetDatabase::CheckKey(asset);
    } catch (const engine::ArgumentException& error) {
        // Reports a malformed key at its place in the JSON.
        entry.Field("asset").Fail(error.what());
    }
    return {ID::New(world, level, subLevel).Value(), ALevelSet::AddressableLevel(asset)};
}

engine::Array<BaseLevelSet::Map::Pair> ReadEntries(const engine::JsonReader& json) {
    const std::vector<engine::JsonReader> entries = json.Array("levels");
    std::vector<BaseLevelSet::Map::Pair> pairs;
    pairs.reserve(entries.size());
    for (const engine::JsonReader& entry : entries) pairs.push_back(ReadEntry(entry));
    // Sorts positions rather than pairs, so that a duplicate can still be reported at its own JSON
    // entry. Keys 5, 3, 5 give the order 1, 0, 2, and entry 2 fails.
    std::vector<size_t> order(pairs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        // Compared unsigned, so keys with the top bit set come last rather than first.
        return static_cast<uint32_t>(pairs[a].key) < static_cast<uint32_t>(pairs[b].key);
    });
    engine::Array<BaseLevelSet::Map::Pair> sorted(static_cast<int32_t>(pairs.size()));
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && pairs[order[i]].key == pairs[order[i - 1]].key)
            entries[order[i]].Fail("the level appears twice in the catalogue");
        sorted[static_cast<int32_t>(i)] = pairs[order[i]];
    }
    return sorted;
}

}  // namespace

void LevelSetImporter::RegisterKind(const engine::Type& type) {
    // The reader keeps a reference to `type`, which must therefore outlive the registration.
    engine::AssetDatabase::RegisterKind(
        type.Name(),
        [&type](const engine::JsonReader& json, const std::string& key,
                engine::ContentResolver& resolver) { return Read(json, key, type, resolver); });
}

engine::Ref<engine::Object> LevelSetImporter::Read(const engine::JsonReader& json,
                                                   const std::string& key, const engine::Type& type,
                                                   engine::ContentResolver& resolver) {
    json.ExpectObject();
    if (type.Kind() != engine::TypeKind::EngineObject || !type.CanCreate() ||
        !type.IsSubclassOf(engine::TypeOf<BaseLevelSet>()))
        throw engine::ArgumentException("'" + type.Name() + "' is not a level catalogue type.");
    // Parsed before the object exists, so a bad entry leaves nothing to destroy.
    engine::Array<BaseLevelSet::Map::Pair> entries = ReadEntries(json);
    engine::SlotBuffer slot(type);
    type.Slot().create(slot.Get());
    const engine::Ref<BaseLevelSet> set = type.Slot().getObject(slot.Get()).As<BaseLevelSet>();
    set->SetName(engine::AssetDatabase::NameOfKey(key));
    resolver.Began(set);
    try {
        void* record = type.Slot().object(slot.Get());
        engine::ContentJson::ReadFields(type, record, json, resolver, {"$type", "levels"});
        // The map has to be in place before OnBeforeSerialize runs, and the type's afterRead hook
        // comes last, once fields and levels are both set.
        set->Levels() = BaseLevelSet::Map(std::move(entries));
        set->OnBeforeSerialize();
        if (type.Slot().afterRead) type.Slot().afterRead(record);
    } catch (...) {
        // A half-read catalogue is destroyed before the error goes on to the caller.
        engine::Object::DestroyImmediate(set);
        throw;
    }
    return set;
}
