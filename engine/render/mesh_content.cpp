// The render module's kind of content files: meshes given by their vertex lists.
//     {"$type": "Mesh", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 2, 1],
//      "normals": [...], "uv": [[0, 0], ...]}
// "triangles" holds three indices per triangle (one sub-mesh); without "normals" they are
// worked out from the triangles. Every channel given holds one entry per vertex.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "engine/assets/content_kind.h"
#include "engine/core/array.h"
#include "engine/reflect/reflect.h"
#include "engine/render/mesh.h"

namespace engine {

namespace {

// A missing key hands back a default-constructed array. The caller asks json.Has again to tell it
// from a list that was given but is empty.
template <class T>
Array<T> ReadMeshChannel(const JsonReader& json, std::string_view key, ContentResolver& resolver) {
    Array<T> values;
    if (json.Has(key))
        ContentJson::ReadValue(TypeOf<Array<T>>(), &values, json.Field(key), resolver);
    return values;
}

// The span borrows the array's storage, so the array must stay alive while the span is in use.
template <class T>
std::span<const T> MeshChannelSpan(const Array<T>& values) {
    return {values.Data(), static_cast<size_t>(values.LengthOrZero())};
}

Ref<Object> ReadMeshAsset(const JsonReader& file, const std::string& key,
                          ContentResolver& resolver) {
    const nlohmann::json named = NamedAfterKey(file, key);
    std::string name;
    const JsonReader json = JsonReader::Asset(named, "Mesh", name);
    static constexpr std::array<std::string_view, 6> kKnown = {"$type",     "name",    "vertices",
                                                               "triangles", "normals", "uv"};
    // A misspelled key is reported instead of dropped: "normal" fails here, where it would
    // otherwise just leave the mesh with worked-out normals.
    for (const auto& item : named.items()) {
        if (std::find(kKnown.begin(), kKnown.end(), item.key()) == kKnown.end())
            json.Fail("unknown field \"" + item.key() + "\"");
    }
    const auto vertices = ReadMeshChannel<Vector3>(json, "vertices", resolver);
    const auto triangles = ReadMeshChannel<int32_t>(json, "triangles", resolver);
    const auto normals = ReadMeshChannel<Vector3>(json, "normals", resolver);
    const auto uv = ReadMeshChannel<Vector2>(json, "uv", resolver);
    // Catches both a missing "vertices" and an empty list, since both have length 0.
    if (vertices.LengthOrZero() == 0) json.Fail("a mesh needs \"vertices\"");

    const Ref<Mesh> mesh = Object::Create<Mesh>();
    mesh->SetName(name);
    // Runs a mesh setter and reports an ArgumentException from it as a failure of the field that
    // supplied the data. Other exception types pass through.
    const auto apply = [&](std::string_view field, auto&& set) {
        try {
            set();
        } catch (const ArgumentException& error) {
            json.Field(field).Fail(error.what());
        }
    };
    // The index format is widened before the triangles are set, because their indices may exceed
    // what 16 bits can hold.
    if (vertices.LengthOrZero() > Mesh::kMaxVertices16Bit)
        mesh->SetIndexFormat(IndexFormat::UInt32);
    // Vertices go in first because the other channels are matched against them.
    mesh->SetVertices(MeshChannelSpan(vertices));
    if (json.Has("triangles"))
        apply("triangles", [&] { mesh->SetTriangles(MeshChannelSpan(triangles), 0); });
    // Presence decides, not length, so an empty "normals" list still goes to the setter. Working
    // them out has to come after the triangles are set.
    if (json.Has("normals"))
        apply("normals", [&] { mesh->SetNormals(MeshChannelSpan(normals)); });
    else
        mesh->RecalculateNormals();
    if (json.Has("uv")) apply("uv", [&] { mesh->SetUVs(0, MeshChannelSpan(uv)); });
    mesh->RecalculateBounds();
    return mesh.AsObject();
}

// Constructed during static initialisation, this pairs the "$type" name with its reader; no code
// here calls ReadMeshAsset directly.
const ContentKind kMeshKind("Mesh", ReadMeshAsset);

}  // namespace

}  // namespace engine
