// A diagnostic behaviour that exercises UnmanagedDictionary by hand or with one fixed sequence,
// logging every step.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/behaviour.h"
#include "foundation/containers/unmanaged_dictionary.h"

class UnmanagedDictionaryTests : public engine::Behaviour {
public:
    struct Unmanaged {
        int32_t X = 0;
        int32_t Y = 0;
    };

    /// The key that Add, Remove and Contains act on.
    Unmanaged key;
    std::unique_ptr<UnmanagedDictionary<Unmanaged, int32_t>> dict;

    /// Makes a new empty dictionary.
    void Ctor();
    void Add(int32_t value);
    void Remove();
    bool Contains();
    bool Contains(bool expected);
    void Clear();
    void Print();
    /// Runs the fixed add/clear/remove/contains sequence and logs one verdict per step and
    /// overall; returns the overall verdict.
    bool AutoTest();

private:
    bool HasDict();
};
