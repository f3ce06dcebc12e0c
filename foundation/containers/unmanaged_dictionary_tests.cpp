/*
 * Drives UnmanagedDictionary in two independent ways. The manual calls share `dict` and act on the
 * current `key`; they pass through HasDict first, so until Ctor has run they log an error and
 * change nothing. AutoTest builds its own local dictionary instead, so it needs no Ctor and leaves
 * `dict` and `key` as they were. Results go to the log as rich text, with green for true or passed
 * and red for false or failed.
 */
#include "foundation/containers/unmanaged_dictionary_tests.h"

#include <string>

#include "engine/core/log.h"

namespace {

std::string Truth(bool value) {
    return value ? "<color=green> TRUE </color>" : "<color=red> FALSE </color>";
}

std::string Verdict(bool pass) {
    return pass ? "<color=green> PASS </color>" : "<color=red> FAIL </color>";
}

std::string KeyText(const UnmanagedDictionaryTests::Unmanaged& key) {
    return "x:" + std::to_string(key.X) + "y:" + std::to_string(key.Y);
}

}  // namespace

bool UnmanagedDictionaryTests::HasDict() {
    if (dict) return true;
    engine::Debug::LogError("Dict is null!");
    return false;
}

void UnmanagedDictionaryTests::Ctor() {
    // Assigning a new object destroys the previous dictionary, so a second call discards the
    // entries added so far.
    dict = std::make_unique<UnmanagedDictionary<Unmanaged, int32_t>>();
    engine::Debug::Log("UnmanagedDictionary::ctor is called!");
}

void UnmanagedDictionaryTests::Add(int32_t value) {
    if (!HasDict()) return;
    dict->Add(key, value);
    engine::Debug::Log("UnmanagedDictionary::Add is called! Key: " + KeyText(key) +
                       ", value:" + std::to_string(value));
}

void UnmanagedDictionaryTests::Remove() {
    if (!HasDict()) return;
    dict->Remove(key);
    engine::Debug::Log("UnmanagedDictionary::Remove is called! Key: " + KeyText(key));
}

// False also stands for a missing dictionary; the logged error tells that case apart.
bool UnmanagedDictionaryTests::Contains() {
    if (!HasDict()) return false;
    const bool found = dict->Contains(key);
    engine::Debug::Log("UnmanagedDictionary::Contains is called! Key: " + KeyText(key) +
                       ", return:" + Truth(found));
    return found;
}

// `expected` goes into the log line beside the result and nowhere else: the return value is what
// the dictionary answered, not whether the two agree.
bool UnmanagedDictionaryTests::Contains(bool expected) {
    if (!HasDict()) return false;
    const bool found = dict->Contains(key);
    engine::Debug::Log("UnmanagedDictionary::Contains is called! Key: " + KeyText(key) +
                       ", return:" + Truth(found) + " expected: " + Truth(expected));
    return found;
}

void UnmanagedDictionaryTests::Clear() {
    if (!HasDict()) return;
    const int32_t before = dict->Count();
    dict->Clear();
    engine::Debug::Log("UnmanagedDictionary::Clear is called! Before: " + std::to_string(before) +
                       ", After: " + std::to_string(dict->Count()));
}

void UnmanagedDictionaryTests::Print() {
    if (!HasDict()) return;
    if (dict->Count() == 0) {
        engine::Debug::Log("Dict is empty!");
        return;
    }
    auto e = dict->GetEnumerator();
    while (e.MoveNext()) {
        engine::Debug::Log("Key: " + KeyText(e.Current().Key()) +
                           ", value:" + std::to_string(e.Current().Value()));
    }
}

bool UnmanagedDictionaryTests::AutoTest() {
    UnmanagedDictionary<Unmanaged, int32_t> d;
    // Adds keys (0,0) to (0,3) with values 0 to 3. The capture is by reference, so both uses fill
    // the same `d`.
    auto addFour = [&] {
        for (int32_t i = 0; i < 4; ++i) d.Add(Unmanaged{0, i}, i);
    };
    addFour();
    const bool add = d.Count() == 4;
    engine::Debug::Log("Add:" + Verdict(add));
    d.Clear();
    const bool clear = d.Count() == 0;
    engine::Debug::Log("Clear:" + Verdict(clear));
    // Refills what Clear emptied, so the removals start from four entries.
    addFour();
    // Taking out y = 2, 3 and 0 leaves y = 1 alone, which gives the count of 1 and the single true
    // in `expected`.
    for (int32_t y : {2, 3, 0}) d.Remove(Unmanaged{0, y});
    const bool remove = d.Count() == 1;
    engine::Debug::Log("Remove:" + Verdict(remove));
    const bool expected[] = {false, true, false, false};
    bool contains = true;
    for (int32_t y = 0; y < 4; ++y)
        contains = contains && d.Contains(Unmanaged{0, y}) == expected[y];
    engine::Debug::Log("Contains:" + Verdict(contains));
    const bool all = add && clear && remove && contains;
    engine::Debug::Log("<color=yellow>-----------------</color>");
    engine::Debug::Log("<color=yellow>ADD:</color><b>" + Verdict(add) + "</b>");
    engine::Debug::Log("<color=yellow>CLEAR:</color><b>" + Verdict(clear) + "</b>");
    engine::Debug::Log("<color=yellow>REMOVE:</color><b>" + Verdict(remove) + "</b>");
    engine::Debug::Log("<color=yellow>CONTAINS:</color><b>" + Verdict(contains) + "</b>");
    engine::Debug::Log("<color=yellow>ALL TESTS:</color><b>" + Verdict(all) + "</b>");
    return all;
}
