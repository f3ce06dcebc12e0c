/*
 * Builds prototype object trees from JSON in two passes. TemplateReader first makes the objects
 * and attaches their components, queuing each component's JSON in a pending list, and then fills
 * the fields once all objects exist, so a field can refer to an object that comes later in the
 * file. The reader is itself the resolver for those fields: it answers object paths from its own
 * roots and forwards asset keys to the resolver it was given. If either pass throws, the entry
 * points discard what was made and pass the exception on.
 */
#include "engine/assets/object_template.h"

#include <unordered_map>

#include "engine/assets/asset_database.h"
#include "engine/assets/content_kind.h"
#include "engine/assets/instantiate.h"
#include "engine/core/transform.h"
#include "engine/reflect/reflect.h"

namespace engine {

namespace {

using nlohmann::json;

// The root is at depth 0, so a node at depth 64 is accepted and one at 65 fails, which bounds the
// recursion in Node.
constexpr int kMaxDepth = 64;

// A misspelled key fails with its own path instead of being silently ignored.
void CheckKeys(const JsonReader& at, std::initializer_list<std::string_view> known) {
    for (auto it = at.Value().begin(); it != at.Value().end(); ++it) {
        bool ok = false;
        for (std::string_view k : known) ok = ok || k == it.key();
        if (!ok)
            JsonReader(it.value(), at.Path() + "." + it.key()).Fail("unknown key of an object");
    }
}

// Builds one template or scene: the objects first, then the component fields, so that fields may
// refer to any object of the tree.
class TemplateReader : public ContentResolver {
public:
    // `assets` is kept by reference and must outlive the reader. Scenes pass an empty own key,
    // which turns off the self-reference shortcut in Asset.
    TemplateReader(ContentResolver& assets, std::string ownKey, bool scene)
        : _assets(assets), _ownKey(std::move(ownKey)), _scene(scene) {}

    Ref<GameObject> Root(const JsonReader& at, const std::string& defaultName) {
        Ref<GameObject> root = Node(at, defaultName, 0);
        _roots.push_back(root);
        // The resolver is given the root before any queued field is read.
        if (!_scene) _assets.Began(root);
        return root;
    }

    // Call only after the last Root, since the fields may name any root or anything below one.
    void ReadFields() {
        for (const Pending& p : _pending) {
            // The component as a record of the type that names it.
            SlotBuffer probe(*p.type);
            // Passing the component through a slot of the named type gives a record address that
            // fits that type, which is what ReadFields expects.
            p.type->Slot().setObject(probe.Get(), p.component);
            ContentJson::ReadFields(*p.type, p.type->Slot().object(probe.Get()), p.json, *this,
                                    p.skip);
        }
    }

    // Roots and loose nodes together cover whatever a failed read leaves behind: a node already
    // under a parent goes with that parent, and components go with their objects.
    void Discard() {
        for (auto& root : _roots) Object::DestroyImmediate(root);
        for (auto& loose : _loose) Object::DestroyImmediate(loose);
    }

    Ref<Object> Asset(const std::string& key, const JsonReader& place) override {
        // A template that refers to its own key gets the root being built, rather than asking for
        // an asset whose reading is still under way. Until Root has stored that root, the key is
        // forwarded like any other.
        if (!_ownKey.empty() && key == _ownKey && !_roots.empty()) return _roots.front();
        return _assets.Asset(key, place);
    }

    Ref<GameObject> LocalObject(const std::string& path, const JsonReader& place) override {
        // Scene paths start with a root's name: "Player/Arm/Hand" picks the root "Player" and then
        // finds "Arm/Hand" below it. Root names may repeat, so if the rest is not found under one
        // match, the search goes on to the next.
        if (_scene) {
            const size_t slash = path.find('/');
            const std::string first = path.substr(0, slash);
            for (const auto& root : _roots) {
                if (root->Name() != first) continue;
                if (slash == std::string::npos) return root;
                if (auto found = root->GetTransform()->Find(path.substr(slash + 1)))
                    return found->GetGameObject();
            }
        } else if (!_roots.empty()) {
            // Template paths are relative to the single root, so its own name is not part of them.
            if (path.empty() || path == ".") return _roots.front();
            if (auto found = _roots.front()->GetTransform()->Find(path))
                return found->GetGameObject();
        }
        place.Fail("there is no object \"" + path + "\" in this " +
                   (_scene ? "scene" : "template"));
    }

private:
    // Work left for ReadFields. `skip` names the keys of the entry that are not stored fields and
    // were already dealt with; its views point at string literals, so they stay valid.
    struct Pending {
        Ref<Component> component;
        const Type* type;
        JsonReader json;
        std::vector<std::string_view> skip;
    };

