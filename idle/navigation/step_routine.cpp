/*
 * Resumes a suspended coroutine by one step and turns an exception stored in its promise back into
 * a throw.
 */
#include "idle/navigation/step_routine.h"

#include "engine/base/errors.h"

bool StepRoutine::MoveNext() {
    if (!_handle) engine::ThrowNullReference();
    if (_handle.done()) return false;
    _handle.resume();
    // Exchanging with null hands the error out once; a later call finds the routine done and
    // returns false.
    if (std::exception_ptr error = std::exchange(_handle.promise().error, nullptr))
        std::rethrow_exception(error);
    return !_handle.done();
}
