/*
 * Copies scene objects and assets through the type registry. The public overloads differ in the
 * pose they give the copy: each resolves the original to its GameObject, hands anything else to
 * CopyAsset, and passes a pose callback to CopyAndPlace. There CloneTrees builds the copy outside
 * scenes, the callback poses it, and PlaceClone comes last because that is where objects wake. The
 * CloneMap ties the steps together: it is filled while objects are made, then read to redirect
 * references and to find the copy of a component.
 */
#include "engine/assets/instantiate.h"

#include <functional>

#include "engine/assets/content_json.h"
#include "engine/core/scene.h"
#include "engine/reflect/reflect.h"

namespace engine {

namespace {

using CloneMap = std::unordered_map<const Object*, Object*>;

// Looks up the class by the object's dynamic type, so an object held through a base pointer is
// copied as what it really is. The kinds that cannot be made are refused here, before MakeLike is
// asked for one.
const Type& ClassType(const Object& object) {
    const Type* type = Type::FindClass(typeid(object));
    if (!type || !type->CanCreate() || type->Kind() != TypeKind::EngineObject)
        throw InvalidOperationException("The type " + ContentJson::DisplayName(typeid(object)) +
                                        " cannot be copied: it is not registered.");
    return *type;
}

// The object as a record of its own class, as the registry addresses it.
void* RecordOf(Object* object) { return dynamic_cast<void*>(object); }

// Turns references to copied objects into references to their copies.
class Remapper {
public:
    explicit Remapper(const CloneMap& map) : _map(map) {}

    // Visits the stored fields of one record, asking AtLevel for the part of the record that holds
    // each field. The depth limit also ends walks through class values that refer back to
    // themselves; references nested deeper than kMaxValueDepth keep their old target.
    void Record(const Type& type, void* record, int depth) {
        const auto* fields = type.StoredFields();
        if (!fields || depth > kMaxValueDepth) return;
        for (const StoredField& f : *fields)
            Value(f.field->FieldType(),
                  f.field->Address(ContentJson::AtLevel(type, record, f.level)), depth + 1);
    }

private:
    // Null means "leave the slot alone": the reference is empty or dead, or its target lies
    // outside the copied trees. That is how outside references survive unchanged.
    Object* Counterpart(const Ref<Object>& object) const {
        if (!object.IsAlive()) return nullptr;
        auto it = _map.find(object.RawObject());
        return it == _map.end() ? nullptr : it->second;
    }

    void Value(const Type& type, void* slot, int depth) {
        const SlotOps& ops = type.Slot();
        switch (type.Kind()) {
            case TypeKind::EngineObject:
                if (Object* copy = Counterpart(ops.getObject(slot)))
                    ops.setObject(slot, Ref<Object>(copy));
                return;
            case TypeKind::Interface:
            case TypeKind::RootObject: {
                // Such a slot may hold something other than an engine object, so it is read
                // through Any and written back only when it held a reference to a copied object.
                if (!ops.toAny) return;
                Ref<Object> held;
                if (!ops.toAny(slot).TryGet(held)) return;
                if (Object* copy = Counterpart(held)) ops.fromAny(Any(Ref<Object>(copy)), slot);
                return;
            }
            case TypeKind::Class:
                // A null class value has no record to walk. The depth is passed on as it is,
                // because Record adds one for each field.
                if (void* record = ops.object(slot)) Record(type, record, depth);
                return;
            case TypeKind::Struct:
                Record(type, ops.object(slot), depth);
                return;
            case TypeKind::Array:
            case TypeKind::List: {
                const Type& element = *type.ElementType();
                // Elements of these kinds cannot hold a reference, so a long array of numbers
                // costs one check instead of a walk.
                if (element.IsPrimitive() || element.Kind() == TypeKind::String ||
                    element.Kind() == TypeKind::Enum)
                    return;
                const int32_t count = ops.count(slot);
                for (int32_t i = 0; i < count; ++i) Value(element, ops.element(slot, i), depth + 1);
                return;
            }
            case TypeKind::Dictionary: {
                if (ops.count(slot) <= 0) return;
                // The callback captures nothing, so what it needs travels through the void
                // pointer. Only values are remapped, in place; keys stay as they were copied.
                struct Context {
                    Remapper* self;
                    const Type* value;
                    int depth;
                } context{this, type.ValueType(), depth};
                ops.forEachEntry(slot, &context, [](void* c, const void*, const void* value) {
                    auto& ctx = *static_cast<Context*>(c);
                    ctx.self->Value(*ctx.value, const_cast<void*>(value), ctx.depth + 1);
                });
                return;
            }
            default:
                return;
        }
    }

