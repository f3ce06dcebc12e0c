// Declares the root game context: BaseGameContext<> is the part that knows no progress type,
// BaseGameContext<T> the context whose saved progress record is a T.
#pragma once

template <class T = void>
class BaseGameContext;
