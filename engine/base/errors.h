// The exception kinds of the engine and of the system above it. what() is the fixed message.
#pragma once
#include <stdexcept>
#include <string>

namespace engine {

/// Root of every error the engine and the system raise on purpose.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

#define ENGINE_DECLARE_EXCEPTION(Name, Base)                         \
    class Name : public Base {                                       \
    public:                                                          \
        explicit Name(const std::string& message) : Base(message) {} \
    }

ENGINE_DECLARE_EXCEPTION(SystemException, Exception);
ENGINE_DECLARE_EXCEPTION(InvalidOperationException, SystemException);
ENGINE_DECLARE_EXCEPTION(ArgumentException, SystemException);
ENGINE_DECLARE_EXCEPTION(ArgumentNullException, ArgumentException);
ENGINE_DECLARE_EXCEPTION(ArgumentOutOfRangeException, ArgumentException);
ENGINE_DECLARE_EXCEPTION(IndexOutOfRangeException, SystemException);
ENGINE_DECLARE_EXCEPTION(InvalidCastException, SystemException);
ENGINE_DECLARE_EXCEPTION(FormatException, SystemException);
ENGINE_DECLARE_EXCEPTION(KeyNotFoundException, SystemException);
ENGINE_DECLARE_EXCEPTION(NullReferenceException, SystemException);
ENGINE_DECLARE_EXCEPTION(NotSupportedException, SystemException);
ENGINE_DECLARE_EXCEPTION(NotImplementedException, SystemException);
ENGINE_DECLARE_EXCEPTION(OverflowException, SystemException);
ENGINE_DECLARE_EXCEPTION(IOException, SystemException);
ENGINE_DECLARE_EXCEPTION(EndOfStreamException, IOException);
ENGINE_DECLARE_EXCEPTION(ObjectDisposedException, InvalidOperationException);

#undef ENGINE_DECLARE_EXCEPTION

/// Throws the range error used by checked containers when `index` is outside [0, size).
[[noreturn]] void ThrowIndexOutOfRange();
[[noreturn]] void ThrowArgumentOutOfRange(const char* paramName);
/// Throws NullReferenceException with the standard message, for a use of a none reference.
[[noreturn]] void ThrowNullReference();

/// Checks `0 <= index < size` and throws IndexOutOfRangeException otherwise.
inline void CheckIndex(long long index, long long size) {
    if (index < 0 || index >= size) ThrowIndexOutOfRange();
}

}  // namespace engine
