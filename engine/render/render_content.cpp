// The render module's kinds of content files.
//     {"$type": "Mesh", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 2, 1],
//      "normals": [...], "uv": [[0, 0], ...]}
// "triangles" holds three indices per triangle (one sub-mesh); without "normals" they are
// worked out from the triangles. Every channel given holds one entry per vertex.
//     {"$type": "Texture2D", "width": 16, "height": 16, "color": "#FFFFFF"}
// A texture of up to 2048 texels a side, every texel the colour (clear without one).
//     {"$type": "Material", "mainTexture": {"$ref": "textures/rope"}, "color": "#FF8000",
//      "floats": {"_Glossiness": 0.5}}
// The material's main texture, main colour and named numbers; each is optional.
#include <algorithm>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/content_kind.h"
#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/reflect/reflect.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture2d.h"

namespace engine {

namespace {

/// The asset `file` of `kind` named after `key` unless it names itself; its name goes to
/// `name`. A key other than "$type", "name" and `known` fails.
struct RenderAssetJson {
    // Reads the parts common to the asset kinds here: the name, the "$type" check and the
    // rejection of unknown keys. The readers below list only the fields special to their kind.
    RenderAssetJson(const JsonReader& file, const std::string& key, const char* kind,
                    std::initializer_list<std::string_view> known)
        : named(NamedAfterKey(file, key)), json(JsonReader::Asset(named, kind, name)) {
        for (const auto& item : named.items()) {
            if (item.key() != "$type" && item.key() != "name" &&
                std::find(known.begin(), known.end(), item.key()) == known.end())
                json.Fail("unknown field \"" + item.key() + "\"");
        }
    }

