// Test support: registered types that content fixtures use, and a journal of the callbacks of
// the probe behaviours that templates carry.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_reference.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"
#include "engine/core/dictionary.h"
#include "engine/core/list.h"
#include "engine/core/test_world.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"

namespace testing_support {

// Content may store the number in place of the name, so changing a value changes what existing
// files mean.
enum class ProbeMode { Slow = 1, Fast = 2 };
// The names listed here are the ones content may use, and they appear in the error for an unknown
// value.
REFLECT_ENUM(ProbeMode, Slow, Fast)

class ProbeRecord {
public:
    int32_t value = 0;
    std::string name;
    REFLECT(ProbeRecord, value, name)
};

// Holds object references inside a plain record, one level below the fields of the component that
// owns it.
class ProbeGroup {
public:
    engine::List<engine::Ref<engine::GameObject>> members;
    REFLECT(ProbeGroup, members)
};

// AssetTestSettings and AssetProbe refer to each other, so one of them has to be declared ahead.
class AssetProbe;

class AssetTestSettings : public engine::Object {
public:
    // The initial values differ from those expected of settings/basic, such as count 0 against 7,
    // so a field that was not read is noticed.
    float speed = 0;
    int32_t count = 0;
    int64_t big = 0;
    std::string label;
    ProbeMode mode = ProbeMode::Slow;
    ProbeMode modeByValue = ProbeMode::Slow;
    engine::Vector3 offset;
    engine::Vector3 position;
    engine::Color tint;
    engine::Color shade;
    engine::Quaternion turn;
    engine::List<std::string> tags;
    engine::Dictionary<std::string, float> weights;
    engine::Dictionary<ProbeMode, int32_t> byMode;
    std::shared_ptr<ProbeRecord> record;
    engine::Array<std::shared_ptr<ProbeRecord>> records;
    engine::Ref<AssetTestSettings> next;
    engine::Ref<engine::AudioClip> clip;
    engine::Ref<engine::GameObject> prefab;
    engine::Ref<AssetProbe> probe;
    engine::AssetReferenceTyped<AssetTestSettings> reference;
    float scratch = 0;  // not stored

    int32_t Hidden() const { return _hidden; }

private:
    int32_t _hidden = 0;

    // A field has to be listed here to be readable from content; a name that is not listed is an
    // error. SERIALIZED brings in the private `_hidden`, and NONSERIALIZED keeps `scratch` out.
    REFLECT_DERIVED(AssetTestSettings, engine::Object, speed, count, big, label, mode, modeByValue,
                    offset, position, tint, shade, turn, tags, weights, byMode, record, records,
                    next, clip, prefab, probe, reference, NONSERIALIZED(scratch),
                    SERIALIZED(_hidden))
};

/// Every callback of every probe, as "<id>:<callback>".
std::vector<std::string>& Journal();

// Records its callbacks in the shared journal under its `id`. Since `id` comes from content, it
// must be read before Awake, or the first line would start with a bare colon. The other fields
// cover references to components, objects, transforms, assets, and records or lists of them.
class AssetProbe : public engine::Behaviour {
public:
    std::string id;
    engine::Ref<AssetProbe> partner;
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::Transform> body;
    engine::Ref<AssetTestSettings> settings;
    std::shared_ptr<ProbeGroup> group;
    engine::List<engine::Ref<AssetProbe>> others;
    int32_t afterReads = 0;  // not stored

    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void Update() override { Log("Update"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
    // Not an override, and counted instead of logged, so that exact comparisons of the journal are
    // not disturbed by it.
    void OnAfterDeserialize() { ++afterReads; }

private:
    void Log(const char* what) { Journal().push_back(id + ":" + what); }

    REFLECT_DERIVED(AssetProbe, engine::Behaviour, id, partner, target, body, settings, group,
                    others, NONSERIALIZED(afterReads))
};

/// A clean engine with the fixture folder as content, and an empty journal.
class AssetWorld : public engine::TestWorld {
public:
    AssetWorld();
    ~AssetWorld();
};

/// The path of a fixture file.
std::string FixturePath(const std::string& relative);

}  // namespace testing_support
