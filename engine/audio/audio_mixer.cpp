/*
 * Keeps a mixer's groups in a flat list, with the tree present only in their paths, and its
 * exposed parameters in a second list searched by name. AddGroup walks a path from the top and
 * adds what is missing. FromJson gathers and checks all its content first, then builds the mixer
 * through the same AddGroup and ExposeParameter that code calls.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>

#include "engine/base/errors.h"
#include "engine/core/json_reader.h"

namespace engine {

namespace {

/// An error text for a bad group path, or empty when the path is good.
std::string GroupPathFault(const std::string& path) {
    if (path.empty()) return "a group path cannot be empty";
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        // The first test catches a leading or doubled slash, the second a trailing one: after
        // "Master/" start is 7, the length of the path.
        if (slash == start || start == path.size()) return "a group path cannot have an empty part";
        if (slash == std::string::npos) return {};
        start = slash + 1;
    }
}

}  // namespace

Ref<AudioMixer> AudioMixer::Create(const std::string& name) {
    Ref<AudioMixer> mixer = Object::Create<AudioMixer>();
    mixer->SetName(name);
    return mixer;
}

Ref<AudioMixerGroup> AudioMixer::AddGroup(const std::string& path) {
    if (const std::string fault = GroupPathFault(path); !fault.empty())
        throw ArgumentException("AudioMixer \"" + Name() + "\": " + fault + ": \"" + path + "\".");
    Ref<AudioMixerGroup> found;
    // Takes ever longer prefixes: "Master/Music" gives "Master", then the whole path, since
    // substr(0, npos) takes everything. The npos test is at the foot of the loop so that this last
    // prefix is still handled, and so that end + 1 never wraps round to 0.
    for (size_t end = path.find('/');; end = path.find('/', end + 1)) {
        const std::string prefix = path.substr(0, end);
        auto it = std::find_if(_groups.begin(), _groups.end(), [&](const Ref<AudioMixerGroup>& g) {
            // Matches on the path, not the name, since "Master/Music" and "Menu/Music" share a
            // name. A reference that has become none is passed over, and its path then gets a new
            // group.
            return g && g->_path == prefix;
        });
        if (it != _groups.end()) {
            found = *it;
        } else {
            found = Object::Create<AudioMixerGroup>();
            const size_t slash = prefix.rfind('/');
            found->SetName(slash == std::string::npos ? prefix : prefix.substr(slash + 1));
            found->_mixer = Ref<AudioMixer>(this);
            found->_path = prefix;
            _groups.push_back(found);
        }
        if (end == std::string::npos) break;
    }
    return found;
}

std::vector<Ref<AudioMixerGroup>> AudioMixer::FindMatchingGroups(const std::string& subPath) const {
    std::vector<Ref<AudioMixerGroup>> out;
    for (const auto& g : _groups)
        if (g && g->_path.find(subPath) != std::string::npos) out.push_back(g);
    return out;
}

// The pointer leads into _parameters, so it must not be kept across ExposeParameter, whose
// push_back may move the elements.
AudioMixer::Parameter* AudioMixer::Find(const std::string& name) {
    for (auto& p : _parameters)
        if (p.name == name) return &p;
    return nullptr;
}

const AudioMixer::Parameter* AudioMixer::Find(const std::string& name) const {
    return const_cast<AudioMixer*>(this)->Find(name);
}

void AudioMixer::ExposeParameter(const std::string& name, float defaultValue) {
    if (Parameter* p = Find(name)) {
        // A value given by SetFloat stays in force; the new default shows only while none is set.
        p->defaultValue = defaultValue;
        return;
    }
    _parameters.push_back({name, defaultValue, defaultValue, false});
}

bool AudioMixer::IsExposed(const std::string& name) const { return Find(name) != nullptr; }

bool AudioMixer::SetFloat(const std::string& name, float value) {
    Parameter* p = Find(name);
    if (!p) return false;
    p->value = value;
    p->set = true;
    return true;
}

bool AudioMixer::GetFloat(const std::string& name, float& value) const {
    const Parameter* p = Find(name);
    if (!p) return false;
    // The flag decides, not the number, so a value set to 0 still wins over a default of -10.
    value = p->set ? p->value : p->defaultValue;
    return true;
}

bool AudioMixer::ClearFloat(const std::string& name) {
    Parameter* p = Find(name);
    if (!p) return false;
    p->set = false;
    return true;
}

void AudioMixer::OnObjectDestroy() {
    // The loop runs over _groups itself, so destroying a group must not add to or remove from this
    // list.
    for (const auto& g : _groups) Object::DestroyImmediate(g);
    _groups.clear();
}

Ref<AudioMixer> AudioMixer::FromJson(const nlohmann::json& json) {
    std::string name;
    const JsonReader r = JsonReader::Asset(json, "AudioMixer", name);
    std::vector<std::string> groups;
    for (const JsonReader& g : r.Array("groups")) {
        groups.push_back(g.AsString());
        // The same test as in AddGroup, made early so that the error names the place in the
        // content and comes before a mixer exists.
        if (const std::string fault = GroupPathFault(groups.back()); !fault.empty()) g.Fail(fault);
    }
    std::vector<std::pair<std::string, float>> parameters;
    for (const JsonReader& p : r.Array("exposedParameters")) {
        p.ExpectObject();
        std::string parameter = p.String("name");
        // ExposeParameter would accept the repeat and let the later default replace the earlier
        // one, so content is checked for it here.
        for (const auto& other : parameters)
            if (other.first == parameter) p.Fail("a second parameter \"" + parameter + "\"");
        parameters.emplace_back(std::move(parameter), p.Float("default", 0.0f));
    }
    Ref<AudioMixer> mixer = Create(name);
    for (const auto& g : groups) mixer->AddGroup(g);
    for (const auto& [parameter, value] : parameters) mixer->ExposeParameter(parameter, value);
    return mixer;
}

}  // namespace engine
