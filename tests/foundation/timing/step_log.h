// What the timer tests share: a list of recorded step calls and a short number format.
#pragma once
#include <sstream>
#include <string>
#include <vector>

using Events = std::vector<std::string>;

/// `value` as the stream writes it: 0.25, 1, 1.5.
inline std::string Num(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}
