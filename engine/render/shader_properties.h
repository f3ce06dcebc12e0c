// ShaderProperties: named shader values by kind (floats, colours, vectors, textures), as
// materials and property blocks hold them. Names keep their insertion order; reading a name
// that was never set answers the kind's default (0, clear, zero, none).
#pragma once
#include <string>

#include "engine/core/dictionary.h"
#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/texture.h"

namespace engine {

class ShaderProperties {
public:
    void SetFloat(const std::string& name, float value) { _floats[name] = value; }
    float GetFloat(const std::string& name) const { return Read(_floats, name); }
    bool HasFloat(const std::string& name) const { return _floats.ContainsKey(name); }

    void SetColor(const std::string& name, const Color& value) { _colors[name] = value; }
    Color GetColor(const std::string& name) const { return Read(_colors, name); }
    bool HasColor(const std::string& name) const { return _colors.ContainsKey(name); }

    void SetVector(const std::string& name, const Vector4& value) { _vectors[name] = value; }
    Vector4 GetVector(const std::string& name) const { return Read(_vectors, name); }
    bool HasVector(const std::string& name) const { return _vectors.ContainsKey(name); }

    void SetTexture(const std::string& name, const Ref<Texture>& value) { _textures[name] = value; }
    Ref<Texture> GetTexture(const std::string& name) const { return Read(_textures, name); }
    bool HasTexture(const std::string& name) const { return _textures.ContainsKey(name); }

    /// Whether `name` is set as any kind.
    bool HasProperty(const std::string& name) const {
        return HasFloat(name) || HasColor(name) || HasVector(name) || HasTexture(name);
    }
    bool IsEmpty() const {
        return _floats.Count() + _colors.Count() + _vectors.Count() + _textures.Count() == 0;
    }
    void Clear() {
        _floats.Clear();
        _colors.Clear();
        _vectors.Clear();
        _textures.Clear();
    }

private:
    template <class T>
    static T Read(const Dictionary<std::string, T>& map, const std::string& name) {
        T value{};
        return map.TryGetValue(name, value) ? value : T{};
    }

    Dictionary<std::string, float> _floats;
    Dictionary<std::string, Color> _colors;
    Dictionary<std::string, Vector4> _vectors;
    Dictionary<std::string, Ref<Texture>> _textures;
};

}  // namespace engine
