/*
 * Turns values into text by working on decimal digits instead of floating-point arithmetic. Format
 * copies literal text and hands each item to WriteItem, which parses it and calls ToText; numbers
 * go on to FormatNumber. There a value becomes a Digits record, which General, Fixed or Custom
 * writes out according to the format. ToLowerInvariant is a separate path that maps one-byte and
 * two-byte UTF-8 characters through LowerOf. No state is kept between calls.
 */
#include "engine/core/text_format.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/core/errors.h"

namespace engine {
namespace {

constexpr const char* kBadComposite = "Input string was not in a correct format.";
constexpr const char* kBadIndex =
    "Index (zero based) must be greater than or equal to zero and less than the size of the "
    "argument list.";
constexpr const char* kBadSpecifier = "Format specifier was invalid.";
// Item indices and alignments are read up to this bound.
constexpr int kMaxItemNumber = 1000000;
// Significant digits a custom pattern sees of a float and of a double.
constexpr int kSingleCustomDigits = 7;
constexpr int kDoubleCustomDigits = 15;
// Digits of the default text before it turns to the exponent form.
constexpr int kSinglePrecision = 9;
constexpr int kDoublePrecision = 15;

/// A finite number as value = 0.d1d2d3... x 10^scale, without leading or trailing zero digits;
/// zero has no digits and scale 0.
struct Digits {
    bool negative = false;
    std::string digits;
    int scale = 0;

    bool IsZero() const { return digits.empty(); }
    /// Digit `index` counted from the first significant one; '0' past the end.
    char At(int index) const {
        return index >= 0 && index < static_cast<int>(digits.size()) ? digits[index] : '0';
    }
    // Restores the form the other functions rely on. Dropped leading zeros lower the scale,
    // dropped trailing ones do not: "000120" with scale 1 becomes "12" with scale -2, which is
    // 0.0012 both times.
    void Trim() {
        const size_t first = digits.find_first_not_of('0');
        // The negative flag survives for zero, which lets General write "-0".
        if (first == std::string::npos) {
            digits.clear();
            scale = 0;
            return;
        }
        digits.erase(0, first);
        scale -= static_cast<int>(first);
        digits.erase(digits.find_last_not_of('0') + 1);
    }
};

/// Reads a decimal text of fmt ("-12.5", "1e+20", "0.00012") into digits.
Digits ParseDecimal(std::string_view text) {
    Digits d;
    size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        d.negative = true;
        ++i;
    }
    int beforePoint = -1;
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] == '.') {
            beforePoint = static_cast<int>(d.digits.size());
        } else {
            d.digits += text[i];
        }
    }
    // Without a point, all the digits stand before it. "1e+20" gives one digit and scale 1, and
    // the exponent then raises the scale to 21.
    d.scale = beforePoint < 0 ? static_cast<int>(d.digits.size()) : beforePoint;
    if (i < text.size()) d.scale += std::atoi(std::string(text.substr(i + 1)).c_str());
    d.Trim();
    return d;
}

Digits FromInteger(bool negative, uint64_t magnitude) {
    Digits d;
    d.negative = negative;
    d.digits = std::to_string(magnitude);
    // Taken before trimming, so 1200 is stored as "12" with scale 4.
    d.scale = static_cast<int>(d.digits.size());
    d.Trim();
    return d;
}

/// Rounds to `decimals` places after the point, halves away from zero, on the digits.
void RoundDigits(Digits& d, int decimals) {
    // The number of stored digits that survive. 12.35 is "1235" with scale 2, so one decimal keeps
    // three digits and the fourth decides the rounding, giving 12.4.
    const int keep = d.scale + decimals;
    const int count = static_cast<int>(d.digits.size());
    if (keep >= count) return;
    // The value is below a tenth of the last kept place, so it can only round to zero. With keep
    // at exactly 0 the first digit still decides: 0.6 to no decimals becomes 1.
    if (keep < 0) {
        d.digits.clear();
        d.scale = 0;
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        // A carry turns trailing nines into zeros, which are simply dropped. If nothing but nines
        // was kept, the value becomes the next power of ten: 9.96 to one decimal ends as "1" with
        // scale 2, which is 10.
        int i = keep;
        while (i > 0 && d.digits[i - 1] == '9') --i;
        d.digits.resize(i);
        if (i > 0) {
            ++d.digits[i - 1];
        } else {
            d.digits = "1";
            ++d.scale;
        }
    }
    d.Trim();
}

