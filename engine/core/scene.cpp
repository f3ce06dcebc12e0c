/*
 * Keeps the list of loaded scenes and moves root objects between them. Scenes own their list of
 * roots but not the objects in it, which the object registry holds. The active and persistent
 * scenes are pointers into the loaded list, made on first request, so whatever removes a scene
 * from the list must also clear or redirect them.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <list>

#include "engine/core/detail/lifecycle.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace engine {

namespace {

struct Scenes {
    // std::list keeps scene addresses stable for the objects that point at their scene.
    std::list<Scene> loaded;
    Scene* active = nullptr;
    Scene* persistent = nullptr;
    int32_t nextHandle = 1;
    Action<Scene*, LoadSceneMode> sceneLoaded;
    Action<Scene*> sceneUnloaded;
};

Scenes& S() {
    static Scenes scenes;
    return scenes;
}

}  // namespace

// Handles count up from 1 and are not reused after a Reset, which leaves the counter alone.
Scene::Scene(std::string name, int32_t buildIndex)
    : _name(std::move(name)), _buildIndex(buildIndex), _handle(S().nextHandle++) {}

std::vector<Ref<GameObject>> Scene::GetRootGameObjects() const {
    std::vector<Ref<GameObject>> out;
    out.reserve(_roots.size());
    // A destroyed object may still be listed here, so RootCount can be larger than this result.
    for (GameObject* go : _roots)
        if (!go->IsDestroyed()) out.push_back(Ref<GameObject>(go));
    return out;
}

// Adding a root twice keeps its first position and makes no duplicate.
void Scene::AddRoot(GameObject* go) {
    if (std::find(_roots.begin(), _roots.end(), go) == _roots.end()) _roots.push_back(go);
}

void Scene::RemoveRoot(GameObject* go) {
    auto it = std::find(_roots.begin(), _roots.end(), go);
    if (it != _roots.end()) _roots.erase(it);
}

Scene& SceneManager::GetActiveScene() {
    if (!S().active) S().active = &CreateScene("Main", 0);
    return *S().active;
}

bool SceneManager::SetActiveScene(Scene& scene) {
    if (!scene._loaded || &scene == S().persistent) return false;
    S().active = &scene;
    return true;
}

Scene& SceneManager::CreateScene(const std::string& name, int32_t buildIndex) {
    return S().loaded.emplace_back(name, buildIndex);
}

void SceneManager::UnloadScene(Scene& scene) {
    if (&scene == S().persistent) return;
    // Walks a copy, because destroying objects can change _roots during the loop.
    for (GameObject* go : std::vector<GameObject*>(scene._roots))
        Object::DestroyImmediate(Ref<Object>(go));
    scene._loaded = false;
    // Handlers run while the scene is still in the list, so the pointer they get is valid only
    // until remove_if below frees it.
    S().sceneUnloaded.Invoke(&scene);
    if (S().active == &scene) S().active = nullptr;
    // Matches by address, since several scenes may share a name.
    S().loaded.remove_if([&](const Scene& s) { return &s == &scene; });
    // Falls back to the oldest remaining scene other than the persistent one. With none left,
    // active stays null and GetActiveScene makes a new "Main" when next asked.
    if (!S().active) {
        for (Scene& s : S().loaded) {
            if (&s != S().persistent) {
                S().active = &s;
                break;
            }
        }
    }
}

Scene& SceneManager::PersistentScene() {
    if (!S().persistent) S().persistent = &CreateScene("DontDestroyOnLoad", -1);
    return *S().persistent;
}

Scene* SceneManager::GetSceneByName(const std::string& name) {
    for (Scene& s : S().loaded)
        if (s._name == name) return &s;
    return nullptr;
}

std::vector<Scene*> SceneManager::LoadedScenes() {
    std::vector<Scene*> out;
    for (Scene& s : S().loaded) out.push_back(&s);
    return out;
}

void SceneManager::MoveGameObjectToScene(const Ref<GameObject>& goRef, Scene& scene) {
    GameObject* go = goRef.Get();
    if (!go) return;
    if (go->TransformRaw() && go->TransformRaw()->ParentRaw())
        throw ArgumentException("Gameobject is not a root in a scene");
    // Taken before the scene changes, so that only an object that turns active through the move is
    // activated; one already active is not woken a second time.
    const bool wasActive = go->ActiveInHierarchy();
    if (go->_scene) go->_scene->RemoveRoot(go);
    go->AssignScene(&scene);
    scene.AddRoot(go);
    if (!wasActive && go->ActiveInHierarchy()) Lifecycle::Activate(*go);
}

Action<Scene*, LoadSceneMode>& SceneManager::SceneLoaded() { return S().sceneLoaded; }
Action<Scene*>& SceneManager::SceneUnloaded() { return S().sceneUnloaded; }

// Clearing the list frees the scenes, so both pointers into it must be nulled with it.
void SceneManager::Reset() {
    S().loaded.clear();
    S().active = nullptr;
    S().persistent = nullptr;
    S().sceneLoaded.Clear();
    S().sceneUnloaded.Clear();
}

void Object::DontDestroyOnLoad(const Ref<Object>& object) {
    Object* target = object.Get();
    if (!target) return;
    GameObject* go = dynamic_cast<GameObject*>(target);
    if (!go) {
        if (auto* component = dynamic_cast<Component*>(target)) go = component->Owner();
    }
    if (!go) return;  // assets live across loads anyway
    // Climbs to the topmost parent, because MoveGameObjectToScene throws for an object that has
    // one. Passing a grandchild therefore moves the whole hierarchy above it too.
    Transform* t = go->TransformRaw();
    while (t && t->ParentRaw()) t = t->ParentRaw();
    if (t && t->Owner())
        SceneManager::MoveGameObjectToScene(Ref<GameObject>(t->Owner()),
                                            SceneManager::PersistentScene());
}

}  // namespace engine
