// Internal to engine/physics: which collider pairs touch after each step, what changed since
// the step before, and the trigger, collision and joint-break calls that follow.
//
// A pair is keyed by the instance ids of its colliders (lower first), so the calls of one step
// run in the order the colliders were made: pair by pair, each pair's lower collider's side
// first. Joint breaks follow the contacts. A collider that leaves the world (disabled,
// deactivated, destroyed) or changes its role drops its pairs and pending calls silently.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/vector.h"

class btCollisionDispatcher;

namespace engine {

class Collision;

namespace detail {

struct ColliderData;
struct JointData;
class PhysicsWorld;

class ContactTracker {
public:
    /// Reads the touching pairs from the dispatcher's contact manifolds.
    void Collect(btCollisionDispatcher& dispatcher, const PhysicsWorld& world);
    void AddJointBreak(JointData& joint, float force);
    /// Drops the pairs and pending calls of `collider`.
    void Forget(const ColliderData* collider);
    void ForgetJoint(const JointData* joint);
    /// Drops every pair and pending call.
    void Clear();
    /// Sends the pending calls of the last step.
    void Dispatch();
    /// Number of pairs touching after the last step.
    size_t PairCount() const { return _pairs.size(); }

private:
    enum class Phase : uint8_t { Enter, Stay, Exit };
    struct Point {
        Vector3 point;
        Vector3 normal;  // from b toward a
        float separation;
        float impulse;
    };
    struct Entry {
        uint64_t key;
        ColliderData* a;
        ColliderData* b;
        bool trigger;
        uint32_t first, count;  // range in _points
    };
    struct Pair {
        uint64_t key;
        ColliderData* a;
        ColliderData* b;
        bool trigger;
        uint32_t entryBegin, entryEnd;  // this step's contacts in _entries
    };
    struct Event {
        Phase phase;
        bool trigger;
        ColliderData* a;
        ColliderData* b;
        uint32_t entryBegin, entryEnd;  // range in _entries (contacts of the pair)
    };
    struct JointBreak {
        JointData* joint;
        float force;
    };

    void SendTrigger(Phase phase, ColliderData& self, ColliderData& other);
    void SendCollision(Phase phase, const Event& event, bool sideA);
    void FillCollision(const Event& event, bool sideA, Collision& out) const;

    std::vector<Point> _points;
    std::vector<Entry> _entries;
    std::vector<Pair> _pairs;  // touching after the last step, by key
    std::vector<Pair> _nextPairs;
    std::vector<Event> _events;
    std::vector<JointBreak> _breaks;
};

}  // namespace detail
}  // namespace engine
