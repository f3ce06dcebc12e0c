// The per-level setup asset: team relations, camera defaults and the default trigger layer.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/array.h"
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "foundation/containers/auto_indexed_map.h"
#include "level/runtime/side2d_camera_data.h"

class GameSetup : public engine::Object {
public:
    static constexpr int32_t MAX_NUMBER_OF_TEAMS = 32;

    struct Camera {
        /// The layer of camera trigger objects.
        int32_t layer = 0;
        std::shared_ptr<Side2DCameraData> default2D;
        float fov = 60.0f;
        float maxAspectRatio = 0.0f;
        float minAspectRatio = 0.0f;
        float aspectRatio = 1.0f;

        REFLECT_STRUCT(GameSetup::Camera, layer, default2D, fov, maxAspectRatio, minAspectRatio,
                       aspectRatio)
    };

    struct Team {
        std::string name;

        std::string ToString() const { return name; }
        bool operator==(const Team& other) const { return name == other.name; }

        REFLECT_STRUCT(GameSetup::Team, name)
    };

    /// Named teams and their relations: teams t1 and t2 are allied when bit max(t1, t2) mod 32
    /// of word min(t1, t2) is set.
    class TeamSetup : public AutoIndexedMap<Team> {
    public:
        engine::Array<uint32_t> allyData;

        /// Leaves a table of exactly 32 words as it is; otherwise every pair becomes hostile
        /// and, without friendly fire, every team allied with itself.
        void EnsureSetup(bool friendlyFireEnabled);
        /// Clears the pair's bit for enemies, sets it for allies.
        void SetRelation(int32_t t1, int32_t t2, bool enemy);
        /// The word and bit of a pair: index min(t1, t2), mask 1 << (max(t1, t2) mod 32).
        static void GetMask(int32_t t1, int32_t t2, int32_t& index, uint32_t& mask);
        /// True when the pair's bit is clear. IndexOutOfRangeException for a word outside the
        /// table.
        bool IsEnemy(int32_t t1, int32_t t2) const;

        REFLECT_DERIVED(GameSetup::TeamSetup, AutoIndexedMap<Team>, allyData)
    };

    float PoiseRecoverRate = 0.17f;
    /// The layer of collider components whose own layer is below 0.
    int32_t defaultTriggerType = 0;
    Camera camera;

    /// Makes the team table when missing, then its EnsureSetup.
    virtual void EnsureSetup(bool friendlyFireEnabled);
    const std::shared_ptr<TeamSetup>& Teams() const { return _teamSetup; }

    /// The process-wide default: made on first use (and again once destroyed) with friendly
    /// fire on, so that every pair of teams is hostile.
    static engine::Ref<GameSetup> DefaultSetup();
    /// A new run-time setup of type T, set up.
    template <class T>
    static engine::Ref<T> NewSetup(bool friendlyFireEnabled) {
        engine::Ref<T> setup = engine::Object::Create<T>();
        setup->EnsureSetup(friendlyFireEnabled);
        return setup;
    }
    static engine::Ref<GameSetup> NewSetup(bool friendlyFireEnabled) {
        return NewSetup<GameSetup>(friendlyFireEnabled);
    }

private:
    std::shared_ptr<TeamSetup> _teamSetup;

    REFLECT_DERIVED(GameSetup, engine::Object, PoiseRecoverRate, defaultTriggerType,
                    SERIALIZED(_teamSetup), camera)
};
