/*
 * Steers a character controller from a stored two-axis input, which stays in force until it is
 * replaced. A world direction is first turned into turn and forward amounts relative to the
 * current facing, and the frame update then applies them. The key-driven behaviour refreshes that
 * input every frame, so releasing the keys brings the character to a stop.
 */
#include "idle/navigation/move_module.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "idle/navigation/nav_mesh_move_module.h"

REFLECT_DEFINE(MoveModule)
REFLECT_DEFINE(MoveModuleTests)

namespace {

// How much sharper the controller variant turns than the navigation mover for the same angle.
constexpr float kTurnGain = 10.0f;

// -1, 0 or 1: the keys held along one axis.
float KeyAxis(engine::KeyCode negative, engine::KeyCode negativeAlt, engine::KeyCode positive,
              engine::KeyCode positiveAlt) {
    using engine::Input;
    const float plus = Input::GetKey(positive) || Input::GetKey(positiveAlt) ? 1.0f : 0.0f;
    const float minus = Input::GetKey(negative) || Input::GetKey(negativeAlt) ? 1.0f : 0.0f;
    // Opposite keys held together cancel to 0.
    return plus - minus;
}

}  // namespace

void MoveModule::Awake() { _controller = GetComponent<engine::CharacterController>(); }

void MoveModule::SetWorldInput(const engine::Vector3& input) {
    const engine::Vector3 horizontal(input.x, 0.0f, input.z);
    // With a gain of 10, a unit direction about 6 degrees off the facing (sine 0.1) already
    // reaches the clamp.
    const float turn =
        kTurnGain * NavMeshMoveModule::TurnAmount(GetTransform()->Forward(), horizontal);
    _input = engine::Vector2(engine::Mathf::Clamp(turn, -1.0f, 1.0f), horizontal.Magnitude());
}

void MoveModule::Update() {
    const engine::Ref<engine::Transform> transform = GetTransform();
    // Turning first lets the move below use the new facing. SimpleMove takes a speed per second,
    // so only the rotation is scaled by frame time.
    transform->Rotate(engine::Vector3::Up, _input.x * turnSpeed * engine::Time::DeltaTime(),
                      engine::Space::World);
    _controller->SimpleMove(transform->Forward() * (speed * _input.y));
}

void MoveModuleTests::Update() {
    using engine::KeyCode;
    const float horizontal =
        KeyAxis(KeyCode::LeftArrow, KeyCode::A, KeyCode::RightArrow, KeyCode::D);
    const float vertical = KeyAxis(KeyCode::DownArrow, KeyCode::S, KeyCode::UpArrow, KeyCode::W);
    // Right and up together give a length of 1.41, cut to 1 so that diagonals are no faster.
    moveModule->SetWorldInput(
        engine::Vector3::ClampMagnitude(engine::Vector3(horizontal, 0.0f, vertical), 1.0f));
}
