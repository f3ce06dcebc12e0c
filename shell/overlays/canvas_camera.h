// Two small canvas utilities: one gives a canvas the main camera when its object is created,
// the other does so at start when the canvas has none and then keeps its object turned as the
// camera looks.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/canvas.h"

class CanvasCameraSetter : public engine::Behaviour {
public:
    engine::Ref<engine::Canvas> canvas;

    void Awake() override;

    REFLECT_DERIVED(CanvasCameraSetter, engine::Behaviour, canvas)
};

class CanvasLookAtCamera : public engine::Behaviour {
public:
    /// Takes the canvas on its object; a canvas without a camera gets the main one.
    void Start() override;
    /// Faces the way the canvas's camera looks.
    void Update() override;

private:
    engine::Ref<engine::Canvas> _canvas;

    REFLECT_DERIVED(CanvasLookAtCamera, engine::Behaviour)
};
