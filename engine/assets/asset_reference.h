// Loading by key without waiting: asynchronous loads and instantiations (AssetLoader), and
// asset references, the stored value by which data names an asset that it loads on demand.
// In content an asset reference is written as its key, "key" or {"$ref": "key"}.
#pragma once
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/assets/async_operation.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"

namespace engine {

class AssetLoader {
public:
    /// Loads the asset of `key` at the end of the frame and holds it until the handle is
    /// released. The operation fails (status Failed, the error logged and kept) when the key
    /// is refused, has no file, its content is not valid or the asset is no T; for a component
    /// type T and a template, the result is the template root's first T.
    template <class T = Object>
    static AsyncOperationHandle<T> LoadAssetAsync(const std::string& key) {
        return AsyncOperationHandle<T>(StartLoad(
            key, [](const Ref<Object>& o) { return o.Is<T>(); }, typeid(T)));
    }
    /// Makes an instance of the template of `key` at the end of the frame (see Instantiate):
    /// under `parent` keeping the template's local pose, or its world pose with
    /// `instantiateInWorldSpace`. The handle's result is the new root object; the operation
    /// holds the template until it is released.
    static AsyncOperationHandle<GameObject> InstantiateAsync(const std::string& key,
                                                             const Ref<Transform>& parent = {},
                                                             bool instantiateInWorldSpace = false);
    /// The same at world `position` and `rotation`.
    static AsyncOperationHandle<GameObject> InstantiateAsync(const std::string& key,
                                                             const Vector3& position,
                                                             const Quaternion& rotation,
                                                             const Ref<Transform>& parent = {});
    /// Destroys an instance made by InstantiateAsync and releases its operation; false (and
    /// nothing done) for any other object.
    [[nodiscard]] static bool ReleaseInstance(const Ref<GameObject>& instance);

private:
    static std::shared_ptr<detail::AssetOperation> StartLoad(const std::string& key,
                                                             bool (*fits)(const Ref<Object>&),
                                                             const std::type_info& type);
};

/// A reference to an asset by key; the key is what stored data holds. One load at a time:
/// the reference keeps the handle of its load until it is released.
class AssetReference {
public:
    AssetReference() = default;
    explicit AssetReference(std::string key) : _assetKey(std::move(key)) {}

    /// The key ("" for none).
    const std::string& AssetKey() const { return _assetKey; }
    /// Whether the key names a content file.
    bool RuntimeKeyIsValid() const;
    /// Starts loading the asset; a second load while one is held is an
    /// InvalidOperationException (release first).
    AsyncOperationHandle<Object> LoadAssetAsync();
    /// The held load, started first when none is held: whoever shares the reference waits for
    /// its one load.
    AsyncOperationHandle<Object> EnsureLoad() { return IsValid() ? _operation : LoadAssetAsync(); }
    /// Starts making an instance of the referenced template (see AssetLoader); instances are
    /// not the reference's own load and may be made any number of times.
    AsyncOperationHandle<GameObject> InstantiateAsync(const Ref<Transform>& parent = {},
                                                      bool instantiateInWorldSpace = false) const;
    AsyncOperationHandle<GameObject> InstantiateAsync(const Vector3& position,
                                                      const Quaternion& rotation,
                                                      const Ref<Transform>& parent = {}) const;
    /// The handle of the held load (invalid when none).
    const AsyncOperationHandle<Object>& OperationHandle() const { return _operation; }
    /// The loaded asset, or none.
    Ref<Object> Asset() const { return _operation.Result(); }
    /// Whether a load is held.
    bool IsValid() const { return _operation.IsValid(); }
    bool IsDone() const { return _operation.IsDone(); }
    /// Releases the held load; nothing when none is held.
    void ReleaseAsset();
    /// Destroys an instance made through this reference (see AssetLoader::ReleaseInstance).
    [[nodiscard]] static bool ReleaseInstance(const Ref<GameObject>& instance) {
        return AssetLoader::ReleaseInstance(instance);
    }

protected:
    std::string _assetKey;
    AsyncOperationHandle<Object> _operation;

    REFLECT_STRUCT(AssetReference, SERIALIZED_PROTECTED(_assetKey))
};

/// An asset reference narrowed to asset type T.
template <class T>
class AssetReferenceTyped : public AssetReference {
public:
    AssetReferenceTyped() = default;
    explicit AssetReferenceTyped(std::string key) : AssetReference(std::move(key)) {}

    /// The loaded asset when it is a T; none when nothing is loaded or it is of another type.
    Ref<T> LoadedAsset() const { return _operation.Result().template As<T>(); }
    /// Starts loading as T (see AssetReference::LoadAssetAsync).
    AsyncOperationHandle<T> LoadAssetAsync() {
        if (_operation.IsValid())
            throw InvalidOperationException("The asset reference \"" + _assetKey +
                                            "\" holds a load already.");
        AsyncOperationHandle<T> handle = AssetLoader::LoadAssetAsync<T>(_assetKey);
        _operation = handle;
        return handle;
    }
    /// The held load seen as T, started first as T when none is held (see
    /// AssetReference::EnsureLoad).
    AsyncOperationHandle<T> EnsureLoad() {
        return IsValid() ? _operation.template Convert<T>() : LoadAssetAsync();
    }

    REFLECT_STRUCT(AssetReferenceTyped, SERIALIZED_PROTECTED(_assetKey))
};

REFLECT_DEFINE_TEMPLATE((class T), AssetReferenceTyped<T>)

}  // namespace engine