    // Makes one object with everything below it, leaving component fields queued. The result is
    // still in _loose; the caller either settles it under a parent or keeps it as a root.
    Ref<GameObject> Node(const JsonReader& at, const std::string& defaultName, int depth) {
        at.ExpectObject();
        if (depth > kMaxDepth) at.Fail("objects nest too deeply");
        Ref<GameObject> go;
        if (at.Has("$template")) {
            CheckKeys(at, {"$type", "$template", "name", "tag", "layer", "active", "position",
                           "rotation", "scale", "components", "children", "overrides"});
            // The copied root comes first, and the keys below then change or extend it.
            go = Nested(at);
        } else {
            CheckKeys(at, {"$type", "name", "tag", "layer", "active", "position", "rotation",
                           "scale", "components", "children"});
            go = GameObject::CreateOutsideScenes(at.String("name", defaultName));
            // Listed at once, so that a fault in the rest of this node still finds it.
            _loose.push_back(go);
        }
        // Matters for a copied template, whose root would otherwise keep its source's name; a new
        // object already got this name when it was made.
        if (at.Has("name")) go->SetName(at.Field("name").AsString());
        if (at.Has("tag")) go->SetTag(at.Field("tag").AsString());
        if (at.Has("layer")) {
            const JsonReader layer = at.Field("layer");
            const int32_t value = layer.AsInt();
            // Both ends are allowed: 31 passes and 32 fails, reported at the layer's own path.
            if (value < 0 || value > 31) layer.Fail("layers run from 0 to 31");
            go->SetLayer(value);
        }
        if (at.Has("active")) go->SetActive(at.Field("active").AsBool());
        Pose(*go->TransformRaw(), at);
        for (const JsonReader& entry : at.Array("components")) AddComponent(*go, entry);
        const Ref<Transform> parent = go->GetTransform();
        for (const JsonReader& child : at.Array("children")) {
            Ref<GameObject> made = Node(child, "GameObject", depth + 1);
            // The child's pose was read as local values, and false keeps them so under the parent.
            made->TransformRaw()->SetParent(parent, false);
            // Dropped from _loose only after it has a parent, so at no point would Discard miss
            // it.
            Settle(made);
        }
        return go;
    }

    // A node made by Node now hangs under its parent and goes with it.
    void Settle(const Ref<GameObject>& go) {
        for (auto it = _loose.begin(); it != _loose.end(); ++it) {
            if (*it == go) {
                _loose.erase(it);
                return;
            }
        }
    }

    Ref<GameObject> Nested(const JsonReader& at) {
        const JsonReader keyAt = at.Field("$template");
        const std::string key = keyAt.AsString();
        // Catches only a template that names itself directly.
        if (key == _ownKey) keyAt.Fail("a template cannot contain itself");
        const Ref<Object> asset = _assets.Asset(key, keyAt);
        GameObject* source = asset.As<GameObject>().Get();
        // A prototype belongs to no scene, so an object that is in one is refused as a source.
        if (!source || !source->InNoScene())
            keyAt.Fail("the asset \"" + key + "\" is not a template");
        // CloneTrees needs the map to remap references; nothing here reads it afterwards.
        std::unordered_map<const Object*, Object*> map;
        Ref<GameObject> copy = detail::CloneTrees({source}, map).front();
        _loose.push_back(copy);
        // Overrides are resolved before Node adds this node's own components and children, so they
        // reach only what the copied template brought along. Their fields are queued like the
        // others and may therefore refer to any object of the outer tree.
        for (const JsonReader& entry : at.Array("overrides")) {
            entry.ExpectObject();
            const std::string path = entry.String("path", "");
            const Ref<GameObject> target = path.empty() ? copy : [&] {
                auto found = copy->GetTransform()->Find(path);
                if (!found)
                    entry.Field("path").Fail("there is no object \"" + path + "\" in \"" + key +
                                             "\"");
                return found->GetGameObject();
            }();
            const JsonReader typeAt = entry.Field("$type");
            const Type* type = Type::Find(typeAt.AsString());
            // Unlike AddComponent, this does not ask for CanCreate, because the component already
            // exists.
            if (!type || type->Kind() != TypeKind::EngineObject)
                typeAt.Fail("no component type is registered as \"" + typeAt.AsString() + "\"");
            const Ref<Object> component = ContentJson::FirstFitting(*type, *target);
            if (!component) typeAt.Fail("the object has no " + typeAt.AsString());
            _pending.push_back({component.As<Component>(), type, entry, {"path", "$type"}});
        }
        return copy;
    }

