// What the timer tests share: a list of recorded step calls, a short number format and data that
// counts its copies.
#pragma once
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/any.h"

using Events = std::vector<std::string>;

/// `value` as the stream writes it: 0.25, 1, 1.5.
inline std::string Num(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

/// Timer data too large to be held inline by engine::Any; counts the copies made of it.
struct CountedData {
    static inline int copies = 0;
    std::string name;
    char payload[48] = {};

    explicit CountedData(std::string text) : name(std::move(text)) {}
    CountedData(const CountedData& other) : name(other.name) { ++copies; }
    CountedData(CountedData&&) noexcept = default;
    CountedData& operator=(const CountedData& other) {
        name = other.name;
        ++copies;
        return *this;
    }
    CountedData& operator=(CountedData&&) noexcept = default;
};

/// The name of the CountedData in `data`, or "-".
inline std::string NameIn(const engine::Any& data) {
    const CountedData* counted = data.Peek<CountedData>();
    return counted ? counted->name : "-";
}
