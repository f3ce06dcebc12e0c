/*
 * Passes each listed type to engine::TypeOf and discards the result, since the lookup itself is
 * what makes the name known. A type that content names but no code refers to needs its own line
 * here, and the call must come before such names are looked up.
 */
#include "foundation/content_types.h"

#include "foundation/pools/animation_reusable.h"
#include "foundation/pools/audio_effects.h"
#include "foundation/pools/prefab_cache.h"
#include "foundation/pools/reusable_cache.h"
#include "foundation/pools/visual_effects.h"
#include "foundation/serialization/data_assets.h"
#include "foundation/timing/thread_system.h"

void KnowFoundationContentTypes() {
    engine::TypeOf<BasicReusableItem>();
    engine::TypeOf<ReusableGroup>();
    engine::TypeOf<AudioEffect>();
    engine::TypeOf<DeprectedAudioEffect>();
    engine::TypeOf<ParticleEffect>();
    engine::TypeOf<TrailEffect>();
    engine::TypeOf<AnimationReusable>();
    engine::TypeOf<ReusableCache>();
    engine::TypeOf<ReusableReference>();
    engine::TypeOf<CacheBehaviour>();
    engine::TypeOf<DataFloat>();
    engine::TypeOf<DataInt>();
    engine::TypeOf<DataString>();
    engine::TypeOf<SettingDataHolder>();
    engine::TypeOf<SomeScript>();
}
