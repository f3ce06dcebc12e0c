/*
 * Turns scene names, keys and build indices into loaded scenes. A request is resolved to a Target
 * by Find, its asset is fetched by Read, and Activate clones the asset's prototype roots into a
 * new scene, so the same asset can be loaded again. LoadScene does this at once, while the
 * asynchronous form resolves the name immediately and leaves the rest to a scheduled step. Build
 * indices are positions in the SceneList asset, which is looked up anew under the current list key
 * whenever it is needed.
 */
#include "engine/assets/scene_loader.h"

#include <unordered_map>

#include "engine/assets/asset_database.h"
#include "engine/assets/content_kind.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/object_template.h"
#include "engine/core/log.h"

REFLECT_DEFINE(engine::SceneList)

namespace engine {

namespace {

// A function-local static is ready on first use, even during static initialisation. It is returned
// by reference so that SetSceneListKey can assign to it.
std::string& ListKey() {
    static std::string key = "SceneList";
    return key;
}

// A missing list is not an error: callers get an empty reference and treat it as a list without
// scenes.
Ref<SceneList> TheList() {
    if (!AssetDatabase::Exists(ListKey())) return {};
    return AssetDatabase::Load<SceneList>(ListKey());
}

// A resolved request; buildIndex stays -1 for a scene that is not in the list.
struct Target {
    std::string key;
    std::string name;
    int32_t buildIndex = -1;
};

/// The index of the scene `name` (its key or its key's last part) in `list`; -1 when absent.
int32_t IndexIn(const SceneList* list, const std::string& name) {
    if (!list) return -1;
    for (int32_t i = 0; i < list->scenes.Count(); ++i) {
        const std::string& key = list->scenes[i];
        // The first match wins, so if two keys end in the same name, the short name means the
        // earlier one.
        if (key == name || AssetDatabase::NameOfKey(key) == name) return i;
    }
    return -1;
}

// The list is tried first, so a short name such as "Intro" can stand for a listed "Levels/Intro".
// A scene outside the list is found only by its full key.
Target Find(const std::string& name) {
    const Ref<SceneList> list = TheList();
    if (const int32_t index = IndexIn(list.Get(), name); index >= 0) {
        const std::string& key = list->scenes[index];
        return {key, AssetDatabase::NameOfKey(key), index};
    }
    if (!AssetDatabase::Exists(name))
        throw ArgumentException("Scene '" + name +
                                "' is neither in the scene list nor a content file.");
    return {name, AssetDatabase::NameOfKey(name), -1};
}

Ref<SceneAsset> Read(const Target& target) {
    const Ref<Object> asset = AssetDatabase::Load(target.key);
    Ref<SceneAsset> scene = asset.As<SceneAsset>();
    if (!scene) throw ArgumentException("The asset \"" + target.key + "\" is not a scene.");
    return scene;
}

Scene& Activate(const Target& target, const Ref<SceneAsset>& asset, LoadSceneMode mode) {
    // Copy first, so that a fault leaves every loaded scene as it was.
    std::vector<GameObject*> sources;
    // All roots go into a single CloneTrees call, so references from one root to another are
    // redirected to the copies too.
    for (const auto& root : asset->Roots())
        if (root) sources.push_back(root.Get());
    std::unordered_map<const Object*, Object*> map;
    std::vector<Ref<GameObject>> copies = detail::CloneTrees(sources, map);
    if (mode == LoadSceneMode::Single) {
        Scene* persistent = &SceneManager::PersistentScene();
        for (Scene* s : SceneManager::LoadedScenes())
            if (s != persistent) SceneManager::UnloadScene(*s);
    }
    Scene& scene = SceneManager::CreateScene(target.name, target.buildIndex);
    // A scene just made is loaded and is not the persistent one: it is never refused.
    if (mode == LoadSceneMode::Single) (void)SceneManager::SetActiveScene(scene);
    for (const auto& copy : copies)
        if (copy) detail::PlaceClone(copy, {}, &scene);
    // Raised after all roots are in place, so listeners see the complete scene.
    SceneManager::SceneLoaded().Invoke(&scene, mode);
    return scene;
}

std::shared_ptr<AsyncOperation> StartAsync(const Target& target, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    // Shared, because the loaded asset must last from one run of the step to the next, and the
    // lambda's own captures are const.
    auto asset = std::make_shared<Ref<SceneAsset>>();
    detail::Schedule([op, asset, target, mode] {
        // The step returns true when it is finished and false to be run again. The asset is read
        // on the first run only; later runs just wait for permission to activate.
        if (!*asset) {
            try {
                *asset = Read(target);
            } catch (const std::exception& error) {
                Debug::LogError(error.what());
                // A failed load is logged and still completes the operation, so that nobody waits
                // for it forever.
                op->Complete();
                return true;
            }
            // Marks the asset as loaded with activation still to come; progress stays here while
            // activation is held back.
            op->SetProgress(0.9f);
        }
        if (!op->AllowSceneActivation()) return false;
        try {
            Activate(target, *asset, mode);
        } catch (const std::exception& error) {
            Debug::LogError(error.what());
        }
        op->Complete();
        return true;
    });
    return op;
}

// A scene file: its objects, read as the roots of a template.
Ref<Object> ReadScene(const JsonReader& json, const std::string& key, ContentResolver& resolver) {
    for (auto it = json.Value().begin(); it != json.Value().end(); ++it)
        if (it.key() != "$type" && it.key() != "objects")
            JsonReader(it.value(), json.Path() + "." + it.key()).Fail("unknown key of a scene");
    std::vector<Ref<GameObject>> roots;
    // A scene without "objects" is valid and simply empty.
    if (json.Has("objects"))
        roots = ObjectTemplate::ReadRoots(
            JsonReader(json.Value()["objects"], json.Path() + ".objects"), resolver);
    // Created after the roots were read, so a fault in them leaves no half-made asset behind.
    Ref<SceneAsset> scene = Object::Create<SceneAsset>();
    scene->SetName(AssetDatabase::NameOfKey(key));
    scene->SetRoots(std::move(roots));
    return scene.AsObject();
}

const ContentKind kSceneKind("Scene", ReadScene);

}  // namespace

// The asset owns its prototypes, which belong to no scene, so they are destroyed along with it.
// Scenes already loaded hold clones and are not touched.
void SceneAsset::OnObjectDestroy() {
    for (auto& root : _roots) Object::DestroyImmediate(root);
    _roots.clear();
}

const std::string& SceneLoader::SceneListKey() { return ListKey(); }
void SceneLoader::SetSceneListKey(const std::string& key) { ListKey() = key; }

int32_t SceneLoader::SceneCountInBuildSettings() {
    const Ref<SceneList> list = TheList();
    return list ? list->scenes.Count() : 0;
}

int32_t SceneLoader::GetBuildIndex(const std::string& name) {
    return IndexIn(TheList().Get(), name);
}

std::string SceneLoader::KeyOfBuildIndex(int32_t buildIndex) {
    const Ref<SceneList> list = TheList();
    // Without a list, every index is out of range, 0 included.
    if (!list || buildIndex < 0 || buildIndex >= list->scenes.Count())
        ThrowArgumentOutOfRange("buildIndex");
    return list->scenes[buildIndex];
}

Scene& SceneLoader::LoadScene(const std::string& name, LoadSceneMode mode) {
    const Target target = Find(name);
    // Read finishes before Activate starts, so a missing or wrong asset throws while the loaded
    // scenes are still untouched.
    return Activate(target, Read(target), mode);
}

Scene& SceneLoader::LoadScene(int32_t buildIndex, LoadSceneMode mode) {
    return LoadScene(KeyOfBuildIndex(buildIndex), mode);
}

std::shared_ptr<AsyncOperation> SceneLoader::LoadSceneAsync(const std::string& name,
                                                            LoadSceneMode mode) {
    // An unknown name throws here, in the caller; later faults are only logged.
    return StartAsync(Find(name), mode);
}

std::shared_ptr<AsyncOperation> SceneLoader::LoadSceneAsync(int32_t buildIndex,
                                                            LoadSceneMode mode) {
    return LoadSceneAsync(KeyOfBuildIndex(buildIndex), mode);
}

std::shared_ptr<AsyncOperation> SceneLoader::UnloadSceneAsync(Scene& scene) {
    auto op = std::make_shared<AsyncOperation>();
    // The handle is captured instead of the reference, because the scene may be gone by the time
    // the step runs. In that case no handle matches and the operation just completes.
    const int32_t handle = scene.Handle();
    detail::Schedule([op, handle] {
        for (Scene* s : SceneManager::LoadedScenes()) {
            if (s->Handle() == handle) {
                SceneManager::UnloadScene(*s);
                break;
            }
        }
        op->Complete();
        return true;
    });
    return op;
}

}  // namespace engine
