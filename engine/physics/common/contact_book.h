// Shared by the 3D and 2D physics modules (header only, no physics library): the book of
// touching collider pairs that turns each step's contacts into trigger, collision and joint-break
// calls.
//
// A pair is keyed by the instance ids of its colliders (lower first), so the calls of a step run
// in the order the colliders were made: pair by pair, the older collider's side first, joint
// breaks last. Each side's calls reach the behaviours of the collider's object, then those of its
// body's object when that is another object. A collider that leaves the simulation or changes its
// role is forgotten: its pairs and pending calls go without exit calls.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/detail/deliver.h"
#include "engine/physics/common/pair_rules.h"

namespace engine::detail {

/// `Collider` has an `id` (instance id), a `collider` (component pointer) and the fields
/// `listenStep` and `listens` this book keeps; `Point` is one contact point of a solid pair;
/// `Joint` is a joint's state. Whether a collider's side listens is looked up once per step.
template <class Collider, class Point, class Joint>
class ContactBook {
public:
    enum class Phase : uint8_t { Enter, Stay, Exit };
    struct Entry {
        uint64_t key;
        Collider* a;
        Collider* b;
        bool trigger;
        uint32_t order;
        uint32_t first, count;  // range in the points
    };
    struct Event {
        Phase phase;
        bool trigger;
        Collider* a;
        Collider* b;
        uint32_t entryBegin, entryEnd;  // the pair's entries of this step (none for an exit)
    };

    /// Starts a step: drops the last step's entries and calls.
    void Begin() {
        ++_step;
        _events.clear();
        _entries.clear();
        _points.clear();
        _breaks.clear();
    }
    /// Adds a touching pair (`x` and `y` in any order); true when `x` became its `a` side. The
    /// points added next belong to it.
    bool Add(Collider& x, Collider& y, bool trigger) {
        const bool xIsA = x.id < y.id;
        _entries.push_back({IdPairSet::Key(x.id, y.id), xIsA ? &x : &y, xIsA ? &y : &x, trigger,
                            static_cast<uint32_t>(_entries.size()),
                            static_cast<uint32_t>(_points.size()), 0});
        return xIsA;
    }
    /// Whether some behaviour would hear `collider`'s side this step; `receivers(collider, own,
    /// body)` names the objects that hear it.
    template <class Receivers>
    bool Listens(Collider& collider, Receivers&& receivers) {
        if (collider.listenStep != _step) {
            GameObject* own = nullptr;
            GameObject* body = nullptr;
            receivers(collider, own, body);
            collider.listens = HasListener(own) || (body != own && HasListener(body));
            collider.listenStep = _step;
        }
        return collider.listens;
    }
    /// Adds a point to the last pair added, seen from its `a` side.
    void AddPoint(const Point& point) {
        _points.push_back(point);
        ++_entries.back().count;
    }
    /// Ends a step: compares its pairs with the step before and queues the calls.
    void Finish() {
        std::sort(_entries.begin(), _entries.end(), [](const Entry& a, const Entry& b) {
            return a.key != b.key ? a.key < b.key : a.order < b.order;
        });
        _nextPairs.clear();
        for (uint32_t i = 0; i < _entries.size();) {
            uint32_t end = i + 1;
            while (end < _entries.size() && _entries[end].key == _entries[i].key) ++end;
            const Entry& e = _entries[i];
            _nextPairs.push_back({e.key, e.a, e.b, e.trigger, i, end});
            i = end;
        }
        DiffPairs(
            _pairs, _nextPairs,
            [&](const Pair& p) {
                _events.push_back({Phase::Exit, p.trigger, p.a, p.b, 0, 0});
            },
            [&](const Pair& p) {
                _events.push_back({Phase::Enter, p.trigger, p.a, p.b, p.entryBegin, p.entryEnd});
            },
            [&](const Pair& p) {
                _events.push_back({Phase::Stay, p.trigger, p.a, p.b, p.entryBegin, p.entryEnd});
            });
        _pairs.swap(_nextPairs);
    }
    void AddJointBreak(Joint& joint, float force) { _breaks.push_back({&joint, force}); }

