// Scenes: named sets of root objects. Objects made in code go to the active scene; objects kept
// with DontDestroyOnLoad move to the persistent scene, which unloading never touches.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/object.h"

namespace engine {

class GameObject;

class Scene {
public:
    explicit Scene(std::string name, int32_t buildIndex = -1);
    const std::string& Name() const { return _name; }
    int32_t BuildIndex() const { return _buildIndex; }
    int32_t Handle() const { return _handle; }
    bool IsLoaded() const { return _loaded; }
    /// The root objects in the order they became roots.
    std::vector<Ref<GameObject>> GetRootGameObjects() const;
    int32_t RootCount() const { return static_cast<int32_t>(_roots.size()); }

private:
    friend class SceneManager;
    friend class GameObject;
    friend class Transform;
    void AddRoot(GameObject* go);
    void RemoveRoot(GameObject* go);

    std::string _name;
    int32_t _buildIndex;
    int32_t _handle;
    bool _loaded = true;
    std::vector<GameObject*> _roots;
};

enum class LoadSceneMode { Single, Additive };

class SceneManager {
public:
    /// The scene new objects go to; a scene named "Main" is made on first use.
    static Scene& GetActiveScene();
    /// Makes `scene` the active one; false (and nothing changes) for a scene that is not loaded
    /// or the persistent scene.
    [[nodiscard]] static bool SetActiveScene(Scene& scene);
    /// A new empty loaded scene (does not become active by itself).
    static Scene& CreateScene(const std::string& name, int32_t buildIndex = -1);
    /// Destroys the scene's objects and forgets it; the persistent scene cannot be unloaded.
    static void UnloadScene(Scene& scene);
    /// The scene that DontDestroyOnLoad moves objects to.
    static Scene& PersistentScene();
    static Scene* GetSceneByName(const std::string& name);
    static std::vector<Scene*> LoadedScenes();
    /// Moves a root object to `scene`; an object that comes from no scene wakes there (Awake
    /// and OnEnable in hierarchy order) when it is active.
    static void MoveGameObjectToScene(const Ref<GameObject>& go, Scene& scene);

    /// Raised after a scene became loaded (by the asset layer's scene loading).
    static Action<Scene*, LoadSceneMode>& SceneLoaded();
    static Action<Scene*>& SceneUnloaded();

    /// Forgets every scene and the handlers of the two events (after every object was
    /// destroyed; engine reset).
    static void Reset();
};

}  // namespace engine