    const CloneMap& _map;
};

// Expresses a world pose in the parent's space while `t` is still unparented, so that a later
// SetParent(parent, false) lands it there. With an unrotated, unscaled parent at x = 10, world x =
// 12 becomes local x = 2. Without a parent, world and local are the same.
void SetWorldPose(Transform& t, const Ref<Transform>& parent, const Vector3& position,
                  const Quaternion& rotation) {
    if (Transform* p = parent.Get()) {
        t.SetLocalPositionAndRotation(p->InverseTransformPoint(position),
                                      Quaternion::Inverse(p->Rotation()) * rotation);
    } else {
        t.SetLocalPositionAndRotation(position, rotation);
    }
}

struct Found {
    GameObject* object = nullptr;
    Component* component = nullptr;
};

// Sorts the original into three cases: a GameObject fills `object`, a component fills both
// members, and any other engine object leaves both null, which callers take as an asset.
Found SceneObjectOf(const Ref<Object>& original) {
    Object* o = original.Get();
    if (!o) throw ArgumentException("The Object you want to instantiate is null.");
    Found found;
    found.component = dynamic_cast<Component*>(o);
    found.object = found.component ? found.component->Owner() : dynamic_cast<GameObject*>(o);
    if (found.component && !found.object)
        throw ArgumentException("The component you want to instantiate belongs to no object.");
    return found;
}

// Assets have no place in a scene, so callers drop the parent and pose for them. References in the
// fields are not remapped, and the afterRead hook runs once the fields are in. The name is set
// last, so that no earlier step can replace it.
Ref<Object> CopyAsset(Object& original) {
    const Type& type = ClassType(original);
    Ref<Object> copy = detail::MakeLike(type);
    type.CopyFields(RecordOf(&original), RecordOf(copy.Get()));
    if (type.Slot().afterRead) type.Slot().afterRead(RecordOf(copy.Get()));
    copy->SetName(original.Name() + "(Clone)");
    return copy;
}

// Copies the tree of `found`, lets `pose` place the copy's root, then puts it under `parent`.
Ref<Object> CopyAndPlace(const Found& found, const Ref<Transform>& parent,
                         const std::function<void(Transform& copy, Transform& source)>& pose) {
    CloneMap map;
    // One source gives one root, so front() is the whole result.
    Ref<GameObject> copy = detail::CloneTrees({found.object}, map).front();
    copy->SetName(found.object->Name() + "(Clone)");
    pose(*copy->TransformRaw(), *found.object->TransformRaw());
    // Taken before placing, because waking can run component code while the map holds only raw
    // pointers.
    Ref<Object> result = found.component ? Ref<Object>(map.at(found.component)) : copy.AsObject();
    detail::PlaceClone(copy, parent);
    return result;
}

}  // namespace

namespace detail {

// The slot buffer stands in for a variable of the type: create puts a new object in it, and
// getObject reads it back as a reference. Callers check CanCreate first.
Ref<Object> MakeLike(const Type& type) {
    SlotBuffer slot(type);
    type.Slot().create(slot.Get());
    return type.Slot().getObject(slot.Get());
}

// Works in passes over all sources: make every object and component, copy the fields, remap
// references, then run the afterRead hooks. Remapping needs the complete map, since a field may
// point to an object made later. After a throw the map still lists copies that have been
// destroyed, so callers must not use it.
std::vector<Ref<GameObject>> CloneTrees(const std::vector<GameObject*>& sources, CloneMap& map) {
    struct Copied {
        Component* source;
        Component* copy;
        const Type* type;
    };
    std::vector<Copied> copied;
    std::vector<Ref<GameObject>> made;  // every object made, for clean-up on failure
    std::vector<Ref<GameObject>> roots;

    std::function<Ref<GameObject>(GameObject&)> copyNode = [&](GameObject& source) {
        Ref<GameObject> copy = GameObject::CreateOutsideScenes(source.Name());
        // Recorded before anything else can throw, so the clean-up below finds it.
        made.push_back(copy);
        copy->SetTag(source.Tag());
        copy->SetLayer(source.Layer());
        map[&source] = copy.Get();
        Transform* from = source.TransformRaw();
        // A transform of a derived class is attached as a component of that class and queued for
        // field copying. This comes before `to` is fetched, so that the pose and the map entry go
        // to the attached transform.
        if (typeid(*from) != typeid(Transform)) {
            const Type& type = ClassType(*from);
            copy->AttachComponent(MakeLike(type).As<Component>());
            copied.push_back({from, copy->TransformRaw(), &type});
        }
        Transform* to = copy->TransformRaw();
        to->SetLocalPositionAndRotation(from->LocalPosition(), from->LocalRotation());
        to->SetLocalScale(from->LocalScale());
        map[from] = to;
        for (Component* c : source.Components()) {
            // The transform was handled above. A destroyed component gets no copy and no map
            // entry.
            if (c == from || c->IsDestroyed()) continue;
            const Type& type = ClassType(*c);
            Ref<Component> component = MakeLike(type).As<Component>();
            copy->AttachComponent(component);
            map[c] = component.Get();
            copied.push_back({c, component.Get(), &type});
        }
        const Ref<Transform> parent = copy->GetTransform();
        // Walks its own copy of the child list, so the loop does not depend on the list staying
        // unchanged.
        for (Transform* child : std::vector<Transform*>(from->ChildrenRaw())) {
            GameObject* owner = child->Owner();
            if (!owner || owner->IsDestroyed()) continue;
            // The child already has its source's local pose; false keeps those numbers under the
            // new parent.
            copyNode(*owner)->TransformRaw()->SetParent(parent, false);
        }
        copy->SetActive(source.ActiveSelf());
        return copy;
    };

    try {
        for (GameObject* source : sources) roots.push_back(copyNode(*source));
        // Until the remapping below, the copied fields still refer to the source objects. The
        // enabled flag is carried over separately.
        for (const Copied& c : copied) {
            c.type->CopyFields(RecordOf(c.source), RecordOf(c.copy));
            c.copy->SetStoredEnabled(c.source->StoredEnabled());
        }
        Remapper remapper(map);
        for (const Copied& c : copied) remapper.Record(*c.type, RecordOf(c.copy), 0);
        // A separate loop, so that each hook sees final references in its own component and in the
        // others.
        for (const Copied& c : copied)
            if (c.type->Slot().afterRead) c.type->Slot().afterRead(RecordOf(c.copy));
    } catch (...) {
        // Parents were recorded before their children, so going backwards destroys children first.
        for (auto it = made.rbegin(); it != made.rend(); ++it) Object::DestroyImmediate(*it);
        throw;
    }
    return roots;
}

// A living parent wins and `scene` is then ignored; an empty or dead parent sends the clone to the
// scene's root. SetParent is given false so that the pose chosen beforehand stays as local values.
void PlaceClone(const Ref<GameObject>& clone, const Ref<Transform>& parent, Scene* scene) {
    if (parent.IsAlive()) {
        clone->TransformRaw()->SetParent(parent, false);
    } else {
        SceneManager::MoveGameObjectToScene(clone, scene ? *scene : SceneManager::GetActiveScene());
    }
}

}  // namespace detail

Ref<Object> Instantiate(const Ref<Object>& original) {
    const Found found = SceneObjectOf(original);
    if (!found.object) return CopyAsset(*original.Get());
    // The copy has no parent, so the source's world pose becomes its local pose: local x = 2 under
    // a plain parent at x = 5 gives x = 7. The scale stays the source's local scale.
    return CopyAndPlace(found, {}, [](Transform& copy, Transform& source) {
        copy.SetLocalPositionAndRotation(source.Position(), source.Rotation());
    });
}

Ref<Object> Instantiate(const Ref<Object>& original, const Ref<Transform>& parent,
                        bool worldPositionStays) {
    const Found found = SceneObjectOf(original);
    if (!found.object) return CopyAsset(*original.Get());
    return CopyAndPlace(found, parent, [&](Transform& copy, Transform& source) {
        // CloneTrees already copied the local pose, so nothing is left to do.
        if (!worldPositionStays) return;
        SetWorldPose(copy, parent, source.Position(), source.Rotation());
        if (Transform* p = parent.Get()) {
            const Vector3 world = source.LossyScale(), above = p->LossyScale();
            // Divides the parent's scale out per axis: world scale 6 under a parent of scale 2
            // gives local 3. A parent axis of 0 has no inverse, so the world value is kept.
            auto divide = [](float a, float b) { return b != 0.0f ? a / b : a; };
            copy.SetLocalScale(
                {divide(world.x, above.x), divide(world.y, above.y), divide(world.z, above.z)});
        }
    });
}

Ref<Object> Instantiate(const Ref<Object>& original, const Vector3& position,
                        const Quaternion& rotation, const Ref<Transform>& parent) {
    const Found found = SceneObjectOf(original);
    if (!found.object) return CopyAsset(*original.Get());
    // Only position and rotation are replaced; the copy keeps the source's local scale.
    return CopyAndPlace(found, parent, [&](Transform& copy, Transform&) {
        SetWorldPose(copy, parent, position, rotation);
    });
}

}  // namespace engine
