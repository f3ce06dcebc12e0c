// The liquid's compute program "LiquidSimulation": a smoothed-particle liquid in the plane of the
// liquid's quad, centred on it. Two particles interact within twice the particle radius (h).
// Each frame the particles move (last frame's forces, gravity, drag, bounces off the walls and the
// rectangle's sides), are keyed by the cell of a grid of h-sized cells and sorted by key, the
// start and end of each key's run go into the hash map, and the densities, then the pressure and
// viscosity forces and the colour exchange are summed over the particles of the 3 x 3 cells
// around each one. Drawing sums a smooth falloff of the nearby particles at each texel.
//
// Every thread writes only its own particle, hash entry or texel (two threads of one run may
// write the two different fields of one hash entry), and sums run in the sorted order, so the
// results do not depend on how the groups are shared among threads.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "effects/liquid/liquid_simulation_component.h"
#include "engine/compute/compute_program.h"
#include "engine/compute/compute_shader.h"

namespace {

using Particle = LiquidSimulationComponent::Particle;
using KeyValuePair = LiquidSimulationComponent::KeyValuePair;
using Line = LiquidSimulationComponent::Line;
using engine::BufferView;
using engine::ComputeContext;
using engine::Vector2;
using engine::Vector3Int;

constexpr uint32_t kEmpty = 0xFFFFFFFFu;
constexpr float kPi = 3.14159265358979f;
constexpr float kMass = 1.0f;
// The most cells the grid has along a side; wider cells cover the interaction radius too.
constexpr int32_t kMaxCellsPerSide = 4096;
// Attempts at resolving wall hits within one move before the particle stays where it was.
constexpr int32_t kWallPasses = 4;
// Error slot counting particles whose state stopped being a number (they are put to rest).
constexpr int32_t kErrorNotFinite = 0;

int32_t Id(const char* name) { return engine::ComputeShader::PropertyToID(name); }

struct Ids {
    int32_t particles = Id("Particles");
    int32_t hashMap = Id("HashMap");
    int32_t sorted = Id("Sorted");
    int32_t walls = Id("Walls");
    int32_t errors = Id("Errors");
    int32_t colorMap = Id("ColorMap");
    int32_t particleRadius = Id("particleRadius");
    int32_t textureScale = Id("textureScale");
    int32_t pressureConstant = Id("c_pressureConstant");
    int32_t referenceDensity = Id("c_fluidReferenceDensity");
    int32_t viscosity = Id("c_viscosityConstant");
    int32_t wallLoss = Id("c_wallCollisionEnergyLoss");
    int32_t safeWallRadius = Id("c_safeWallRadius");
    int32_t colorExchange = Id("c_colorExchangeConstant");
    int32_t drag = Id("c_drag");
    int32_t alphaCutoff = Id("c_metaballAlphaCutoff");
    int32_t wallCount = Id("c_wallCount");
    int32_t gravity = Id("gravity");
    int32_t deltaTime = Id("deltaTime");
    int32_t particleCount = Id("particleCount");
    int32_t calculateCount = Id("calculateCount");
    int32_t sortPass1 = Id("sortPass1");
    int32_t sortPass2 = Id("sortPass2");
    int32_t transformation = Id("transformation");
};

const Ids& I() {
    static const Ids ids;
    return ids;
}

float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
bool IsFinite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

/// `v` scaled down to `length` at most.
Vector2 Limited(Vector2 v, float length) {
    const float squared = Dot(v, v);
    if (squared <= length * length) return v;
    return v * (length / std::sqrt(squared));
}

/// The cell of `offset` cells along a side of `cells`, clamped to the side (NaN to 0).
int32_t CellIndex(float offset, int32_t cells) {
    if (!(offset >= 0.0f)) return 0;
    if (offset >= static_cast<float>(cells)) return cells - 1;
    return static_cast<int32_t>(offset);
}

/// The liquid's rectangle, its grid of hash cells and the interaction radius.
struct Grid {
    float halfWidth = 0;
    float halfHeight = 0;
    float h = 0;
    float cellWidth = 0;
    float cellHeight = 0;
    int32_t cellsX = 1;
    int32_t cellsY = 1;
    uint32_t tableSize = 1;

