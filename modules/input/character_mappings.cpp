/*
 * Looks up modules and splitters by hash with linear scans in which the first match wins. Both
 * GetAnimation overloads go through Find; the one taking durations also writes them into the
 * splitter, while the other only reads.
 */
#include "modules/input/character_mappings.h"

#include <string>

#include "engine/base/errors.h"

REFLECT_DEFINE(AnimationSplitDurations)
REFLECT_DEFINE(CharacterMappingScheme::Mapping)
REFLECT_DEFINE(CharacterMappingScheme::AnimationMapping)
REFLECT_DEFINE(CharacterMappingScheme::AnimationAttachment)
REFLECT_DEFINE(CharacterMappingScheme::Module)
REFLECT_DEFINE(CharacterMappingScheme)
REFLECT_DEFINE(CharacterMappings::State)
REFLECT_DEFINE(CharacterMappings::AimationSplit)
REFLECT_DEFINE(CharacterMappings::AnimationAttachment)
REFLECT_DEFINE(CharacterMappings)

int32_t CharacterMappings::GetModuleIndex(int32_t hash) const {
    for (int32_t i = 0; i < modules.LengthOrZero(); ++i)
        if (modules[i].hash == hash) return i;
    return -1;
}

// The pointer leads into the animations array, so it must not be kept across a change to that
// array.
const CharacterMappings::AimationSplit* CharacterMappings::Find(int32_t hash) const {
    for (int32_t i = 0; i < animations.LengthOrZero(); ++i)
        if (animations[i].hash == hash) return &animations[i];
    return nullptr;
}

std::shared_ptr<AnimationSpliter> CharacterMappings::GetAnimation(
    const engine::Ref<engine::Object>& owner, const AnimationSplitDurations& durations,
    int32_t& track) {
    const AimationSplit* entry = Find(durations.splitterId);
    // An entry without a splitter counts as missing.
    if (!entry || !entry->spliter) {
        track = -1;
        return nullptr;
    }
    engine::Array<AnimationSpliter::Division>& divisions = entry->spliter->divisions;
    // Checked before the first write, so a failed call leaves the splitter's durations as they
    // were. Surplus durations are ignored: three divisions given five use the first three.
    if (durations.durations.LengthOrZero() < divisions.LengthOrZero())
        throw engine::ArgumentException(
            "The splitter " + std::to_string(durations.splitterId) + " has " +
            std::to_string(divisions.LengthOrZero()) + " divisions but only " +
            std::to_string(durations.durations.LengthOrZero()) + " durations were given.");
    // The splitter is shared, so these values replace those of its previous user; fetch it again
    // before each use with other durations.
    for (int32_t i = 0; i < divisions.LengthOrZero(); ++i)
        divisions[i].duration = durations.durations[i];
    track = entry->track;
    return entry->spliter;
}

int32_t CharacterMappings::GetAnimation(const engine::Ref<engine::Object>& owner, int32_t hash,
                                        int32_t& track) const {
    const AimationSplit* entry = Find(hash);
    if (!entry || !entry->spliter) {
        track = -1;
        return -1;
    }
    track = entry->track;
    return entry->spliter->animation;
}
