// Scenes from content. A scene file is {"$type": "Scene", "objects": [<object>...]} with the
// objects of templates (object_template.h); "$object" paths start with a root object's name.
// The scene list, a settings asset {"$type": "SceneList", "scenes": [keys...]} under the key
// SceneListKey(), gives the build order: a scene's build index is its place in the list, and
// scenes outside the list have -1. A scene is named by its key or, when that is not a key, by
// its file's name as it appears in the list.
//
// Loading makes a new scene with copies of the file's objects: Single first unloads every loaded
// scene but the persistent one (objects kept with DontDestroyOnLoad stay) and makes the new
// scene active; Additive adds it. The new objects wake in order, then SceneLoaded is raised.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/async_operation.h"
#include "engine/core/game_object.h"
#include "engine/core/list.h"
#include "engine/core/scene.h"
#include "engine/reflect/reflect.h"

namespace engine {

/// The objects of a scene file, kept as prototypes (outside every scene).
class SceneAsset : public Object {
public:
    const std::vector<Ref<GameObject>>& Roots() const { return _roots; }
    void SetRoots(std::vector<Ref<GameObject>> roots) { _roots = std::move(roots); }

protected:
    void OnObjectDestroy() override;

private:
    std::vector<Ref<GameObject>> _roots;
};

/// The scenes in build order, by key.
class SceneList : public Object {
public:
    List<std::string> scenes;

    REFLECT_DERIVED(SceneList, Object, scenes)
};

class SceneLoader {
public:
    /// The key of the scene list ("SceneList" at first).
    static const std::string& SceneListKey();
    static void SetSceneListKey(const std::string& key);

    /// The number of scenes in the list (0 without a list).
    static int32_t SceneCountInBuildSettings();
    /// The build index of the scene named `name`, or -1.
    static int32_t GetBuildIndex(const std::string& name);
    /// The key of the scene at `buildIndex`; an ArgumentOutOfRangeException outside the list.
    static std::string KeyOfBuildIndex(int32_t buildIndex);

    /// Loads the scene now. An unknown scene is an ArgumentException and bad content a
    /// FormatException, both before anything changes.
    static Scene& LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static Scene& LoadScene(int32_t buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    /// Loads the scene over the coming frames: the file is read at the end of this frame
    /// (progress 0.9), and the scene takes over at that end of frame or, while activation is
    /// held back, at the end of the frame in which it is allowed. An unknown scene is an
    /// ArgumentException at once; bad content is logged and the operation ends without a scene.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(
        const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(
        int32_t buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    /// Unloads `scene` at the end of the frame (the persistent scene stays).
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene& scene);
};

}  // namespace engine
