// Makes sure the registry knows the engine's own content types by name before any content is
// read, whether or not the program refers to them otherwise.
#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/assets/asset_reference.h"
#include "engine/assets/scene_loader.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/reflect/reflect.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"

namespace engine::detail {

void EnsureEngineTypes() {
    static const bool known = [] {
        TypeOf<SceneList>();
        TypeOf<AssetReference>();
        TypeOf<Animation>();
        TypeOf<Animator>();
        TypeOf<AudioSource>();
        TypeOf<AudioListener>();
        TypeOf<Camera>();
        TypeOf<MeshFilter>();
        TypeOf<MeshRenderer>();
        TypeOf<ParticleSystem>();
        TypeOf<TrailRenderer>();
        return true;
    }();
    (void)known;
}

}  // namespace engine::detail
