// Object templates: trees of scene objects authored in content, loaded once into a prototype
// (objects that belong to no scene and never wake) and copied by Instantiate (instantiate.h).
// AssetDatabase::Load of a template gives the prototype's root: copy it, never change it or
// move it into a scene.
//
// A template file is its root object with "$type": "Template". An object is
//   {"name", "tag", "layer" (0..31), "active" (true at first),
//    "position", "rotation" (3 Euler degrees or a quaternion), "scale",
//    "components": [{"$type": "RegisteredComponent", "enabled": bool, <stored fields>...}],
//    "children": [<object>...]}
// or a copy of another template with changes:
//   {"$template": "key", the object keys above (they replace the copied root's name, tag,
//    layer, active flag and pose; components and children are added),
//    "overrides": [{"path": "Child/Grandchild", "$type": "ComponentType", <fields>...}]}
// where an override changes the fields of the first such component of the object at `path`
// ("" is the copied root). Field values may refer to assets ({"$ref": key}) and to objects of
// the same template ({"$object": path, "$component": type}, path relative to the root, "" for
// the root itself); instances refer to their own counterparts.
#pragma once
#include <string>
#include <vector>

#include "engine/assets/content_json.h"
#include "engine/core/game_object.h"

namespace engine {

class ObjectTemplate {
public:
    /// Reads the template `json` of file `key` into its prototype's root.
    static Ref<GameObject> Read(const JsonReader& json, const std::string& key,
                                ContentResolver& assets);
    /// Reads the array `objects` into prototype roots (a scene's objects); paths of "$object"
    /// start with a root's name.
    static std::vector<Ref<GameObject>> ReadRoots(const JsonReader& objects,
                                                  ContentResolver& assets);
};

}  // namespace engine