    void AddComponent(GameObject& go, const JsonReader& entry) {
        entry.ExpectObject();
        const JsonReader typeAt = entry.Field("$type");
        const std::string name = typeAt.AsString();
        const Type* type = Type::Find(name);
        if (!type) typeAt.Fail("no type is registered as \"" + name + "\"");
        // Checked by name, so the message can point to the pose keys instead.
        if (name == "Transform")
            typeAt.Fail(
                "every object has its Transform; set its \"position\", \"rotation\" and \"scale\"");
        if (type->Kind() != TypeKind::EngineObject || !type->CanCreate())
            typeAt.Fail("\"" + name + "\" is not a component type that can be made");
        const Ref<Object> made = detail::MakeLike(*type);
        const Ref<Component> component = made.As<Component>();
        if (!component) {
            // The object is an engine object but no component. Neither _loose nor any GameObject
            // holds it yet, so it is destroyed here before failing.
            Object::DestroyImmediate(made);
            typeAt.Fail("\"" + name + "\" is not a component type");
        }
        go.AttachComponent(component);
        // Without the key, the component keeps the enabled state it was made with.
        if (entry.Has("enabled")) component->SetStoredEnabled(entry.Field("enabled").AsBool());
        _pending.push_back({component, type, entry, {"$type", "enabled"}});
    }

    // Each key is optional, and a missing one leaves that part as it is: the default of a new
    // object, or the copied root's value for a nested template. These values are read at once
    // instead of being queued.
    void Pose(Transform& t, const JsonReader& at) {
        if (at.Has("position")) {
            Vector3 v;
            ContentJson::ReadValue(TypeOf<Vector3>(), &v, at.Field("position"), *this);
            t.SetLocalPosition(v);
        }
        if (at.Has("rotation")) {
            Quaternion q;
            ContentJson::ReadValue(TypeOf<Quaternion>(), &q, at.Field("rotation"), *this);
            t.SetLocalRotation(q);
        }
        if (at.Has("scale")) {
            Vector3 v;
            ContentJson::ReadValue(TypeOf<Vector3>(), &v, at.Field("scale"), *this);
            t.SetLocalScale(v);
        }
    }

    ContentResolver& _assets;
    std::string _ownKey;
    bool _scene;
    std::vector<Ref<GameObject>> _roots;
    std::vector<Ref<GameObject>> _loose;  // made but not yet under a parent
    std::vector<Pending> _pending;
};

}  // namespace

// The root's default name comes from the file's key. The caller receives the root only when both
// passes succeeded.
Ref<GameObject> ObjectTemplate::Read(const JsonReader& json, const std::string& key,
                                     ContentResolver& assets) {
    TemplateReader reader(assets, key, false);
    try {
        Ref<GameObject> root = reader.Root(json, AssetDatabase::NameOfKey(key));
        reader.ReadFields();
        return root;
    } catch (...) {
        reader.Discard();
        throw;
    }
}

std::vector<Ref<GameObject>> ObjectTemplate::ReadRoots(const JsonReader& objects,
                                                       ContentResolver& assets) {
    if (!objects.Value().is_array()) objects.Fail("expected an array");
    TemplateReader reader(assets, "", true);
    std::vector<Ref<GameObject>> roots;
    try {
        // All roots are made before any field is read, so a component in the first can refer to
        // the last. The index goes into the path, so a fault in the third object is reported under
        // "[2]".
        for (size_t i = 0; i < objects.Value().size(); ++i)
            roots.push_back(reader.Root(
                JsonReader(objects.Value()[i], objects.Path() + "[" + std::to_string(i) + "]"),
                "GameObject"));
        reader.ReadFields();
        return roots;
    } catch (...) {
        reader.Discard();
        throw;
    }
}

namespace {

// Constructed during static initialisation; it ties the kind name to the function that reads it.
const ContentKind kTemplateKind("Template", [](const JsonReader& json, const std::string& key,
                                               ContentResolver& resolver) {
    return ObjectTemplate::Read(json, key, resolver).AsObject();
});

}  // namespace

}  // namespace engine
