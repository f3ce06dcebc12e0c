// The animation module's kinds of content files: animator controllers and animation clips.
#include <memory>
#include <string>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/state_machine_behaviour.h"
#include "engine/assets/content_kind.h"
#include "engine/core/any.h"
#include "engine/reflect/type.h"

namespace engine {

namespace {

// The behaviour of one entry of a state's "behaviours": a registered state behaviour class with
// its stored fields. The factory makes a fresh copy of the prototype read here at each call.
StateMachineBehaviourFactory BehaviourFactory(const nlohmann::json& entry, const std::string& path,
                                              ContentResolver& resolver) {
    const JsonReader at(entry, path);
    at.ExpectObject();
    // The reader keeps a reference: the type entry must outlive it.
    const nlohmann::json typeEntry = entry.contains("$type") ? entry["$type"] : nlohmann::json();
    const JsonReader typeAt(typeEntry, path + ".$type");
    const Type* type = Type::Find(typeAt.AsString());
    if (!type || type->Kind() != TypeKind::Class || !type->CanCreate())
        typeAt.Fail("no state behaviour class is registered as \"" + typeAt.AsString() + "\"");
    auto prototype = std::make_shared<Any>(type->CreateInstance());
    {
        SlotBuffer slot(*type);
        type->Slot().fromAny(*prototype, slot.Get());
        ContentJson::ReadFields(*type, type->Slot().object(slot.Get()), at, resolver, {"$type"});
    }
    std::shared_ptr<StateMachineBehaviour> probe;
    if (!prototype->TryGet(probe))
        typeAt.Fail("\"" + typeAt.AsString() + "\" is not a state behaviour");
    return [type, prototype] {
        SlotBuffer from(*type), to(*type);
        type->Slot().fromAny(*prototype, from.Get());
        type->CloneValue(from.Get(), to.Get());
        return type->Slot().toAny(to.Get()).Get<std::shared_ptr<StateMachineBehaviour>>();
    };
}

Ref<Object> ReadController(const JsonReader& json, const std::string& key,
                           ContentResolver& resolver) {
    AnimatorControllerJsonOptions options;
    options.resolve = [&](const std::string& ref) { return resolver.Asset(ref, json); };
    options.behaviour = [&](const nlohmann::json& entry, const std::string& path) {
        return BehaviourFactory(entry, path, resolver);
    };
    return AnimatorController::FromJson(NamedAfterKey(json, key), options).AsObject();
}

const ContentKind kControllerKind("AnimatorController", ReadController);
const ContentKind kClipKind("AnimationClip", ReadNamed<AnimationClip>);

}  // namespace

}  // namespace engine
