// Audio mixers: a tree of groups that sources send to, and exposed float parameters (volumes in
// decibels and the like) that code sets by name. Values are kept as set; nothing is mixed here.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/object.h"

namespace engine {

class AudioMixer;

/// One group of a mixer, named by the last part of its path ("Master/Music" is "Music").
class AudioMixerGroup : public Object {
public:
    /// The mixer it belongs to; none once the mixer is destroyed.
    const Ref<AudioMixer>& GetAudioMixer() const { return _mixer; }
    /// Its path from the mixer's root group, parts joined by '/'.
    const std::string& Path() const { return _path; }

private:
    friend class AudioMixer;
    Ref<AudioMixer> _mixer;
    std::string _path;
};

class AudioMixer : public Object {
public:
    static Ref<AudioMixer> Create(const std::string& name);

    /// Adds the group at `path` ("Master", "Master/Music"), with the groups above it that are
    /// missing, and returns it (the existing group when there is one). An empty path or an
    /// empty part is an ArgumentException.
    Ref<AudioMixerGroup> AddGroup(const std::string& path);
    /// Every group whose path contains `subPath`, in the order they were added.
    std::vector<Ref<AudioMixerGroup>> FindMatchingGroups(const std::string& subPath) const;
    const std::vector<Ref<AudioMixerGroup>>& Groups() const { return _groups; }

    /// Exposes a parameter with the value it has while nothing sets it; exposing an exposed
    /// name changes its default.
    void ExposeParameter(const std::string& name, float defaultValue);
    bool IsExposed(const std::string& name) const;

    /// Sets an exposed parameter to `value` as given; false (nothing changes) when `name` is not
    /// exposed.
    [[nodiscard]] bool SetFloat(const std::string& name, float value);
    /// Writes the parameter's value (the set one, else its default) to `value`; false when
    /// `name` is not exposed.
    [[nodiscard]] bool GetFloat(const std::string& name, float& value) const;
    /// Returns the parameter to its default; false when `name` is not exposed.
    [[nodiscard]] bool ClearFloat(const std::string& name);

    /// Reads {"name", "groups": ["Master", "Master/Music"...], "exposedParameters":
    /// [{"name", "default"}...]}. Bad input raises FormatException naming the place; nothing
    /// is made then.
    static Ref<AudioMixer> FromJson(const nlohmann::json& json);

protected:
    /// The groups go with their mixer.
    void OnObjectDestroy() override;

private:
    struct Parameter {
        std::string name;
        float defaultValue = 0.0f;
        float value = 0.0f;
        bool set = false;
    };
    Parameter* Find(const std::string& name);
    const Parameter* Find(const std::string& name) const;

    std::vector<Ref<AudioMixerGroup>> _groups;
    std::vector<Parameter> _parameters;
};

}  // namespace engine