    // Members are initialised in this order, whatever the constructor's list says. named must
    // exist before json is made from it, and name must be constructed before JsonReader::Asset
    // writes to it.
    const nlohmann::json named;
    std::string name;
    const JsonReader json;
};

// A missing key hands back a default-constructed array, so callers ask json.Has again where absent
// and empty must be told apart.
template <class T>
Array<T> ReadMeshChannel(const JsonReader& json, std::string_view key, ContentResolver& resolver) {
    Array<T> values;
    if (json.Has(key))
        ContentJson::ReadValue(TypeOf<Array<T>>(), &values, json.Field(key), resolver);
    return values;
}

// Only a view: the array has to outlive the span made from it.
template <class T>
std::span<const T> MeshChannelSpan(const Array<T>& values) {
    return {values.Data(), static_cast<size_t>(values.LengthOrZero())};
}

Ref<Object> ReadMeshAsset(const JsonReader& file, const std::string& key,
                          ContentResolver& resolver) {
    const RenderAssetJson asset(file, key, "Mesh", {"vertices", "triangles", "normals", "uv"});
    const JsonReader& json = asset.json;
    const auto vertices = ReadMeshChannel<Vector3>(json, "vertices", resolver);
    const auto triangles = ReadMeshChannel<int32_t>(json, "triangles", resolver);
    const auto normals = ReadMeshChannel<Vector3>(json, "normals", resolver);
    const auto uv = ReadMeshChannel<Vector2>(json, "uv", resolver);
    // A missing list and an empty one both have length 0 and fail here, before a mesh is created.
    if (vertices.LengthOrZero() == 0) json.Fail("a mesh needs \"vertices\"");

    const Ref<Mesh> mesh = Object::Create<Mesh>();
    mesh->SetName(asset.name);
    // Ties an ArgumentException thrown by a mesh setter to the JSON field whose data caused it, so
    // the content's author sees which list is wrong.
    const auto apply = [&](std::string_view field, auto&& set) {
        try {
            set();
        } catch (const ArgumentException& error) {
            json.Field(field).Fail(error.what());
        }
    };
    // Has to precede SetTriangles, since indices into this many vertices may not fit in 16 bits.
    if (vertices.LengthOrZero() > Mesh::kMaxVertices16Bit)
        mesh->SetIndexFormat(IndexFormat::UInt32);
    // The channels set below hold one entry per vertex, so the vertices must be in place before
    // them.
    mesh->SetVertices(MeshChannelSpan(vertices));
    if (json.Has("triangles"))
        apply("triangles", [&] { mesh->SetTriangles(MeshChannelSpan(triangles), 0); });
    // An empty "normals" list counts as given and goes to the setter. Otherwise the normals are
    // derived, which needs the triangles set above.
    if (json.Has("normals"))
        apply("normals", [&] { mesh->SetNormals(MeshChannelSpan(normals)); });
    else
        mesh->RecalculateNormals();
    if (json.Has("uv")) apply("uv", [&] { mesh->SetUVs(0, MeshChannelSpan(uv)); });
    mesh->RecalculateBounds();
    return mesh.AsObject();
}

// Bounds the memory one small content file can ask for: at most 2048 x 2048, or 4194304 texels.
constexpr int32_t kMaxContentTextureSide = 2048;

Ref<Object> ReadTextureAsset(const JsonReader& file, const std::string& key,
                             ContentResolver& resolver) {
    const RenderAssetJson asset(file, key, "Texture2D", {"width", "height", "color"});
    const JsonReader& json = asset.json;
    int32_t sides[2] = {0, 0};
    const char* keys[2] = {"width", "height"};
    // Each side is checked as soon as it is read, so a failure names the key at fault. Both pass
    // before the texture is created, so it never gets a zero, negative or oversized side.
    for (int i = 0; i < 2; ++i) {
        sides[i] = json.Field(keys[i]).AsInt();
        if (sides[i] < 1 || sides[i] > kMaxContentTextureSide)
            json.Field(keys[i]).Fail("must be 1 to " + std::to_string(kMaxContentTextureSide));
    }
    const Ref<Texture2D> texture = Object::Create<Texture2D>(sides[0], sides[1]);
    texture->SetName(asset.name);
    // Without "color" no pixels are written, and the texture keeps the texels it was created with.
    if (json.Has("color")) {
        Color color;
        ContentJson::ReadValue(TypeOf<Color>(), &color, json.Field("color"), resolver);
        // SetPixels takes one colour per texel, so the single colour is repeated: a 16 x 16
        // texture needs 256 entries.
        const std::vector<Color> texels(
            static_cast<size_t>(sides[0]) * static_cast<size_t>(sides[1]), color);
        texture->SetPixels(texels);
    }
    return texture.AsObject();
}

Ref<Object> ReadMaterialAsset(const JsonReader& file, const std::string& key,
                              ContentResolver& resolver) {
    const RenderAssetJson asset(file, key, "Material", {"mainTexture", "color", "floats"});
    const JsonReader& json = asset.json;
    const Ref<Material> material = Object::Create<Material>();
    material->SetName(asset.name);
    if (json.Has("mainTexture")) {
        // Read as a plain Object first, so that an asset of another type can be told from no asset
        // at all: the cast gives null for both, but found is set only for the former.
        Ref<Object> found;
        ContentJson::ReadValue(TypeOf<Ref<Object>>(), &found, json.Field("mainTexture"), resolver);
        const Ref<Texture> texture = found.As<Texture>();
        if (found && !texture) json.Field("mainTexture").Fail("the asset is not a texture");
        // A reference that reads as null passes the check above and sets a null main texture.
        material->SetMainTexture(texture);
    }
    if (json.Has("color")) {
        Color color;
        ContentJson::ReadValue(TypeOf<Color>(), &color, json.Field("color"), resolver);
        material->SetColor(color);
    }
    if (json.Has("floats")) {
        Dictionary<std::string, float> floats;
        ContentJson::ReadValue(TypeOf<Dictionary<std::string, float>>(), &floats,
                               json.Field("floats"), resolver);
        // Property names are passed on as written; this reader does not check them against a list,
        // unlike the top-level keys.
        for (const auto& [property, value] : floats) material->SetFloat(property, value);
    }
    return material.AsObject();
}

// These constants are built during static initialisation, each pairing a "$type" name with its
// reader. The name must match the kind that the reader passes to RenderAssetJson.
const ContentKind kMeshKind("Mesh", ReadMeshAsset);
const ContentKind kTextureKind("Texture2D", ReadTextureAsset);
const ContentKind kMaterialKind("Material", ReadMaterialAsset);

}  // namespace

}  // namespace engine
