/*
 * Counts one output's links and appends new ones, comparing against the whole list first.
 */
#include "level/runtime/logic_connections.h"

REFLECT_DEFINE(LogicConnection)
REFLECT_DEFINE(LogicConnections)

int32_t LogicConnections::GetConnectionCount(int32_t id) const {
    int32_t count = 0;
    // Starts at -1 because Advance increments before it looks, so link 0 is included.
    for (int32_t i = -1; Advance(i, id);) ++count;
    return count;
}

bool LogicConnections::AddConnection(const LogicConnection& connection) {
    const int32_t count = _connections.Count();
    for (int32_t i = 0; i < count; ++i)
        if (_connections[i].Equals(connection)) return false;
    _connections.Add(connection);
    return true;
}
