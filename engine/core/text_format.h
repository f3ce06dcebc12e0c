// Text formatting of the displayed texts: composite formats, numeric formats and lower-case
// conversion, always in the invariant culture ("." decimal point, "," group separator, groups
// of three digits, "-" sign, "NaN", "Infinity" and "-Infinity").
//
// Composite formats: literal text with items "{index[,alignment][:format]}". "{{" and "}}"
// write a brace. The alignment pads the item with spaces to its width, on the left when
// positive, on the right when negative. A malformed item, or an index without an argument, is a
// FormatException.
//
// Numeric formats, by the value's kind:
//   (empty)     integers as decimal digits; floats as their shortest text that reads back as the
//               same value, in exponent form ("1E+20", "1E-05") when the decimal exponent is
//               above 9 digits for a float (15 for a double) or below -4; negative zero is "-0"
//   Dn          integers only: at least n digits, zero-padded after the sign
//   Fn          n decimals (2 when n is absent), the value correctly rounded
//   Nn          as Fn, with group separators
//   custom      any other text: "0" a digit that is always written, "#" a digit written when
//               significant, "." the decimal point (left out when no decimal follows), ","
//               between digit places turns grouping on, "," right before the decimal point (or
//               the pattern's end) divides by 1000 each; '...' and "..." are literal text, "\x"
//               the literal x; every other character is literal. A float is taken at 7
//               significant digits (a double at 15), then rounded half away from zero to the
//               pattern's decimals: 1.25 with "0.#" is "1.3", 1234.5 with "#,0" is "1,235".
// Any other single letter with digits ("X4", "E2", "G") is a FormatException, and so is a D
// format for a float. Custom patterns have one section: ";", "%", "‰" and exponent parts ("E+0")
// are NotSupportedException. A number that rounds to zero is written without a sign. Strings and
// booleans ("True", "False") ignore the format.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

/// One argument of a composite format: an integer, a float, a double, a bool or a text (which
/// must outlive the call).
class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Single, Double, Bool, Text };

    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
        FormatArg(T value)  // NOLINT(google-explicit-constructor)
        : _kind(std::is_signed_v<T> ? Kind::Signed : Kind::Unsigned) {
        if constexpr (std::is_signed_v<T>) {
            _signed = value;
        } else {
            _unsigned = value;
        }
    }
    FormatArg(float value) : _kind(Kind::Single), _single(value) {}         // NOLINT
    FormatArg(double value) : _kind(Kind::Double), _double(value) {}        // NOLINT
    FormatArg(bool value) : _kind(Kind::Bool), _bool(value) {}              // NOLINT
    FormatArg(std::string_view text) : _kind(Kind::Text), _text(text) {}    // NOLINT
    FormatArg(const std::string& text) : _kind(Kind::Text), _text(text) {}  // NOLINT
    FormatArg(const char* text) : _kind(Kind::Text), _text(text) {}         // NOLINT

    Kind GetKind() const { return _kind; }
    int64_t Signed() const { return _signed; }
    uint64_t Unsigned() const { return _unsigned; }
    float Single() const { return _single; }
    double Double() const { return _double; }
    bool Bool() const { return _bool; }
    std::string_view Text() const { return _text; }

private:
    Kind _kind;
    union {
        int64_t _signed;
        uint64_t _unsigned;
        float _single;
        double _double;
        bool _bool;
    };
    std::string_view _text;
};

/// The composite format `format` with `args` put into its items.
std::string Format(std::string_view format, std::span<const FormatArg> args);

template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return Format(format, std::span<const FormatArg>());
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return Format(format, std::span<const FormatArg>(list));
    }
}

/// One value as text in the numeric format `format` (empty: the default text).
std::string ToText(const FormatArg& value, std::string_view format = {});

/// `text` (UTF-8) in lower case: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic capitals
/// become their small letters; everything else is kept.
std::string ToLowerInvariant(std::string_view text);

}  // namespace engine