    explicit Grid(const ComputeContext& c) {
        const engine::TextureView map = c.Texture(I().colorMap);
        const float scale = c.Float(I().textureScale);
        const float width = std::abs(scale) * static_cast<float>(map.Width());
        const float height = std::abs(scale) * static_cast<float>(map.Height());
        halfWidth = width / 2;
        halfHeight = height / 2;
        h = 2 * c.Float(I().particleRadius);
        if (!(h > 0.0f) || !std::isfinite(h)) h = std::max(width, height);
        cellsX = Cells(width);
        cellsY = Cells(height);
        cellWidth = width / static_cast<float>(cellsX);
        cellHeight = height / static_cast<float>(cellsY);
        tableSize = static_cast<uint32_t>(std::max(1, 2 * c.Int(I().calculateCount)));
    }

    int32_t Cells(float side) const {
        const float cells = std::floor(side / h);
        if (!(cells >= 1.0f)) return 1;
        return cells >= kMaxCellsPerSide ? kMaxCellsPerSide : static_cast<int32_t>(cells);
    }
    int32_t CellX(float x) const { return CellIndex((x + halfWidth) / cellWidth, cellsX); }
    int32_t CellY(float y) const { return CellIndex((y + halfHeight) / cellHeight, cellsY); }
    uint32_t Key(int32_t cx, int32_t cy) const {
        return static_cast<uint32_t>(cy * cellsX + cx) % tableSize;
    }
    uint32_t KeyOf(Vector2 p) const { return Key(CellX(p.x), CellY(p.y)); }
};

/// Finds the particles that the hash places in the cells within `h` of a point.
class Neighbours {
public:
    Neighbours(const ComputeContext& c, const Grid& grid)
        : _grid(grid),
          _hashMap(c.Buffer<KeyValuePair>(I().hashMap)),
          _sorted(c.Buffer<KeyValuePair>(I().sorted)) {}

    /// Calls `fn(j)` once for each particle j in the cells around `p`; cells that share a key
    /// are walked once.
    template <class F>
    void ForEach(Vector2 p, F&& fn) const {
        uint32_t seen[9];
        int32_t seenCount = 0;
        const int32_t x0 = _grid.CellX(p.x - _grid.h), x1 = _grid.CellX(p.x + _grid.h);
        const int32_t y0 = _grid.CellY(p.y - _grid.h), y1 = _grid.CellY(p.y + _grid.h);
        for (int32_t cy = y0; cy <= y1; ++cy) {
            for (int32_t cx = x0; cx <= x1; ++cx) {
                const uint32_t key = _grid.Key(cx, cy);
                if (std::find(seen, seen + seenCount, key) != seen + seenCount) continue;
                seen[seenCount++] = key;
                const KeyValuePair run = _hashMap[static_cast<int32_t>(key)];
                if (run.key == kEmpty || run.value == kEmpty) continue;
                for (uint32_t s = run.key; s < run.value; ++s)
                    fn(static_cast<int32_t>(_sorted[static_cast<int32_t>(s)].value));
            }
        }
    }

private:
    const Grid& _grid;
    BufferView<KeyValuePair> _hashMap;
    BufferView<KeyValuePair> _sorted;
};

/// Smoothing kernels of the plane for radius h.
struct Kernels {
    float h;
    float h2;
    float poly6;          // density: poly6 (h² - r²)³
    float spikyGradient;  // pressure: spikyGradient (h - r)², along the pair
    float viscosity;      // viscosity: viscosity (h - r)

    explicit Kernels(float radius)
        : h(radius),
          h2(radius * radius),
          poly6(4.0f / (kPi * std::pow(radius, 8.0f))),
          spikyGradient(30.0f / (kPi * std::pow(radius, 5.0f))),
          viscosity(40.0f / (kPi * std::pow(radius, 5.0f))) {}

    float Density(float r2) const {
        const float d = h2 - r2;
        return poly6 * d * d * d;
    }
};

/// Threads of a particle kernel: 0 to min(count, buffer) - 1.
template <class F>
void ForEachParticle(const ComputeContext& c, int32_t count, int32_t bufferCount, F&& fn) {
    const int32_t end = std::min(count, bufferCount);
    c.ForEachThread([&](Vector3Int id) {
        if (id.x < end) fn(id.x);
    });
}

// Kernels.

void ClearMaps(const ComputeContext& c) {
    const engine::TextureView map = c.Texture(I().colorMap);
    c.ForEachThread([&](Vector3Int id) {
        if (id.x < map.Width() && id.y < map.Height()) map.At(id.x, id.y) = engine::Color();
    });
}

// Empties the hash map and the error counters, so that each frame's counters tell of its own
// trouble.
void ClearBuffers(const ComputeContext& c) {
    const auto hashMap = c.Buffer<KeyValuePair>(I().hashMap);
    const auto errors = c.Buffer<int32_t>(I().errors);
    const int32_t count = c.Int(I().calculateCount);
    c.ForEachThread([&](Vector3Int id) {
        const int32_t i = id.x;
        if (i < errors.Count()) errors[i] = 0;
        if (i >= count) return;
        for (int32_t slot : {2 * i, 2 * i + 1})
            if (slot < hashMap.Count()) hashMap[slot] = {kEmpty, kEmpty};
    });
}

/// Moves `position` toward `next` without crossing a wall, bouncing `velocity` off the walls hit.
class WallMove {
public:
    WallMove(BufferView<Line> walls, int32_t count, float restitution, float safeRadius)
        : _walls(walls),
          _count(std::clamp(count, 0, walls.Count())),
          _restitution(restitution),
          _safeRadius(safeRadius) {}