// The position is the number of integer digits still to write, counting the one just written. In
// 1234567 separators follow positions 7 and 4; position 1 never gets one.
bool IsSeparatorAfter(bool grouping, int position) {
    return grouping && position > 1 && (position - 1) % 3 == 0;
}

/// The default text: the shortest digits, in exponent form past `maxDigits` or below 1E-04.
std::string General(const Digits& d, int maxDigits) {
    std::string out = d.negative ? "-" : "";
    if (d.IsZero()) return out + "0";
    // 0.0001 has scale -3 and stays plain, while 0.00001 has scale -4 and becomes "1E-05".
    const bool scientific = d.scale > maxDigits || d.scale < -3;
    // The number of digits before the point: one in exponent form, otherwise the scale. When it is
    // negative, it counts the zeros between the point and the first digit, so scale -2 with "12"
    // gives "0.0012".
    int position = scientific ? 1 : d.scale;
    int next = 0;
    const int count = static_cast<int>(d.digits.size());
    if (position > 0) {
        // At supplies the zeros that trimming removed, so "12" with scale 4 is written as 1200.
        for (; position > 0; --position) out += d.At(next++);
    } else {
        out += '0';
    }
    if (next < count || position < 0) {
        out += '.';
        for (; position < 0; ++position) out += '0';
        out.append(d.digits, std::min(next, count));
    }
    if (scientific) {
        const int exponent = d.scale - 1;
        out += exponent < 0 ? "E-" : "E+";
        const std::string text = std::to_string(std::abs(exponent));
        // The exponent has at least two digits.
        if (text.size() < 2) out += '0';
        out += text;
    }
    return out;
}

/// Fixed decimals, already rounded, with or without group separators.
std::string Fixed(const Digits& d, int decimals, bool grouping) {
    // Unlike General, this drops the sign of a zero, so a small negative value rounded away shows
    // as plain zero.
    std::string out = d.negative && !d.IsZero() ? "-" : "";
    if (d.scale > 0) {
        for (int position = d.scale, i = 0; position > 0; --position, ++i) {
            out += d.At(i);
            if (IsSeparatorAfter(grouping, position)) out += ',';
        }
    } else {
        out += '0';
    }
    if (decimals > 0) {
        out += '.';
        // The index is negative for zeros right after the point, and At answers '0' there: 0.05 is
        // "5" with scale -1, so two decimals read '0' and then '5'.
        for (int k = 0; k < decimals; ++k) out += d.At(d.scale + k);
    }
    return out;
}

/// Copies the quoted or escaped literal at `i` (a quote or a backslash) to `out` (when given)
/// and leaves `i` on its last character.
void Literal(std::string_view pattern, size_t& i, std::string* out) {
    const char open = pattern[i];
    if (open == '\\') {
        // A backslash at the very end of the pattern has nothing to escape and writes nothing.
        if (i + 1 < pattern.size()) {
            ++i;
            if (out) *out += pattern[i];
        }
        return;
    }
    // The literal runs to the next quote of the same kind; a backslash inside it is ordinary text.
    const size_t close = pattern.find(open, i + 1);
    if (close == std::string_view::npos)
        throw FormatException("The quote at " + std::to_string(i) + " of the format \"" +
                              std::string(pattern) + "\" is not closed.");
    if (out) out->append(pattern.substr(i + 1, close - i - 1));
    i = close;
}

/// What a custom pattern asks for, read in one pass.
struct Pattern {
    int digitCount = 0;       // digit places in all
    int decimalPos = -1;      // digit places before the decimal point
    int firstZero = INT_MAX;  // digit places before the first '0'
    int lastZero = 0;         // digit places up to and including the last '0'
    int scaleAdjust = 0;      // powers of ten the thousands divisors take away
    bool grouping = false;
};

