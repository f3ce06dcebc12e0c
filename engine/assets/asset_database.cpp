/*
 * Loads JSON files under a content folder into shared engine objects and remembers them by key,
 * the file's path without ".json". Load and AcquireAsset both go through LoadEntry, which returns
 * the asset in the table while it lives and otherwise has ReadAsset parse the file and pass it to
 * the reader registered for its "$type", or to ReadSettings. References met on the way come back
 * into LoadEntry through DatabaseResolver, so reading is recursive. All of it shares one State
 * without a lock, so calls must not overlap between threads.
 */
#include "engine/assets/asset_database.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

#include "engine/assets/content_json.h"
#include "engine/core/component.h"
#include "engine/core/json_reader.h"
#include "engine/core/player_loop.h"
#include "engine/core/transform.h"
#include "engine/reflect/reflect.h"

namespace engine {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Content files larger than this are refused.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

struct Entry {
    Ref<Object> asset;
    int32_t holds = 0;     // load handles holding it
    bool pinned = false;   // loaded otherwise than through handles: never unloaded by them
    bool loading = false;  // being read (references to it resolve to the asset made so far)
};

// `keys` is the reverse of `entries`, from an object's address to its key. It can keep an address
// whose entry has since been read anew, so TryGetKey checks a hit against `entries`.
struct State {
    fs::path root = "content";
    std::unordered_map<std::string, Entry> entries;
    std::unordered_map<const Object*, std::string> keys;
    std::map<std::string, AssetDatabase::KindReader, std::less<>> kinds;
    std::vector<std::string> resourceKeys;
    bool resourcesIndexed = false;
    bool ready = false;
};

State& S();

// Keeps the root and the registered kinds. No asset is destroyed here; only the table's references
// are let go, and the next load of a key reads its file again.
void Forget() {
    S().entries.clear();
    S().keys.clear();
    S().resourceKeys.clear();
    S().resourcesIndexed = false;
}

std::string FileOf(const std::string& key) { return key + ".json"; }

// The asset references of a file being read lead here.
class DatabaseResolver : public ContentResolver {
public:
    explicit DatabaseResolver(std::string key) : _key(std::move(key)) {}
    Ref<Object> Asset(const std::string& key, const JsonReader& place) override;
    // Enters the asset while its fields are still being read, so that a reference leading back to
    // it, as when a refers to b and b to a, gets this object instead of failing in LoadEntry.
    void Began(const Ref<Object>& asset) override {
        S().entries[_key].asset = asset;
        S().keys[asset.RawObject()] = _key;
    }
    Ref<GameObject> LocalObject(const std::string& path, const JsonReader& place) override {
        place.Fail("object references ({\"$object\": path}) belong in templates and scenes");
    }

private:
    std::string _key;
};

Ref<Object> ReadSettings(const JsonReader& json, const std::string& key,
                         const std::string& typeName, ContentResolver& resolver) {
    const JsonReader typeAt(json.Value()["$type"], "$type");
    const Type* type = Type::Find(typeName);
    if (!type) typeAt.Fail("no type is registered as \"" + typeName + "\"");
    if (type->Kind() != TypeKind::EngineObject || !type->CanCreate() || !type->IsSerializable())
        typeAt.Fail("\"" + typeName + "\" is not an asset type");
    SlotBuffer slot(*type);
    type->Slot().create(slot.Get());
    const Ref<Object> asset = type->Slot().getObject(slot.Get());
    // The check on the type does not rule these out; they are recognized on the instance, which
    // then has to be destroyed again.
    if (asset.Is<Component>() || asset.Is<GameObject>()) {
        Object::DestroyImmediate(asset);
        typeAt.Fail("\"" + typeName +
                    "\" is a component type; components belong on template objects");
    }
    asset->SetName(AssetDatabase::NameOfKey(key));
    resolver.Began(asset);
    try {
        ContentJson::ReadFields(*type, type->Slot().object(slot.Get()), json, resolver, {"$type"});
    } catch (...) {
        Object::DestroyImmediate(asset);
        throw;
    }
    return asset;
}

// Made on the first call, so code running during static initialization can already register kinds.
// `ready` makes sure the hook is added once.
State& S() {
    static State state;
    if (!state.ready) {
        state.ready = true;
        PlayerLoop::AddResetHook(Forget);
    }
    return state;
}

json ParseFile(const fs::path& path, const std::string& file) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) throw FormatException(file + ": the file cannot be read");
    // Checked before reading, so an oversized file is not pulled into memory. The limit is 64 *
    // 1024 * 1024 = 67108864 bytes; a file of exactly that size passes.
    if (size > kMaxFileBytes) throw FormatException(file + ": the file is too large");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FormatException(file + ": the file cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return json::parse(text.str());
    } catch (const json::parse_error& error) {
        std::string message = error.what();
        const std::string tag = "] ";
        if (const size_t at = message.find(tag); at != std::string::npos)
            message = message.substr(at + tag.size());
        throw FormatException(file + ": not valid JSON: " + message);
    }
}