    Vector2 Resolve(Vector2 from, Vector2 to, Vector2& velocity) const {
        Hit hit;
        for (int32_t pass = 0; pass < kWallPasses; ++pass) {
            if (!FirstCrossing(from, to, hit)) return to;
            const float normalSpeed = Dot(velocity, hit.normal);
            if (normalSpeed < 0)
                velocity = velocity - hit.normal * (normalSpeed * (1 + _restitution));
            to = hit.point + hit.normal * _safeRadius;
        }
        return FirstCrossing(from, to, hit) ? from : to;
    }

private:
    struct Hit {
        float t = 0;
        Vector2 point;
        Vector2 normal;  // toward the side the move came from
    };

    /// The first wall that the move from `from` to `to` crosses or ends on; a move that starts
    /// on a wall's line does not cross it.
    bool FirstCrossing(Vector2 from, Vector2 to, Hit& hit) const {
        bool found = false;
        for (int32_t w = 0; w < _count; ++w) {
            const Line& line = _walls[w];
            const Vector2 a(line.p1.x, line.p1.y);
            const Vector2 e = Vector2(line.p2.x, line.p2.y) - a;
            const float sFrom = Cross(e, from - a);
            const float sTo = Cross(e, to - a);
            if (sFrom == 0 || (sTo != 0 && (sFrom > 0) == (sTo > 0))) continue;
            const float t = sFrom / (sFrom - sTo);
            const Vector2 point = from + (to - from) * t;
            const float u = Dot(point - a, e) / Dot(e, e);
            if (!(u >= 0.0f && u <= 1.0f) || (found && t >= hit.t)) continue;
            const Vector2 normal = Vector2(-e.y, e.x) / std::sqrt(Dot(e, e));
            hit = {t, point, sFrom > 0 ? normal : -normal};
            found = true;
        }
        return found;
    }

