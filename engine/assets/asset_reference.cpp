/*
 * Starts asynchronous loads and instantiations and gives them back. Each start builds an operation
 * whose `work` closure takes a hold on the asset and fills in the result, then queues it, so
 * nothing is loaded before the end of the frame. Instances are also entered in a table by address,
 * through which releasing one finds its operation and the template hold. An asset reference keeps
 * the handle of one load at a time.
 */
#include "engine/assets/asset_reference.h"

#include <unordered_map>

#include "engine/assets/instantiate.h"
#include "engine/core/player_loop.h"

REFLECT_DEFINE(engine::AssetReference)

namespace engine {

namespace {

// An instance made by InstantiateAsync, with the operation that holds its template. The handle
// tells the instance from a later object that took its address after it was destroyed.
struct MadeInstance {
    Ref<Object> instance;
    std::weak_ptr<detail::AssetOperation> operation;
};

std::unordered_map<const Object*, MadeInstance>& Instances() {
    // The initialiser runs once, so the reset hook is added once. The map is never deleted, so no
    // destructor empties it at program exit.
    static auto* instances = [] {
        auto* map = new std::unordered_map<const Object*, MadeInstance>();
        PlayerLoop::AddResetHook([] { Instances().clear(); });
        return map;
    }();
    return *instances;
}

std::shared_ptr<detail::AssetOperation> StartInstantiate(
    const std::string& key, std::function<Ref<Object>(const Ref<Object>& prototype)> make) {
    auto op = std::make_shared<detail::AssetOperation>();
    op->key = key;
    // The closure keeps a weak pointer because the operation owns `work`: a shared one would form
    // a cycle and keep alive an operation released before its work ran.
    op->work = [make = std::move(make),
                weak = std::weak_ptr<detail::AssetOperation>(op)](detail::AssetOperation& self) {
        const Ref<Object> prototype = detail::AcquireAsset(self.key);
        // Set before the checks below can throw, so that releasing a failed operation still gives
        // back the hold.
        self.holds = true;
        if (!prototype.Is<GameObject>())
            throw InvalidCastException("The asset \"" + self.key + "\" is not a template.");
        self.result = make(prototype);
        auto& instances = Instances();
        // Drops entries whose operation no longer exists. `erase` already returns the next entry,
        // so only kept entries advance with `std::next`.
        for (auto it = instances.begin(); it != instances.end();)
            it = it->second.operation.expired() ? instances.erase(it) : std::next(it);
        instances[self.result.RawObject()] = {self.result, weak};
    };
    detail::ScheduleOperation(op);
    return op;
}

}  // namespace

std::shared_ptr<detail::AssetOperation> AssetLoader::StartLoad(const std::string& key,
                                                               bool (*fits)(const Ref<Object>&),
                                                               const std::type_info& type) {
    auto op = std::make_shared<detail::AssetOperation>();
    op->key = key;
    // Keeping the address of `type` is enough for deferred work, since `type_info` objects last
    // until the program ends.
    op->work = [fits, type = &type](detail::AssetOperation& self) {
        const Ref<Object> asset = detail::AcquireAsset(self.key);
        self.holds = true;
        self.result = detail::AssetAs(asset, fits);
        if (!self.result) detail::ThrowAssetType(self.key, *type);
    };
    detail::ScheduleOperation(op);
    return op;
}

AsyncOperationHandle<GameObject> AssetLoader::InstantiateAsync(const std::string& key,
                                                               const Ref<Transform>& parent,
                                                               bool instantiateInWorldSpace) {
    // The arguments are captured by value because the work runs after this call has returned.
    return AsyncOperationHandle<GameObject>(
        StartInstantiate(key, [parent, instantiateInWorldSpace](const Ref<Object>& prototype) {
            return Instantiate(prototype, parent, instantiateInWorldSpace);
        }));
}

AsyncOperationHandle<GameObject> AssetLoader::InstantiateAsync(const std::string& key,
                                                               const Vector3& position,
                                                               const Quaternion& rotation,
                                                               const Ref<Transform>& parent) {
    return AsyncOperationHandle<GameObject>(
        StartInstantiate(key, [position, rotation, parent](const Ref<Object>& prototype) {
            return Instantiate(prototype, position, rotation, parent);
        }));
}

bool AssetLoader::ReleaseInstance(const Ref<GameObject>& instance) {
    if (!instance) return false;
    auto& instances = Instances();
    auto it = instances.find(instance.RawObject());
    if (it == instances.end()) return false;
    if (!it->second.instance) {  // destroyed meanwhile; `instance` is another object
        instances.erase(it);
        return false;
    }
    // Taken before the erase, which invalidates `it`. The instance is destroyed even when the
    // operation is gone or was released earlier.
    std::shared_ptr<detail::AssetOperation> op = it->second.operation.lock();
    instances.erase(it);
    Object::Destroy(instance);
    if (op) detail::ReleaseOperation(*op);
    return true;
}

bool AssetReference::RuntimeKeyIsValid() const { return AssetDatabase::Exists(_assetKey); }

AsyncOperationHandle<Object> AssetReference::LoadAssetAsync() {
    // A failed load still counts as held, so a retry needs ReleaseAsset first; a load released
    // through a copy of the handle does not.
    if (_operation.IsValid())
        throw InvalidOperationException("The asset reference \"" + _assetKey +
                                        "\" holds a load already.");
    _operation = AssetLoader::LoadAssetAsync<Object>(_assetKey);
    return _operation;
}

AsyncOperationHandle<GameObject> AssetReference::InstantiateAsync(
    const Ref<Transform>& parent, bool instantiateInWorldSpace) const {
    return AssetLoader::InstantiateAsync(_assetKey, parent, instantiateInWorldSpace);
}

AsyncOperationHandle<GameObject> AssetReference::InstantiateAsync(
    const Vector3& position, const Quaternion& rotation, const Ref<Transform>& parent) const {
    return AssetLoader::InstantiateAsync(_assetKey, position, rotation, parent);
}

void AssetReference::ReleaseAsset() {
    _operation.Release();
    _operation = {};
}

}  // namespace engine
