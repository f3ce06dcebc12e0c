// Writing and reading one tree of 300 component-like records (eight named fields: numbers,
// strings, a vector, a list) with the tagged format and with two peers: msgpack-c with map keys
// and cereal's binary archive.
#include <benchmark/benchmark.h>

#include <cereal/archives/binary.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>
#include <msgpack.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/serialization/binary_object_data.h"

namespace {

// Both shapes are built from the same 300 records, so the byte counters of the three formats
// describe the same content and can be compared.
constexpr int kRecords = 300;

// ---- The tagged format's shape: records held by shared pointers, engine lists.
struct Vec3 {
    float x = 0, y = 0, z = 0;
    REFLECT_STRUCT(Vec3, x, y, z)
};

class Component {
public:
    int32_t id = 0;
    float speed = 0;
    double weight = 0;
    bool enabled = false;
    std::string name;
    std::string prefab;
    Vec3 position;
    engine::List<int32_t> links;
    REFLECT(Component, id, speed, weight, enabled, name, prefab, position, links)
};

class Level {
public:
    engine::List<std::shared_ptr<Component>> components;
    REFLECT(Level, components)
};

// ---- The peers' shape: plain values and standard vectors.
struct PlainVec3 {
    float x = 0, y = 0, z = 0;
    // Packs the struct as a map whose keys are the field names as text, so each record repeats
    // every name next to its value.
    MSGPACK_DEFINE_MAP(x, y, z)
    template <class A>
    void serialize(A& ar) {
        // One template serves both directions: an output archive writes the fields and an input
        // archive fills them. The binary archive stores no names, so the order here is the layout
        // that the reader relies on.
        ar(x, y, z);
    }
};

struct PlainComponent {
    int32_t id = 0;
    float speed = 0;
    double weight = 0;
    bool enabled = false;
    std::string name;
    std::string prefab;
    PlainVec3 position;
    std::vector<int32_t> links;
    // Keep this list, the one in serialize and the one in Component in step; a field missing from
    // one of them would make that format carry less data than the others.
    MSGPACK_DEFINE_MAP(id, speed, weight, enabled, name, prefab, position, links)
    template <class A>
    void serialize(A& ar) {
        ar(id, speed, weight, enabled, name, prefab, position, links);
    }
};

struct PlainLevel {
    std::vector<PlainComponent> components;
    MSGPACK_DEFINE_MAP(components)
    template <class A>
    void serialize(A& ar) {
        ar(components);
    }
};

// Values depend only on the index, so each call builds an equal tree. Record 20, for example, gets
// speed 30, weight 5, enabled true, prefab ending in chair_3 (20 % 17) and links 80 to 83.
std::shared_ptr<Level> MakeLevel() {
    auto level = std::make_shared<Level>();
    for (int i = 0; i < kRecords; ++i) {
        auto c = std::make_shared<Component>();
        c->id = i;
        c->speed = 1.5f * static_cast<float>(i);
        c->weight = 0.25 * i;
        c->enabled = i % 2 == 0;
        c->name = "component_" + std::to_string(i);
        c->prefab = "Prefabs/Furniture/chair_" + std::to_string(i % 17);
        c->position = {static_cast<float>(i), 2.0f, -3.0f};
        for (int k = 0; k < 4; ++k) c->links.Add(i * 4 + k);
        level->components.Add(c);
    }
    return level;
}

// Copies the values out of MakeLevel instead of computing them again, so the two shapes cannot
// drift apart. A field added to Component has to be copied here too, or the peers would encode its
// default.
PlainLevel MakePlainLevel() {
    PlainLevel plain;
    const auto level = MakeLevel();
    for (const auto& c : level->components) {
        PlainComponent p;
        p.id = c->id;
        p.speed = c->speed;
        p.weight = c->weight;
        p.enabled = c->enabled;
        p.name = c->name;
        p.prefab = c->prefab;
        p.position = {c->position.x, c->position.y, c->position.z};
        p.links.assign(c->links.begin(), c->links.end());
        plain.components.push_back(std::move(p));
    }
    return plain;
}

void TaggedEncode(benchmark::State& state) {
    // The tree is built before the loop, so only the encoding is timed.
    const auto level = MakeLevel();
    size_t bytes = 0;
    for (auto _ : state) {
        BinaryObjectData data = BinaryObjectData::Of(level);
        bytes = static_cast<size_t>(data.data.Length());
        // Keeps the compiler from dropping the encoding because its result is otherwise unused.
        benchmark::DoNotOptimize(data.data.Data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void TaggedDecode(benchmark::State& state) {
    const BinaryObjectData data = BinaryObjectData::Of(MakeLevel());
    for (auto _ : state) {
        auto level = data.GetObject<std::shared_ptr<Level>>();
        benchmark::DoNotOptimize(level.get());
    }
}

void MsgpackEncode(benchmark::State& state) {
    const PlainLevel level = MakePlainLevel();
    size_t bytes = 0;
    for (auto _ : state) {
        // A fresh buffer per pass makes its allocation and growth part of the measured time.
        msgpack::sbuffer buffer;
        msgpack::pack(buffer, level);
        bytes = buffer.size();
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void MsgpackDecode(benchmark::State& state) {
    msgpack::sbuffer buffer;
    msgpack::pack(buffer, MakePlainLevel());
    for (auto _ : state) {
        // Decoding takes two timed steps: unpack builds a generic object tree owned by the handle,
        // then as converts it into a PlainLevel. The handle has to stay alive until the conversion
        // is done.
        msgpack::object_handle handle = msgpack::unpack(buffer.data(), buffer.size());
        PlainLevel level = handle.get().as<PlainLevel>();
        benchmark::DoNotOptimize(level.components.data());
    }
}

void CerealEncode(benchmark::State& state) {
    const PlainLevel level = MakePlainLevel();
    size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out;
        {
            // The inner scope destroys the archive before the stream is read, because cereal
            // guarantees finished output only after the archive's destruction.
            cereal::BinaryOutputArchive archive(out);
            archive(level);
        }
        // Taking the string copies the stream's contents, and that copy is timed as well.
        std::string text = out.str();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void CerealDecode(benchmark::State& state) {
    std::ostringstream out;
    {
        cereal::BinaryOutputArchive archive(out);
        archive(MakePlainLevel());
    }
    const std::string bytes = out.str();
    for (auto _ : state) {
        // Each pass needs a new stream positioned at the start; building it copies the encoded
        // bytes inside the timed loop.
        std::istringstream in(bytes);
        cereal::BinaryInputArchive archive(in);
        PlainLevel level;
        archive(level);
        benchmark::DoNotOptimize(level.components.data());
    }
}

}  // namespace

BENCHMARK(TaggedEncode);
BENCHMARK(MsgpackEncode);
BENCHMARK(CerealEncode);
BENCHMARK(TaggedDecode);
BENCHMARK(MsgpackDecode);
BENCHMARK(CerealDecode);

BENCHMARK_MAIN();

REFLECT_DEFINE(Vec3)
REFLECT_DEFINE(Component)
REFLECT_DEFINE(Level)