    BufferView<Line> _walls;
    int32_t _count;
    float _restitution;
    float _safeRadius;
};

void MoveParticles(const ComputeContext& c) {
    const auto particles = c.Buffer<Particle>(I().particles);
    const auto sorted = c.Buffer<KeyValuePair>(I().sorted);
    const auto errors = c.Buffer<int32_t>(I().errors);
    const Grid grid(c);
    const int32_t live = c.Int(I().particleCount);
    const int32_t count = std::min(c.Int(I().calculateCount), sorted.Count());
    const float dt = c.Float(I().deltaTime);
    const float drag = c.Float(I().drag);
    const float restitution = std::clamp(1.0f - c.Float(I().wallLoss), 0.0f, 1.0f);
    const float safe = std::max(0.0f, c.Float(I().safeWallRadius));
    const engine::Vector4 g = c.Vector(I().gravity);
    const Vector2 gravity(g.x, g.y);
    const WallMove walls(c.Buffer<Line>(I().walls), c.Int(I().wallCount), restitution, safe);
    const float maxSpeed = dt > 0 ? grid.h / dt : 0.0f;
    const float xMax = std::max(0.0f, grid.halfWidth - safe);
    const float yMax = std::max(0.0f, grid.halfHeight - safe);

    c.ForEachThread([&](Vector3Int id) {
        const int32_t i = id.x;
        if (i >= count) return;
        if (i >= live || i >= particles.Count()) {
            sorted[i] = {kEmpty, static_cast<uint32_t>(i)};
            return;
        }
        Particle& p = particles[i];
        p.color = p.nextColor;
        if (dt > 0) {
            Vector2 v = Limited((p.velocity + (p.force + gravity) * dt) * drag, maxSpeed);
            Vector2 next = p.position + v * dt;
            if (next.x < -xMax || next.x > xMax) {
                next.x = std::clamp(next.x, -xMax, xMax);
                if ((next.x > 0) == (v.x > 0)) v.x = -v.x * restitution;
            }
            if (next.y < -yMax || next.y > yMax) {
                next.y = std::clamp(next.y, -yMax, yMax);
                if ((next.y > 0) == (v.y > 0)) v.y = -v.y * restitution;
            }
            next = walls.Resolve(p.position, next, v);
            if (IsFinite(next) && IsFinite(v)) {
                p.position = next;
                p.velocity = v;
            } else {
                if (!IsFinite(p.position)) p.position = Vector2::Zero;
                p.velocity = Vector2::Zero;
                p.force = Vector2::Zero;
                ComputeContext::AtomicAdd(errors[kErrorNotFinite], 1);
            }
        }
        sorted[i] = {grid.KeyOf(p.position), static_cast<uint32_t>(i)};
    });
}

void BitonicSortMerge(const ComputeContext& c) {
    const auto sorted = c.Buffer<KeyValuePair>(I().sorted);
    const int32_t count = std::min(c.Int(I().calculateCount), sorted.Count());
    const int32_t block = 2 * c.Int(I().sortPass1);
    const int32_t distance = c.Int(I().sortPass2);
    c.ForEachThread([&](Vector3Int id) {
        const int32_t i = id.x;
        const int32_t partner = i ^ distance;
        if (i >= count || partner <= i || partner >= count) return;
        KeyValuePair& a = sorted[i];
        KeyValuePair& b = sorted[partner];
        const bool ascending = (i & block) == 0;
        const bool greater = a.key != b.key ? a.key > b.key : a.value > b.value;
        if (greater == ascending) std::swap(a, b);
    });
}

void HashKeys(const ComputeContext& c) {
    const auto sorted = c.Buffer<KeyValuePair>(I().sorted);
    const auto hashMap = c.Buffer<KeyValuePair>(I().hashMap);
    const int32_t count = std::min(c.Int(I().calculateCount), sorted.Count());
    c.ForEachThread([&](Vector3Int id) {
        const int32_t i = id.x;
        if (i >= count) return;
        const uint32_t key = sorted[i].key;
        if (key == kEmpty || static_cast<int64_t>(key) >= hashMap.Count()) return;
        KeyValuePair& run = hashMap[static_cast<int32_t>(key)];
        if (i == 0 || sorted[i - 1].key != key) run.key = static_cast<uint32_t>(i);
        if (i == count - 1 || sorted[i + 1].key != key) run.value = static_cast<uint32_t>(i + 1);
    });
}

void CalculateDensities(const ComputeContext& c) {
    const auto particles = c.Buffer<Particle>(I().particles);
    const Grid grid(c);
    const Neighbours neighbours(c, grid);
    const Kernels kernels(grid.h);
    const float stiffness = c.Float(I().pressureConstant);
    const float reference = c.Float(I().referenceDensity);
    ForEachParticle(c, c.Int(I().particleCount), particles.Count(), [&](int32_t i) {
        const Vector2 position = particles[i].position;
        float density = 0;
        neighbours.ForEach(position, [&](int32_t j) {
            const Vector2 d = position - particles[j].position;
            const float r2 = Dot(d, d);
            if (r2 < kernels.h2) density += kMass * kernels.Density(r2);
        });
        particles[i].density = density;
        particles[i].pressure = std::max(0.0f, stiffness * (density - reference));
    });
}

/// The direction from particle j to particle i, for two particles `d` apart; coincident
/// particles part along x, the lower index to the left.
Vector2 Apart(Vector2 d, float r, int32_t i, int32_t j) {
    if (r > 0) return d / r;
    return Vector2(i < j ? -1.0f : 1.0f, 0.0f);
}

/// Pressure, and unless `basic` viscosity and colour exchange, for every live particle.
void CalculateForcesOf(const ComputeContext& c, bool basic) {
    const auto particles = c.Buffer<Particle>(I().particles);
    const Grid grid(c);
    const Neighbours neighbours(c, grid);
    const Kernels kernels(grid.h);
    const float viscosity = c.Float(I().viscosity);
    const float exchange = c.Float(I().colorExchange) * c.Float(I().deltaTime);
    ForEachParticle(c, c.Int(I().particleCount), particles.Count(), [&](int32_t i) {
        const Particle& p = particles[i];
        const Vector2 position = p.position;
        const float density = p.density;
        Vector2 force;
        engine::Vector3 colorChange;
        float colorWeight = 0;
        neighbours.ForEach(position, [&](int32_t j) {
            if (j == i) return;
            const Particle& q = particles[j];
            const Vector2 d = position - q.position;
            const float r2 = Dot(d, d);
            if (r2 >= kernels.h2 || !(q.density > 0)) return;
            const float r = std::sqrt(r2);
            const float falloff = kernels.h - r;
            force =
                force + Apart(d, r, i, j) * (kMass * (p.pressure + q.pressure) / (2 * q.density) *
                                             kernels.spikyGradient * falloff * falloff);
            if (basic) return;
            force = force + (q.velocity - p.velocity) *
                                (viscosity * kMass / q.density * kernels.viscosity * falloff);
            const float weight = kMass / q.density * kernels.Density(r2);
            colorChange = colorChange + (q.color - p.color) * weight;
            colorWeight += weight;
        });
        Particle& out = particles[i];
        out.force = density > 0 ? force / density : Vector2::Zero;
        // The exchange never carries a colour past its neighbours' mean.
        const float share = exchange * colorWeight > 1 ? 1 / colorWeight : exchange;
        out.nextColor = basic ? p.color : p.color + colorChange * share;
    });
}

void CalculateForces(const ComputeContext& c) { CalculateForcesOf(c, false); }
void CalculateForcesBasic(const ComputeContext& c) { CalculateForcesOf(c, true); }

void ApplyTransformationVelocity(const ComputeContext& c) {
    const auto particles = c.Buffer<Particle>(I().particles);
    const engine::Matrix4x4 m = c.Matrix(I().transformation);
    const float dt = c.Float(I().deltaTime);
    const engine::Vector3 shift = m.GetPosition();
    const Vector2 push = dt > 0 ? Vector2(shift.x, shift.y) / dt : Vector2::Zero;
    ForEachParticle(c, c.Int(I().particleCount), particles.Count(), [&](int32_t i) {
        Particle& p = particles[i];
        const engine::Vector3 turned = m.MultiplyVector({p.velocity.x, p.velocity.y, 0.0f});
        p.velocity = Vector2(turned.x, turned.y) + push;
    });
}

void DrawParticles(const ComputeContext& c) {
    const auto particles = c.Buffer<Particle>(I().particles);
    const engine::TextureView map = c.Texture(I().colorMap);
    const Grid grid(c);
    const Neighbours neighbours(c, grid);
    const float scale = c.Float(I().textureScale);
    const float cutoff = c.Float(I().alphaCutoff);
    const float h2 = grid.h * grid.h;
    c.ForEachThread([&](Vector3Int id) {
        if (id.x >= map.Width() || id.y >= map.Height()) return;
        const Vector2 texel((static_cast<float>(id.x) + 0.5f) * scale - grid.halfWidth,
                            (static_cast<float>(id.y) + 0.5f) * scale - grid.halfHeight);
        float field = 0;
        engine::Vector3 color;
        neighbours.ForEach(texel, [&](int32_t j) {
            const Vector2 d = texel - particles[j].position;
            const float r2 = Dot(d, d);
            if (r2 >= h2) return;
            const float f = 1 - r2 / h2;
            const float weight = f * f * f;
            field += weight;
            color = color + particles[j].color * weight;
        });
        if (!(field > 0)) return;
        color = color / field;
        const float alpha = cutoff > 0 ? std::clamp(field / cutoff, 0.0f, 1.0f) : 1.0f;
        map.At(id.x, id.y) = engine::Color(color.x, color.y, color.z, alpha);
    });
}

constexpr engine::Vector3Int kParticleGroup{64, 1, 1};
constexpr engine::Vector3Int kTexelGroup{8, 8, 1};
// Threads per share: kernels that sum over neighbours are split finely, the cheap passes are
// split only when large.
constexpr int32_t kHeavy = 256;
constexpr int32_t kLight = 8192;

[[maybe_unused]] const bool kRegistered = engine::ComputeProgram::Register(
    "LiquidSimulation",
    {{"ClearMaps", kTexelGroup, ClearMaps, kLight},
     {"ClearBuffers", kParticleGroup, ClearBuffers, kLight},
     {"MoveParticles", kParticleGroup, MoveParticles, kLight},
     {"BitonicSortMerge", kParticleGroup, BitonicSortMerge, kLight},
     {"HashKeys", kParticleGroup, HashKeys, kLight},
     {"CalculateForces", kParticleGroup, CalculateForces, kHeavy},
     {"CalculateForcesBasic", kParticleGroup, CalculateForcesBasic, kHeavy},
     {"CalculateDensities", kParticleGroup, CalculateDensities, kHeavy},
     {"ApplyTransformatoinVelocity", kParticleGroup, ApplyTransformationVelocity, kLight},
     {"DrawParticles", kTexelGroup, DrawParticles, kHeavy}});

}  // namespace