// Custom needs these totals before it writes its first character, since the number of places
// decides the rounding and where digits start. Quoted and escaped parts are skipped by the same
// Literal call as in Custom, so both passes see the same places.
Pattern ScanPattern(std::string_view pattern) {
    Pattern p;
    int thousandPos = -1;
    int thousandCount = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char ch = pattern[i];
        switch (ch) {
            case '#':
                ++p.digitCount;
                break;
            case '0':
                if (p.firstZero == INT_MAX) p.firstZero = p.digitCount;
                ++p.digitCount;
                p.lastZero = p.digitCount;
                break;
            case '.':
                if (p.decimalPos < 0) p.decimalPos = p.digitCount;
                break;
            case ',':
                // A comma counts only after a digit place and before the point. Its meaning
                // depends on what follows, so the latest run of commas is remembered. In "#,##0,"
                // the first comma is followed by more places and turns grouping on; the last one
                // ends the integer part and divides by 1000.
                if (p.digitCount > 0 && p.decimalPos < 0) {
                    if (thousandPos >= 0) {
                        if (thousandPos == p.digitCount) {
                            ++thousandCount;
                            break;
                        }
                        p.grouping = true;
                    }
                    thousandPos = p.digitCount;
                    thousandCount = 1;
                }
                break;
            case '\'':
            case '"':
            case '\\':
                Literal(pattern, i, nullptr);
                break;
            case ';':
            case '%':
                throw NotSupportedException("The numeric format \"" + std::string(pattern) +
                                            "\" uses '" + ch + "', which is not supported.");
            case 'E':
            case 'e': {
                const size_t at =
                    i + 1 < pattern.size() && (pattern[i + 1] == '+' || pattern[i + 1] == '-')
                        ? i + 2
                        : i + 1;
                // An E is an exponent only when a '0' follows it, directly or after a sign;
                // otherwise it is literal text.
                if (at < pattern.size() && pattern[at] == '0')
                    throw NotSupportedException("The numeric format \"" + std::string(pattern) +
                                                "\" has an exponent, which is not supported.");
                break;
            }
            default:
                if (pattern.substr(i, 3) == "\u2030")
                    throw NotSupportedException("The numeric format \"" + std::string(pattern) +
                                                "\" uses '\u2030', which is not supported.");
                break;
        }
    }
    // Without a point, all places are integer places. This must be settled before the comparison
    // below, which tells divisors from grouping: "0,," has its commas at place 1 of 1, so the
    // scale drops by 6.
    if (p.decimalPos < 0) p.decimalPos = p.digitCount;
    if (thousandPos >= 0) {
        if (thousandPos == p.decimalPos) {
            p.scaleAdjust = -3 * thousandCount;
        } else {
            p.grouping = true;
        }
    }
    return p;
}