    void Forget(const Collider* collider) {
        _pairs.erase(
            std::remove_if(_pairs.begin(), _pairs.end(),
                           [&](const Pair& p) { return p.a == collider || p.b == collider; }),
            _pairs.end());
        for (Event& e : _events)
            if (e.a == collider || e.b == collider) e.a = e.b = nullptr;
    }
    void ForgetJoint(const Joint* joint) {
        for (Break& b : _breaks)
            if (b.joint == joint) b.joint = nullptr;
    }
    void Clear() {
        _pairs.clear();
        _events.clear();
        _breaks.clear();
    }

    /// Calls `f(other)` for each collider touching `collider` after the last step.
    template <class F>
    void ForEachTouching(const Collider* collider, F&& f) const {
        for (const Pair& p : _pairs) {
            if (p.a == collider) f(*p.b);
            if (p.b == collider) f(*p.a);
        }
    }
    /// Calls `f(point)` for each point of the event's pair, seen from its `a` side.
    template <class F>
    void ForEachPoint(const Event& event, F&& f) const {
        for (uint32_t i = event.entryBegin; i < event.entryEnd; ++i) {
            const Entry& entry = _entries[i];
            for (uint32_t k = entry.first; k < entry.first + entry.count; ++k) f(_points[k]);
        }
    }

    /// Sends the queued calls. `receivers(self, own, body)` names the objects that hear `self`'s
    /// side; `trigger(behaviour, phase, other)` sends a trigger call; `fill(event, sideA)` makes
    /// the collision record of a side and `collision(behaviour, phase, record)` sends it;
    /// `broken(joint, force)` sends a joint's break and destroys it.
    template <class Receivers, class Trigger, class Fill, class Collide, class Broken>
    void Dispatch(Receivers&& receivers, Trigger&& trigger, Fill&& fill, Collide&& collision,
                  Broken&& broken) {
        for (size_t i = 0; i < _events.size(); ++i) {
            for (const bool sideA : {true, false}) {
                const Event event = _events[i];
                if (!event.a || !event.b) break;
                Collider& self = sideA ? *event.a : *event.b;
                Collider& other = sideA ? *event.b : *event.a;
                if (!Listens(self, receivers)) continue;
                GameObject* own = nullptr;
                GameObject* body = nullptr;
                receivers(self, own, body);
                if (body == own) body = nullptr;
                if (event.trigger) {
                    auto call = [&](Behaviour& b) { trigger(b, event.phase, other); };
                    Deliver(own, call);
                    if (body && !_events[i].a) break;
                    Deliver(body, call);
                } else {
                    const auto& record = fill(event, sideA);
                    auto call = [&](Behaviour& b) { collision(b, event.phase, record); };
                    Deliver(own, call);
                    if (body && !_events[i].a) break;
                    Deliver(body, call);
                }
            }
        }
        _events.clear();
        for (size_t i = 0; i < _breaks.size(); ++i)
            if (_breaks[i].joint)
                broken(*_breaks[i].joint, _breaks[i].force,
                       [this, i] { return _breaks[i].joint != nullptr; });
        _breaks.clear();
    }

private:
    struct Pair {
        uint64_t key;
        Collider* a;
        Collider* b;
        bool trigger;
        uint32_t entryBegin, entryEnd;
    };
    struct Break {
        Joint* joint;
        float force;
    };

    uint32_t _step = 0;
    std::vector<Point> _points;
    std::vector<Entry> _entries;
    std::vector<Pair> _pairs;  // touching after the last step, by key
    std::vector<Pair> _nextPairs;
    std::vector<Event> _events;
    std::vector<Break> _breaks;
};

}  // namespace engine::detail
