// Makes sure the registry knows the engine's own content types by name before any content is
// read, whether or not the program refers to them otherwise.
#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/assets/asset_reference.h"
#include "engine/assets/scene_loader.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_material.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/joint2d.h"
#include "engine/physics2d/physics_material2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/reflect/reflect.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"

namespace engine::detail {

// Must run before content names any of these types. The work sits in a function-local static, so
// the first call does it once, even if several threads arrive together, and later calls find it
// done. If a TypeOf call throws, the static stays unset and the next call runs the whole list
// again. An engine type that content should be able to name needs its own line here.
void EnsureEngineTypes() {
    static const bool known = [] {
        // The TypeOf calls are made for their effect alone, so their results are dropped.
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
        TypeOf<Rigidbody>();
        TypeOf<BoxCollider>();
        TypeOf<SphereCollider>();
        TypeOf<CapsuleCollider>();
        TypeOf<MeshCollider>();
        TypeOf<CharacterController>();
        TypeOf<FixedJoint>();
        TypeOf<PhysicsMaterial>();
        TypeOf<Rigidbody2D>();
        TypeOf<BoxCollider2D>();
        TypeOf<CircleCollider2D>();
        TypeOf<CapsuleCollider2D>();
        TypeOf<PolygonCollider2D>();
        TypeOf<EdgeCollider2D>();
        TypeOf<HingeJoint2D>();
        TypeOf<FixedJoint2D>();
        TypeOf<SliderJoint2D>();
        TypeOf<SpringJoint2D>();
        TypeOf<PhysicsMaterial2D>();
        // The value carries no information; it only gives the static something to be initialised
        // with.
        return true;
    }();
    (void)known;
}

}  // namespace engine::detail