// Reads the file of `key` into a new asset; `entry` is marked loading meanwhile.
Ref<Object> ReadAsset(const std::string& key) {
    State& s = S();
    const std::string file = FileOf(key);
    const fs::path path = s.root / file;
    // A missing or unparsable file throws ahead of the try block: no entry exists yet, and
    // KeyNotFoundException keeps its type, which DatabaseResolver::Asset tells apart.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        throw KeyNotFoundException("There is no asset \"" + key + "\" in the content folder.");
    const json document = ParseFile(path, file);
    Entry& entry = s.entries[key];
    entry.loading = true;
    try {
        if (!document.is_object()) throw FormatException("expected a JSON object");
        if (!document.contains("$type")) throw FormatException("missing \"$type\"");
        const JsonReader typeAt(document["$type"], "$type");
        const std::string typeName = typeAt.AsString();
        DatabaseResolver resolver(key);
        Ref<Object> asset;
        auto kind = s.kinds.find(typeName);
        if (kind != s.kinds.end()) {
            asset = kind->second(JsonReader(document, typeName), key, resolver);
        } else {
            asset = ReadSettings(JsonReader(document, typeName), key, typeName, resolver);
        }
        Entry& done = s.entries[key];
        done.loading = false;
        done.asset = asset;
        s.keys[asset.RawObject()] = key;
        return asset;
    } catch (const std::exception& error) {
        // If the entry stayed, the next load would get the half-read asset or a false
        // self-reference error instead of trying the file again.
        if (auto it = s.entries.find(key); it != s.entries.end()) {
            s.keys.erase(it->second.asset.RawObject());
            s.entries.erase(it);
        }
        throw FormatException(file + ": " + error.what());
    }
}

// For an asset already loaded, `pin` can turn pinning on but not off: one acquired by a handle and
// later loaded by key outlasts the handle.
Ref<Object> LoadEntry(const std::string& key, bool pin) {
    AssetDatabase::CheckKey(key);
    State& s = S();
    auto it = s.entries.find(key);
    if (it != s.entries.end()) {
        if (it->second.asset.IsAlive()) {
            it->second.pinned = it->second.pinned || pin;
            return it->second.asset;
        }
        // Loading without a live asset means the reader has not called Began yet: there is nothing
        // to hand out, and reading the file again would recurse without end.
        if (it->second.loading)
            throw FormatException(FileOf(key) +
                                  ": the asset refers to itself while it is being read");
        s.entries.erase(it);  // destroyed meanwhile: read it again
    }
    Ref<Object> asset = ReadAsset(key);
    s.entries[key].pinned = pin;
    return asset;
}

Ref<Object> DatabaseResolver::Asset(const std::string& key, const JsonReader& place) {
    try {
        // Pins the target, because a reference takes no hold that ReleaseAsset could count.
        return LoadEntry(key, true);
    } catch (const KeyNotFoundException&) {
        place.Fail("there is no asset \"" + key + "\"");
    } catch (const ArgumentException& error) {
        place.Fail(error.what());
    } catch (const FormatException& error) {
        place.Fail("the asset \"" + key + "\" is not valid: " + error.what());
    }
}

}  // namespace

void AssetDatabase::SetContentRoot(const std::filesystem::path& folder) {
    State& s = S();
    s.root = folder;
    Forget();
}

const std::filesystem::path& AssetDatabase::ContentRoot() { return S().root; }

std::string AssetDatabase::NameOfKey(const std::string& key) {
    const size_t slash = key.rfind('/');
    return slash == std::string::npos ? key : key.substr(slash + 1);
}

void AssetDatabase::CheckKey(const std::string& key) {
    const fs::path path(key);
    bool bad = key.empty() || path.is_absolute() || path.has_root_name() ||
               path.has_root_directory() || key.find('\\') != std::string::npos ||
               key.find('\0') != std::string::npos;
    // Whole path parts are compared: "a/../b" is refused, while "a..b" is accepted.
    for (const auto& part : path) bad = bad || part == ".." || part == ".";
    if (bad)
        throw ArgumentException("The asset key \"" + key + "\" would leave the content folder.");
}

Ref<Object> AssetDatabase::Load(const std::string& key) { return LoadEntry(key, true); }

// A malformed key counts as absent here, while Load throws for it. The content is not read, so
// true does not promise that Load succeeds.
bool AssetDatabase::Exists(const std::string& key) {
    try {
        CheckKey(key);
    } catch (const ArgumentException&) {
        return false;
    }
    std::error_code ec;
    return fs::is_regular_file(S().root / FileOf(key), ec);
}

bool AssetDatabase::TryGetKey(const Ref<Object>& asset, std::string& key) {
    Object* object = asset.Get();
    if (!object) return false;
    // A component stands for its owner and a game object for the root of its hierarchy, so any
    // part of a loaded template yields the template's key.
    if (auto* c = dynamic_cast<Component*>(object)) object = c->Owner();
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        for (Transform* t = go->TransformRaw(); t; t = t->ParentRaw()) object = t->Owner();
    }
    if (!object) return false;
    auto it = S().keys.find(object);
    if (it == S().keys.end()) return false;
    auto entry = S().entries.find(it->second);
    if (entry == S().entries.end() || entry->second.asset.RawObject() != object) return false;
    key = it->second;
    return true;
}

