/*
 * Runs an embedded piece inside an outer one. Load makes the inner components, and Start needs
 * them to add the listener and initialise them; from then on inputs go inward through the piece's
 * table and outward through the listener.
 */
#include "level/runtime/piece_component.h"

LEVEL_COMPONENT_DEFINE(PieceComponent)

engine::Any PieceComponent::InputListener::HandleInput(ILogicComponent* sender, int32_t index,
                                                       const engine::Any& input) {
    if (!_con) return {};
    if (!Components) engine::ThrowNullReference();
    // The inner link's input number serves as the outer output number: input 2 on the listener key
    // fires output 2.
    return _con->InvokeSimple(sender, index, input, *Components);
}

void PieceComponent::Data::Load(const LevelPlayer::LoadArgs& loadArgs) {
    _components = loadArgs.levelPlayer->LoadComponents(loadArgs.operationGroup, piece);
}

void PieceComponent::Data::Start(const InitArgs& initData) {
    _listener = std::make_shared<InputListener>();
    _listener->Components = initData.components;
    _listener->_con = _connections;
    if (!_components || !piece) engine::ThrowNullReference();
    // Added before InitComponents, so inner components can already reach it while they start.
    _components->Add(kListenerKey, _listener);
    initData.player->InitComponents(*piece, position, rotation, _components);
}

engine::Any PieceComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                              const engine::Any& input) {
    if (!piece || !piece->Connections() || !_components) engine::ThrowNullReference();
    return piece->Connections()->InvokeSimple(sender, index, input, *_components);
}
