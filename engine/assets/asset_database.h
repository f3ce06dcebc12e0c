// The asset database: the content files under one folder, each loaded once by its key (its path
// under the folder without ".json", with '/' between folders). A file is a JSON object whose
// "$type" says what it holds:
//   a registered engine-object type   a settings asset of that type, its other keys read as its
//                                     stored fields (see content_json.h); named after its file
//   "Template"                        an object template (see object_template.h)
//   "Scene"                           a scene (see scene_loader.h)
//   a kind added with RegisterKind    read by that kind's reader; the engine's modules add theirs
//                                     (see content_kind.h), as "AnimatorController" and
//                                     "AnimationClip" (anim) or "AudioClip" and "AudioMixer"
//                                     (audio), whose "name" defaults to the file's name
// Loaded assets stay until the engine is reset, except that an asset loaded only through load
// handles is unloaded (destroyed) when its last handle is released. Main thread only.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/object.h"

namespace engine {

class ContentResolver;
class JsonReader;

class AssetDatabase {
public:
    /// Reads the JSON of one file of a registered kind into a new asset. `key` is the file's
    /// key; `resolver` loads the assets it refers to. Faults raise FormatException naming the
    /// place (the database adds the file).
    using KindReader = std::function<Ref<Object>(const JsonReader& json, const std::string& key,
                                                 ContentResolver& resolver)>;

    /// The content folder. Setting it forgets every asset loaded from the old one (they stay
    /// alive, but later loads read the new folder).
    static void SetContentRoot(const std::filesystem::path& folder);
    static const std::filesystem::path& ContentRoot();

    /// The asset under `key`, loaded on first use. A key that would leave the content folder
    /// (an absolute path, "..", "\") is an ArgumentException; a key without a file is a
    /// KeyNotFoundException; a file that is not valid content is a FormatException whose
    /// message names the file and the place in it.
    static Ref<Object> Load(const std::string& key);
    /// The asset under `key` as T. For a component type T and a template, the first component
    /// of the template's root that is a T. InvalidCastException when the asset is no T.
    template <class T>
    static Ref<T> Load(const std::string& key);
    /// Whether a content file exists under `key` (false for a refused key).
    static bool Exists(const std::string& key);
    /// The key of a loaded asset, or of any object or component of a template's prototype.
    [[nodiscard]] static bool TryGetKey(const Ref<Object>& asset, std::string& key);

    /// The assets of `keys`, in order, for the engine-object table of stored data (an empty
    /// key gives none); the errors of Load.
    static Array<Ref<Object>> ResolveKeys(const std::vector<std::string>& keys);
    /// The keys of `objects` (empty for none and for objects that are not loaded assets).
    static std::vector<std::string> KeysOf(const Array<Ref<Object>>& objects);

    /// Every key below `folder` ("" for all), sorted.
    static std::vector<std::string> Keys(const std::string& folder = "");
    /// Loads every file below the content folder; one message per file that fails to load
    /// (empty when all content is valid).
    static std::vector<std::string> CheckContent();

    /// Adds a kind of content file: files whose "$type" is `name` are read by `reader` (a
    /// module adds its kinds at start-up with a ContentKind, content_kind.h).
    static void RegisterKind(const std::string& name, KindReader reader);

    /// Refuses keys that would leave the content folder (see Load).
    static void CheckKey(const std::string& key);
    /// The name an asset of `key` carries: the key's last part ("templates/crate" -> "crate").
    static std::string NameOfKey(const std::string& key);
};

/// Assets loaded by name from the folders named "Resources" in the content tree.
class Resources {
public:
    /// The asset at `Resources/<path>` under any such folder (the first in key order), or none
    /// when there is no such file. Invalid content raises as AssetDatabase::Load does.
    static Ref<Object> Load(const std::string& path);
    /// The same as T; none when the asset is of another type.
    template <class T>
    static Ref<T> Load(const std::string& path);
};

namespace detail {
/// `asset` when it fits, else the first of its root components that fits (templates); or none.
Ref<Object> AssetAs(const Ref<Object>& asset, bool (*fits)(const Ref<Object>&));
[[noreturn]] void ThrowAssetType(const std::string& key, const std::type_info& expected);

/// Load handles: takes one hold on the asset of `key` (loading it, as AssetDatabase::Load);
/// an asset first loaded this way is unloaded when its last hold is given back.
Ref<Object> AcquireAsset(const std::string& key);
void ReleaseAsset(const std::string& key);
}  // namespace detail

template <class T>
Ref<T> AssetDatabase::Load(const std::string& key) {
    Ref<Object> asset = detail::AssetAs(Load(key), [](const Ref<Object>& o) { return o.Is<T>(); });
    if (!asset) detail::ThrowAssetType(key, typeid(T));
    return asset.As<T>();
}

template <class T>
Ref<T> Resources::Load(const std::string& path) {
    return detail::AssetAs(Load(path), [](const Ref<Object>& o) { return o.Is<T>(); })
        .template As<T>();
}

}  // namespace engine