// Walks the pattern again, feeding digits into its places. Rounding comes first because a carry
// can add an integer digit.
std::string Custom(Digits d, std::string_view pattern) {
    const Pattern p = ScanPattern(pattern);
    // Zero keeps scale 0, the form the rest of the code expects. The divisor applies before
    // rounding, so 1500 with "0," is 1.5 and then "2".
    if (!d.IsZero()) d.scale += p.scaleAdjust;
    RoundDigits(d, p.digitCount - p.decimalPos);

    // Integer places always written, and decimal places always written (as a negative count).
    const int first = p.firstZero < p.decimalPos ? p.decimalPos - p.firstZero : 0;
    // In "0.0#" this is -1. The first decimal place has position 0 and the second -1, so once the
    // digits run out only the first is filled with a zero.
    const int last = p.lastZero > p.decimalPos ? p.decimalPos - p.lastZero : 0;
    int position = std::max(d.scale, p.decimalPos);  // counts down to the decimal point
    // For 1234 with "0" this is 3: three digits are written ahead of the only place. For 5 with
    // "000" it is -2: two places come before the first digit and are filled with zeros.
    int adjust = d.scale - p.decimalPos;  // > 0: digits beyond the places; < 0: places without
    int next = 0;
    const int count = static_cast<int>(d.digits.size());
    bool decimalWritten = false;

    std::string out = d.negative && !d.IsZero() ? "-" : "";
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char ch = pattern[i];
        // Surplus integer digits go out at the first place reached. The point counts as well, or a
        // pattern such as ".00" would lose the integer part of 12.5.
        if (adjust > 0 && (ch == '#' || ch == '0' || ch == '.')) {
            for (; adjust > 0; --adjust, --position) {
                out += d.At(next++);
                if (IsSeparatorAfter(p.grouping, position)) out += ',';
            }
        }
        switch (ch) {
            case '#':
            case '0': {
                char digit = 0;
                if (adjust < 0) {
                    ++adjust;
                    // Leading places stay empty until the first '0' of the pattern. Decimal places
                    // have positions of 0 or less, so zeros between the point and the first digit
                    // always pass: 0.05 with "#.##" is ".05".
                    if (position <= first) digit = '0';
                } else if (next < count) {
                    digit = d.digits[next++];
                } else if (position > last) {
                    digit = '0';
                }
                if (digit) {
                    out += digit;
                    if (IsSeparatorAfter(p.grouping, position)) out += ',';
                }
                --position;
                break;
            }
            case '.':
                if (position != 0 || decimalWritten) break;
                // The point appears only if a required decimal place or a remaining digit follows,
                // so 3 with "0.#" is "3".
                if (last < 0 || (p.decimalPos < p.digitCount && next < count)) {
                    out += '.';
                    decimalWritten = true;
                }
                break;
            case ',':
                break;
            case '\'':
            case '"':
            case '\\':
                Literal(pattern, i, &out);
                break;
            default:
                out += ch;
                break;
        }
    }
    return out;
}

