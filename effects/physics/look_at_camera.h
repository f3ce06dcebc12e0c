// LookAtCamera: a billboard: each frame its object turns to face the camera (the main camera
// unless one is set), its forward opposite to the camera's.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "engine/render/camera.h"

class LookAtCamera : public engine::Behaviour {
public:
    void Update() override;

private:
    engine::Ref<engine::Camera> _camera;

    REFLECT_DERIVED(LookAtCamera, engine::Behaviour, SERIALIZED(_camera))
};
