// The names of one character's animation timelines, bone attachments and state modules: an
// authored scheme asset, and the behaviour on the character's object that holds the splitters
// and modules by hash.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "level/animation/animation_splitters.h"

/// The durations one user gives a shared splitter: one per division of the splitter named by
/// `splitterId`.
struct AnimationSplitDurations {
    int32_t splitterId = 0;
    engine::Array<float> durations;

    REFLECT_STRUCT(AnimationSplitDurations, splitterId, durations)
};

/// An authored list of a character's named timelines, attachments and modules.
class CharacterMappingScheme : public engine::Object {
public:
    /// A named entry; its hash is authored, not computed from the name.
    class Mapping {
    public:
        std::string name;
        int32_t _hash = 0;

        virtual ~Mapping() = default;
        std::string ToString() const { return name; }

        REFLECT(CharacterMappingScheme::Mapping, name, _hash)
    };
    class AnimationMapping : public Mapping {
    public:
        engine::Array<std::string> sectionNames;

        REFLECT_DERIVED(CharacterMappingScheme::AnimationMapping, CharacterMappingScheme::Mapping,
                        sectionNames)
    };
    class AnimationAttachment : public Mapping {
    public:
        REFLECT_DERIVED(CharacterMappingScheme::AnimationAttachment,
                        CharacterMappingScheme::Mapping)
    };
    class Module : public Mapping {
    public:
        REFLECT_DERIVED(CharacterMappingScheme::Module, CharacterMappingScheme::Mapping)
    };

    engine::Array<std::shared_ptr<AnimationMapping>> animations;
    engine::Array<std::shared_ptr<AnimationAttachment>> animationAttachments;
    engine::Array<std::shared_ptr<Module>> modules;

    REFLECT_DERIVED(CharacterMappingScheme, engine::Object, animations, animationAttachments,
                    modules)
};

/// The splitters, attachments and state modules of the character on this object, by hash.
class CharacterMappings : public engine::Behaviour {
public:
    /// A state module by hash; the module is an engine object implementing the character's
    /// module interface.
    struct State {
        int32_t hash = 0;
        engine::Ref<engine::Object> module;

        REFLECT_STRUCT(CharacterMappings::State, hash, module)
    };
    struct AimationSplit {
        int32_t hash = 0;
        std::shared_ptr<AnimationSpliter> spliter;
        int32_t track = 0;

        REFLECT_STRUCT(CharacterMappings::AimationSplit, hash, spliter, track)
    };
    struct AnimationAttachment {
        int32_t hash = 0;
        std::string boneName;
        std::string visualName;

        REFLECT_STRUCT(CharacterMappings::AnimationAttachment, hash, boneName, visualName)
    };

    engine::Ref<CharacterMappingScheme> scheme;
    engine::Array<State> modules;
    engine::Array<AimationSplit> animations;
    engine::Array<AnimationAttachment> animationAttachments;

    /// The index of the first module entry with `hash`; -1 when there is none.
    int32_t GetModuleIndex(int32_t hash) const;
    /// The splitter of the first entry whose hash is `durations.splitterId`, its division
    /// durations overwritten by `durations.durations`, with its track; none and track -1 when
    /// there is none. Fewer durations than divisions is an ArgumentException.
    std::shared_ptr<AnimationSpliter> GetAnimation(const engine::Ref<engine::Object>& owner,
                                                   const AnimationSplitDurations& durations,
                                                   int32_t& track);
    /// The animation id and track of the first entry with `hash`; -1 and -1 when there is none.
    int32_t GetAnimation(const engine::Ref<engine::Object>& owner, int32_t hash,
                         int32_t& track) const;

    REFLECT_DERIVED(CharacterMappings, engine::Behaviour, scheme, modules, animations,
                    animationAttachments)

private:
    const AimationSplit* Find(int32_t hash) const;
};