/// A standard format: one letter and at most nine digits; false for a custom pattern.
bool TryParseStandard(std::string_view format, char& letter, int& precision) {
    // Ten characters leave at most nine digits, so the precision cannot overflow an int.
    if (format.empty() || format.size() > 10) return false;
    const char c = format[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    precision = -1;
    for (size_t i = 1; i < format.size(); ++i) {
        if (format[i] < '0' || format[i] > '9') return false;
        precision = (precision < 0 ? 0 : precision * 10) + (format[i] - '0');
    }
    // Clearing this bit makes an ASCII letter upper case, so "n2" and "N2" are the same.
    letter = static_cast<char>(c & ~0x20);
    return true;
}

bool IsFloating(const FormatArg& value) {
    return value.GetKind() == FormatArg::Kind::Single || value.GetKind() == FormatArg::Kind::Double;
}

Digits IntegerDigits(const FormatArg& value) {
    if (value.GetKind() == FormatArg::Kind::Unsigned) return FromInteger(false, value.Unsigned());
    const int64_t v = value.Signed();
    // Negating as unsigned also works for the lowest int64, whose magnitude of 2^63 does not fit a
    // signed value.
    const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    return FromInteger(v < 0, magnitude);
}

/// The float's digits: the shortest ones that read back (significant < 0), else correctly
/// rounded to `significant` digits, or to `decimals` places after the point.
Digits FloatDigits(const FormatArg& value, int significant, int decimals = -1) {
    const bool single = value.GetKind() == FormatArg::Kind::Single;
    const double wide = single ? value.Single() : value.Double();
    std::string text;
    if (decimals >= 0) {
        text = single ? fmt::format("{:.{}f}", value.Single(), decimals)
                      : fmt::format("{:.{}f}", wide, decimals);
    } else if (significant > 0) {
        // The exponent form has one digit before the point, hence one less after it.
        text = single ? fmt::format("{:.{}e}", value.Single(), significant - 1)
                      : fmt::format("{:.{}e}", wide, significant - 1);
    } else {
        // A float is formatted as a float, not widened first; otherwise 0.1f would show the extra
        // digits of its double value.
        text = single ? fmt::format("{}", value.Single()) : fmt::format("{}", wide);
    }
    return ParseDecimal(text);
}

std::string FormatNumber(const FormatArg& value, std::string_view format) {
    const bool floating = IsFloating(value);
    const bool single = value.GetKind() == FormatArg::Kind::Single;
    char letter = 0;
    int precision = -1;
    const bool standard = TryParseStandard(format, letter, precision);
    // Checked before the NaN and infinity texts, so a bad specifier throws whatever the number is.
    if (standard && letter != 'D' && letter != 'F' && letter != 'N')
        throw FormatException(kBadSpecifier);
    if (standard && letter == 'D' && floating) throw FormatException(kBadSpecifier);

    // These values have no decimal digits, so they must be answered before ParseDecimal is
    // reached.
    if (floating) {
        const double wide = single ? value.Single() : value.Double();
        if (std::isnan(wide)) return "NaN";
        if (std::isinf(wide)) return wide < 0 ? "-Infinity" : "Infinity";
    }
    if (format.empty()) {
        // This limit keeps integers out of the exponent form however long they are.
        if (!floating) return General(IntegerDigits(value), INT_MAX);
        const Digits d = FloatDigits(value, -1);
        const int precisionDigits = single ? kSinglePrecision : kDoublePrecision;
        // The limit grows with the digit count, so a double with 17 significant digits before the
        // point is written plainly rather than as an exponent.
        return General(d, std::max(static_cast<int>(d.digits.size()), precisionDigits));
    }
    if (!standard)
        return Custom(floating
                          ? FloatDigits(value, single ? kSingleCustomDigits : kDoubleCustomDigits)
                          : IntegerDigits(value),
                      format);
    if (letter == 'D') {
        const Digits d = IntegerDigits(value);
        // The scale minus the digit count is the number of trimmed zeros to put back. Padding
        // happens before the sign is added, so -12 with "D4" is "-0012".
        std::string digits =
            d.IsZero() ? "0" : d.digits + std::string(d.scale - d.digits.size(), '0');
        if (static_cast<int>(digits.size()) < precision)
            digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
        return (d.negative ? "-" : "") + digits;
    }
    // The decimals are rounded from the exact binary value, not from its shortest text: the double
    // 2.675 lies just below that number, so "F2" gives 2.67, whereas the custom "0.00" rounds its
    // 15 digits to 2.68.
    const int decimals = precision < 0 ? 2 : precision;
    return Fixed(floating ? FloatDigits(value, -1, decimals) : IntegerDigits(value), decimals,
                 letter == 'N');
}

/// Reads a whole number at `i` (at least one digit), below kMaxItemNumber.
int ReadItemNumber(std::string_view format, size_t& i) {
    if (i >= format.size() || format[i] < '0' || format[i] > '9')
        throw FormatException(kBadComposite);
    int value = 0;
    for (; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i) {
        value = value * 10 + (format[i] - '0');
        // Tested after each digit, so the value stays far from int overflow however long the input
        // is.
        if (value >= kMaxItemNumber) throw FormatException(kBadComposite);
    }
    return value;
}

void SkipSpaces(std::string_view format, size_t& i) {
    while (i < format.size() && format[i] == ' ') ++i;
}

/// Writes the item that starts after the '{' at `i` and leaves `i` on its '}'.
void WriteItem(std::string_view format, size_t& i, std::span<const FormatArg> args,
               std::string& out) {
    ++i;
    const int index = ReadItemNumber(format, i);
    SkipSpaces(format, i);
    int alignment = 0;
    if (i < format.size() && format[i] == ',') {
        ++i;
        SkipSpaces(format, i);
        // Spaces may come before the minus sign but not between it and the number.
        const bool left = i < format.size() && format[i] == '-';
        if (left) ++i;
        alignment = ReadItemNumber(format, i);
        if (left) alignment = -alignment;
        SkipSpaces(format, i);
    }
    std::string_view itemFormat;
    if (i < format.size() && format[i] == ':') {
        // The item's format ends at the first brace of either kind, even inside quotes. An opening
        // brace then fails the check below.
        const size_t start = ++i;
        while (i < format.size() && format[i] != '}' && format[i] != '{') ++i;
        itemFormat = format.substr(start, i - start);
    }
    if (i >= format.size() || format[i] != '}') throw FormatException(kBadComposite);
    if (static_cast<size_t>(index) >= args.size()) throw FormatException(kBadIndex);

    const std::string text = ToText(args[static_cast<size_t>(index)], itemFormat);
    // The alignment is a minimum width and longer text is not cut: 42 with alignment 5 gets three
    // spaces in front.
    const size_t width = static_cast<size_t>(std::abs(alignment));
    const size_t pad = text.size() < width ? width - text.size() : 0;
    if (alignment > 0) out.append(pad, ' ');
    out += text;
    if (alignment < 0) out.append(pad, ' ');
}

/// Appends the UTF-8 encoding of `code`, below U+0800.
void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
        return;
    }
    // The lead byte carries the upper five bits and the second byte the lower six: U+00E9 becomes
    // C3 A9.
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
}