// An empty key leaves its slot at the default reference, so positions match those in `keys`.
// KeysOf goes the other way, with an empty string for an object without a key.
Array<Ref<Object>> AssetDatabase::ResolveKeys(const std::vector<std::string>& keys) {
    Array<Ref<Object>> out(static_cast<int32_t>(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i)
        if (!keys[i].empty()) out[static_cast<int32_t>(i)] = Load(keys[i]);
    return out;
}

std::vector<std::string> AssetDatabase::KeysOf(const Array<Ref<Object>>& objects) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < objects.LengthOrZero(); ++i) {
        std::string key;
        out.push_back(TryGetKey(objects[i], key) ? key : std::string());
    }
    return out;
}

// Keys are relative to the content root even when a folder is given: Keys("ui") yields "ui/star",
// which Load takes as it is. A folder that does not exist gives an empty list.
std::vector<std::string> AssetDatabase::Keys(const std::string& folder) {
    std::vector<std::string> out;
    const fs::path base = S().root;
    fs::path start = base;
    if (!folder.empty()) {
        CheckKey(folder);
        start /= folder;
    }
    std::error_code ec;
    if (!fs::is_directory(start, ec)) return out;
    for (fs::recursive_directory_iterator it(start, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        fs::path relative = fs::relative(it->path(), base, ec);
        relative.replace_extension();
        out.push_back(relative.generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The assets that load stay loaded and pinned. A broken file is reported again for an asset
// referring to it, because its failed entry was dropped and is read once more.
std::vector<std::string> AssetDatabase::CheckContent() {
    std::vector<std::string> problems;
    for (const std::string& key : Keys()) {
        try {
            Load(key);
        } catch (const std::exception& error) {
            problems.emplace_back(error.what());
        }
    }
    return problems;
}

// The name is looked up before reflected types are tried; registering it again replaces the
// reader.
void AssetDatabase::RegisterKind(const std::string& name, KindReader reader) {
    S().kinds[name] = std::move(reader);
}

Ref<Object> Resources::Load(const std::string& path) {
    State& s = S();
    if (!s.resourcesIndexed) {
        // The index lasts until Forget, so a resource file added later is not found before then.
        s.resourcesIndexed = true;
        for (const std::string& key : AssetDatabase::Keys())
            if (key.rfind("Resources/", 0) == 0 || key.find("/Resources/") != std::string::npos)
                s.resourceKeys.push_back(key);
    }
    const std::string tail = "Resources/" + path;
    for (const std::string& key : s.resourceKeys) {
        if (key.size() < tail.size() ||
            key.compare(key.size() - tail.size(), tail.size(), tail) != 0)
            continue;
        // The match must start at a folder boundary: for "icon", "ui/Resources/icon" fits but
        // "Resources/OldResources/icon" does not. The first match in sorted key order wins.
        if (key.size() == tail.size() || key[key.size() - tail.size() - 1] == '/')
            return AssetDatabase::Load(key);
    }
    return {};
}

namespace detail {

// Lets a template be asked for by component type: when the asset itself does not fit, its first
// living component that does is returned. Child objects are not searched.
Ref<Object> AssetAs(const Ref<Object>& asset, bool (*fits)(const Ref<Object>&)) {
    if (!asset) return {};
    if (fits(asset)) return asset;
    if (auto* go = asset.As<GameObject>().Get()) {
        for (Component* c : go->Components()) {
            Ref<Object> candidate(c);
            if (!c->IsDestroyed() && fits(candidate)) return candidate;
        }
    }
    return {};
}

void ThrowAssetType(const std::string& key, const std::type_info& expected) {
    throw InvalidCastException("The asset \"" + key + "\" is not of type " +
                               ContentJson::DisplayName(expected) + ".");
}

// Each call needs one matching ReleaseAsset. The hold is added after loading, so a failed load
// leaves none behind.
Ref<Object> AcquireAsset(const std::string& key) {
    Ref<Object> asset = LoadEntry(key, false);
    ++S().entries[key].holds;
    return asset;
}

void ReleaseAsset(const std::string& key) {
    State& s = S();
    auto it = s.entries.find(key);
    if (it == s.entries.end() || it->second.holds <= 0) return;
    // With two holds, the first release goes from 2 to 1 and returns; the second reaches 0 and
    // unloads the asset unless it is pinned.
    if (--it->second.holds > 0 || it->second.pinned) return;
    // Copied because erasing the entry destroys the reference in it. Both tables are cleared
    // first, so code running during the destruction finds no entry for the key.
    const Ref<Object> asset = it->second.asset;
    s.keys.erase(asset.RawObject());
    s.entries.erase(it);
    Object::DestroyImmediate(asset);
}

}  // namespace detail

}  // namespace engine