/// The small letter of a capital of the covered scripts (all below U+0800), or `code` itself.
uint32_t LowerOf(uint32_t code) {
    if (code >= 'A' && code <= 'Z') return code + 32;
    // U+00D7 is the multiplication sign, sitting among the capitals.
    if (code >= 0xC0 && code <= 0xDE && code != 0xD7) return code + 32;
    if (code >= 0x100 && code <= 0x17F) {
        // Latin Extended-A pairs each capital with the small letter after it: capitals at even
        // codes, except in two runs of capitals at odd codes.
        if (code == 0x130) return 'i';
        // A small letter at an even code, which the parity rule below would wrongly change.
        if (code == 0x138) return code;
        // The small letter of this capital lies back in Latin-1.
        if (code == 0x178) return 0xFF;
        const bool oddCapitals =
            (code >= 0x139 && code <= 0x148) || (code >= 0x179 && code <= 0x17E);
        // U+0100 becomes U+0101, and in the odd runs U+0139 becomes U+013A; small letters have the
        // other parity and stay as they are.
        return code % 2 == (oddCapitals ? 1u : 0u) ? code + 1 : code;
    }
    // The accented Greek capitals have no common distance to their small letters, so they are
    // handled apart from the plain alphabet.
    if (code == 0x386) return 0x3AC;
    if (code >= 0x388 && code <= 0x38A) return code + 37;
    if (code == 0x38C) return 0x3CC;
    if (code == 0x38E || code == 0x38F) return code + 63;
    if (code >= 0x391 && code <= 0x3AB && code != 0x3A2) return code + 32;
    if (code >= 0x400 && code <= 0x40F) return code + 80;
    if (code >= 0x410 && code <= 0x42F) return code + 32;
    return code;
}

}  // namespace

std::string ToText(const FormatArg& value, std::string_view format) {
    switch (value.GetKind()) {
        case FormatArg::Kind::Text:
            return std::string(value.Text());
        case FormatArg::Kind::Bool:
            return value.Bool() ? "True" : "False";
        default:
            return FormatNumber(value, format);
    }
}

std::string Format(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 8 * args.size());
    for (size_t i = 0; i < format.size(); ++i) {
        const char ch = format[i];
        if (ch == '{' || ch == '}') {
            // Doubled braces are tested first, so "{{0}}" yields the text {0} rather than an item.
            if (i + 1 < format.size() && format[i + 1] == ch) {
                out += ch;
                ++i;
            } else if (ch == '}') {
                throw FormatException(kBadComposite);
            } else {
                // Returns with the index on the closing brace, which the loop's own step then
                // passes.
                WriteItem(format, i, args, out);
            }
            continue;
        }
        out += ch;
    }
    return out;
}

std::string ToLowerInvariant(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += static_cast<char>(LowerOf(lead));
            continue;
        }
        // A two-byte sequence may hold a covered capital; every other byte is copied.
        const bool pair = (lead & 0xE0) == 0xC0 && i + 1 < text.size() &&
                          (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80;
        if (!pair) {
            out += text[i];
            continue;
        }
        // Joins five bits of the lead byte with six of the second, the reverse of AppendUtf8, so a
        // character without a small letter is written back unchanged.
        const uint32_t code =
            ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
        AppendUtf8(out, LowerOf(code));
        ++i;
    }
    return out;
}

}  // namespace engine
